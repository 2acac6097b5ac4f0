/*
 * Keeps the player's workers at the main office, sends them to buildings, books what they bring
 * back into the level's stock and shows the worker counter and the income. Residents lists who
 * belongs here, while the present and incoming lists of the base class tell where they are; a
 * worker counts as free when it is neither busy nor loaded. startUpgrade() and startRepair()
 * create tasks that call back into dispatchWorkers(), and an upgrade of the office itself also
 * reserves and releases workers. Income passes through a queue: showIncome() prepares an entry,
 * update() starts its animation, and onStateFinished() moves on to the next.
 */
#include "game/buildings/GMajorOfficeNode.h"

#include "audio/CSoundManager.h"
#include "core/Log.h"
#include "core/events/EventMap.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/buildings/GGameTaskCamp.h"
#include "game/buildings/GGameTaskServe.h"
#include "game/level/GWorkerNode.h"
#include "game/level/events/GameEvents.h"
#include "scene/events/CEventNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qen {

namespace {

using namespace GameNameConstants;

const SNameId kWorkersAmount("WorkersAmount");
const SNameId kWorkersAmountAnimation("WorkersAmountAnimation");
const SNameId kObjectsIncomeControl("ObjectsIncomeControl");
const SNameId kText("Text");
const SNameId kObjectIncome("ObjectIncome");
const SNameId kQuestIncome("QuestIncome");
// Compared with the id of an income entry to leave out the sound, whereas kGoldBurst below names a
// child node that bindDisplay() removes.
const SNameId kBurstGold("BurstGold");
const SNameId kGoToMajor("GoToMajor");
const SNameId kWorkersProgressDisappear("WorkersProgressDisappear");
const SNameId kCharacterContainer("CharacterContainer");
const SNameId kGoldBurst("GoldBurst");
const SNameId kJoy("Joy");
const SNameId kStand("Stand");
// The character container's child and the arrival marker of each story
// character.
struct SCharacterNodes {
    SNameId Kind;
    SNameId Child;
    SNameId Arrival;
};
// Kinds missing from this table have no figure to show and no arrival point of their own;
// workerArrivalPoint() gives them the office's chosen point.
const SCharacterNodes kCharacters[] = {
    {Player1, SNameId("Player"), SNameId("PlayerArrivalPosition")},
    {CharacterTroll1, SNameId("Troll"), SNameId("TrollArrivalPosition")},
    {CharacterWizard1, SNameId("Wizard"), SNameId("WizardArrivalPosition")},
};

// The node of that name in the office, else in its look.
BaseNode* findPart(GMajorOfficeNode& office, SNameId name, s32 depth) {
    BaseNode* found = office.findChildByName(name, depth);
    if (!found)
        if (ControlNode* root = office.getTemplateRoot())
            found = root->findChildByName(name, depth);
    return found;
}
constexpr wchar_t kThousandsSeparator = L',';

// Any other id in a load is treated as a quest item by queueIncome(), which shows it without an
// amount.
bool isIncomeResource(SNameId id) {
    return id == Materials || id == Gold || id == Workers || id == Stone || id == Food;
}

// The "Text" child of the named node, looked for in the office first and
// then in its look.
TextNode* findText(GMajorOfficeNode& office, SNameId name, s32 depth);

TextNode* findText(GMajorOfficeNode& office, SNameId name, s32 depth) {
    BaseNode* holder = findPart(office, name, depth);
    return holder ? nodeCast<TextNode>(holder->findChildByName(kText, 1)) : nullptr;
}

} // namespace

GMajorOfficeNode::GMajorOfficeNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBuildingNode(key, parent, manager), Spacing(new GWorkerSpacing()) {
    setCondition(GBC_NORMAL);
}

GMajorOfficeNode::~GMajorOfficeNode() {
    IncomeQueue.clear();
    Residents.clear();
}

const EventMap& GMajorOfficeNode::getEventMap() {
    // The base class map is chained in, so events without a row here are still looked up there.
    // The map is built once, on the first call.
    static const EventMap map(GBuildingNode::getEventMap(),
                              {
                                  EventMap::row<&GMajorOfficeNode::onStageReady>(),
                              });
    return map;
}

