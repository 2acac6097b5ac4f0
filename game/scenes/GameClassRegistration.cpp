/*
 * Fills the node factory with the game's classes, so that nodes can be created from their
 * registered classes. This happens in two stages: a small set for the start-up, then the full
 * list, which includes the small set again. The full registration also installs the maker of scene
 * tutorials, which the menu scenes reach through a shared pointer and not through the class
 * itself.
 */
#include "game/scenes/GameClassRegistration.h"

#include "core/properties/Reflection.h"
#include "game/buildings/BuildingNodeServices.h"
#include "game/level/LevelNodeServices.h"
#include "game/nodes/GRectangleNode.h"
#include "game/nodes/GameNodeServices.h"
#include "game/scenes/GCreditsScene.h"
#include "game/scenes/GDebugStatsScene.h"
#include "game/scenes/GGamePlayScene.h"
#include "game/scenes/GInGameMenuScene.h"
#include "game/scenes/GIntroScene.h"
#include "game/scenes/GLevelCompletedScene.h"
#include "game/scenes/GLogosScene.h"
#include "game/scenes/GMainMenuScene.h"
#include "game/scenes/GMapLocationButton.h"
#include "game/scenes/GMapScene.h"
#include "game/scenes/GOptionsScene.h"
#include "game/scenes/GQuitConfirmationScene.h"
#include "game/scenes/GSceneTutorial.h"
#include "game/scenes/GSelectModeScene.h"
#include "game/scenes/GSelectPlayerInputNameScene.h"
#include "game/scenes/GSelectPlayerScene.h"
#include "game/scenes/GVideoScene.h"
#include "scene/CNodeFactory.h"
#include "setup/EngineNodeServices.h"

namespace qen {

namespace {

// Shared by both public functions, so the start-up set is listed in one place. A class needed
// before the full registration belongs here.
void registerStartupClasses(CNodeFactory& factory) {
    registerNodeClass<GLogosScene>(factory);
    registerNodeClass<GIntroScene>(factory);
    registerNodeClass<GRectangleNode>(factory);
}

} // namespace

void registerGameClasses(CNodeFactory& factory) {
    // Repeated here so that the full registration is complete even when the start-up one never
    // ran.
    registerStartupClasses(factory);
    registerNodeClass<GMainMenuScene>(factory);
    registerNodeClass<GSelectPlayerScene>(factory);
    registerNodeClass<GSelectPlayerInputNameScene>(factory);
    registerNodeClass<GGamePlayScene>(factory);
    registerNodeClass<GMapScene>(factory);
    registerNodeClass<GMapLocationButton>(factory);
    registerNodeClass<GInGameMenuScene>(factory);
    registerNodeClass<GLevelCompletedScene>(factory);
    registerNodeClass<GOptionsScene>(factory);
    registerNodeClass<GSelectModeScene>(factory);
    registerNodeClass<GCreditsScene>(factory);
    registerNodeClass<GQuitConfirmationScene>(factory);
    registerNodeClass<GBetaMessageScene>(factory);
    registerNodeClass<GDebugStatsScene>(factory);
    registerNodeClass<GVideoScene>(factory);
    // These three calls add the nodes of the game, level and building libraries, each of which
    // keeps its own list.
    registerGameNodeClasses(factory);
    registerLevelNodeClasses(factory);
    registerBuildingNodeClasses(factory);
    // The menus' tutorials run on the tutorial controller, unless a maker
    // was set before (tests set doubles).
    if (!getSceneTutorialMaker())
        setSceneTutorialMaker(&GSceneTutorial::make);
}

void registerStartupGameClasses() {
    // Without a node factory nothing is registered and no error is reported.
    if (CNodeFactory* factory = getNodeFactory())
        registerStartupClasses(*factory);
}

} // namespace qen
