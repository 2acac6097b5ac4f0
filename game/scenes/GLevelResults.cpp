/*
 * Presents a played level scene through the ILevelResults interface. Queries about number, stages
 * and times go to the level and its objective at the moment of the call, while the passed flags
 * are a copy taken at construction. A missing level or objective yields zeros and an empty list.
 */
#include "game/scenes/GLevelResults.h"

#include "game/level/GGameLevelScene.h"
#include "game/objectives/GObjectiveContainers.h"

namespace qen {

namespace {

// getStageTimes returns a reference, so the empty answer must outlive the call.
const core::array<s32>& noTimes() {
    static const core::array<s32> none;
    return none;
}

} // namespace

GLevelSceneResults::GLevelSceneResults(GGameLevelScene* level, const core::array<bool>& stagePassedFlags)
    : Level(level), PassedFlags(stagePassedFlags) {
    // The grab keeps the level alive for later queries and is matched by the release in the
    // destructor.
    if (Level)
        Level->grab();
}

GLevelSceneResults::~GLevelSceneResults() {
    if (Level)
        Level->releaseRef();
}

s32 GLevelSceneResults::getLevelNumber() const { return Level ? Level->getLevelNumber() : 0; }

u32 GLevelSceneResults::getStageCount() const {
    ILevelObjective* objective = Level ? Level->getLevelObjective() : nullptr;
    // A count of 0 keeps GLevelCompletedScene from starting its replay.
    return objective ? objective->getStageCount() : 0;
}

const core::array<s32>& GLevelSceneResults::getStageTimes() const {
    ILevelObjective* objective = Level ? Level->getLevelObjective() : nullptr;
    return objective ? objective->getStageTimes() : noTimes();
}

s32 GLevelSceneResults::getTotalTimeSeconds() const {
    ILevelObjective* objective = Level ? Level->getLevelObjective() : nullptr;
    return objective ? objective->getTotalTimeSeconds() : 0;
}

bool GLevelSceneResults::isStageWithoutTime(u32 index) const {
    // The query needs the concrete GLevelObjective. For another kind of objective, or none, the
    // cast gives null and the answer is false.
    const GLevelObjective* objective =
        Level ? dynamic_cast<const GLevelObjective*>(Level->getLevelObjective()) : nullptr;
    return objective && objective->isStageWithoutTime(static_cast<s32>(index));
}

} // namespace qen
