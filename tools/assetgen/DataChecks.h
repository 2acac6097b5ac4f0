#pragma once

// The checks of the generated data that need no engine: every XML file
// well-formed with a byte-order mark and only the entities the engine
// decodes; no self-closed element where a reader needs an end tag; exact
// booleans; finite, short transitions and no SetProps or SetStates in an
// Animator list; every referenced frame, image, font, template, cue and
// dictionary key present, and every frame of an atlas the scene's context
// holds or the file uses; fonts with a space and the dictionary's
// characters; sounds the engine decodes; the numeric guards of the global
// configuration; the start-up files of phase 1.

#include "tools/assetgen/AgCommon.h"

#include <string>
#include <vector>

namespace qen {
namespace assetgen {

// Appends one line per fault found.
void checkData(const SGenContext& context, std::vector<std::string>& faults);

} // namespace assetgen
} // namespace qen