bool GMajorOfficeNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool GMajorOfficeNode::onStageReady(GEventStageReady*) {
    // Busy workers do not count as free, so none of these could be dispatched before this runs.
    // Workers on their way home are included because dispatchWorkers() may turn them round.
    for (const WorkerLists* lists : {&getPresentWorkers(), &getIncomingWorkers()})
        for (auto list = lists->getIterator(); !list.atEnd(); ++list)
            for (GWorkerNode* worker : list->getValue())
                worker->setBusy(false);
    return true;
}

void GMajorOfficeNode::applyTemplate() {
    // Cleared before the look is rebuilt, so that updateWorkerCounter() does nothing in the
    // meantime instead of writing to texts of the old look. Without a scene manager they stay
    // empty.
    WorkersAmountText = nullptr;
    WorkersAmountAnimationText = nullptr;
    IncomeText = nullptr;
    if (!getSceneManager())
        return;
    GBuildingNode::applyTemplate();
    bindDisplay();
}

void GMajorOfficeNode::bindDisplay() {
    WorkersAmountText = findText(*this, kWorkersAmount, 1);
    WorkersAmountAnimationText = findText(*this, kWorkersAmountAnimation, 3);
    IncomeText = findText(*this, kObjectsIncomeControl, 2);
    CharacterContainer = findPart(*this, kCharacterContainer, 1);
    if (BaseNode* burst = findPart(*this, kGoldBurst, 1))
        if (BaseNode* parent = burst->getParent())
            parent->removeChild(burst);
    // Read afresh from the current look. The positions are relative to it until
    // convertAnchorPoints() turns them into world points.
    CharacterArrivalPoints.clear();
    if (const ControlNode* root = getTemplateRoot()) {
        for (const BaseNode* child : root->getChildren())
            for (const SCharacterNodes& character : kCharacters)
                if (child->getName() == character.Arrival)
                    CharacterArrivalPoints[character.Kind] =
                        core::vector2df(child->getPosition().x, child->getPosition().y);
    }
    updateWorkerCounter();
}

void GMajorOfficeNode::showCharacter(SNameId kind, bool visible) {
    BaseNode* container = CharacterContainer.get();
    if (!container || !getLevel())
        return;
    for (const SCharacterNodes& character : kCharacters) {
        if (character.Kind != kind)
            continue;
        if (BaseNode* child = container->findChildByName(character.Child, 1)) {
            child->setVisible(visible);
            // A figure that appears while the others cheer joins in at once, which is why
            // setCharacterJoy() remembers its last setting.
            if (visible)
                child->setOwnState(CharactersCheering ? kJoy : kStand);
        }
    }
}

void GMajorOfficeNode::setCharacterJoy(bool cheer) {
    BaseNode* container = CharacterContainer.get();
    if (!container || !getLevel())
        return;
    CharactersCheering = cheer;
    container->setState(cheer ? kJoy : kStand);
}

void GMajorOfficeNode::convertAnchorPoints(GWGridNode* grid, BaseNode* world) {
    // Tested before the base class converts its own points: a second pass would shift the
    // character points again.
    if (!grid || !world || areAnchorsConverted())
        return;
    GBuildingNode::convertAnchorPoints(grid, world);
    for (auto point = CharacterArrivalPoints.getIterator(); !point.atEnd(); ++point)
        point->getValue() = convertPoint2d(point->getValue(), world);
}

bool GMajorOfficeNode::update(u32 elapsed) {
    GBuildingNode::update(elapsed);
    if (!isStageActive())
        return true;
    Spacing->update(elapsed);
    GGameLevelScene* level = getLevel();
    // Income that arrives during a pause stays pending, and its animation starts with the first
    // update after it.
    if ((level && level->isPaused()) || !IncomePending)
        return true;
    // showIncome() has already set the state named after the resource; this second state, one
    // update later, plays the income animation whose end onStateFinished() waits for.
    setState(PendingQuestIncome ? kQuestIncome : kObjectIncome);
    PendingQuestIncome = false;
    if (!IncomeQueue.empty() && IncomeQueue.front().Id != kBurstGold) {
        if (CSoundManager* sounds = soundManager())
            sounds->playCue(kGoToMajor.getId());
    }
    IncomePending = false;
    return true;
}

