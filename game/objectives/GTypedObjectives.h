#pragma once

#include "game/objectives/GObjectiveBase.h"

namespace qen {

class IWorkerSource;

// The main office holds at least `Value` workers of the level's main kind.
class GWorkersLevelObjective : public GObjectiveBase {
public:
    GWorkersLevelObjective();

    bool update(bool force) override;
    core::stringw getDescription() const override;
    s32 getCurrentValue() const override;
    s32 getTargetValue() const override { return Target; }
    core::stringw getProgressText() const override;
    void readXml(IXMLReader& reader) override;

private:
    // The main office's residents of the main kind, -1 without an office.
    s32 mainResidentCount() const;

    s32 Target = 0;
};

// The item `CollectedName` was crafted `Value` times (at least once) during
// the running group. Once reached it stays completed whatever happens to
// the count.
class GCraftItemObjective : public GObjectiveBase {
public:
    GCraftItemObjective();

    bool update(bool force) override;
    core::stringw getDescription() const override { return InfoText; }
    s32 getCurrentValue() const override;
    s32 getTargetValue() const override { return Target; }
    core::stringw getProgressText() const override;
    void readXml(IXMLReader& reader) override;

private:
    s32 craftedCount() const;

    s32 Target = 1;
    SNameId Item;
    bool Reached = false;
    core::stringw InfoText;
};

// The level history of the running group records the action often enough
// (`Value`) and for enough in all (`Amount`), counting only the listed
// building types and places when the lists are not empty.
class GTypedHistoryActionsCountLevelObjective : public GObjectiveBase {
public:
    GTypedHistoryActionsCountLevelObjective();

    bool update(bool force) override;
    core::stringw getDescription() const override { return InfoText; }
    s32 getCurrentValue() const override;
    s32 getTargetValue() const override;
    core::stringw getProgressText() const override;
    void readXml(IXMLReader& reader) override;

    s32 getAction() const { return Action; }
    const core::array<SNameId>& getBuildingTypes() const { return BuildingTypes; }
    const core::array<SNameId>& getPlaceNames() const { return PlaceNames; }

protected:
    explicit GTypedHistoryActionsCountLevelObjective(const c8* className);

    struct STally {
        s32 Count = 0;
        s32 Sum = 0;
    };
    STally tally() const;
    bool isReached() const;

private:
    core::array<SNameId> BuildingTypes;
    core::array<SNameId> PlaceNames;
    core::stringw InfoText;
    s32 Action = -1;
    s32 CountTarget = 0;
    s32 AmountTarget = 0;
};

// The same condition; once it holds, the objective asks the gameplay scene
// for its CompleteTutorial and completes when the level's tutorial-finished
// flag is set.
class GTypedHistoryActionsCountWithTutorialObjective : public GTypedHistoryActionsCountLevelObjective {
public:
    GTypedHistoryActionsCountWithTutorialObjective();

    bool update(bool force) override;
    bool isTutorialRequested() const { return TutorialRequested; }

private:
    bool TutorialRequested = false;
};

} // namespace qen
