#pragma once

// The generator's subcommands. Each reads its sources under content/ and
// writes its part of the data; each returns false after reporting what failed.

#include "tools/assetgen/AgCommon.h"

namespace qen {
namespace assetgen {

// Copies the configuration files and the dictionary, as UTF-8 with a mark.
bool runCopy(const SGenContext& context);
// Whole images: logos, cursors, the loading pictures and bar.
bool runImages(const SGenContext& context);
// Renders the art frames (writing nothing but a count unless a preview folder
// is given).
bool runArt(const SGenContext& context, const std::string& previewFolder);
// Renders the art frames and packs them into the atlas collections.
bool runAtlas(const SGenContext& context);
bool runFonts(const SGenContext& context);
// Sound effects, music and the sound packs.
bool runAudio(const SGenContext& context);
// The story clips as Theora video.
bool runVideo(const SGenContext& context);
// Scene files and template collections, with their macros expanded.
bool runScenes(const SGenContext& context);
// Checks the written data; prints every fault found.
bool runValidate(const SGenContext& context);

} // namespace assetgen
} // namespace qen
