/*
 * Keeps one maker function for the whole program and forwards tutorial requests to it, answering
 * null while none is set.
 */
#include "game/scenes/ISceneTutorial.h"

namespace qen {

namespace {

SceneTutorialMaker TutorialMaker = nullptr;

} // namespace

void setSceneTutorialMaker(SceneTutorialMaker maker) { TutorialMaker = maker; }

SceneTutorialMaker getSceneTutorialMaker() { return TutorialMaker; }

ISceneTutorial* makeSceneTutorial(const SSceneTutorialRequest& request) {
    return TutorialMaker ? TutorialMaker(request) : nullptr;
}

} // namespace qen
