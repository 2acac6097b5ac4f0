#pragma once

#include "core/refptr.h"
#include "game/scenes/ISceneTutorial.h"

namespace qen {

class GTutorialController;

// A menu scene's tutorial run by the tutorial controller: the map's
// tutorial after a level was first passed and the level-completed scene's
// result tutorial. It hands the events its scene offers it to the
// controller and passes start, tick and stop on.
class GSceneTutorial : public ISceneTutorial {
public:
    // The maker the game registers at start-up (setSceneTutorialMaker):
    // a controller over the request's holder with the main scene manager's
    // templates and the game's content manager. Null, with a log line,
    // without a holder or a script, or when the templates hold no tutorial
    // window.
    static ISceneTutorial* make(const SSceneTutorialRequest& request);

    explicit GSceneTutorial(GTutorialController* controller);
    ~GSceneTutorial() override;

    void start(s32 index) override;
    bool tick(u32 elapsedMs) override;
    void stop() override;
    bool onEvent(CEvent* event) override;

    GTutorialController* getController() const { return Controller.get(); }

private:
    core::refptr<GTutorialController> Controller;
};

} // namespace qen
