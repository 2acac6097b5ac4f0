/*
 * Runs a worker's errands as a state machine over EWS_ states. A call such as goTo stores the new
 * target and registers the worker with that target's walk site, then update holds it back until
 * mayLeave agrees and setOut starts the walk. The walk reports back through onWalkStarted and
 * onWalkFinished, which tell the site left behind and the site reached. Calls that change the
 * target drop the registration first, replace Target, then register again. Speed requests pass
 * through the clamp of the current description, so a description must be in place before its speed
 * is set.
 */
#include "game/level/GWorkerNode.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "core/events/EventMap.h"
#include "device/CQENDevice.h"
#include "game/app/DeviceSoundManager.h"
#include "game/app/GGlobalConfig.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/IWalkSite.h"
#include "game/level/events/GameEvents.h"

#include <algorithm>

namespace qen {

namespace {

const SNameId kStand("Stand");

// The position in the table is the direction number that directionIndex returns, so the order of
// the names must not change.
const SNameId* workStates() {
    static const SNameId states[GCharacterNode::kDirectionCount] = {
        SNameId("WorkRight"),
        SNameId("WorkRightUp"),
        SNameId("WorkUp"),
        SNameId("WorkLeftUp"),
        SNameId("WorkLeft"),
        SNameId("WorkLeftDown"),
        SNameId("WorkDown"),
        SNameId("WorkRightDown"),
    };
    return states;
}

// How far the worker that last left a building has gone, in units: the
// clock in ms times the speed in units per second, over 1024. Taken in 64
// bits, since the clock runs on through hours of play.
s64 departedDistance(const IWalkSite& site) {
    // At 50 units per second a clock of 2000 ms gives 100000 >> 10 = 97 units, slightly under the
    // exact 100.
    return (static_cast<s64>(site.getDepartureClock()) * static_cast<s64>(site.getDepartedWorkerVelocity())) >> 10;
}

} // namespace

GWorkerNode::GWorkerNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GCharacterNode(key, parent, manager), Description(new GWorkerDescription()) {
    // Description is already set by the initializer list, so the clamp in setSpeed has its limits.
    setSpeed(Description->Velocity);
}

GWorkerNode::~GWorkerNode() {
    // A looping work sound would otherwise play on with nobody to stop it.
    if (WorkSound)
        WorkSound->stop(0);
}

// --- Node operations -----------------------------------------------------------------

void GWorkerNode::copyValuesFrom(const BaseNode* source) {
    GCharacterNode::copyValuesFrom(source);
    const GWorkerNode* worker = nodeCast<GWorkerNode>(source);
    if (!worker)
        return;
    // The copy is not announced to the target's site, and the busy flag, queue slot and wait time
    // are not taken over here. The description is shared with the source, not duplicated.
    PreviousTarget = worker->PreviousTarget.get();
    Target = worker->Target.get();
    WorkerKind = worker->WorkerKind;
    State = worker->State;
    Description = worker->Description;
}

const EventMap& GWorkerNode::getEventMap() {
    static const EventMap map(GCharacterNode::getEventMap(),
                              {
                                  EventMap::row<&GWorkerNode::onNextStageRequested>(),
                              });
    return map;
}

bool GWorkerNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool GWorkerNode::onNextStageRequested(GEventNextStageRequested*) {
    // A new stage cuts the rest short, whatever is left of WaitTime.
    if (State == EWS_RESTING) {
        State = isTargetHome() ? EWS_WALKING_HOME : EWS_WALKING_TO_WORK;
        setOut();
    }
    // Makes the next returnHome skip the rest; goTo and startWork turn it on again.
    RestAfterWork = false;
    return false;
}

void GWorkerNode::setLevel(GGameLevelScene* level) {
    GCharacterNode::setLevel(level);
    // A null level leaves the old home in place.
    if (level)
        Home = level->getMainOffice();
}

bool GWorkerNode::update(u32 elapsed) {
    GCharacterNode::update(elapsed);
    if (State == EWS_RESTING) {
        WaitTime -= static_cast<s32>(elapsed);
        if (WaitTime > 0)
            return true;
        State = isTargetHome() ? EWS_WALKING_HOME : EWS_WALKING_TO_WORK;
        setOut();
    } else if (State == EWS_ABOUT_TO_SET_OUT && mayLeave()) {
        // The turn is passed on while Target is still the site that mayLeave checked; setOut can
        // end the errand at once, and the site may then give the worker a new target.
        passDepartureTurn();
        State = isTargetHome() ? EWS_WALKING_HOME : EWS_WALKING_TO_WORK;
        setOut();
    }
    return true;
}

// --- Description and speed -----------------------------------------------------------

void GWorkerNode::setSpeed(s32 unitsPerSecond) {
    // With limits 40 and 80, a request for 100 gives 80 and one for 20 gives 40. The maximum is
    // applied last, so it wins if the limits cross.
    if (Description)
        unitsPerSecond = std::min(std::max(unitsPerSecond, Description->MinimumVelocity), Description->MaximumVelocity);
    GCharacterNode::setSpeed(unitsPerSecond);
}

void GWorkerNode::setDescription(GWorkerDescription* description) {
    if (!description)
        return;
    // Shared before setSpeed, which must clamp to the new limits and not the old ones.
    Description.share(description);
    setSpeed(description->Velocity);
}

void GWorkerNode::applyStagecoachSpeeds() {
    // A second call keeps the worker's own description aside, not the
    // stagecoach's.
    if (!SavedDescription)
        SavedDescription = Description;
    core::refptr<GWorkerDescription> ride(new GWorkerDescription());
    if (Description) {
        ride->Name = Description->Name;
        ride->TemplateID = Description->TemplateID;
    }
    // Supplies the ride's speeds when there is no level or the level has no config.
    const GGlobalConfig defaults;
    const GGlobalConfig* config =
        getLevel() && getLevel()->getGlobalConfig() ? getLevel()->getGlobalConfig() : &defaults;
    ride->Velocity = config->DilizhansVelocity;
    ride->MinimumVelocity = config->DilizhansMinimumVelocity;
    ride->MaximumVelocity = config->DilizhansMaximumVelocity;
    setDescription(ride.get());
}

void GWorkerNode::restoreDescription() {
    if (!SavedDescription)
        return;
    // The saved reference is cleared only after Description holds its own, so the object stays
    // alive, and a later ride can save again.
    setDescription(SavedDescription.get());
    SavedDescription = nullptr;
}

bool GWorkerNode::hasDirectionAnimation(s32 direction, SNameId animation) const {
    if (animation == SNameId() || !Description)
        return true;
    const auto* flags = Description->AvailableDirections.find(animation);
    // A direction beyond the flag list counts as available: with four flags, direction 5 gives
    // true.
    if (!flags || direction < 0 || direction >= static_cast<s32>(flags->getValue().size()))
        return true;
    return flags->getValue()[static_cast<size_t>(direction)];
}

// --- Errands ---------------------------------------------------------------------------

IWalkSite* GWorkerNode::targetSite() const { return walkSiteOf(Target.get()); }

// Needs a Target, since one without a walk site is asked for its position; setOut checks this
// first.
core::vector2df GWorkerNode::targetArrivalPoint() const {
    if (const IWalkSite* site = targetSite())
        return site->getWorkerArrivalPoint(WorkerKind, QueueSlot);
    const core::vector3df& position = Target->getPosition();
    return core::vector2df(position.x, position.y);
}

// Must run before Target is replaced, or the old site would keep the worker on its incoming list.
void GWorkerNode::forgetTarget() {
    if (IWalkSite* site = targetSite())
        site->removeIncomingWorker(this);
}

void GWorkerNode::announceToTarget() {
    if (IWalkSite* site = targetSite())
        site->addIncomingWorker(this);
}

void GWorkerNode::goTo(GObjectNode* target, bool direct) {
    if (!target)
        return;
    Busy = true;
    RestAfterWork = true;
    clearPath();
    forgetTarget();
    // Drops any speed the spacing pass gave the worker on its last walk.
    setSpeed(Description->Velocity);
    Direct = direct;
    // Without a previous target a direct errand waits for no departure spacing, though a queue
    // slot still has to come up.
    PreviousTarget = direct ? nullptr : Target.get();
    Target = target;
    State = EWS_ABOUT_TO_SET_OUT;
    announceToTarget();
}

void GWorkerNode::goHome(bool direct) {
    goTo(Home.get(), direct);
    // goTo marks the worker busy, but a worker going home is free for new errands. The update that
    // follows lets it leave at once if it may.
    Busy = false;
    update(1);
}

void GWorkerNode::redirectTo(GObjectNode* target, bool direct) {
    if (!target)
        return;
    Busy = true;
    // PreviousTarget stays as it is, because the worker has not left it yet. Sent from A to B and
    // then redirected to C, it still starts from A, where goTo would have made that B.
    if (State != EWS_ABOUT_TO_SET_OUT && State != EWS_RESTING) {
        goTo(target, direct);
        return;
    }
    State = EWS_ABOUT_TO_SET_OUT;
    forgetTarget();
    setSpeed(Description->Velocity);
    Direct = direct;
    Target = target;
    announceToTarget();
}

void GWorkerNode::startWork(GObjectNode* target, const core::array<core::vector2df>& path) {
    if (!target || path.empty())
        return;
    Busy = true;
    RestAfterWork = true;
    clearPath();
    forgetTarget();
    setSpeed(Description->Velocity);
    Direct = false;
    PreviousTarget = Target.get();
    Target = target;
    // Skips EWS_ABOUT_TO_SET_OUT, so neither the turn nor the departure spacing holds this walk
    // back.
    State = EWS_WALKING_TO_WORK;
    announceToTarget();
    setVisible(true);
    useMoveAnimations();
    setPath(path, true);
    update(0);
}

void GWorkerNode::returnHome() {
    Busy = false;
    if (RestAfterWork) {
        clearPath();
        forgetTarget();
        setSpeed(Description->Velocity);
        Direct = true;
        // The work place is kept even though the walk is direct, so that onWalkStarted can tell it
        // the worker has left.
        PreviousTarget = Target.get();
        Target = Home.get();
        announceToTarget();
        State = EWS_RESTING;
        setVisible(true);
        setState(kStand, nullptr, 1);
        const GGameLevelScene* level = getLevel();
        const GGlobalConfig* config = level ? level->getGlobalConfig() : nullptr;
        // With a wait of 0 the update(1) below brings it to -1 and the worker sets out at once; a
        // rest of 5000 becomes 4999.
        if (level && level->isStageCompleted())
            WaitTime = 0;
        else
            WaitTime = config ? config->workerRestTime : kDefaultRestTime;
    } else {
        // goTo also turns RestAfterWork back on, so a skipped rest holds for one return only.
        goTo(Home.get(), false);
        Busy = false;
    }
    update(1);
}

bool GWorkerNode::mayLeave() const {
    if (!Target)
        return false;
    const IWalkSite* site = targetSite();
    // A slot of -1 waits for no turn.
    if (QueueSlot != -1 && site && QueueSlot != site->getDepartureTurn())
        return false;
    const IWalkSite* previous = walkSiteOf(PreviousTarget.get());
    if (!previous)
        return true;
    // With a bounds x of 40 the last one to leave must be more than 60 units away; at 50 units per
    // second that takes 1250 ms.
    return static_cast<f64>(departedDistance(*previous)) > 1.5 * static_cast<f64>(getBounds().x);
}

void GWorkerNode::passDepartureTurn() {
    IWalkSite* site = targetSite();
    if (!site)
        return;
    const s32 next = site->getDepartureTurn() + 1;
    // With three workers expected the turn runs from -1 through 0, 1, 2 and 3, then 4 exceeds the
    // count and it returns to -1. Workers without a slot advance it too.
    site->setDepartureTurn(next > site->getExpectedWorkerCount() ? -1 : next);
}

// The caller sets the walking state first, because onWalkFinished reads it when the errand ends
// here without a walk.
void GWorkerNode::setOut() {
    if (!Target || !getLevel()) {
        // Without a target (or a level to walk in) the errand ends here.
        onWalkFinished();
        return;
    }
    setVisible(true);
    const core::vector2df to = targetArrivalPoint();
    if (Direct) {
        const core::vector3df& position = getPosition();
        walkTo(core::vector2df(position.x, position.y), to, false);
        return;
    }
    const IWalkSite* previous = walkSiteOf(PreviousTarget.get());
    // With no site to start from, the worker counts as arrived without being moved.
    if (!previous) {
        onWalkFinished();
        return;
    }
    // The queue slot belongs to the new target, so the old site is asked with -1.
    walkTo(previous->getWorkerArrivalPoint(WorkerKind, -1), to, false);
}

void GWorkerNode::onWalkStarted() {
    if (IWalkSite* previous = walkSiteOf(PreviousTarget.get()))
        previous->onWorkerLeft(this);
}

void GWorkerNode::onWalkFinished() {
    if (State == EWS_ABOUT_TO_SET_OUT || State == EWS_WALKING_HOME) {
        State = EWS_IDLE;
    } else if (State == EWS_WALKING_TO_WORK) {
        if (Target)
            chooseWorkDirection();
        State = EWS_WORKING;
    }
    // Cleared before the target hears of the arrival, which may send the
    // worker on at once.
    Direct = false;
    if (IWalkSite* site = targetSite())
        site->onWorkerArrived(this);
}

// --- Work -------------------------------------------------------------------------------

void GWorkerNode::chooseWorkDirection() {
    const IWalkSite* site = targetSite();
    if (!site)
        return;
    const core::vector2df arrival = site->getWorkerArrivalPoint(WorkerKind, QueueSlot);
    const core::vector2df look = site->getWorkerLookPosition();
    const SNameId animation(site->getWorkerWorkStates());
    // The worker faces from its arrival point towards the look position. An index out of range
    // keeps the direction state of the previous job.
    const s32 d = directionIndex(look - arrival, animation);
    if (d >= 0 && d < kDirectionCount)
        WorkDirectionState = workStates()[d];
}

void GWorkerNode::playWorkAnimation() {
    if (!Target)
        return;
    // Joins both texts into one state name: "WorkLeft" and a site text of "Dig" give
    // "WorkLeftDig". The direction part was chosen on arrival.
    core::stringc name = WorkDirectionState == SNameId() ? core::stringc() : WorkDirectionState.getName();
    if (const IWalkSite* site = targetSite())
        name += site->getWorkerWorkStates();
    if (!name.empty())
        setState(SNameId(name), nullptr, 1);
}

void GWorkerNode::startWorkSound(bool checkTutorialList, const core::stringc& animation) {
    const SNameId id(animation);
    const GGlobalConfig* config = getLevel() ? getLevel()->getGlobalConfig() : nullptr;
    if (checkTutorialList && config) {
        const core::array<SNameId>& muted = config->NoPlaySoundWithTutorial;
        for (u32 i = 0; i < muted.size(); ++i) {
            if (muted[i] == id)
                return;
        }
    }
    // While a looping sound is held no other work sound starts, so stopWorkSound must come first.
    if (!Description || WorkSound)
        return;
    const auto* cue = Description->AnimationSoundCues.find(id);
    CSoundManager* sounds = deviceSoundManager();
    if (!cue || !sounds)
        return;
    CSoundCue* instance = sounds->playCue(cue->getValue().getId());
    // A cue that does not loop is not held, so neither stopWorkSound nor the destructor cuts it
    // off.
    if (instance && instance->Loop)
        WorkSound.share(instance);
}

void GWorkerNode::stopWorkSound() {
    if (!WorkSound)
        return;
    WorkSound->stop(kWorkSoundFadeOut);
    WorkSound = nullptr;
}

} // namespace qen
