// The running side of a building: its tick, the production cycle that
// throws its produce out as pickups, the upgrade stars and the building's
// looping sound.

#include "game/buildings/GBuildingNode.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/math/CRandomGenerator.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/buildings/GOnRoadLocationNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "game/nodes/GSplineNode.h"
#include "scene/events/CEventNode.h"

namespace qen {

namespace {

using namespace GameNameConstants;

// Depth weighs y far above x: with kDepthPerX, a pickup at x 500 and y 300 gets depth 300.05, so x
// only settles near ties.
const SNameId kProduce("Produce");
const SNameId kStopProduce("StopProduce");
const SNameId kStarIcons("StarIcons");
const SNameId kSpawnSpline("SpawnSpline");
constexpr s32 kSoundFadeOutMs = 300;
constexpr f32 kDepthPerX = 0.0001f;

// The pickup template of a produced resource: the stock resources have
// their own, anything else is named like the resource.
SNameId pickupTemplate(SNameId resource) {
    if (resource == Materials)
        return SNameId("OnRoadMaterials");
    if (resource == Food)
        return SNameId("OnRoadFood");
    if (resource == Gold)
        return SNameId("OnRoadGold");
    if (resource == Stone)
        return SNameId("OnRoadStone");
    return resource;
}

} // namespace

// Advances the building's clocks by one tick. The departure clock runs on through a pause or an
// inactive stage, while running time, plate and production stand still then.
bool GBuildingNode::update(u32 elapsed) {
    DepartureClock += static_cast<s32>(elapsed);
    GGameLevelScene* level = getLevel();
    if ((level && level->isPaused()) || !StageActive)
        return true;
    RunningTime += static_cast<s32>(elapsed);
    // A negative countdown means that no plate is waiting to be hidden, so the hide call runs
    // once, on the tick that takes the value below zero.
    if (PlateCountdown >= 0) {
        PlateCountdown -= static_cast<s32>(elapsed);
        if (PlateCountdown < 0)
            hideProducePlate(false);
    }
    if (ProductionPeriod > 0)
        updateProduction(elapsed);
    removeCollectedDrops();
    return true;
}

// A cycle spans many ticks: the clock fills up, positions and pickups are made ready at half time,
// the first share is thrown at the end and further shares follow at DropInterval. The next cycle
// waits until every dropped pickup has been collected.
void GBuildingNode::updateProduction(u32 elapsed) {
    const bool working =
        Reachable && isVisible() && Configuration && Configuration->Level > 0 && Condition == GBC_NORMAL;
    // A building that can't work only hides its indicator. ProductionElapsed is left alone, so the
    // cycle resumes where it stopped.
    if (!working) {
        Indicator.setVisible(false);
        Indicator.setEnabled(false);
        return;
    }
    Indicator.setVisible(true);
    Indicator.setEnabled(isHovered());
    // While shares are outstanding the production clock stands still and only DropTimer runs;
    // releaseProduce sets it back to zero for each share.
    if (DropPending) {
        DropTimer += static_cast<s32>(elapsed);
        if (DropTimer >= DropInterval && SharesDropped < dropCount())
            releaseProduce();
        return;
    }
    // Pickups from spawnRandomResource are in this list too, so they also hold up the next cycle.
    if (!DroppedPickups.empty())
        return;
    if (!Producing)
        setProducing(true);
    s32 step = static_cast<s32>(elapsed);
    // The level's factor scales the speed of the clock, so a value above 1 shortens the cycle: 16
    // ms at 1.5 count as 24. With a factor of zero or less the plain elapsed time is used. The
    // cast cuts off fractions of a millisecond.
    if (const GLevelConfiguration* configuration = getLevelConfiguration()) {
        const f32 scaled = static_cast<f32>(elapsed) * configuration->ModifierValues.RandomResourceAppearTimeM;
        if (scaled > 0.f)
            step = static_cast<s32>(scaled);
    }
    ProductionElapsed += step;
    Indicator.setProgress(static_cast<f32>(ProductionElapsed) / static_cast<f32>(ProductionPeriod));
    if (ProductionElapsed >= ProductionPeriod) {
        if (CSoundManager* sounds = soundManager()) {
            sounds->playCue(NewResources.getId());
            if (!ProducedResource.isEmpty())
                sounds->playCue(SNameId((core::stringc(ProducedResource.getName()) + "Produced").c_str()).getId());
        }
        // The order matters: releaseProduce zeroes the clock and the bar, so both have to be set
        // to full after it for the bar to show a finished cycle.
        releaseProduce();
        ProductionElapsed = ProductionPeriod;
        Indicator.setProgress(1.f);
        setProducing(false);
        DropPending = true;
        HalfTimePending = true;
    } else if (ProductionElapsed >= ProductionPeriod / 2 && HalfTimePending) {
        // The flag makes this run once per cycle, and the end of the cycle sets it again.
        // Preparing ahead means that the pickups already exist, hidden, when releaseProduce throws
        // them.
        prepareDropPositions();
        prepareProducedPickups(Configuration->RandomResource);
        HalfTimePending = false;
    }
}

s32 GBuildingNode::containerCount() const { return Configuration ? Configuration->ContainerCount : 0; }

s32 GBuildingNode::dropCount() const {
    // A count of 0 in a file would divide the produce by zero.
    const s32 count = Configuration ? Configuration->DropCount : 1;
    return count < 1 ? 1 : count;
}

// Throws one share of the containers, rounded down, and lets the last share take the remainder.
// Seven containers in 3 drops give 2, 2 and 3, with position indexes 0-1, 2-3 and 4-6; two
// containers in 3 drops give 0, 0 and 2. The counters return to zero after the last share, ready
// for the next cycle.
void GBuildingNode::releaseProduce() {
    ProductionElapsed = 0;
    Indicator.setProgress(0.f);
    const s32 drops = dropCount();
    const s32 share = SharesDropped + 1 == drops ? containerCount() - PickupsDropped : containerCount() / drops;
    for (s32 i = 0; i < share; ++i)
        dropPickup(PickupsDropped + i);
    PickupsDropped += share;
    DropTimer = 0;
    if (++SharesDropped == drops) {
        SharesDropped = 0;
        PickupsDropped = 0;
        DropPending = false;
    }
}

void GBuildingNode::prepareDropPositions() {
    if (!SpawnSpline)
        return;
    DropPositions.clear();
    CRandomGenerator* random = CEngineServices::instance()->getRandomGenerator();
    bool used[kDropPositionCount] = {};
    s32 usedCount = 0;
    const core::vector3df& spline = SpawnSpline->getPosition();
    const core::vector3df& own = getPosition();
    for (s32 n = 0; n < containerCount(); ++n) {
        // Every tenth is used once before any repeats, so that more
        // containers than tenths still find a place.
        if (usedCount == kDropPositionCount) {
            for (bool& tenth : used)
                tenth = false;
            usedCount = 0;
        }
        s32 t = 0;
        // Draws again until a free slot comes up. This ends because the reset above guarantees at
        // least one free slot.
        do
            t = static_cast<s32>(random->randomInRange(0u, static_cast<u32>(kDropPositionCount - 1)));
        while (used[t]);
        used[t] = true;
        ++usedCount;
        const core::vector2df point = SpawnSpline->getCurve().getPointAt(static_cast<f32>(t) / 10.f);
        core::vector3df position(spline.x + own.x + point.x, spline.y + own.y + point.y, 0.f);
        position.z = position.y + position.x * kDepthPerX;
        // Inserts by ascending depth; a position of equal depth goes behind those already there.
        // The first pickup of a cycle therefore gets the smallest depth.
        u32 at = 0;
        while (at < DropPositions.size() && DropPositions[at].z <= position.z)
            ++at;
        DropPositions.insert(position, at);
    }
}

// Builds the hidden pickups of one cycle, replacing any left in the queue. The ranges are tried in
// the order materials, gold, stone, food, and the first with a positive maximum decides the
// resource; the others are ignored. If none has one, the amount stays 0 and ProducedResource keeps
// its earlier value.
void GBuildingNode::prepareProducedPickups(const GRandomResourceSpec& spec) {
    GGameLevelScene* level = getLevel();
    if (!level || !level->getOnRoadNode() || !Configuration)
        return;
    PendingPickups.clear();
    s32 amount = 0;
    const std::pair<SNameId, const SIntRange*> ranges[] = {
        {Materials, &spec.MaterialsRange}, {Gold, &spec.GoldRange}, {Stone, &spec.StoneRange}, {Food, &spec.FoodRange}};
    for (const auto& range : ranges) {
        if (range.second->Max > 0) {
            ProducedResource = range.first;
            amount = drawInRange(*range.second);
            break;
        }
    }
    const s32 count = Configuration->ContainerCount < 1 ? 1 : Configuration->ContainerCount;
    s32 given = 0;
    for (s32 i = 0; i < count; ++i) {
        // The remainder of the whole-number split goes into the last pickup: 10 units in 3
        // containers become 3, 3 and 4, so nothing is lost to rounding.
        const s32 share = i + 1 == count ? amount - given : amount / count;
        given += share;
        createPickup(ProducedResource, share);
    }
}

GBuildingNode* GBuildingNode::newPickupNode(BaseNode* parent) {
    return new GOnRoadLocationNode(SContentKey(), parent, parent->getSceneManager());
}

// Creates a pickup under the level's on-road node from the building template that belongs to the
// resource. The result is empty when the level, the on-road node, the configuration or the
// template is missing, so callers test it. Placing the pickup is left to them.
core::refptr<GBuildingNode> GBuildingNode::makePickup(SNameId resource, s32 amount) {
    GGameLevelScene* level = getLevel();
    BaseNode* onRoad = level ? level->getOnRoadNode() : nullptr;
    const GObjectsConfiguration* objects = getObjectsConfiguration();
    if (!onRoad || !objects)
        return core::refptr<GBuildingNode>();
    const SNameId templateId = pickupTemplate(resource);
    GBuildingConfiguration* configuration = objects->findBuildingTemplate(templateId);
    if (!configuration) {
        core::log(ELL_WARNING, "No building configuration for the pickup %s.", templateId.getName().c_str());
        return core::refptr<GBuildingNode>();
    }
    core::refptr<GBuildingNode> pickup(newPickupNode(onRoad));
    if (!pickup)
        return pickup;
    pickup->setLevel(level);
    pickup->setConfiguration(configuration);
    pickup->setTemplateName(templateId);
    pickup->setName(templateId);
    if (auto* location = nodeCast<GOnRoadLocationNode>(pickup.get()))
        location->setPickUp(true);
    if (GGameLevelScene::isBasicResource(resource))
        pickup->setCanBeHit(false);
    pickup->getResourceAmounts()[resource] += amount;
    return pickup;
}

GBuildingNode* GBuildingNode::createPickup(SNameId resource, s32 amount) {
    core::refptr<GBuildingNode> pickup = makePickup(resource, amount);
    if (!pickup)
        return nullptr;
    pickup->setVisible(false);
    // Inserted at the front while dropPickup takes from the back, so pickups drop in the order
    // they were made and the one with the remainder comes last.
    PendingPickups.insert(pickup, 0);
    return pickup.get();
}

core::vector3df GBuildingNode::jumpStart(f32 z) const {
    const ControlNode* root = getTemplateRoot();
    const core::vector3df& size = root ? root->getBounds() : getBounds();
    const core::vector3df& own = getPosition();
    return core::vector3df(own.x + size.x / 2.f, own.y + size.y / 2.f, z);
}

// Draws one of the states JumpRotate1 to JumpRotate13. Numbers 1 to 9 are paired with the short
// drop time, 10 to 13 with the long one.
GBuildingNode::SJumpAnimation GBuildingNode::randomJumpAnimation() const {
    CRandomGenerator* random = CEngineServices::instance()->getRandomGenerator();
    const s32 n = static_cast<s32>(random->randomInRange(1u, 13u));
    const GGameLevelScene* level = getLevel();
    const GGlobalConfig defaults;
    const GGlobalConfig& global = level && level->getGlobalConfig() ? *level->getGlobalConfig() : defaults;
    const SNameId state((core::stringc("JumpRotate") + core::stringc(n)).c_str());
    return SJumpAnimation{state, n < 10 ? global.ShortDropTime : global.LongDropTime};
}

// Uses a prepared position, or the building's own y plus its height when there is no spline or the
// index is outside the prepared list. The jump comes last because it needs the final target and
// its depth.
void GBuildingNode::placePickup(GBuildingNode* pickup, s32 positionIndex, bool jump) {
    core::vector3df target;
    if (SpawnSpline && positionIndex >= 0 && positionIndex < static_cast<s32>(DropPositions.size())) {
        target = DropPositions[static_cast<u32>(positionIndex)];
        target.z += pickup->getBounds().y;
    } else {
        const core::vector3df& own = getPosition();
        target = core::vector3df(own.x, own.y + getBounds().y, own.z + 1.f);
    }
    pickup->setPosition(target);
    pickup->setVisible(true);
    attachToScene(pickup, true);
    if (jump)
        pickup->playDropJump(jumpStart(target.z), target, randomJumpAnimation());
}

void GBuildingNode::attachToScene(GBuildingNode* pickup, bool takeTemplateBounds) {
    if (const ControlNode* root = pickup->getTemplateRoot())
        if (takeTemplateBounds)
            pickup->setBounds(root->getBounds());
    core::refptr<CEventNodeAttachedToScene> attached(new CEventNodeAttachedToScene(pickup->getSceneManager()));
    pickup->handleEvent(attached.get());
    pickup->updateAbsoluteTransform();
}

void GBuildingNode::dropPickup(s32 positionIndex) {
    GGameLevelScene* level = getLevel();
    if (PendingPickups.empty() || !level)
        return;
    // The local reference keeps the pickup alive between leaving the queue and entering
    // DroppedPickups.
    core::refptr<GBuildingNode> pickup = PendingPickups[PendingPickups.size() - 1];
    PendingPickups.erase(PendingPickups.size() - 1);
    level->addOnRoadResource(pickup.get());
    placePickup(pickup.get(), positionIndex, true);
    DroppedPickups.push_back(pickup);
}

// Drops a single pickup at once, outside the production cycle: it isn't entered in DroppedPickups,
// so it doesn't hold up the next cycle.
GBuildingNode* GBuildingNode::createDrop(SNameId resource, s32 amount, s32 positionIndex) {
    GGameLevelScene* level = getLevel();
    core::refptr<GBuildingNode> pickup = makePickup(resource, amount);
    if (!pickup || !level)
        return nullptr;
    level->addOnRoadResource(pickup.get());
    // An item of its own kind shows up where it lands instead of jumping.
    const bool item = pickupTemplate(resource) == resource;
    placePickup(pickup.get(), positionIndex, !item);
    if (item)
        if (auto* location = nodeCast<GOnRoadLocationNode>(pickup.get()))
            location->appear();
    return pickup.get();
}

// Places a ready-made pickup on the spline at the given fraction, clamped to 0 to 1, or at
// ResourceAppearPosition without a spline. It joins DroppedPickups and the clock goes back to
// zero, so production waits until it is collected.
bool GBuildingNode::spawnRandomResource(GBuildingNode* pickup, f32 fraction) {
    if (!pickup)
        return false;
    core::vector3df offset;
    if (SpawnSpline) {
        const f32 at = fraction < 0.f ? 0.f : (fraction > 1.f ? 1.f : fraction);
        const core::vector2df point = SpawnSpline->getCurve().getPointAt(at);
        const core::vector3df& spline = SpawnSpline->getPosition();
        const core::vector3df& own = getPosition();
        offset = core::vector3df(spline.x + own.x + point.x - ResourceAppearPosition.x,
                                 spline.y + own.y + point.y - ResourceAppearPosition.y,
                                 spline.z + own.z - ResourceAppearPosition.z);
    }
    core::vector3df position = ResourceAppearPosition + offset;
    pickup->setPosition(position);
    // The workers who collect it stand at the resource appear position.
    auto* arrival = new BaseNode(SContentKey(), pickup);
    arrival->setName(SNameId("WorkerArrivalPosition"));
    // The node is a child of the pickup, so the negated offset leads back to
    // ResourceAppearPosition: with that at x 100 and the pickup at x 130, the offset is 30 and the
    // child sits at -30.
    arrival->setPosition(-offset);
    arrival->releaseRef();
    attachToScene(pickup, false);

    ProductionElapsed = 0;
    Indicator.setProgress(0.f);
    core::refptr<GBuildingNode> held;
    held.share(pickup);
    DroppedPickups.push_back(held);
    if (pickup->getName().isEmpty())
        pickup->setName(SNameId("RandomResource"));
    position.z = position.x * kDepthPerX + position.y + pickup->getBounds().y;
    pickup->setPosition(position);

    if (GGameLevelScene* level = getLevel()) {
        auto* appeared = new GEventRandomResourceAppeared();
        appeared->Building = this;
        const GBuildingConfiguration* configuration = pickup->getConfiguration();
        appeared->PickupName = configuration ? configuration->Name : SNameId();
        RouteEvent(level, ERM_BUBBLE, appeared);
        appeared->releaseRef();
    }
    pickup->playDropJump(jumpStart(position.z), position, randomJumpAnimation());
    return true;
}

void GBuildingNode::updateDroppedPickupsReachability() {
    for (const core::refptr<GBuildingNode>& pickup : DroppedPickups)
        pickup->updateReachability();
}

void GBuildingNode::removeCollectedDrops() {
    // The index only moves on past a pickup that stays; after an erase the next one has slid into
    // the same slot.
    for (u32 i = 0; i < DroppedPickups.size();) {
        GBuildingNode* pickup = DroppedPickups[i].get();
        if (pickup->getWorkState() != kWorkStateCompleted) {
            ++i;
            continue;
        }
        pickup->releaseWorkers(false);
        DroppedPickups.erase(i);
        ProductionElapsed = 0;
        Indicator.setProgress(0.f);
    }
}

void GBuildingNode::setProducing(bool producing) {
    if (producing == Producing)
        return;
    Producing = producing;
    setState(producing ? kProduce : kStopProduce);
}

// --- Stars and sound ------------------------------------------------------------------

void GBuildingNode::bindStarIcons() {
    const ControlNode* root = getTemplateRoot();
    StarIcons = root ? root->findChildByName(kStarIcons, 1) : nullptr;
}

// A spline on the building itself takes precedence over one in the template.
void GBuildingNode::bindSpawnSpline() {
    SpawnSpline = nodeCast<GSplineNode>(findChildByName(kSpawnSpline, 1));
    if (!SpawnSpline)
        if (const ControlNode* root = getTemplateRoot())
            SpawnSpline = nodeCast<GSplineNode>(root->findChildByName(kSpawnSpline, 1));
}

// A level of -1 stands for the configured one. The BuyStar state needs both a purchase and a level
// that differs from the previous configuration's: buying level 2 after level 1 gives BuyStar2,
// otherwise it is Star2. Without a previous configuration the two levels count as equal, which
// gives the plain star.
void GBuildingNode::updateStars(s32 level, bool bought) {
    if (!StarIcons || !Configuration)
        return;
    if (Condition != GBC_NORMAL) {
        StarIcons->setVisible(false);
        return;
    }
    StarIcons->setVisible(true);
    if (level == -1)
        level = Configuration->Level;
    const s32 previous = PreviousConfiguration ? PreviousConfiguration->Level : level;
    const char* prefix = bought && level != previous ? "BuyStar" : "Star";
    const SNameId state((core::stringc(prefix) + core::stringc(level)).c_str());
    if (state == ShownStarState)
        return;
    ShownStarState = state;
    StarIcons->setState(state);
}

// An empty cue asks for the configuration's own sound. The cue is held in BuildingSound so that
// stopBuildingSound can fade it out later; the result is null when there is no cue name or no
// sound manager.
CSoundCue* GBuildingNode::playBuildingSound(SNameId cue) {
    if (cue.isEmpty()) {
        if (!Configuration || Configuration->BuildingSoundCueName.isEmpty())
            return nullptr;
        cue = Configuration->BuildingSoundCueName;
    }
    CSoundManager* sounds = soundManager();
    if (!sounds)
        return nullptr;
    BuildingSound.share(sounds->playCue(cue.getId()));
    return BuildingSound.get();
}

void GBuildingNode::stopBuildingSound() {
    if (!BuildingSound)
        return;
    BuildingSound->stop(kSoundFadeOutMs);
    BuildingSound = nullptr;
}

} // namespace qen
