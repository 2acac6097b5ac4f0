/*
 * Implements four objectives that poll the level's stage flow instead of reacting to events. Each
 * update recomputes completion from the level's current flags, so a condition that stops holding
 * takes the completion back; a disabled objective or one without a level completes only when
 * forced.
 */
#include "game/objectives/GStageFlowObjectives.h"

#include "game/level/GGameLevelScene.h"

namespace qen {

GFirstPhantomObjective::GFirstPhantomObjective() : GObjectiveBase("FirstPhantomObjective") { setKindId(NameId); }

bool GFirstPhantomObjective::update(bool force) {
    setCompleted(force || (Enabled && Level && Level->isStageReady()));
    return isCompleted();
}

GUserStageCompleteObjective::GUserStageCompleteObjective() : GObjectiveBase("UserStageCompleteObjective") {
    setKindId(NameId);
}

bool GUserStageCompleteObjective::update(bool force) {
    // A forced update leaves the three stored conditions as the last real check found them.
    // Without a worker source the residents count as not home, which keeps the objective open.
    if (!force) {
        const IWorkerSource* office = Level ? Level->workerSource() : nullptr;
        StageCompleted = Level && Level->isStageCompleted();
        ResidentsHome = office && office->areAllResidentsHome();
        OfficeIdle = Level && !Level->isOfficeUpgrading();
    }
    setCompleted(force || (Enabled && StageCompleted && ResidentsHome && OfficeIdle));
    return isCompleted();
}

GMajorCompressedObjective::GMajorCompressedObjective() : GObjectiveBase("MajorCompressedObjectiveName") {
    setKindId(NameId);
}

bool GMajorCompressedObjective::update(bool force) {
    setCompleted(force || (Enabled && Level && Level->isStageFinishing()));
    return isCompleted();
}

GLeaveDilizhansObjective::GLeaveDilizhansObjective() : GObjectiveBase("LeaveDilizhansObjectiveName") {
    setKindId(NameId);
}

bool GLeaveDilizhansObjective::update(bool force) {
    setCompleted(force || (Enabled && Level && Level->hasStagecoachLeft()));
    return isCompleted();
}

} // namespace qen
