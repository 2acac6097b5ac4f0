#pragma once

#include "core/refptr.h"
#include "game/app/GWorkerDescription.h"
#include "game/level/GCharacterNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class CSoundCue;
class GEventNextStageRequested;
class IWalkSite;

// The states of a worker's errands.
enum E_WORKER_STATE : s32 {
    // At home or at an on-road location.
    EWS_IDLE = 0,
    // Waits for its turn and for the one who left before to be far enough.
    EWS_ABOUT_TO_SET_OUT = 1,
    EWS_WALKING_TO_WORK = 2,
    EWS_WALKING_HOME = 3,
    EWS_WORKING = 4,
    // Stands at the work place before walking home.
    EWS_RESTING = 5,
};

// The walking unit that does the level's work: ordinary workers and the
// story characters alike. Its home, the main office, sends it to buildings
// and on-road locations (its targets, reached through their walk sites);
// it waits for its queue slot and for the departure spacing, walks there,
// works with a direction-dependent animation and sound, rests and walks
// home. Its speed comes from its worker description, clamped to the
// description's limits; the stagecoach puts a description of its own in
// place for the ride. The resource store is the worker's load.
class GWorkerNode : public GCharacterNode {
    QEN_REFLECTIVE_CLASS(GWorkerNode, GCharacterNode, 2059, L"GWorkerNode")
    QEN_NODE_CLONE(GWorkerNode)

public:
    static constexpr s32 kInitialWaitTime = 3000;
    static constexpr s32 kDefaultRestTime = 5000;
    static constexpr s32 kWorkSoundFadeOut = 1000;

    explicit GWorkerNode(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);
    ~GWorkerNode() override;

    // --- Node operations ------------------------------------------------------

    // Also the targets, kind, state and description of a worker source.
    void copyValuesFrom(const BaseNode* source) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    // Walks, rests and sets out when its turn has come.
    bool update(u32 elapsed) override;
    // Also makes the level's current main office the home.
    void setLevel(GGameLevelScene* level) override;
    // Clamped to the description's minimum and maximum.
    void setSpeed(s32 unitsPerSecond) override;
    void onWalkStarted() override;
    void onWalkFinished() override;
    // From the description's direction flags; true without a description,
    // for the empty animation and for an animation it has no flags for.
    bool hasDirectionAnimation(s32 direction, SNameId animation) const override;

    // --- Description and speed ------------------------------------------------

    // Null changes nothing; the speed becomes the description's Velocity.
    void setDescription(GWorkerDescription* description);
    GWorkerDescription* getDescription() const { return Description.get(); }
    // Puts the description aside for one with the stagecoach's speeds and
    // neither directions nor sounds.
    void applyStagecoachSpeeds();
    // Takes the description put aside back.
    void restoreDescription();
    bool hasSavedDescription() const { return SavedDescription.get() != nullptr; }

    // --- Errands ------------------------------------------------------------------
    //
    // The buildings call these on the workers they list; they are virtual
    // so that a building's tests can stand in a worker of their own.

    // Sends the worker to the target: it sets out once its turn has come.
    // A direct walk starts where the worker stands, else at the arrival
    // point of the building it leaves.
    virtual void goTo(GObjectNode* target, bool direct);
    virtual void goHome(bool direct);
    // A new target for a worker that has not set out yet (or rests).
    virtual void redirectTo(GObjectNode* target, bool direct);
    // Walks the path (destination first) straight to the target to work.
    void startWork(GObjectNode* target, const core::array<core::vector2df>& path);
    // After work: rests at the work place first when asked, else goes home.
    virtual void returnHome();
    // The work state of the direction and the target's work-state text.
    virtual void playWorkAnimation();
    // The description's cue for the animation; a looping one is held until
    // stopWorkSound.
    virtual void startWorkSound(bool checkTutorialList, const core::stringc& animation);
    virtual void stopWorkSound();

    // --- Values ---------------------------------------------------------------------

    s32 getWorkerState() const { return State; }
    SNameId getWorkerKind() const { return WorkerKind; }
    void setWorkerKind(SNameId kind) { WorkerKind = kind; }
    bool isBusy() const { return Busy; }
    void setBusy(bool busy) { Busy = busy; }
    bool isRestAfterWork() const { return RestAfterWork; }
    bool isDirect() const { return Direct; }
    bool isDispatched() const { return Dispatched; }
    void setDispatched(bool dispatched) { Dispatched = dispatched; }
    s32 getWaitTime() const { return WaitTime; }
    s32 getQueueSlot() const { return QueueSlot; }
    void setQueueSlot(s32 slot) { QueueSlot = slot; }
    SNameId getWorkDirectionState() const { return WorkDirectionState; }
    CSoundCue* getWorkSound() const { return WorkSound.get(); }
    GObjectNode* getHome() const { return Home.get(); }
    void setHome(GObjectNode* home) { Home = home; }
    GObjectNode* getTarget() const { return Target.get(); }
    GObjectNode* getPreviousTarget() const { return PreviousTarget.get(); }

protected:
    virtual bool onNextStageRequested(GEventNextStageRequested* event);

private:
    IWalkSite* targetSite() const;
    bool isTargetHome() const { return Target.get() && Target.get() == Home.get(); }
    // The worker's own arrival point at the target: its kind and slot.
    core::vector2df targetArrivalPoint() const;
    // Puts the worker on its way from state 1 or 5.
    void setOut();
    // Both of the conditions of state 1: its turn and the departure spacing.
    bool mayLeave() const;
    void passDepartureTurn();
    void forgetTarget();
    void announceToTarget();
    void chooseWorkDirection();

    core::refptr<GWorkerDescription> Description;
    core::refptr<GWorkerDescription> SavedDescription;
    SNameId WorkerKind;
    s32 State = EWS_IDLE;
    bool RestAfterWork = true;
    bool Busy = false;
    NodeWatchPtr<GObjectNode> Home;
    NodeWatchPtr<GObjectNode> PreviousTarget;
    NodeWatchPtr<GObjectNode> Target;
    bool Direct = false;
    bool Dispatched = true;
    s32 WaitTime = kInitialWaitTime;
    s32 QueueSlot = -1;
    SNameId WorkDirectionState;
    core::refptr<CSoundCue> WorkSound;
};

} // namespace qen
