#pragma once

// Packs frames into power-of-two pages: each frame trimmed to its visible
// pixels (unless asked not to), placed from the tallest down into the free
// rectangle each fits best, with padding around every frame; a frame that
// fits no page opens the next one.

#include "tools/assetgen/AgCommon.h"
#include "tools/assetgen/ImageFiles.h"

#include <string>
#include <vector>

namespace qen {
namespace assetgen {

struct SPackInput {
    std::string Name;
    SImage Image;
    bool Trim = true;
};

struct SPackedFrame {
    std::string Name;
    int Page = 0;
    // Rectangle on the page.
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Trimmed margins: left and top before, right and bottom after.
    int BeforeX = 0, BeforeY = 0, AfterX = 0, AfterY = 0;
};

struct SPackResult {
    std::vector<SImage> Pages;
    std::vector<SPackedFrame> Frames;
};

// False (with the name in `error`) when a frame is larger than a page.
bool packFrames(std::vector<SPackInput> inputs,
                int pageWidth,
                int pageHeight,
                int padding,
                SPackResult& result,
                std::string& error);

// The collection file of packed frames: each frame named by its root-relative
// pseudo path "atlases/<frame name>.png", after the page it lies on.
std::string atlasCollectionXml(const std::string& collection, const SPackResult& packed);
// Writes atlases/<collection>_<page>.png and atlases/<collection>.xml.
bool writeAtlasCollection(const SGenContext& context, const std::string& collection, const SPackResult& packed);

} // namespace assetgen
} // namespace qen
