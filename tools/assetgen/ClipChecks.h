#pragma once

// The story clips played through the engine's own Theora reader: each
// clip a story of content/video names must be 320x240, open, have the
// story's picture size and frame rate in 4:2:0, and hold every frame the story draws (a
// clip cut short loses its last frames, which the reader takes for the end).

#include "tools/assetgen/AgCommon.h"

#include <string>
#include <vector>

namespace qen {

class IFileSystem;
class IReadFile;

namespace assetgen {

// What the engine's reader finds in a clip, played to its end.
struct SClipFacts {
    bool Opened = false;
    unsigned Width = 0;
    unsigned Height = 0;
    float FramesPerSecond = 0;
    unsigned Frames = 0;
    // Both chroma planes at half the width and half the height.
    bool Chroma420 = false;
};

// False when the reader does not open the file.
bool readClipFacts(IReadFile* file, SClipFacts& facts);

// Appends one line per fault found; `files` has the data folders mounted.
void checkClips(const SGenContext& context, IFileSystem& files, std::vector<std::string>& faults);

} // namespace assetgen
} // namespace qen
