/*
 * Runs a tutorial over a scene by wrapping a GTutorialController. make() checks the request,
 * builds and configures the controller and returns null if either the request or the controller is
 * unusable. Afterwards the wrapper forwards start, tick, stop and events to it, and destroying the
 * wrapper stops the tutorial.
 */
#include "game/scenes/GSceneTutorial.h"

#include "core/Log.h"
#include "game/app/GGameApplication.h"
#include "game/level/GGameLevelScene.h"
#include "game/objectives/GTutorialController.h"
#include "game/scenes/GBaseSceneNode.h"
#include "scene/SceneManager.h"

namespace qen {

ISceneTutorial* GSceneTutorial::make(const SSceneTutorialRequest& request) {
    if (!request.holder || !request.script) {
        core::log(ELL_WARNING, L"A scene tutorial needs a node to show over and a script");
        return nullptr;
    }
    GGameApplication* game = GGameApplication::instance;
    SceneManager* manager = game ? game->getSceneManager() : nullptr;
    // The reference held here frees the controller on the early return below.
    core::refptr<GTutorialController> controller(
        new GTutorialController(request.holder,
                                manager ? manager->getTemplateCollection() : nullptr,
                                game ? game->getContentManager() : nullptr,
                                request.level,
                                request.eventTarget));
    if (!controller->getScript()) {
        core::log(ELL_WARNING, L"The scene's tutorial has no window templates to show in");
        return nullptr;
    }
    // Over the results the actions hear the level; over the map the scene.
    IEventHandler* target =
        request.level ? static_cast<IEventHandler*>(request.level) : static_cast<IEventHandler*>(request.eventTarget);
    controller->loadScript(*request.script, target);
    controller->setWindowsEnabled(false);
    controller->setShowSkipButton(true);
    controller->setVoiceEnabled(true);
    controller->setEndWhenRead(true);
    controller->setScreenRatioState(GBaseSceneNode::getScreenRatioState());
    // Only a result tutorial replaces the skip button's text, and an empty text leaves the
    // controller's own.
    if (request.kind == SSceneTutorialRequest::ESTK_RESULT && !request.skipText.empty())
        controller->setSkipButtonText(request.skipText);
    return new GSceneTutorial(controller.get());
}

GSceneTutorial::GSceneTutorial(GTutorialController* controller) {
    // Takes a reference of its own, so the controller survives when the local one in make() goes
    // out of scope.
    Controller.share(controller);
    setCategoryMask(GTutorialController::kCategoryMask);
}

GSceneTutorial::~GSceneTutorial() {
    if (Controller)
        Controller->stop();
}

// A negative index would turn into a huge unsigned number, so it starts at 0 instead: -10 gives 0,
// 2 stays 2.
void GSceneTutorial::start(s32 index) { Controller->start(index > 0 ? static_cast<u32>(index) : 0u); }

bool GSceneTutorial::tick(u32 elapsedMs) { return Controller->tick(static_cast<s32>(elapsedMs)); }

void GSceneTutorial::stop() { Controller->stop(); }

bool GSceneTutorial::onEvent(CEvent* event) { return Controller->onEvent(event); }

} // namespace qen
