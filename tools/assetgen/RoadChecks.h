#pragma once

// The road checks of a level, run on the level scene the engine loaded: its
// walk grid rasterises the road splines and its path finder searches them,
// so the checks see the roads exactly as the game does.
// - Every arrival point (the places' and obstacles' markers, the camp's
//   markers from its template, the stagecoach's source points) lies on a
//   road cell, and no target shares the camp's cell.
// - With every obstacle cleared, each target is reachable from the camp.
// - Each obstacle, alone on the road, cuts off from the camp exactly the
//   targets its layout names (CutsOff), and never its own arrival point.

#include "tools/assetgen/LevelLayout.h"

#include <string>
#include <vector>

namespace qen {

class GGameLevelScene;
class TemplateCollectionNode;

namespace assetgen {

// `templates` (may be null) gives the camp's character markers; `layout`
// (may be null) the targets each obstacle should cut off, which are then
// not checked. Appends one line per fault, starting with `path`.
void checkLevelRoads(const std::string& path,
                     GGameLevelScene& level,
                     const TemplateCollectionNode* templates,
                     const SLevelLayout* layout,
                     std::vector<std::string>& faults);

} // namespace assetgen
} // namespace qen
