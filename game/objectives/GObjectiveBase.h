#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"

namespace qen {

class CEvent;
class GGameLevelScene;
class IXMLReader;

// One goal of a level: the level as a whole, one of its stages, an
// objectives group of a stage, or a typed objective that watches one
// condition of the level. Every objective is activated once (when enabled),
// may be shown on the goals panel, is updated by its container while active
// and completes once; each step is reported to the level scene by a game
// event routed at once, bubbling. Children (the stages of the level, the
// groups of a stage, the objectives of a group) hold one reference each.
class GObjectiveBase : public virtual CRefCounted {
public:
    // `className` names the objective until a `Name` attribute replaces it.
    explicit GObjectiveBase(const c8* className);
    ~GObjectiveBase() override;

    GObjectiveBase(const GObjectiveBase&) = delete;
    GObjectiveBase& operator=(const GObjectiveBase&) = delete;

    // The level scene; not held.
    virtual void setLevel(GGameLevelScene* level) { Level = level; }
    // Takes part in the container's update pass; a true force flag completes
    // the objective at once. Answers whether it took part.
    virtual bool update(bool force) = 0;
    // Nothing while activated, disabled or completed (a completed objective
    // named in an Activate list stays completed and silent); otherwise
    // reports the activation and, unless hidden, shows the objective.
    virtual void activate();
    // Reports the objective shown.
    virtual void show();
    // Clears activated and reports the completion with its texts.
    virtual void onCompleted();

    // What the goals panel shows.
    virtual core::stringw getDescription() const { return core::stringw(); }
    virtual s32 getCurrentValue() const { return 0; }
    virtual s32 getTargetValue() const { return 0; }
    virtual core::stringw getProgressText() const { return core::stringw(); }

    // Releases the children (each first releases its own) and empties the
    // list.
    virtual void releaseChildren();
    // Reads the attributes every Objective, ObjectivesGroup and Stage
    // element shares, on the element the reader stands on.
    virtual void readXml(IXMLReader& reader);

    // Storing true calls onCompleted once; storing the same value again, or
    // clearing it, does nothing more.
    void setCompleted(bool value);

    SNameId getNameId() const { return NameId; }
    void setNameId(SNameId name) { NameId = name; }
    // The typed objective's class (empty for the containers).
    SNameId getKindId() const { return KindId; }
    bool isHidden() const { return Hidden; }
    void setHidden(bool hidden) { Hidden = hidden; }
    bool isEnabled() const { return Enabled; }
    void setEnabled(bool enabled) { Enabled = enabled; }
    bool isActivated() const { return Activated; }
    bool isCompleted() const { return Completed; }
    bool canBeSkipped() const { return CanBeSkipped; }
    const core::array<SNameId>& getShowList() const { return ShowList; }
    const core::array<SNameId>& getActivateList() const { return ActivateList; }
    const core::stringw& getObjectsToHide() const { return ObjectsToHide; }
    const core::stringw& getAppearGroup() const { return AppearGroup; }
    const core::stringw& getHint() const { return Hint; }
    const core::stringw& getCollectedItems() const { return CollectedItems; }
    const core::stringw& getCompleteTutorial() const { return CompleteTutorial; }
    const core::stringc& getOnRoadsForBuiltState() const { return OnRoadsForBuiltState; }
    bool isBuiltToHistory() const { return BuiltToHistory; }
    bool isLockHideCraftOnTimer() const { return LockHideCraftOnTimer; }
    SNameId getBuildingsGroup() const { return BuildingsGroup; }
    GGameLevelScene* getLevel() const { return Level; }

    const core::array<GObjectiveBase*>& getChildren() const { return Children; }
    // Takes over the caller's reference; null is ignored.
    void appendChild(GObjectiveBase* child);

protected:
    // Routes the game event at once to the level, bubbling, and releases it
    // (also without a level).
    void postToLevel(CEvent* event) const;
    void setKindId(SNameId kind) { KindId = kind; }
    void setActivated(bool activated) { Activated = activated; }
    // Sets the completed flag without calling onCompleted.
    void clearCompleted() { Completed = false; }

    SNameId NameId;
    SNameId KindId;
    bool Hidden = false;
    bool Enabled = true;
    core::array<SNameId> ShowList;
    core::array<SNameId> ActivateList;
    core::stringw ObjectsToHide;
    core::stringw AppearGroup;
    core::stringw Hint;
    core::stringw CollectedItems;
    SNameId BuildingsGroup;
    core::stringc OnRoadsForBuiltState;
    bool BuiltToHistory = false;
    bool LockHideCraftOnTimer = false;
    core::stringw CompleteTutorial;
    bool Activated = false;
    bool Completed = false;
    bool CanBeSkipped = false;
    core::array<GObjectiveBase*> Children;
    GGameLevelScene* Level = nullptr;
};

// A new objective (one reference) of the class that the Type of an
// Objective element names, compared exactly; null for any other text.
GObjectiveBase* createObjective(const core::stringw& type);

// Plays the sound cue when the device has a sound manager.
void playObjectiveCue(SNameId cue);

} // namespace qen
