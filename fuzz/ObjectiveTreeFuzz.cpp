// Objective trees of any content, read as the gameplay scene reads the
// Objectives part of a level's "LevelConfiguration.xml", in both modes and
// for a level whose "Scene" node has the states "S1" and "S2": every stage
// keeps its automatic first and last groups, the last stage waits for the
// stagecoach, and the times stay in range.

#include "GameConfigFuzzSupport.h"

#include "core/refptr.h"
#include "game/level/GGameLevelScene.h"
#include "game/objectives/GObjectiveContainers.h"
#include "scene/NodeState.h"

#include <limits>

using namespace qen;

namespace {

core::refptr<GGameLevelScene> makeLevel() {
    core::refptr<GGameLevelScene> level(new GGameLevelScene());
    auto* scene = new BaseNode(SContentKey(), level.get());
    scene->setName(SNameId("Scene"));
    for (const char* name : {"S1", "S2"}) {
        NodeState* state = new NodeState(SNameId(name));
        scene->addState(state);
        state->releaseRef();
    }
    scene->releaseRef();
    // Not bound (binding reads the player's profile): the objectives find
    // the "Scene" child by name.
    return level;
}

void checkTree(const GLevelObjective& objective) {
    s64 total = 0;
    for (u32 i = 0; i < objective.getStageCount(); ++i) {
        const GStageObjective* stage = objective.getStage(i);
        fuzz::require(stage->getStageIndex() == static_cast<s32>(i), "stages are numbered in order");
        const u32 groups = stage->getChildren().size();
        fuzz::require(groups >= 2, "a stage has its first and last groups");
        fuzz::require(stage->getGroup(0)->getChildren().size() == 1, "the first group waits for the stagecoach");
        const GGroupObjective* last = stage->getGroup(groups - 1);
        fuzz::require(last->isStageCompleteTutorialGroup(), "the last group closes the stage");
        const u32 expected = i + 1 == objective.getStageCount() ? 3u : 2u;
        fuzz::require(last->getChildren().size() == expected, "the last group holds the automatic objectives");
        for (u32 g = 0; g < groups; ++g)
            fuzz::require(stage->getGroup(g)->getGroupIndex() == static_cast<s32>(g), "groups are numbered in order");
        const s32 limit = stage->getTimeLimitMs();
        fuzz::require(limit >= 1000 && limit / 1000 <= GStageObjective::MaxTimeSeconds, "a stage time is in range");
        fuzz::require(objective.getStageTimes()[i] == limit / 1000, "the stage times follow the limits");
        total += limit / 1000;
    }
    const s64 largest = std::numeric_limits<s32>::max();
    fuzz::require(objective.getTotalTimeSeconds() == (total > largest ? largest : total), "the total adds the times");
    fuzz::require(objective.getStageBuildingsGroups().size() == objective.getStageCount(),
                  "one buildings group per stage");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<GGameLevelScene> level = makeLevel();
    for (const bool heroic : {false, true}) {
        const core::refptr<GLevelObjective> objective(new GLevelObjective());
        objective->setLevel(heroic ? level.get() : nullptr);
        objective->readXml(*fuzz::configReader(data, size), heroic);
        checkTree(*objective);
    }
    return 0;
}
