/*
 * Opens fonts with FreeType and turns single characters into float coverage masks with whole-pixel
 * metrics. Faces are opened on demand, kept for each name and size, and passed back by the caller
 * to the glyph and metric methods, which answer a null face with false or 0. The free functions
 * widen a mask for outlines and convert between UTF-8 and code points.
 */
#include "tools/assetgen/FontFaces.h"

#include "tools/assetgen/AgCommon.h"

#include <algorithm>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace qen {
namespace assetgen {

namespace {

// Ends in a slash because facePath() appends the file name directly.
const char* const FontFolder = "/usr/share/fonts/truetype/dejavu/";

} // namespace

// Any name other than SansBold and Mono gives the plain Sans file, so a misspelt name does not
// fail.
std::string CFontFaces::facePath(const std::string& faceName) {
    if (faceName == "SansBold")
        return std::string(FontFolder) + "DejaVuSans-Bold.ttf";
    if (faceName == "Mono")
        return std::string(FontFolder) + "DejaVuSansMono.ttf";
    return std::string(FontFolder) + "DejaVuSans.ttf";
}

CFontFaces::CFontFaces() {
    if (FT_Init_FreeType(&Library) != 0) {
        reportError("FreeType did not start");
        // face() tests this null and returns no face; the destructor tests it too.
        Library = nullptr;
    }
}

CFontFaces::~CFontFaces() {
    // Faces go first: FT_Done_FreeType destroys the library's remaining faces, and releasing one
    // after that would touch freed memory.
    for (auto& entry : Faces)
        FT_Done_Face(entry.second);
    if (Library)
        FT_Done_FreeType(Library);
}

// The cache owns the returned face, so callers must not free it or keep it beyond this object.
FT_Face CFontFaces::face(const std::string& faceName, int pixelSize) {
    if (!Library)
        return nullptr;
    // The size is set on the face itself, so each size needs its own, for example "Mono@16" and
    // "Mono@24".
    const std::string key = faceName + "@" + std::to_string(pixelSize);
    const auto found = Faces.find(key);
    if (found != Faces.end())
        return found->second;
    FT_Face face = nullptr;
    const std::string path = facePath(faceName);
    // A failure is not cached: the next request tries again and reports again.
    if (FT_New_Face(Library, path.c_str(), 0, &face) != 0) {
        reportError("cannot open the font " + path + " (package fonts-dejavu-core)");
        return nullptr;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    Faces[key] = face;
    return face;
}

bool CFontFaces::hasGlyph(FT_Face face, uint32_t codepoint) const {
    // Glyph index 0 is FreeType's answer for a character the font lacks.
    return face && FT_Get_Char_Index(face, codepoint) != 0;
}

bool CFontFaces::renderGlyph(FT_Face face, uint32_t codepoint, SGlyphMask& mask) const {
    // Cleared first, so a false return leaves an empty mask and not the previous glyph.
    mask = SGlyphMask();
    if (!hasGlyph(face, codepoint))
        return false;
    if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    mask.Width = static_cast<int>(bitmap.width);
    mask.Height = static_cast<int>(bitmap.rows);
    mask.Left = slot->bitmap_left;
    mask.Top = slot->bitmap_top;
    // FreeType advances count 64 units to a pixel: 416 / 64 = 6.5 rounds to 7. A space has an
    // empty bitmap but keeps its advance.
    mask.Advance = static_cast<int>(std::lround(slot->advance.x / 64.0));
    mask.Coverage.resize(size_t(mask.Width) * mask.Height);
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x)
            mask.Coverage[size_t(y) * mask.Width + x] = bitmap.buffer[y * bitmap.pitch + x] / 255.f;
    return true;
}

int CFontFaces::kerning(FT_Face face, uint32_t left, uint32_t right) const {
    if (!face || !FT_HAS_KERNING(face))
        return 0;
    // Stays zero if the kerning lookup fails.
    FT_Vector delta{0, 0};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &delta);
    return static_cast<int>(std::lround(delta.x / 64.0));
}

int CFontFaces::ascender(FT_Face face) const {
    return face ? static_cast<int>(std::lround(face->size->metrics.ascender / 64.0)) : 0;
}

int CFontFaces::lineHeight(FT_Face face) const {
    return face ? static_cast<int>(std::lround(face->size->metrics.height / 64.0)) : 0;
}

SGlyphMask dilateMask(const SGlyphMask& mask, int radius) {
    SGlyphMask grown;
    grown.Width = mask.Width + radius * 2;
    grown.Height = mask.Height + radius * 2;
    grown.Left = mask.Left - radius;
    // Top is measured upwards, so it grows while Left shrinks. With radius 2 a 10 by 12 mask
    // becomes 14 by 16; the advance is unchanged, so the spacing stays.
    grown.Top = mask.Top + radius;
    grown.Advance = mask.Advance;
    grown.Coverage.assign(size_t(grown.Width) * grown.Height, 0.f);
    for (int y = 0; y < grown.Height; ++y) {
        for (int x = 0; x < grown.Width; ++x) {
            float best = 0.f;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int sy = y - radius + dy;
                if (sy < 0 || sy >= mask.Height)
                    continue;
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x - radius + dx;
                    if (sx < 0 || sx >= mask.Width)
                        continue;
                    // A soft round pen: full inside the radius, fading over
                    // the last pixel.
                    const float reach = std::min(1.f, std::max(0.f, radius + 0.5f - std::hypot(float(dx), float(dy))));
                    // With radius 2, a pixel at distance 1 counts fully, one at distance 2 by
                    // half, and one at (2, 2) not at all. Taking the largest keeps the result
                    // within 0 to 1.
                    best = std::max(best, mask.Coverage[size_t(sy) * mask.Width + sx] * reach);
                }
            }
            grown.Coverage[size_t(y) * grown.Width + x] = best;
        }
    }
    return grown;
}

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> codepoints;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A stray continuation byte, or a sequence cut off by the end of the text, costs one byte
        // and gives one replacement character.
        if (extra < 0 || (extra > 0 && i + extra >= text.size())) {
            codepoints.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits: for C3 A9, C3 & 1F is 3, and (3 << 6) | 29 gives E9.
        uint32_t value = extra == 0 ? c : c & (0x3F >> extra);
        bool broken = false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 2)
                broken = true;
            value = (value << 6) | (next & 0x3F);
        }
        codepoints.push_back(broken ? 0xFFFD : value);
        // After a broken sequence only the lead byte is skipped, so C3 41 gives U+FFFD and then
        // the letter A.
        i += broken ? 1 : extra + 1;
    }
    return codepoints;
}

// The length follows from the size of the value: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
std::string encodeUtf8(uint32_t codepoint) {
    std::string out;
    if (codepoint < 0x80) {
        out += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        out += static_cast<char>(0xC0 | (codepoint >> 6));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codepoint >> 12));
        out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codepoint >> 18));
        out += static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    }
    return out;
}

} // namespace assetgen
} // namespace qen