bool GMajorOfficeNode::onStateFinished(CEventNodeStateFinished* event) {
    const SNameId state = SNameId::fromId(event->stateId);
    if (state == kWorkersProgressDisappear)
        updateWorkerCounter();
    if (state != kObjectIncome && state != kQuestIncome)
        return GBuildingNode::onStateFinished(event);
    // The entry being shown stays at the front until its animation ends. That keeps the queue
    // non-empty, so queueIncome() does not start a second display over it. With Gold shown and
    // Food waiting, Gold is removed here and Food is shown next.
    if (!IncomeQueue.empty() && IncomeQueue.front().Shown)
        IncomeQueue.pop_front();
    if (!IncomeQueue.empty() && !IncomeQueue.front().Shown && IncomeText) {
        showIncome(IncomeQueue.front());
        return true;
    }
    return GBuildingNode::onStateFinished(event);
}

// The office counts as reachable without any path search. If its look defines no arrival point,
// the middle of its lower edge is used, with x rounded: position 100, pivot 20 and width 65 give
// 80 + 32.5 + 0.5, so 113.
void GMajorOfficeNode::updateReachability() {
    const core::array<core::vector2df>& points = getArrivalPoints();
    if (points.empty()) {
        const core::vector3df& position = getPosition();
        setChosenArrivalPoint(core::vector2df(std::floor(position.x - getPivotPoint().x + getBounds().x / 2.f + 0.5f),
                                              position.y - getPivotPoint().y + getBounds().y));
    } else {
        setChosenArrivalPoint(points[0]);
    }
    setReachable(true);
}

core::vector2df GMajorOfficeNode::workerArrivalPoint(SNameId kind, s32) const {
    if (const auto* point = CharacterArrivalPoints.find(kind))
        return point->getValue();
    return getChosenArrivalPoint();
}

// --- Counting ------------------------------------------------------------------------

bool GMajorOfficeNode::isFree(const GWorkerNode* worker) { return !worker->isBusy() && worker->isResourceStoreEmpty(); }

// A kind without a list counts as 0. Busy workers and those still carrying something are left out.
s32 GMajorOfficeNode::countFree(const WorkerLists& lists, SNameId kind) const {
    const auto* list = lists.find(kind);
    if (!list)
        return 0;
    s32 count = 0;
    for (const GWorkerNode* worker : list->getValue())
        count += isFree(worker) ? 1 : 0;
    return count;
}

s32 GMajorOfficeNode::freeWorkerCount(SNameId kind) const {
    if (kind.isEmpty())
        kind = workerTemplateId();
    // Workers walking home are included, since dispatchWorkers() can redirect them. The counter on
    // display covers only those present.
    return countFree(getPresentWorkers(), kind) + countFree(getIncomingWorkers(), kind);
}

s32 GMajorOfficeNode::freeMainWorkerCount() const {
    const GLevelConfiguration* configuration = getLevelConfiguration();
    // An empty name must not reach freeWorkerCount(), which would replace it with the office's own
    // worker kind.
    if (!configuration || configuration->WorkersName.isEmpty())
        return 0;
    return freeWorkerCount(configuration->WorkersName);
}

void GMajorOfficeNode::addResident(GWorkerNode* worker) {
    if (!worker)
        return;
    // Filed under the template name, so that name has to be set before the call. Duplicates are
    // not filtered: adding a worker twice would count it twice.
    Residents[worker->getTemplateName()].push_back(worker);
    Spacing->addWorker(worker);
    worker->setHome(this);
}

GWorkerNode* GMajorOfficeNode::firstResident(SNameId kind) const {
    const auto* list = Residents.find(kind);
    return list && !list->getValue().empty() ? list->getValue()[0] : nullptr;
}

