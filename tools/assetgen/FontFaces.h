#pragma once

// The DejaVu faces through FreeType, and glyph coverage masks for the art's
// texts and the bitmap fonts. One CFontFaces owns the library and its faces.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace qen {
namespace assetgen {

// A glyph's coverage, 0 to 1 a pixel, with FreeType's metrics in pixels.
struct SGlyphMask {
    int Width = 0, Height = 0;
    // From the pen to the mask's left edge, and from the baseline up to its top.
    int Left = 0, Top = 0;
    int Advance = 0;
    std::vector<float> Coverage;
};

// The mask grown by `radius` pixels on every side, each pixel the largest
// coverage within that round distance: a baked outline.
SGlyphMask dilateMask(const SGlyphMask& mask, int radius);

class CFontFaces {
public:
    CFontFaces();
    ~CFontFaces();
    CFontFaces(const CFontFaces&) = delete;
    CFontFaces& operator=(const CFontFaces&) = delete;

    // "Sans", "SansBold" or "Mono" at a pixel size; null (reported) when the
    // face file is missing.
    FT_Face face(const std::string& faceName, int pixelSize);
    bool hasGlyph(FT_Face face, uint32_t codepoint) const;
    // Hinted rendering of one character; false when the face has no glyph.
    bool renderGlyph(FT_Face face, uint32_t codepoint, SGlyphMask& mask) const;
    // Whole-pixel kerning between two characters (0 without).
    int kerning(FT_Face face, uint32_t left, uint32_t right) const;
    int ascender(FT_Face face) const;
    int lineHeight(FT_Face face) const;

    static std::string facePath(const std::string& faceName);

private:
    FT_Library Library = nullptr;
    std::map<std::string, FT_Face> Faces;
};

// The code points of UTF-8 text; a broken sequence gives U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);
std::string encodeUtf8(uint32_t codepoint);

} // namespace assetgen
} // namespace qen
