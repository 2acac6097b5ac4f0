#pragma once

#include "core/events/IEventHandler.h"
#include "core/refptr.h"
#include "game/app/GRandomEventList.h"
#include "game/app/GResourceAmounts.h"
#include "game/level/ILevelObjective.h"
#include "game/objectives/GObjectiveBase.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class BaseNode;

// A container that listens to the level's "Scene" node (the level's child
// of that name, or the level itself without one) as one of its pre-handlers,
// from setLevel until it is destroyed. It sees every event offered to that
// node and never consumes one.
class GSceneListeningObjective : public GObjectiveBase, public IEventHandler {
public:
    explicit GSceneListeningObjective(const c8* className);
    ~GSceneListeningObjective() override;

    void setLevel(GGameLevelScene* level) override;
    bool onEvent(CEvent* event) override {
        onLevelEvent(event);
        return false;
    }
    virtual void onLevelEvent(CEvent* event) = 0;

    // The node listened to; null before setLevel or once it is gone.
    BaseNode* getListenedNode() const { return ListenedNode.get(); }

private:
    void stopListening();

    NodeWatchPtr<BaseNode> ListenedNode;
};

// The objectives of a stage that run together. The group completes when
// each of them is completed or may be skipped; completing one shows and
// activates the objectives of this group that its Show and Activate lists
// name. A group without objectives completes as soon as it starts.
class GGroupObjective : public GSceneListeningObjective {
public:
    static constexpr const wchar_t* StageCompleteTutorialFile = L"StageCompleteTutorial.xml";

    // The flag marks the automatic last group of a stage.
    explicit GGroupObjective(bool stageCompleteTutorial = false);

    bool update(bool force) override;
    void activate() override;
    void onCompleted() override;
    void readXml(IXMLReader& reader) override;
    // While active: a control click resumes the group's random events, a
    // pause request pauses or resumes them.
    void onLevelEvent(CEvent* event) override;

    // Appends a hidden objective of the type (nothing for an unknown type).
    void addAutomaticObjective(const wchar_t* type);

    s32 getGroupIndex() const { return GroupIndex; }
    void setGroupIndex(s32 index) { GroupIndex = index; }
    GRandomEventList* getRandomEvents() const { return RandomEvents.get(); }
    const core::stringw& getTutorialFile() const { return TutorialFile; }
    void setTutorialFile(const core::stringw& file) { TutorialFile = file; }
    const core::stringw& getHideGroup() const { return HideGroup; }
    bool isStageCompleteTutorialGroup() const { return StageCompleteTutorial; }

private:
    // The objectives of this group named `name`.
    template <class F>
    void forEachNamed(SNameId name, F&& action);
    void revealFollowers(GObjectiveBase* completed);

    s32 GroupIndex = -1;
    core::refptr<GRandomEventList> RandomEvents;
    core::stringw TutorialFile;
    core::stringw HideGroup;
    bool StageCompleteTutorial = false;
};

// One stage of a level: its groups run one after another, between an
// automatic first group that waits for the stagecoach visit and an
// automatic last group that waits for the player to close the stage. The
// groups start once the state the stage's name names has ended on the
// level's "Scene" node.
class GStageObjective : public GSceneListeningObjective {
public:
    static constexpr s32 DefaultTimeSeconds = 120;
    // Longer times are cut to this, so that the limit in milliseconds fits.
    static constexpr s32 MaxTimeSeconds = 2147483;

    GStageObjective();

    bool update(bool force) override;
    void activate() override;
    void onCompleted() override;
    // In the mode of the active profile's "HeroicMode".
    void readXml(IXMLReader& reader) override;
    void readXml(IXMLReader& reader, bool heroicMode);
    // Starts the current group when a state has ended on the "Scene" node.
    void onLevelEvent(CEvent* event) override;

    s32 getTimeLimitMs() const { return TimeLimitMs; }
    bool isWithoutTime() const { return WithoutTime; }
    const GResourceAmounts& getInitResources() const { return InitResources; }
    s32 getStageIndex() const { return StageIndex; }
    void setStageIndex(s32 index) { StageIndex = index; }
    s32 getCurrentGroup() const { return CurrentGroup; }
    SNameId getCraftGnome() const { return CraftGnome; }
    const core::array<SNameId>& getNotUpgradePlaces() const { return NotUpgradePlaces; }
    bool isExpandingMajorOffice() const { return ExpandingMajorOffice; }
    bool isCompressMajorOffice() const { return CompressMajorOffice; }
    const core::array<SNameId>& getPreStartLocations() const { return PreStartLocations; }
    SNameId getPreStartState() const { return PreStartState; }
    GGroupObjective* getGroup(u32 index) const;

private:
    void readStageAttributes(IXMLReader& reader, bool heroicMode);
    void readInitResources(IXMLReader& reader);
    GGroupObjective* appendGroup(GGroupObjective* group);

    s32 TimeLimitMs = 0;
    bool WithoutTime = false;
    GResourceAmounts InitResources;
    s32 StageIndex = -1;
    s32 CurrentGroup = -1;
    SNameId CraftGnome;
    core::array<SNameId> NotUpgradePlaces;
    bool ExpandingMajorOffice = true;
    bool CompressMajorOffice = true;
    core::array<SNameId> PreStartLocations;
    SNameId PreStartState;
};

// The level as a whole: its stages run one after another; the last stage
// also waits for the stagecoach to leave. Read from the Objectives part of
// the level's LevelConfiguration.xml, which is checked as it is read: a
// stage without a Name or whose Name is no state of the "Scene" node, and a
// group without a valid objective, are logged.
class GLevelObjective : public GObjectiveBase, public ILevelObjective {
public:
    GLevelObjective();

    bool update(bool force) override;
    void activate() override;
    void onCompleted() override;
    // In the mode of the active profile's "HeroicMode".
    void readXml(IXMLReader& reader) override;
    void readXml(IXMLReader& reader, bool heroicMode);

    SNameId getFirstStageBuildingsGroup() const;
    bool isStageWithoutTime(s32 index) const;
    core::array<SNameId> getStageBuildingsGroups() const override;

    s32 getCurrentStage() const { return CurrentStage; }
    // Stops at the largest s32 rather than wrap.
    s32 getTotalTimeSeconds() const override { return TotalTimeSeconds; }
    const core::array<s32>& getStageTimes() const override { return StageTimes; }
    u32 getStageCount() const override { return Children.size(); }
    GStageObjective* getStage(u32 index) const;

private:
    // Logs the faults of the tree that would keep the level from running.
    void checkTree() const;

    s32 CurrentStage = -1;
    s32 TotalTimeSeconds = 0;
    core::array<s32> StageTimes;
    core::array<bool> StageWithoutTime;
};

// The active profile's "HeroicMode"; false without a profile.
bool isHeroicModeOn();

} // namespace qen
