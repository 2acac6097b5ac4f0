#pragma once

#include "core/Types.h"
#include "core/containers/String.h"
#include "core/events/IEventHandler.h"

namespace qen {

class BaseNode;
class GGameLevelScene;
class IXMLReader;

// A tutorial that a menu scene runs over itself: the map's tutorial after
// a level was first passed, and the result tutorial of the level-completed
// scene. The scene offers it every event first (as a pre-handler), ticks
// it on its own tick and stops it; the tutorial controller implements it.
class ISceneTutorial : public IEventHandler {
public:
    // Shows hint `index` and the hints after it.
    virtual void start(s32 index) = 0;
    // Advances the tutorial; false once it has ended.
    virtual bool tick(u32 elapsedMs) = 0;
    virtual void stop() = 0;
};

// What a scene asks of its tutorial.
struct SSceneTutorialRequest {
    enum EKind : s32 {
        // Over the map: a skip button, no windows, the voice on, ending
        // when every hint was read.
        ESTK_MAP = 0,
        // Over the level's results: no windows, the result-mode flags and
        // the skip text given.
        ESTK_RESULT = 1,
    };
    EKind kind = ESTK_MAP;
    // The node the tutorial's parts go under.
    BaseNode* holder = nullptr;
    // The tutorial file, open; the maker reads it and does not keep it.
    IXMLReader* script = nullptr;
    // The level the tutorial's events go to; null over the map.
    GGameLevelScene* level = nullptr;
    // The scene that hears the tutorial's show-buttons requests.
    BaseNode* eventTarget = nullptr;
    // The skip button's text (dictionary keys expanded by the text node).
    core::stringw skipText;
};

// Makes the tutorial of a request (one reference for the caller), or null
// when the script cannot be run.
using SceneTutorialMaker = ISceneTutorial* (*)(const SSceneTutorialRequest& request);

// The game sets its maker once at start-up; tests set doubles. Without a
// maker no scene tutorial runs.
void setSceneTutorialMaker(SceneTutorialMaker maker);
SceneTutorialMaker getSceneTutorialMaker();
// The tutorial of the request through the maker set, or null.
ISceneTutorial* makeSceneTutorial(const SSceneTutorialRequest& request);

} // namespace qen
