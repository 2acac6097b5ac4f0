#pragma once

// The checks that load the generated scene and template files the way the
// game does: through the engine's node factory and content manager on the
// headless device with the null drivers, and the dictionary, the global
// configuration and the logos list through their readers, every sound
// through the engine's decoders and every story clip through the Theora
// reader (ClipChecks.h). A file that does not load, a root class that is not registered, a warning the engine logs
// while loading, a property key a class does not have and a value of the wrong class are faults.

#include "tools/assetgen/AgCommon.h"

#include <string>
#include <vector>

namespace qen {
namespace assetgen {

// Appends one line per fault found.
void checkWithEngine(const SGenContext& context, std::vector<std::string>& faults);

} // namespace assetgen
} // namespace qen
