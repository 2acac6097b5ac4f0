// The fonts subcommand: content/fonts.xml names each bitmap font's face,
// pixel size, outline, page size and characters; FreeType renders the glyphs,
// the outline is baked around them in ink, and the packed pages and the
// .qfnt description go to assets/fonts/.

#include "tools/assetgen/AtlasPacker.h"
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/FontFaces.h"
#include "tools/assetgen/XmlDom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace qen {
namespace assetgen {

namespace {

constexpr int GlyphPadding = 1;
// readSpecs refuses fonts beyond these three limits before any glyph is rendered, so the later
// steps can rely on them.
constexpr int MaxPageSize = 4096;
constexpr int MaxPixelSize = 256;
constexpr int MaxOutline = 16;
// The baked outline's colour (the palette's ink); the glyph itself is white
// so that a text node's tint colours it.
constexpr float InkRed = 0x2E / 255.f, InkGreen = 0x2A / 255.f, InkBlue = 0x33 / 255.f;
// The marks beyond Latin-1 the texts use.
const char* const ExtraCharacters = "\xE2\x80\xA6\xE2\x80\x93\xE2\x80\x94'\xE2\x80\x99\xE2\x80\x9D\xE2\x80\x9C";

// One checked font entry. readSpecs assigns every field and repeats these defaults in its own
// fallback values, so a changed default has to be changed there too.
struct SFontSpec {
    std::string Name, Face;
    int Size = 20, Outline = 0, PageWidth = 512, PageHeight = 512;
    std::vector<uint32_t> Characters;
};

// A power of two has a single set bit, so clearing the lowest one leaves zero: 512 & 511 is 0,
// while 768 & 767 is 512. The test for a positive value comes first because 0 would pass the bit
// test; it also refuses page text that atoi turned into 0.
bool isPageSize(int value) { return value > 0 && value <= MaxPageSize && (value & (value - 1)) == 0; }

// Builds the set of code points a font has to supply. The set removes duplicates and sorts, so
// glyphs are rendered and described in ascending code point order however the XML lists them. The
// space is always in it, even when Chars leaves it out.
std::vector<uint32_t> charactersOf(const SXmlElement& element) {
    std::set<uint32_t> characters{' '};
    const std::string charset = element.attributeOr("Charset", "full");
    // An explicit Chars list replaces the ranges altogether, and Charset is then ignored. Without
    // Chars, any Charset other than "full" gives plain ASCII, 32 to 126.
    if (const std::string* chars = element.attribute("Chars")) {
        for (uint32_t c : decodeUtf8(*chars))
            characters.insert(c);
    } else {
        for (uint32_t c = 32; c <= 126; ++c)
            characters.insert(c);
        if (charset == "full") {
            for (uint32_t c = 160; c <= 255; ++c)
                characters.insert(c);
            // The apostrophe in this list is already part of the ASCII range; the set absorbs the
            // repeat.
            for (uint32_t c : decodeUtf8(ExtraCharacters))
                characters.insert(c);
        }
    }
    return std::vector<uint32_t>(characters.begin(), characters.end());
}

// Reads every entry before anything is rendered. The first bad one ends the run with its line
// number, so a mistake in the last font also keeps the first from being written.
bool readSpecs(const SGenContext& context, std::vector<SFontSpec>& specs) {
    std::string text;
    SXmlDocument document;
    std::string error;
    // The parse is skipped when the read fails, which leaves the error text empty; that is how the
    // message below tells an unreadable file from malformed XML.
    if (!readFile(context.content("fonts.xml"), text) || !parseXml(text, document, error)) {
        reportError(context.content("fonts.xml") + ": " + (error.empty() ? "cannot read" : error));
        return false;
    }
    for (const SXmlElement& element : document.Root.Children) {
        SFontSpec spec;
        spec.Name = element.attributeOr("Name", "");
        spec.Face = element.attributeOr("Face", "Sans");
        // The casts drop fractions, so a Size of 0.5 becomes 0 and is refused below.
        spec.Size = static_cast<int>(element.numberOr("Size", 20));
        spec.Outline = static_cast<int>(element.numberOr("Outline", 0));
        const std::vector<std::string> page = split(element.attributeOr("Page", "512x512"), "x");
        // The count of page parts has to be checked here, before page[0] and page[1] are indexed.
        if (spec.Name.empty() || page.size() != 2 || spec.Size <= 0 || spec.Outline < 0) {
            reportError("fonts.xml:" + std::to_string(element.Line) + ": a font needs a Name, a Size and a Page WxH");
            return false;
        }
        spec.PageWidth = std::atoi(page[0].c_str());
        spec.PageHeight = std::atoi(page[1].c_str());
        if (!isPageSize(spec.PageWidth) || !isPageSize(spec.PageHeight) || spec.Size > MaxPixelSize ||
            spec.Outline > MaxOutline) {
            reportError("fonts.xml:" + std::to_string(element.Line) + ": pages are powers of two up to " +
                        std::to_string(MaxPageSize) + ", sizes at most " + std::to_string(MaxPixelSize) +
                        " px and outlines " + std::to_string(MaxOutline) + " px");
            return false;
        }
        spec.Characters = charactersOf(element);
        specs.push_back(spec);
    }
    return true;
}

// The glyph as white over its ink outline.
SImage glyphImage(const SGlyphMask& fill, const SGlyphMask& outline, int outlineWidth) {
    // With an outline the image takes the size of the widened mask, otherwise that of the glyph
    // itself. The minimum of one pixel keeps the image from being empty when a mask is.
    const SGlyphMask& extent = outlineWidth > 0 ? outline : fill;
    SImage image(std::max(extent.Width, 1), std::max(extent.Height, 1));
    for (int y = 0; y < extent.Height; ++y) {
        for (int x = 0; x < extent.Width; ++x) {
            // The widened mask is taken to start outlineWidth pixels to the left of and above the
            // fill, so its pixel (3, 3) with an outline of 3 reads fill pixel (0, 0). Pixels in
            // the surrounding rim fall outside the fill and count as no coverage.
            const int fx = x - outlineWidth, fy = y - outlineWidth;
            const float inner = fx >= 0 && fy >= 0 && fx < fill.Width && fy < fill.Height
                                    ? fill.Coverage[size_t(fy) * fill.Width + fx]
                                    : 0.f;
            const float outer = outlineWidth > 0 ? outline.Coverage[size_t(y) * outline.Width + x] : 0.f;
            // The usual "over" blend: the outline shows through only where the glyph doesn't
            // cover. With inner 0.25 and outer 1 alpha is 1, and red is 0.25 * 255 + 0.75 * 46,
            // stored as 98.
            const float alpha = inner + outer * (1.f - inner);
            uint8_t* pixel = image.at(x, y);
            // Dividing by alpha turns the weighted sum back into straight colour. Fully clear
            // pixels would divide by zero, so they keep the zeros the image was created with.
            if (alpha > 0.f) {
                // White over ink, straight alpha.
                const float red = (inner + outer * (1 - inner) * InkRed) / alpha;
                const float green = (inner + outer * (1 - inner) * InkGreen) / alpha;
                const float blue = (inner + outer * (1 - inner) * InkBlue) / alpha;
                pixel[0] = static_cast<uint8_t>(std::lround(std::min(1.f, red) * 255));
                pixel[1] = static_cast<uint8_t>(std::lround(std::min(1.f, green) * 255));
                pixel[2] = static_cast<uint8_t>(std::lround(std::min(1.f, blue) * 255));
            }
            pixel[3] = static_cast<uint8_t>(std::lround(std::min(1.f, alpha) * 255));
        }
    }
    return image;
}

std::string characterAttribute(uint32_t c) { return xmlEscape(encodeUtf8(c)); }

bool writeFont(const SGenContext& context, CFontFaces& faces, const SFontSpec& spec) {
    FT_Face face = faces.face(spec.Face, spec.Size);
    if (!face)
        return false;
    struct SGlyph {
        uint32_t Char;
        SGlyphMask Mask; // with the outline
        int Advance;
    };
    std::vector<SGlyph> glyphs;
    std::vector<SPackInput> inputs;
    int ascent = 0, descent = 0;
    for (uint32_t c : spec.Characters) {
        SGlyphMask fill;
        // One missing glyph fails the whole font, so a font is never written with gaps in its
        // character set.
        if (!faces.renderGlyph(face, c, fill)) {
            reportError("fonts: " + spec.Name + " (" + spec.Face + ") has no glyph U+" + std::to_string(c));
            return false;
        }
        const SGlyphMask mask = spec.Outline > 0 ? dilateMask(fill, spec.Outline) : fill;
        // The advance grows by the outline width once, not once for each side, so the outlines of
        // neighbouring letters may overlap.
        glyphs.push_back({c, mask, fill.Advance + spec.Outline});
        // Top is the mask's height above the baseline, so Height - Top is what hangs below it.
        // Both maxima start at 0 and use the outlined mask, so the outline counts towards the
        // line.
        ascent = std::max(ascent, mask.Top);
        descent = std::max(descent, mask.Height - mask.Top);
        // The space and glyphs without pixels take no room on a page. They stay in the glyph list,
        // since their advance still has to be described.
        if (c != ' ' && mask.Width > 0 && mask.Height > 0)
            inputs.push_back({std::to_string(c), glyphImage(fill, mask, spec.Outline), false});
    }
    // The face's own ascender can raise the line above the tallest glyph rendered, but it can't
    // lower it.
    ascent = std::max(ascent, faces.ascender(face) + spec.Outline);
    const int lineHeight = ascent + descent;

    SPackResult packed;
    std::string error;
    if (!packFrames(inputs, spec.PageWidth, spec.PageHeight, GlyphPadding, packed, error)) {
        reportError("fonts: " + spec.Name + ": " + error);
        return false;
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Font Type=\"Bitmap\">\n"
                      "  <Properties><vector2d Name=\"GlobalKerning\" Value=\"0;0\"/></Properties>\n";
    for (size_t page = 0; page < packed.Pages.size(); ++page) {
        const std::string pageName = spec.Name + "_" + std::to_string(page) + ".png";
        std::string png;
        if (!encodePng(packed.Pages[page], png) || !writeFile(context.assets("fonts/" + pageName), png))
            return false;
        xml += "  <Texture Filename=\"" + pageName + "\"/>\n";
    }
    for (const SGlyph& glyph : glyphs) {
        // The packed frames are found by name rather than by position, and the name is the decimal
        // code point given to the packer above. No match means the glyph wasn't packed.
        const auto found = std::find_if(packed.Frames.begin(), packed.Frames.end(), [&](const SPackedFrame& f) {
            return f.Name == std::to_string(glyph.Char);
        });
        const bool drawn = found != packed.Frames.end();
        const int width = drawn ? found->Right - found->Left : 0;
        const int height = drawn ? found->Bottom - found->Top : 0;
        // Every glyph spans one line: the space above it and below it add up
        // to the line height, which the reader takes from the tallest glyph.
        const int before = drawn ? ascent - glyph.Mask.Top : 0;
        // With ascent 18 and descent 5 the line is 23 high; a glyph with Top 12 and Height 12 gets
        // 6 above and 5 below. A glyph that isn't drawn has the full 23 below.
        const int after = lineHeight - before - height;
        const int beforeX = drawn ? glyph.Mask.Left : 0;
        // Space before, width and space after add up to the advance: Left 1, width 9 and advance
        // 11 leave 1. The result is negative when a glyph reaches past its advance.
        const int afterX = glyph.Advance - beforeX - width;
        xml += "  <c c=\"" + characterAttribute(glyph.Char) + "\" r=\"" +
               (drawn ? std::to_string(found->Left) + "," + std::to_string(found->Top) + "," +
                            std::to_string(found->Right) + "," + std::to_string(found->Bottom)
                      : std::string("0,0,0,0")) +
               "\" b=\"" + std::to_string(beforeX) + "," + std::to_string(before) + "\" a=\"" + std::to_string(afterX) +
               "," + std::to_string(after) + "\"" + (drawn ? " i=\"" + std::to_string(found->Page) + "\"" : "") +
               "/>\n";
    }
    // Tries every ordered pair, as the kerning of "AV" and "VA" can differ. The work grows with
    // the square of the character count, and pairs without kerning are left out of the file.
    for (const SGlyph& left : glyphs) {
        for (const SGlyph& right : glyphs) {
            const int kerning = faces.kerning(face, left.Char, right.Char);
            if (kerning != 0)
                xml += "  <k c=\"" + characterAttribute(left.Char) + characterAttribute(right.Char) + "\" k=\"" +
                       std::to_string(kerning) + "\"/>\n";
        }
    }
    xml += "</Font>\n";
    return writeFile(context.assets("fonts/" + spec.Name + ".qfnt"), withUtf8Bom(xml));
}

} // namespace

bool runFonts(const SGenContext& context) {
    std::vector<SFontSpec> specs;
    if (!readSpecs(context, specs))
        return false;
    CFontFaces faces;
    bool ok = true;
    // writeFont stands before "&& ok" so that it still runs after an earlier font has failed; one
    // run then reports the problems of all fonts.
    for (const SFontSpec& spec : specs)
        ok = writeFont(context, faces, spec) && ok;
    return ok;
}

} // namespace assetgen
} // namespace qen
