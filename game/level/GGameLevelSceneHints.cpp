// The level's path markers and micro tutorial hints.

#include "core/Log.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GMultipleHolesNode.h"
#include "game/level/GObjectNode.h"
#include "game/level/IWalkSite.h"
#include "game/nodes/GSplineCurve.h"
#include "nodes/PolygonNode.h"
#include "scene/NodeState.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"

#include <algorithm>

namespace qen {

namespace {

// The template that showPathMarkers clones for its markers, looked up in the scene manager's
// template collection.
const SNameId kPathPoint("PathPoint");
// The state hidePathHint gives the blocking obstacle when the hint goes away.
const SNameId kImpendingOff("ImpendingOff");
// A marker spacing at or below this would never end the resampling.
constexpr f32 kMinMarkerSpacing = 0.01f;
// The markers' depth: further down and further right in front.
constexpr f32 kMarkerDepthPerX = 0.0001f;
constexpr f32 kMarkerDepthOffset = 100.f;

// The point is in world space, as showPathMarkers passes it. Null borders are skipped, and an
// empty list covers nothing.
bool coveredByBorder(const core::array<PolygonNode*>& borders, const core::vector2df& point) {
    for (PolygonNode* border : borders)
        if (border && border->isHitAt(point))
            return true;
    return false;
}

void setBordersVisible(const core::array<PolygonNode*>& borders, bool visible) {
    for (PolygonNode* border : borders) {
        if (!border)
            continue;
        // The transform is refreshed only on showing, so that the hit tests which follow work with
        // the border's current place. Hiding needs no such update.
        border->setVisible(visible);
        if (visible)
            border->updateAbsoluteTransform();
    }
}

const core::stringc kHoverGlowTemplate("HoverGlow");
const SNameId kBorderName("Border");
// The hover glow templates are numbered: "HoverGlow" and two characters.
constexpr u32 kHoverGlowSuffixLength = 2;

bool isHoverGlowTemplate(SNameId templateName) {
    const core::stringc name = templateName.getName();
    const u32 length = name.size();
    // Only the length and the prefix count: "HoverGlow01" has 9 + 2 characters and matches, while
    // "HoverGlow" and "HoverGlow1" do not. The last two characters are not checked to be digits.
    return length == kHoverGlowTemplate.size() + kHoverGlowSuffixLength &&
           name.subString(0, static_cast<s32>(kHoverGlowTemplate.size())) == kHoverGlowTemplate;
}

} // namespace

// Lays markers along a smoothed copy of the points. With reset false the new points are appended
// to MarkerPoints and the markers laid by earlier calls stay as they are, so one hint can be built
// from several calls, each with its own state and borders.
void GGameLevelScene::showPathMarkers(const GPointPath& points,
                                      SNameId state,
                                      const core::array<PolygonNode*>& borders,
                                      bool reset) {
    if (reset)
        MarkerPoints.set_used(0);
    // Markers before this index belong to earlier calls and are not touched below.
    const u32 start = MarkerPoints.size();
    const f32 spacing = GlobalConfig ? GlobalConfig->DistanceImpendingPointPath : 0.f;
    // Written as a negated comparison so that a NaN spacing is refused too. Without GlobalConfig
    // the spacing is 0 and ends here as well; after a reset the point list is then left empty.
    if (!(spacing > kMinMarkerSpacing)) {
        core::log(ELL_ERROR, "Level: path marker spacing %g is too small, no markers are laid", spacing);
        return;
    }
    GSplineCurve curve;
    // The curve is fed from the last point to the first and read back from its end, so the two
    // reversals cancel and MarkerPoints follows the order of the given points.
    for (u32 i = points.size(); i-- > 0;)
        curve.addPoint(points[i]);
    curve.resample(spacing);
    for (u32 i = curve.getPointCount(); i-- > 0;)
        MarkerPoints.push_back(curve.getPoint(i));
    if (MarkerPoints.empty() || !MarkerLayer)
        return;

    const u32 count = MarkerPoints.size();
    TemplateCollectionNode* templates = getSceneManager() ? getSceneManager()->getTemplateCollection() : nullptr;
    BaseNode* prototype = templates ? templates->findTemplate(kPathPoint) : nullptr;
    if (MarkerLayer->getChildren().size() < count && prototype) {
        // Clones are kept and reused between hints, so only the shortfall is made, plus one spare:
        // 3 children and 5 points give 3 new clones. They start hidden until a point is assigned
        // to them.
        const u32 missing = count - MarkerLayer->getChildren().size() + 1;
        for (u32 i = 0; i < missing; ++i)
            prototype->cloneNode(MarkerLayer, nullptr)->setVisible(false);
    }
    // The borders are shown only for the hit tests in the loop and hidden again after it. A return
    // added between the two calls would leave them on screen.
    setBordersVisible(borders, true);
    MarkerLayer->updateAbsoluteTransform();
    const core::matrix4& toWorld = MarkerLayer->getAbsoluteTransform();
    // Child k stands for point k. The child count is checked as well, because without the template
    // the layer may hold fewer markers than there are points.
    for (u32 k = start; k < MarkerLayer->getChildren().size() && k < count; ++k) {
        BaseNode* marker = MarkerLayer->getChildren()[k];
        const core::vector2df& point = MarkerPoints[k];
        // The y coordinate dominates and x only breaks near ties: point (200, 50) gets 0.02 + 50 +
        // 100 = 150.02.
        const f32 z = point.x * kMarkerDepthPerX + point.y + kMarkerDepthOffset;
        // Borders are tested in world space while markers are placed in the layer's own space, so
        // the point is transformed for the test only. With a scale of 2 and an offset of (10, 20),
        // point (3, 4) is tested at (16, 28).
        const core::vector2df world(toWorld[0] * point.x + toWorld[4] * point.y + toWorld[12],
                                    toWorld[1] * point.x + toWorld[5] * point.y + toWorld[13]);
        if (coveredByBorder(borders, world)) {
            marker->setVisible(false);
            continue;
        }
        marker->setVisible(true);
        marker->setState(state, nullptr, 1);
        marker->setPosition(core::vector3df(point.x, point.y, z));
    }
    setBordersVisible(borders, false);
}

// Follows the object's template root to its hover glow child, then that glow's own template root
// to the border polygon. A missing link at any stage gives null, which the border helpers above
// accept.
PolygonNode* GGameLevelScene::findHoverGlowBorder(const GObjectNode* object) {
    const ControlNode* look = object ? object->getTemplateRoot() : nullptr;
    if (!look)
        return nullptr;
    const ControlNode* glow = nullptr;
    // There is no early exit, so with several matching children the last one is used.
    for (BaseNode* child : look->getChildren()) {
        const ControlNode* control = nodeCast<ControlNode>(child);
        if (control && isHoverGlowTemplate(control->getTemplateName()))
            glow = control;
    }
    const ControlNode* glowLook = glow ? glow->getTemplateRoot() : nullptr;
    return glowLook ? nodeCast<PolygonNode>(glowLook->findChildByName(kBorderName, 1)) : nullptr;
}

// Plays the disappearing state on the visible markers and releases the blocking obstacle. The
// marker nodes stay in the layer for the next showPathMarkers call, and MarkerPoints is not
// cleared here.
void GGameLevelScene::hidePathHint() {
    if (MarkerLayer) {
        for (BaseNode* marker : MarkerLayer->getChildren())
            if (marker->isVisible())
                marker->setState(GameNameConstants::Disappear, nullptr, 1);
    }
    // An obstacle that is itself under the pointer keeps its present state; only the reference to
    // it is dropped.
    if (BlockingObstacle && BlockingObstacle.get() != HoveredObject.get())
        BlockingObstacle->setState(kImpendingOff, nullptr, 1);
    BlockingObstacle = nullptr;
}

// --- Highlight queue ---------------------------------------------------------------------

void GGameLevelScene::startHighlightQueue(const core::array<SHighlightQueueEntry>& entries, bool playStates) {
    // Entries without an object are left out here, which is why advanceHighlightQueue can use
    // entry.Object without a check.
    HighlightQueue.set_used(0);
    for (const SHighlightQueueEntry& entry : entries)
        if (entry.Object)
            HighlightQueue.push_back(entry);
    HighlightPlayStates = playStates;
    if (HighlightQueue.empty()) {
        HighlightActive = false;
        return;
    }
    // Farthest first; equal steps keep their order.
    SHighlightQueueEntry* first = HighlightQueue.pointer();
    std::stable_sort(first,
                     first + HighlightQueue.size(),
                     [](const SHighlightQueueEntry& a, const SHighlightQueueEntry& b) { return a.Step > b.Step; });
    const s32 limit = GlobalConfig ? GlobalConfig->LimitHighlightObjectCount : 0;
    // Read before trimming, since a limit of 0 empties the queue. The nearest entry is last, so
    // trimming from the front never changes this value unless nothing is left.
    const s32 nearest = HighlightQueue.getLast().Step;
    if (static_cast<s32>(HighlightQueue.size()) > limit) {
        // The farthest entries are dropped. Steps 12, 7 and 4 with a limit of 2 lose the 12, and
        // the subtraction below turns 7 and 4 into 3 and 0. A missing config or a limit of 0 or
        // less drops everything.
        const u32 dropped = HighlightQueue.size() - static_cast<u32>(limit > 0 ? limit : 0);
        HighlightQueue.erase(0, static_cast<s32>(dropped));
    }
    for (SHighlightQueueEntry& entry : HighlightQueue)
        entry.Step -= nearest;
    HighlightActive = !HighlightQueue.empty();
}

// Plays at most one entry per call, taken from the end of the queue, so the highlight spreads
// outwards from the nearest object.
void GGameLevelScene::advanceHighlightQueue(u32 elapsed) {
    if (!HighlightActive)
        return;
    HighlightElapsed += static_cast<s32>(elapsed);
    if (HighlightQueue.empty())
        return;
    const SHighlightQueueEntry entry = HighlightQueue.getLast();
    const s32 factor = GlobalConfig ? GlobalConfig->FeedbackFactorForTime : 0;
    // The step scales the wait: with a factor of 100, an entry at step 3 is due once
    // HighlightElapsed reaches 300, and one at step 0 is due at once. The time runs on between
    // entries and restarts from 0 when the queue empties.
    if (HighlightElapsed < entry.Step * factor)
        return;
    const bool able = entry.Target && entry.Target->isHighlightAble();
    if (HighlightPlayStates)
        entry.Object->setState(
            able ? GameNameConstants::NormalHighlight : GameNameConstants::DeficitHighlight, nullptr, 1);
    if (entry.Target)
        entry.Target->showHighlightPopup(able);
    HighlightQueue.erase(HighlightQueue.size() - 1);
    if (HighlightQueue.empty()) {
        HighlightElapsed = 0;
        HighlightActive = false;
    }
}

// Gives null for a null object and for one that does not implement the interface, so callers must
// test the result.
IHighlightTarget* highlightTargetOf(GObjectNode* object) { return dynamic_cast<IHighlightTarget*>(object); }

// Finds the objects that could supply what the demand lacks, measures how far each is from the
// main office and hands them to the highlight queue. Shown plates are hidden even when nothing
// turns out to be missing.
void GGameLevelScene::highlightResourceSources(const GResourceAmounts& demand) {
    GObjectNode* office = MainOffice.get();
    if (!office)
        return;
    const bool affordable = canAfford(demand);
    // Each plate leaves the list as it hides.
    const core::array<IProducePlateHolder*> plates = ShownPlates;
    for (IProducePlateHolder* plate : plates)
        plate->hideProducePlate(true);

    GResourceAmounts missing;
    SNameId missingKind;
    for (auto entry = demand.getIterator(); !entry.atEnd(); ++entry) {
        const SNameId id = entry->getKey();
        const s32 amount = entry->getValue();
        // A lack of free workers is noted apart from a lack of stock, because workers can be
        // missing even when the demand is affordable. Only one worker kind is kept, the last one
        // found. In the missing map the value 1 is just a mark, not the amount.
        if (isWorkerKind(id) && !hasFreeWorkers(id, amount))
            missingKind = id;
        else if (!affordable && amount > 0 && getStockAmount(id) < amount)
            missing[id] = 1;
    }
    if (affordable && missingKind.isEmpty())
        return;

    core::array<GObjectNode*> candidates;
    bool playStates = false;
    // The call stands left of the || on purpose: the other way round, the first reachable source
    // would stop later locations from being collected.
    for (GObjectNode* location : OnRoadLocations)
        playStates = collectOnRoadSources(location, missing, missingKind, false, candidates) || playStates;
    // With gnomeOnly set, hidden locations can add craft gnomes and nothing else.
    for (auto group = HiddenOnRoadByGroup.getIterator(); !group.atEnd(); ++group)
        for (GObjectNode* location : group->getValue())
            playStates = collectOnRoadSources(location, missing, missingKind, true, candidates) || playStates;
    for (GObjectNode* place : ActivePlaces) {
        IHighlightTarget* target = highlightTargetOf(place);
        IWalkSite* site = walkSiteOf(place);
        if (!target || !site || !place->isVisible() || !place->canBeHit() || target->isInactive())
            continue;
        site->updateReachability();
        if (target->repairSuppliesAny(missing)) {
            candidates.push_back(place);
            playStates = playStates || site->isReachable();
        }
    }

    const IWalkSite* home = walkSiteOf(office);
    const core::vector2df start =
        home ? home->getWorkerArrivalPoint(GameNameConstants::Worker1, -1) : core::vector2df();
    core::array<SHighlightQueueEntry> entries;
    for (GObjectNode* candidate : candidates) {
        IHighlightTarget* target = highlightTargetOf(candidate);
        const IWalkSite* site = walkSiteOf(candidate);
        // playStates means that at least one source can be used now, so the unreachable ones are
        // dropped, craft gnomes excepted. When it is false they all stay and the queue shows their
        // popups without changing states. The pointers need no check, as both were tested before a
        // candidate was added.
        if (playStates && !target->isCraftGnome() && !site->isReachable())
            continue;
        GPointPath path;
        const core::vector2df goal = site->getWorkerArrivalPoint(GameNameConstants::Worker1, -1);
        const bool found = findWalkPath(start, goal, path, false);
        // The path length serves as the distance. An object without a path gets 0 and so ranks
        // among the nearest.
        entries.push_back({candidate, target, found ? static_cast<s32>(path.size()) : 0});
    }
    if (playStates) {
        core::array<SHighlightQueueEntry> workable;
        for (const SHighlightQueueEntry& entry : entries)
            if (entry.Target->isWorkAffordable())
                workable.push_back(entry);
        // Sources whose work can be paid for are preferred; if there are none, the full list is
        // kept rather than showing nothing.
        if (!workable.empty())
            entries = workable;
    }
    startHighlightQueue(entries, playStates);
}

// Adds the location to the candidates if it can help, and returns whether it can be used now. The
// two differ: an unreachable supplier is added but gives false.
bool GGameLevelScene::collectOnRoadSources(GObjectNode* location,
                                           const GResourceAmounts& missing,
                                           SNameId missingKind,
                                           bool gnomeOnly,
                                           core::array<GObjectNode*>& candidates) {
    IHighlightTarget* target = highlightTargetOf(location);
    IWalkSite* site = walkSiteOf(location);
    if (!target || !site || target->isFirstTutorialPending())
        return false;
    // Craft gnomes are handled before the visibility, hit and activity checks, so those do not
    // apply to them. A gnome counts as usable once a missing item is among GroupNames.
    if (target->isCraftGnome()) {
        bool chosen = false;
        for (SNameId item : GroupNames) {
            const GResourceAmounts::Node* entry = missing.find(item);
            if (!entry || entry->getValue() < 1)
                continue;
            target->setHighlightedCraftItem(item);
            candidates.push_back(location);
            chosen = true;
        }
        return chosen;
    }
    if (gnomeOnly || !location->isVisible() || !location->canBeHit() || target->isInactive())
        return false;
    const bool supplies =
        location->canSupplyAny(missing) || (!missingKind.isEmpty() && target->needsWorkerKind(missingKind));
    if (!supplies)
        return false;
    // Refreshed just before it is read, so the result reflects the present state of the road.
    site->updateReachability();
    candidates.push_back(location);
    return site->isReachable();
}

void GGameLevelScene::updateHighlights() {
    for (GObjectNode* location : OnRoadLocations)
        if (location->isVisible() && location->isEnabled() && location->isHovered())
            location->enterHoverVisualState();
    for (GObjectNode* place : getWorkingPlaces()) {
        if (!place->isVisible() || !place->isEnabled())
            continue;
        if (IHighlightTarget* target = highlightTargetOf(place))
            target->refreshHoverLooks();
        // Clearing the flag keeps the remaining places in this loop from hiding the hint again.
        if (HoveredObject && PathHintShown) {
            hidePathHint();
            PathHintShown = false;
        }
    }
}

// --- Plates ----------------------------------------------------------------------------

void GGameLevelScene::addShownPlate(IProducePlateHolder* building) {
    // A plate is listed once, and showing it again does not move it, so the list stays in the
    // order of first showing.
    if (!building || ShownPlates.linearSearch(building) >= 0)
        return;
    ShownPlates.push_back(building);
    const s32 limit = GlobalConfig ? GlobalConfig->LimitShownPlatesCount : 0;
    // Over the limit, the plate shown longest gives way: with a limit of 3, the fourth plate hides
    // the first. With a limit of 0 and an empty list, that is the plate just added.
    if (static_cast<s32>(ShownPlates.size()) > limit)
        ShownPlates[0]->hideProducePlate(false);
}

void GGameLevelScene::removeShownPlate(IProducePlateHolder* building) {
    if (!building)
        return;
    // A building that is not listed is ignored, so repeated removal does no harm.
    const s32 index = ShownPlates.linearSearch(building);
    if (index >= 0)
        ShownPlates.erase(static_cast<u32>(index));
}

// --- Micro tutorial --------------------------------------------------------------------

void GGameLevelScene::showMicroTutorial(SNameId id, s32 delayMs) {
    if (!MicroTutorialNode)
        return;
    // A delayed hint is only noted here; updateMicroTutorialTimers calls back with a delay of 0
    // when it is due. Zeroing the time left stops the timer from hiding a hint already on screen
    // in the meantime. A second delayed call replaces the first.
    if (delayMs > 0) {
        PendingTutorialId = id;
        TutorialDelay = delayMs;
        TutorialTimeLeft = 0;
        return;
    }
    // Asking for the hint already on screen only restarts its time. Both parts are needed, because
    // hiding clears ShownMicroTutorial but leaves ShownTutorialId.
    if (!(id == ShownTutorialId && ShownMicroTutorial)) {
        PendingTutorialId = id;
        hideMicroTutorial(true);
        BaseNode* hint = MicroTutorialNode->findChildByName(id, 1);
        // By now the earlier hint has been hidden, so an unknown id leaves no hint shown.
        if (!hint)
            return;
        ShownMicroTutorial = hint;
        ShownTutorialId = id;
        if (auto* overlay = nodeCast<GMultipleHolesNode>(hint)) {
            overlay->updateHoles();
            overlay->appear();
        } else if (!hint->getCurrentState() || hint->getCurrentState()->getNameId() != GameNameConstants::Appear) {
            hint->setState(GameNameConstants::Appear, nullptr, 1);
        }
        TutorialDelay = 0;
    }
    // With a time of 0, as when there is no config, the timer never hides the hint and it stays
    // until hideMicroTutorial is called.
    TutorialTimeLeft = GlobalConfig ? GlobalConfig->MicroTutorialHideTime : 0;
}

void GGameLevelScene::hideMicroTutorial(bool force) {
    // An unforced call cannot cut short a hint whose time is still running. It passes once the
    // time is used up, or while a delay is pending, and then cancels that delayed hint too.
    if (!force && TutorialDelay <= 0 && TutorialTimeLeft > 0)
        return;
    TutorialDelay = 0;
    TutorialTimeLeft = 0;
    if (BaseNode* hint = ShownMicroTutorial.get()) {
        if (auto* overlay = nodeCast<GMultipleHolesNode>(hint))
            overlay->hide();
        else if (!hint->getCurrentState() || hint->getCurrentState()->getNameId() != GameNameConstants::Hide)
            hint->setState(GameNameConstants::Hide, nullptr, 1);
    }
    ShownMicroTutorial = nullptr;
}

void GGameLevelScene::updateMicroTutorialTimers(u32 elapsed) {
    const s32 dt = static_cast<s32>(elapsed);
    if (TutorialDelay > 0) {
        TutorialDelay -= dt;
        // The new hint's time is charged with this same tick: a delay of 30, a tick of 50 and a
        // hide time of 5000 leave 4950 after the block below.
        if (TutorialDelay <= 0)
            showMicroTutorial(PendingTutorialId, 0);
    }
    if (TutorialTimeLeft > 0) {
        TutorialTimeLeft -= dt;
        if (TutorialTimeLeft <= 0)
            hideMicroTutorial(false);
    }
}

} // namespace qen
