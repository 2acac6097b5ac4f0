#pragma once

// What the tests that load the generator's scene files need first: the
// engine's services and content processors, and the engine's and the game's
// node classes in the node factory, as the game registers them.

#include "device/DeviceServices.h"
#include "game/scenes/GameClassRegistration.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneServices.h"
#include "setup/EngineNodeServices.h"
#include "video/VideoServices.h"

#include <string>

namespace qen {
namespace assetgen {

// The node factory, with every class the generated scenes name.
inline CNodeFactory* registerSceneLoadingClasses() {
    registerDeviceServices();
    registerVideoServices();
    registerEngineNodeServices();
    registerEngineContentProcessors();
    registerSceneServices();
    CNodeFactory* factory = getNodeFactory();
    registerEngineNodeClasses(*factory);
    registerGameClasses(*factory);
    return factory;
}

inline core::stringw wide(const std::string& text) { return core::stringw(text.c_str()); }

} // namespace assetgen
} // namespace qen