void GMajorOfficeNode::spawnResidents(SNameId kind, s32 count) {
    GGameLevelScene* level = getLevel();
    BaseNode* layer = level ? level->getSecondMarkerLayer() : nullptr;
    if (!layer) {
        // A count of 0 is no loss, so only residents that were really asked for are reported.
        if (count > 0)
            core::log(ELL_WARNING, "Main office: no marker layer for %s residents", kind.getName().c_str());
        return;
    }
    const GObjectsConfiguration* objects = level->getObjectsConfiguration();
    for (s32 i = 0; i < count; ++i) {
        auto* worker = new GWorkerNode(SContentKey(), layer, getSceneManager());
        if (objects)
            worker->setDescription(objects->findWorkerDescription(kind));
        worker->setWorkerKind(kind);
        // addResident() files the worker under this name, and the arrival caused by goHome() reads
        // it as well.
        worker->setTemplateName(kind);
        worker->setCanBeHit(false);
        worker->setLevel(level);
        // The level's current office until then: an office of a stage to
        // come spawns its residents inside itself.
        worker->setHome(this);
        worker->goHome(false);
        addResident(worker);
        // Gives up the reference from new; the worker lives on as a child of its layer, while
        // Residents holds a plain pointer.
        worker->releaseRef();
    }
    // Each arrived before it was counted as a resident.
    updateWorkerCounter();
}

void GMajorOfficeNode::spawnMainWorkers(s32 count) {
    if (const GLevelConfiguration* configuration = getLevelConfiguration())
        spawnResidents(configuration->WorkersName, count);
}

void GMajorOfficeNode::spawnInitialCharacters() {
    const GLevelConfiguration* configuration = getLevelConfiguration();
    if (!configuration)
        return;
    // The player is not part of the configured list and is added separately, exactly once.
    for (const GPersonageCount& personage : configuration->getInitPersonages())
        spawnResidents(personage.Template, personage.Count);
    spawnResidents(configuration->Player, 1);
}

void GMajorOfficeNode::matchWorkersOf(const GMajorOfficeNode* other) {
    if (!other)
        return;
    const s32 theirs = other->residentCount(Worker1);
    const s32 ours = freeMainWorkerCount();
    // Only makes up a shortage: with 5 residents there and 3 free workers here, 2 are spawned. A
    // surplus is left as it is.
    if (theirs > ours)
        spawnResidents(Worker1, theirs - ours);
}

void GMajorOfficeNode::restoreResidentDescriptions() {
    for (auto list = Residents.getIterator(); !list.atEnd(); ++list)
        for (GWorkerNode* worker : list->getValue())
            worker->restoreDescription();
}

void GMajorOfficeNode::moveResidentsTo(GObjectNode* office, SNameId kind) {
    if (!office)
        return;
    auto* other = dynamic_cast<GMajorOfficeNode*>(office);
    if (other)
        other->setCharacterJoy(false);
    // Only workers standing at the office leave. Those still out stay in Residents here.
    core::array<GWorkerNode*>* present = presentList(kind);
    if (!present)
        return;
    // The list is taken first: sending a worker off changes it.
    const core::array<GWorkerNode*> leaving = *present;
    present->clear();
    for (GWorkerNode* worker : leaving) {
        // Joining the new office makes it the worker's home before the walk starts. If the target
        // is not a main office, the worker is just removed from the residents here.
        if (other)
            other->addResident(worker);
        if (auto* list = Residents.find(worker->getTemplateName())) {
            core::array<GWorkerNode*>& residents = list->getValue();
            for (u32 i = 0; i < residents.size(); ++i) {
                if (residents[i] == worker) {
                    residents.erase(i);
                    break;
                }
            }
        }
        GPointPath path;
        // The player walks the direct way. The others try to follow its trail, and take the normal
        // way if no such path can be built.
        if (other && worker->getTemplateName() != Player1 && pathBehindPlayer(*other, *worker, path))
            worker->startWork(office, path);
        else
            worker->goTo(office, false);
        worker->applyStagecoachSpeeds();
    }
    updateWorkerCounter();
}

