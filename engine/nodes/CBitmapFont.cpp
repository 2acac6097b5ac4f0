/*
 * Loads a bitmap font from XML and answers size and kerning queries on it. Loading empties the
 * font, passes each known element to its own reader, and only then works out the default glyph and
 * line height, which depend on the full set of glyphs. Glyph records sit in one array; the
 * character map and the direct table both hold indexes into it and must agree. Measuring walks the
 * text once, adding advances, spacing and pair kerning. The font holds one reference on each
 * loaded page until it is cleared.
 */
#include "nodes/CBitmapFont.h"

#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "core/xml/IXMLReader.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"

#include <algorithm>
#include <cmath>

namespace qen {

namespace {

constexpr f32 kBaselineEpsilon = 0.000001f;
constexpr u32 kRectNumbers = 4;
constexpr u32 kPairNumbers = 2;
// A kerning element names exactly this many characters.
constexpr u32 kPairCharacters = 2;

const wchar_t* const kPropertiesElement = L"Properties";
const wchar_t* const kTextureElement = L"Texture";
const wchar_t* const kGlyphElement = L"c";
const wchar_t* const kKerningElement = L"k";

bool isLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

} // namespace

const wchar_t* const CBitmapFont::FontElement = L"Font";
const wchar_t* const CBitmapFont::TypeAttribute = L"Type";
const wchar_t* const CBitmapFont::BitmapType = L"Bitmap";

CBitmapFontBase::CBitmapFontBase(const SContentKey& key) : IContent(key) {
    setContentFlags(ECF_SHARED);
    // The table has to start at kNoGlyph, as 0 is a valid index and would give every low character
    // the first glyph.
    std::fill(DirectGlyphs, DirectGlyphs + kDirectCharacters, kNoGlyph);
    std::fill(PairStarts, PairStarts + kDirectCharacters, false);
}

CBitmapFontBase::~CBitmapFontBase() { clear(); }

// Serves both the destructor and the start of a load, so a second load neither leaks pages nor
// mixes old glyphs with new ones.
void CBitmapFontBase::clear() {
    for (AtlasTextureResource* page : Pages) {
        if (page)
            page->releaseRef();
    }
    Pages.clear();
    Glyphs.clear();
    CharacterMap.clear();
    KerningPairs.clear();
    std::fill(DirectGlyphs, DirectGlyphs + kDirectCharacters, kNoGlyph);
    std::fill(PairStarts, PairStarts + kDirectCharacters, false);
    HasFarPairs = false;
    DefaultGlyph = kNoGlyph;
    LineHeight = 0.f;
}

void CBitmapFontBase::addPage(AtlasTextureResource* page) {
    if (page)
        page->grab();
    // A null page is stored too: glyphs name their page by position, so skipping a failed one
    // would shift all the pages after it.
    Pages.push_back(page);
}

void CBitmapFontBase::addGlyph(u32 character, const SBitmapGlyph& glyph) {
    const u32 index = Glyphs.size();
    // The table follows the map's verdict, so both keep the first record of a character. If 'A'
    // comes twice as records 0 and 1, both lookups still give 0, while record 1 stays in the array
    // and counts towards the line height.
    if (CharacterMap.insert(character, index).inserted && character < kDirectCharacters)
        DirectGlyphs[character] = static_cast<s32>(index);
    Glyphs.push_back(glyph);
}

void CBitmapFontBase::addKerning(u32 first, u32 second, s32 amount) {
    KerningPairs.insert(pairKey(first, second), amount);
    // These flags let getKerningOrZero skip the map search. All first characters from
    // kDirectCharacters up share one flag, so a single such pair makes each of them cost a search.
    if (first < kDirectCharacters)
        PairStarts[first] = true;
    else
        HasFarPairs = true;
}

void CBitmapFontBase::finishGlyphs() {
    const s32 space = findOwnGlyph(L' ');
    // The space is preferred, then the first record; a font without glyphs keeps kNoGlyph.
    DefaultGlyph = space != kNoGlyph ? space : (Glyphs.empty() ? kNoGlyph : 0);
    LineHeight = 0.f;
    // A glyph 20 high with 2 above and 0 below needs a line of 22; the largest such sum wins.
    for (const SBitmapGlyph& glyph : Glyphs)
        LineHeight = std::max(LineHeight, glyph.height + glyph.beforeY + glyph.afterY);
}

bool CBitmapFontBase::getKerning(u32 first, u32 second, s32& amount) const {
    const auto* node = KerningPairs.find(pairKey(first, second));
    if (!node)
        return false;
    amount = node->getValue();
    return true;
}

core::vector2df CBitmapFontBase::getCharSize(u32 character, bool boxOnly) const {
    const SBitmapGlyph* glyph = getGlyph(character);
    if (!glyph)
        return core::vector2df();
    // For a glyph 12 wide with 1 before and 1 after, and a global kerning of 1, the box is 12 and
    // the advance 15. The height is that of the box in both cases.
    const f32 width = boxOnly ? glyph->width : glyph->getAdvance() + GlobalKerning.x;
    return core::vector2df(width, glyph->height);
}

core::vector2df CBitmapFontBase::measureText(const core::stringw& text, const core::vector2df& extraSpacing) const {
    const f32 spacing = GlobalKerning.x + extraSpacing.x;
    f32 width = 0.f;
    // The first line is counted up front, so an empty text is still one line high, and each break
    // adds one more, even at the very end.
    f32 height = LineHeight;
    f32 line = 0.f;
    u32 glyphs = 0;
    const u32 length = text.size();
    // The spacing after a line's last glyph does not count.
    auto endLine = [&]() {
        // An empty line has no spacing to take back; without this test a negative spacing would
        // give it width.
        if (glyphs > 0)
            line -= spacing;
        width = std::max(width, line);
        line = 0.f;
        glyphs = 0;
    };
    for (u32 i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (isLineBreak(c)) {
            if (c == L'\r' && i + 1 < length && text[i + 1] == L'\n')
                ++i;
            height += GlobalKerning.y + extraSpacing.y + LineHeight;
            endLine();
            continue;
        }
        const SBitmapGlyph* glyph = getGlyph(static_cast<u32>(c));
        // In a loaded font this happens only when it has no glyphs, since other characters fall
        // back on the default glyph.
        if (!glyph)
            continue;
        // Two glyphs of advance 14 with spacing 1 add up to 30, and endLine takes the last spacing
        // off, leaving 29.
        line += glyph->getAdvance() + spacing;
        if (i + 1 < length)
            line += static_cast<f32>(getKerningOrZero(static_cast<u32>(c), static_cast<u32>(text[i + 1])));
        ++glyphs;
    }
    endLine();
    return core::vector2df(width, height);
}

void CBitmapFontBase::writeProperties(CProperties& out) const {
    if (GlobalKerning.x != 0.f || GlobalKerning.y != 0.f)
        out.setVector2d("GlobalKerning", GlobalKerning);
    // A baseline within a millionth of zero counts as zero and is not saved.
    if (std::fabs(GlobalBaseline) > kBaselineEpsilon)
        out.setFloat("GlobalBaseline", GlobalBaseline);
}

void CBitmapFontBase::readProperties(const CProperties& in) {
    readPresent(in, "GlobalKerning", GlobalKerning);
    readPresent(in, "GlobalBaseline", GlobalBaseline);
}

// --- Loading ------------------------------------------------------------------

void CBitmapFont::load(IXMLReader* reader) {
    clear();
    if (!reader)
        return;
    while (reader->read()) {
        if (reader->getNodeType() != EXNT_ELEMENT)
            continue;
        const core::stringw& name = reader->getNodeName();
        if (name == kGlyphElement)
            readGlyph(reader);
        else if (name == kKerningElement)
            readKerning(reader);
        else if (name == kTextureElement)
            readPage(reader);
        else if (name == kPropertiesElement)
            readGlobalProperties(reader);
    }
    // Must come after the loop: glyphs may appear anywhere in the document, and a later one can
    // change both results.
    finishGlyphs();
}

void CBitmapFont::readPage(IXMLReader* reader) {
    CContentManager* manager = getContentKey().manager;
    IContent* loaded =
        manager ? manager->getContent(ECT_ATLAS_TEXTURE, reader->getAttributeValue(L"Filename"), true) : nullptr;
    AtlasTextureResource* page = takeContentAs<AtlasTextureResource>(loaded);
    // Text never reads pixels back.
    if (IVideoTexture* texture = page ? page->getDriverTexture() : nullptr)
        texture->dropImage();
    addPage(page);
    // addPage has taken the font's own reference, so the one that came with loading is given back
    // here.
    if (page)
        page->releaseRef();
}

void CBitmapFont::readGlyph(IXMLReader* reader) {
    SBitmapGlyph glyph;
    f32 rect[kRectNumbers];
    f32 before[kPairNumbers];
    f32 after[kPairNumbers];
    core::readNumberList(reader->getAttributeValue(L"r").c_str(), rect, kRectNumbers);
    core::readNumberList(reader->getAttributeValue(L"b").c_str(), before, kPairNumbers);
    core::readNumberList(reader->getAttributeValue(L"a").c_str(), after, kPairNumbers);
    glyph.page = reader->getAttributeValueAsInt(L"i", 0);
    glyph.left = rect[0];
    glyph.top = rect[1];
    glyph.right = rect[2];
    glyph.bottom = rect[3];
    glyph.beforeX = before[0];
    glyph.beforeY = before[1];
    glyph.afterX = after[0];
    glyph.afterY = after[1];
    // The rectangle holds edges, not a size: "2,3,14,23" gives a width of 12 and a height of 20.
    glyph.width = glyph.right - glyph.left;
    glyph.height = glyph.bottom - glyph.top;
    // An empty attribute names the character 0, as its terminator reads.
    addGlyph(static_cast<u32>(reader->getAttributeValue(L"c")[0]), glyph);
}

void CBitmapFont::readKerning(IXMLReader* reader) {
    const core::stringw& pair = reader->getAttributeValue(L"c");
    if (pair.size() != kPairCharacters)
        return;
    addKerning(static_cast<u32>(pair[0]), static_cast<u32>(pair[1]), reader->getAttributeValueAsInt(L"k", 0));
}

void CBitmapFont::readGlobalProperties(IXMLReader* reader) {
    core::refptr<CProperties> properties(new CProperties(getContentKey().manager));
    // The values go through a temporary set, so a failed read leaves both global adjustments as
    // they were.
    if (properties->readXml(reader, true, kPropertiesElement))
        readProperties(*properties);
}

} // namespace qen
