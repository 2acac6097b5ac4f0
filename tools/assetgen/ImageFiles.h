#pragma once

// 8-bit RGBA images (straight alpha) and their PNG and JPEG files. The
// writers set no time or text chunks, so the same pixels give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace qen {
namespace assetgen {

struct SImage {
    int Width = 0;
    int Height = 0;
    // Rows top to bottom, 4 bytes a pixel: R, G, B, A.
    std::vector<uint8_t> Pixels;

    SImage() = default;
    SImage(int width, int height) : Width(width), Height(height), Pixels(size_t(width) * height * 4, 0) {}
    uint8_t* at(int x, int y) { return &Pixels[(size_t(y) * Width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &Pixels[(size_t(y) * Width + x) * 4]; }
};

// RGBA PNG, or grey with alpha when `greyAlpha` (the red channel is the grey).
bool encodePng(const SImage& image, std::string& bytes, bool greyAlpha = false);
// JFIF JPEG of the colour channels (alpha dropped), quality 1 to 100.
bool encodeJpeg(const SImage& image, int quality, std::string& bytes);
// Reads back a PNG the generator wrote (any libpng input, as RGBA). False
// when it is no PNG.
bool decodePng(const std::string& bytes, SImage& image);

} // namespace assetgen
} // namespace qen