bool GMajorOfficeNode::pathBehindPlayer(GMajorOfficeNode& other, const GWorkerNode& worker, GPointPath& path) {
    // The player is looked up in the other office, so it has to be moved there before its
    // followers. If it has no path, there is no trail to follow.
    const GWorkerNode* player = other.firstResident(Player1);
    GGameLevelScene* level = getLevel();
    if (!player || player->getPath().empty() || !level)
        return false;
    // The path runs destination first: its last point is where the player
    // last passed.
    const SNameId kind = worker.getTemplateName();
    const core::vector2df meeting = player->getPath()[player->getPath().size() - 1];
    GPointPath toMeeting;
    if (!level->findWalkPath(workerArrivalPoint(kind, -1), meeting, toMeeting, false) ||
        !level->findWalkPath(meeting, other.workerArrivalPoint(kind, -1), path, false))
        return false;
    // Both parts run destination first, so the way to the meeting point is appended behind the way
    // onward. Its first point is the meeting point again and is skipped: D, M and M, A, S become
    // D, M, A, S.
    for (u32 i = 1; i < toMeeting.size(); ++i)
        path.push_back(toMeeting[i]);
    return path.size() >= 2;
}

void GMajorOfficeNode::startExpanding() {
    core::refptr<GGameTaskExpanding> task(new GGameTaskExpanding(getLevel(), this, getConfiguration()));
    // While the office is busy, startUpgrade() refuses to begin anything.
    setCondition(GBC_BUSY, task.get());
    Expanded = true;
}

s32 GMajorOfficeNode::residentCount(SNameId kind) const {
    const auto* list = Residents.find(kind);
    return list ? static_cast<s32>(list->getValue().size()) : 0;
}

s32 GMajorOfficeNode::mainResidentCount() const {
    const GLevelConfiguration* configuration = getLevelConfiguration();
    return configuration ? residentCount(configuration->WorkersName) : 0;
}

// Compares numbers per kind, not the workers themselves. Reserved workers have left the present
// list, so the answer is no while the office is being rebuilt with them. An office without
// residents counts as complete.
bool GMajorOfficeNode::areAllResidentsHome() const {
    for (auto list = Residents.getIterator(); !list.atEnd(); ++list)
        if (static_cast<s32>(list->getValue().size()) != presentWorkerCount(list->getKey()))
            return false;
    return true;
}

void GMajorOfficeNode::reserveWorkers(s32 count) {
    core::array<GWorkerNode*>* present = presentList(Worker1);
    // All or nothing: if fewer than count are present, none is reserved.
    if (!present || static_cast<s32>(present->size()) < count)
        return;
    for (s32 i = 0; i < count; ++i) {
        // Taken from the end, as in dispatchWorkers(), so the rest of the list need not move.
        // Outside the list they are neither counted as free nor sent out, but they remain
        // residents.
        Reserved.push_back((*present)[present->size() - 1]);
        present->erase(present->size() - 1);
    }
    updateWorkerCounter();
}

void GMajorOfficeNode::releaseReservedWorkers() {
    core::array<GWorkerNode*>* present = presentList(Worker1);
    if (!present)
        return;
    for (GWorkerNode* worker : Reserved) {
        // Made free before they return to the list, so that the counter below includes them.
        worker->setBusy(false);
        present->push_back(worker);
    }
    Reserved.clear();
    updateWorkerCounter();
}

// --- Work ----------------------------------------------------------------------------------

