#include "game/level/GGameLevelScene.h"

// The level's hold of its objective tree: starting it, updating it and the
// stage times it reads.

namespace qen {

void GGameLevelScene::startObjectives() {
    if (!LevelObjective)
        return;
    LevelObjective->activate();
    if (Reentered)
        LevelObjective->update(false);
}

void GGameLevelScene::updateObjectives(bool force) {
    if (LevelObjective)
        LevelObjective->update(force);
}

s32 GGameLevelScene::getTotalStageTime() const { return LevelObjective ? LevelObjective->getTotalTimeSeconds() : 0; }

const core::array<s32>& GGameLevelScene::getStageTimes() const {
    static const core::array<s32> none;
    return LevelObjective ? LevelObjective->getStageTimes() : none;
}

} // namespace qen
