#pragma once

#include "game/objectives/GObjectiveBase.h"

namespace qen {

// The objectives the stage and level readers add by themselves. Each
// completes when one flag of the level's stage course holds.

// The stagecoach visit of the stage is over (the level's stage-ready flag).
class GFirstPhantomObjective : public GObjectiveBase {
public:
    GFirstPhantomObjective();
    bool update(bool force) override;
};

// The player closed the stage, every resident of the main office is home
// and no build task upgrades the office.
class GUserStageCompleteObjective : public GObjectiveBase {
public:
    GUserStageCompleteObjective();
    bool update(bool force) override;

    bool wasStageCompleted() const { return StageCompleted; }
    bool wereResidentsHome() const { return ResidentsHome; }
    bool wasOfficeIdle() const { return OfficeIdle; }

private:
    // The conditions of the last check.
    bool StageCompleted = false;
    bool ResidentsHome = false;
    bool OfficeIdle = false;
};

// The stage's end was reached (the main office compressed).
class GMajorCompressedObjective : public GObjectiveBase {
public:
    GMajorCompressedObjective();
    bool update(bool force) override;
};

// The stagecoach of the final departure has left the level.
class GLeaveDilizhansObjective : public GObjectiveBase {
public:
    GLeaveDilizhansObjective();
    bool update(bool force) override;
};

} // namespace qen