bool GMajorOfficeNode::dispatchWorkers(
    GBuildingNode* target, const GResourceAmounts& demand, s32 count, bool basicOnly, bool carry) {
    GGameLevelScene* level = getLevel();
    if (!target || count <= 0 || !level)
        return false;
    const SNameId kind = target->workerTemplateId();
    // Everything that can refuse the order is tested before the first change. On false no worker
    // has been moved and no stock taken.
    if (freeWorkerCount(kind) < count || !target->isReachable())
        return false;

    // The shares, once the stock is known to cover the whole demand.
    const auto* home = dynamic_cast<const GMajorOfficeNode*>(level->getMainOffice());
    GResourceAmounts share;
    GResourceAmounts remainder;
    for (auto it = demand.getIterator(); !it.atEnd(); ++it) {
        const SNameId id = it->getKey();
        // A demand may name a kind of worker the main office houses. That is not something to
        // carry, so it is neither checked against the stock nor shared out.
        if (home && home->hasResidentKind(id))
            continue;
        if (level->getStockAmount(id) < it->getValue())
            return false;
        // Integer division leaves a rest that the first worker takes: 10 Gold for 3 workers gives
        // shares of 3 and a remainder of 1, so the loads are 4, 3 and 3.
        share[id] = it->getValue() / count;
        remainder[id] = it->getValue() - share[id] * count;
    }
    target->setExpectedWorkerCount(count);

    // Free workers on their way home may turn round, nearest first.
    struct SCandidate {
        GWorkerNode* Worker;
        s32 OfficeDistance;
        s32 OwnDistance;
    };
    std::vector<SCandidate> candidates;
    if (core::array<GWorkerNode*>* incoming = incomingList(kind)) {
        const core::vector2df start = workerArrivalPoint(kind, -1);
        for (u32 i = 0; i < incoming->size();) {
            GWorkerNode* worker = (*incoming)[i];
            if (!isFree(worker)) {
                ++i;
                continue;
            }
            // The next worker moves into this index, so i is not advanced. Those not needed in the
            // end are put back at the bottom of this method.
            incoming->erase(i);
            const core::vector2df point = target->workerArrivalPoint(kind, worker->getQueueSlot());
            const s32 fromOffice = level->getPathLength(start, point);
            const core::vector2df at(worker->getPosition().x, worker->getPosition().y);
            const s32 own = level->getPathLength(at, point);
            // A worker already standing at the point has no path to measure. It gets distance 1
            // instead of kFarAway, which stands for a length of 0 or less, so that it is chosen
            // early.
            const bool there = std::fabs(at.x - point.x) <= 1e-6f && std::fabs(at.y - point.y) <= 1e-6f;
            candidates.push_back({worker,
                                  fromOffice > 0 ? fromOffice : kFarAway,
                                  there     ? 1
                                  : own > 0 ? own
                                            : kFarAway});
        }
    }
    // Read before sorting, so it belongs to the first free worker found in the incoming list. It
    // is the yardstick for whether turning round beats starting from the office.
    const s32 firstOfficeDistance = candidates.empty() ? 0 : candidates.front().OfficeDistance;
    std::stable_sort(candidates.begin(), candidates.end(), [](const SCandidate& a, const SCandidate& b) {
        return a.OwnDistance < b.OwnDistance;
    });

    s32 needed = count;
    bool first = true;
    // Loads come off the stock at departure. Only the first worker sent gets the remainder, in
    // whichever of the three passes below it is found. The caller starts the walk after this, so a
    // worker leaves with its load complete.
    auto send = [&](GWorkerNode* worker) {
        if (carry) {
            loadWorker(worker, share, basicOnly);
            if (first)
                loadWorker(worker, remainder, basicOnly);
        }
        first = false;
        worker->setDispatched(true);
        --needed;
    };
    size_t next = 0;
    // First choice are workers at least as close as the office. With an office distance of 300,
    // incoming workers at 120 and 450, and one present, three are sent in the order 120, present,
    // 450.
    for (; needed > 0 && next < candidates.size() && candidates[next].OwnDistance <= firstOfficeDistance; ++next) {
        send(candidates[next].Worker);
        candidates[next].Worker->redirectTo(target, true);
    }
    core::array<GWorkerNode*>* present = presentList(kind);
    // The worker is taken off the list before goTo(), so the list is consistent if the departure
    // changes it.
    while (needed > 0 && present && !present->empty()) {
        GWorkerNode* worker = (*present)[present->size() - 1];
        present->erase(present->size() - 1);
        send(worker);
        worker->goTo(target, false);
    }
    // Workers farther away than the office are used only when nobody is left inside.
    for (; needed > 0 && next < candidates.size(); ++next) {
        send(candidates[next].Worker);
        candidates[next].Worker->redirectTo(target, true);
    }
    // Candidates exist only if the incoming list was found above, so it can be used without a
    // check. They return at its end, in order of distance.
    for (; next < candidates.size(); ++next)
        (*incomingList(kind)).push_back(candidates[next].Worker);

    updateWorkerCounter();
    auto* sent = new GEventWorkersSent();
    sent->WorkerTemplate = kind;
    deliverGameEvent(this, sent);
    return true;
}

