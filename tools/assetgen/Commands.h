#pragma once

// The generator's subcommands. Each reads its sources under content/ and
// writes its part of the data; each returns false after reporting what failed.

#include "tools/assetgen/AgCommon.h"

namespace qen {
namespace assetgen {

class CArtLibrary;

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
// The tutorials' voice clips and the voice sound packs.
bool runVoices(const SGenContext& context);
// Scene files and template collections, with their macros expanded.
bool runScenes(const SGenContext& context);
// The level folders of content/levels: each layout's scene, configuration
// and atlas, and the shared files of content/levels/common.
bool runLevel(const SGenContext& context);
// The clips of content/video/*.story.xml and their soundtracks; with a
// preview folder, also one PNG still a second of each clip.
bool runVideo(const SGenContext& context, const std::string& previewFolder = std::string());
// Checks the written data; prints every fault found.
bool runValidate(const SGenContext& context);

// The art frames of the content folder, rendered once a run; null (reported)
// when an art file is broken.
const CArtLibrary* sharedArtLibrary(const SGenContext& context);
// A scene or template source with its macros expanded for `outputPath`
// (below assets/), checked to be well-formed and written with a mark.
bool writeSceneSource(const SGenContext& context, const std::string& sourcePath, const std::string& outputPath);

} // namespace assetgen
} // namespace qen