void GMajorOfficeNode::loadWorker(GWorkerNode* worker, const GResourceAmounts& share, bool basicOnly) {
    GGameLevelScene* level = getLevel();
    const GObjectsConfiguration* objects = getObjectsConfiguration();
    for (auto it = share.getIterator(); !it.atEnd(); ++it) {
        const SNameId id = it->getKey();
        // With basicOnly, an item whose template hides its amount is passed over entirely: it is
        // neither loaded nor taken from the stock. Items without a template are still carried.
        if (basicOnly && !GGameLevelScene::isBasicResource(id) && objects) {
            const GBuildingConfiguration* item = objects->findBuildingTemplate(id);
            if (item && !item->AmountVisible)
                continue;
        }
        worker->getResourceAmounts()[id] += it->getValue();
        level->addStockAmount(id, -it->getValue());
    }
}

bool GMajorOfficeNode::isUpgradeAllowed(const GBuildingNode* building, const GBuildingConfiguration* next) const {
    const GGameLevelScene* level = getLevel();
    if (!building || !next || !level || !building->getConfiguration())
        return false;
    // Tells only whether the upgrade is open at this level and a next stage exists. Costs and
    // workers are the business of canAffordUpgrade().
    return next->AllowedFromLevel <= level->getLevelNumber() && !building->getConfiguration()->NextLevelName.isEmpty();
}

bool GMajorOfficeNode::canAffordUpgrade(const GBuildingNode* building, const GBuildingConfiguration* next) const {
    const GGameLevelScene* level = getLevel();
    if (!building || !next || !level || !building->isReachable())
        return false;
    // Free workers include those walking home, by the same count that dispatchWorkers() uses. Both
    // must agree, or an upgrade could be offered that the dispatch then refuses.
    return level->canAfford(building->buildCosts(next)) &&
           freeWorkerCount(building->workerTemplateId()) >= building->buildWorkers(next);
}

bool GMajorOfficeNode::startUpgrade(GBuildingNode* building, GBuildingConfiguration* next) {
    // Stock and workers are not tested here, so canAffordUpgrade() has to be asked first. The
    // office must be in its normal condition, which rules out starting one while it is expanding
    // or being rebuilt.
    if (!building || !next || !building->getConfiguration() || building->getConfiguration()->Level == 0 ||
        !building->isIdle() || getCondition() != GBC_NORMAL)
        return false;
    // The constructor already switches the configuration and sends the workers. The building turns
    // busy only afterwards and then holds the task; the local reference ends with this method.
    core::refptr<GGameTaskBuilding> task(new GGameTaskBuilding(getLevel(), building, next));
    building->setCondition(GBC_BUSY, task.get());
    if (GGameLevelScene* level = getLevel())
        level->postRefreshEvent();
    return true;
}

bool GMajorOfficeNode::canAffordRepair(const GBuildingNode* building,
                                       const GBuildingConfiguration* configuration) const {
    const GGameLevelScene* level = getLevel();
    if (!building || !configuration || !level || !building->isReachable())
        return false;
    const bool fire = building->getCondition() == GBC_ON_FIRE;
    // Stays empty for a building that is neither burning nor broken, in which case only the
    // workers decide.
    GResourceAmounts demand;
    if (fire)
        demand = configuration->PutOutFire.Costs;
    else if (building->getCondition() == GBC_BROKEN)
        demand = configuration->Repair.Costs;
    const s32 workers = fire ? building->putOutFireWorkers(configuration) : building->repairWorkers(configuration);
    return level->canAfford(demand) && freeWorkerCount(building->workerTemplateId()) >= workers;
}

bool GMajorOfficeNode::startRepair(GBuildingNode* building) {
    GBuildingConfiguration* configuration = building ? building->getConfiguration() : nullptr;
    if (!configuration || configuration->Level <= 0 || !canAffordRepair(building, configuration))
        return false;
    // Created while the building still shows its fire or damage, because the constructor reads the
    // condition to choose between the two kinds of work.
    core::refptr<GGameTaskRepair> task(new GGameTaskRepair(getLevel(), building, configuration));
    building->setCondition(GBC_BUSY, task.get());
    if (GGameLevelScene* level = getLevel())
        level->postRefreshEvent();
    return true;
}

// --- Workers coming and going -------------------------------------------------------------

void GMajorOfficeNode::onWorkerArrived(GWorkerNode* worker) {
    if (!worker)
        return;
    // Has to come before moveResourcesTo(), which empties the worker. Dispatched workers, such as
    // those called in to rebuild the office, show no income, though anything they carry is still
    // added to the stock.
    if (!worker->isDispatched())
        queueIncome(worker->getResourceAmounts());
    GResourceAmounts load;
    worker->moveResourcesTo(load);
    GGameLevelScene* level = getLevel();
    if (level)
        level->addStock(load);
    // Characters other than the ordinary worker are represented inside the office by a figure,
    // shown on arrival and hidden again by onWorkerLeft().
    if (worker->getTemplateName() != Worker1)
        showCharacter(worker->getTemplateName(), true);
    GBuildingNode::onWorkerArrived(worker);
    if (level) {
        level->postRefreshEvent();
        level->rebuildWalkCosts();
    }
    // Comes last: the worker is free only once its load is gone, and is counted only once the base
    // class has noted it as present.
    updateWorkerCounter();
}

void GMajorOfficeNode::onWorkerLeft(GWorkerNode* worker) {
    GBuildingNode::onWorkerLeft(worker);
    if (worker && worker->getTemplateName() != Worker1)
        showCharacter(worker->getTemplateName(), false);
    updateWorkerCounter();
}

// --- Display ----------------------------------------------------------------------------------

void GMajorOfficeNode::updateWorkerCounter() {
    if (!WorkersAmountText)
        return;
    const GLevelConfiguration* configuration = getLevelConfiguration();
    const SNameId kind = configuration ? configuration->WorkersName : SNameId();
    // Free workers present out of all main residents: of 5, with one walking and one reserved, the
    // text is "3/5".
    core::stringw text(countFree(getPresentWorkers(), kind));
    text += L"/";
    text += core::stringw(mainResidentCount());
    if (TextNode* animation = WorkersAmountAnimationText.get())
        animation->setText(text);
    WorkersAmountText->setText(text);
}

void GMajorOfficeNode::queueIncome(const GResourceAmounts& load) {
    // Noted before anything is added. Only a queue that was empty needs a start here; otherwise
    // onStateFinished() continues with the new entries in turn.
    const bool wasEmpty = IncomeQueue.empty();
    for (auto it = load.getIterator(); !it.atEnd(); ++it) {
        const SNameId id = it->getKey();
        if (!isIncomeResource(id)) {
            // Quest items are never merged, so each one gets its own animation.
            IncomeQueue.push_back({id, it->getValue(), false, true});
            continue;
        }
        if (it->getValue() <= 0)
            continue;
        // An amount still waiting is increased, so 20 Gold followed by 30 is shown once as 50. The
        // entry on display is left alone, since its text is already set, and a new one is queued
        // behind it.
        auto waiting = std::find_if(IncomeQueue.begin(), IncomeQueue.end(), [id](const SIncomeEntry& entry) {
            return entry.Id == id && !entry.Shown;
        });
        if (waiting != IncomeQueue.end())
            waiting->Amount += it->getValue();
        else
            IncomeQueue.push_back({id, it->getValue(), false, false});
    }
    if (wasEmpty && !IncomeQueue.empty() && !IncomeQueue.front().Shown && IncomeText)
        showIncome(IncomeQueue.front());
}

void GMajorOfficeNode::showIncome(SIncomeEntry& entry) {
    // The state is named after the resource itself. A quest item leaves the amount text untouched;
    // otherwise 12500 appears as "12,500".
    setState(entry.Id);
    if (!entry.Quest && IncomeText)
        IncomeText->setText(core::formatThousands(entry.Amount, kThousandsSeparator));
    entry.Shown = true;
    // Only a request: update() starts the animation when the stage is active and the level is not
    // paused. Shown lets onStateFinished() remove the entry afterwards.
    IncomePending = true;
    PendingQuestIncome = entry.Quest;
}

} // namespace qen
