#pragma once

#include "content/IContent.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/String.h"
#include "core/math/Vector2d.h"
#include "core/properties/AttributeExchanger.h"

namespace qen {

class AtlasTextureResource;
class IXMLReader;

// One glyph of a bitmap font: its rectangle on a page, in texture pixels, and
// the space around it.
struct SBitmapGlyph {
    // Index into the font's pages.
    s32 page = 0;
    f32 left = 0.f;
    f32 top = 0.f;
    f32 right = 0.f;
    f32 bottom = 0.f;
    // Space before the glyph horizontally; its offset below the line top.
    f32 beforeX = 0.f;
    f32 beforeY = 0.f;
    // Space after the glyph horizontally; space below it.
    f32 afterX = 0.f;
    f32 afterY = 0.f;
    f32 width = 0.f;
    f32 height = 0.f;

    // The pen's travel over the glyph, without any kerning.
    f32 getAdvance() const { return beforeX + width + afterX; }
};

// A bitmap font ("font" content): glyph rectangles on one or more atlas
// frames (its pages), a kerning amount for pairs of characters and two global
// adjustments. Text nodes hold it (one reference each), measure lines with
// it and build their glyph quads from its records. Shared content, cached by
// the content manager under its file's name; never changes once loaded.
//
// Characters the font lacks take its default glyph, the space's when there
// is one. A font without any glyph draws and measures nothing. Looking a
// character up is a table read for the first kDirectCharacters codes and a
// map search beyond; a kerning search only happens for a first character
// that begins a pair.
class CBitmapFontBase : public AttributeExchanger, public IContent {
public:
    // Character codes below this are found through a table.
    static constexpr u32 kDirectCharacters = 0x800;
    static constexpr s32 kNoGlyph = -1;

    explicit CBitmapFontBase(const SContentKey& key);
    ~CBitmapFontBase() override;

    CBitmapFontBase(const CBitmapFontBase&) = delete;
    CBitmapFontBase& operator=(const CBitmapFontBase&) = delete;

    u32 getContentType() const override { return ECT_FONT; }

    // "GlobalKerning" (vector2d) and "GlobalBaseline" (float), each written
    // only when it is not zero.
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

    // Fills the font from a reader inside its "Font" element.
    virtual void load(IXMLReader* reader) = 0;

    // The glyph's width and height; unless `boxOnly`, the width is its
    // advance plus the global kerning instead. Zero without any glyph.
    virtual core::vector2df getCharSize(u32 character, bool boxOnly) const;
    // getCharSize(character, false).x without the call, for the per-character
    // loops of line breaking.
    f32 getCharAdvance(u32 character) const {
        const SBitmapGlyph* glyph = getGlyph(character);
        return glyph ? glyph->getAdvance() + GlobalKerning.x : 0.f;
    }
    // The width and height of the text in unscaled pixels, `extraSpacing`
    // added after every glyph (x) and between lines (y). A carriage return
    // followed by a line feed is one line break; either alone is one too.
    virtual core::vector2df measureText(const core::stringw& text, const core::vector2df& extraSpacing) const;

    // The glyph index of the character: its own, else the default glyph's;
    // kNoGlyph in a font without glyphs.
    s32 getGlyphIndex(u32 character) const {
        const s32 own = findOwnGlyph(character);
        return own != kNoGlyph ? own : DefaultGlyph;
    }
    // The glyph record of the character (see getGlyphIndex), or null.
    const SBitmapGlyph* getGlyph(u32 character) const {
        const s32 index = getGlyphIndex(character);
        return index >= 0 ? &Glyphs[static_cast<u32>(index)] : nullptr;
    }
    // The amount of the pair, when the font defines it.
    bool getKerning(u32 first, u32 second, s32& amount) const;
    // 0 for a pair the font does not define.
    s32 getKerningOrZero(u32 first, u32 second) const {
        s32 amount = 0;
        return mayBeginPair(first) && getKerning(first, second, amount) ? amount : 0;
    }

    const core::vector2df& getGlobalKerning() const { return GlobalKerning; }
    void setGlobalKerning(const core::vector2df& kerning) { GlobalKerning = kerning; }
    f32 getGlobalBaseline() const { return GlobalBaseline; }
    void setGlobalBaseline(f32 baseline) { GlobalBaseline = baseline; }
    // The largest full glyph height (height and the space above and below).
    f32 getLineHeight() const { return LineHeight; }
    // Entries are null for pages that could not be loaded. No references.
    const core::array<AtlasTextureResource*>& getPages() const { return Pages; }
    // The page of the glyph, or null when it names none or failed to load.
    AtlasTextureResource* getPage(const SBitmapGlyph& glyph) const {
        const u32 page = static_cast<u32>(glyph.page);
        return page < Pages.size() ? Pages[page] : nullptr;
    }
    const core::array<SBitmapGlyph>& getGlyphs() const { return Glyphs; }
    s32 getDefaultGlyph() const { return DefaultGlyph; }
    u32 getKerningPairCount() const { return KerningPairs.size(); }

protected:
    // Releases the pages and forgets every glyph and pair.
    void clear();
    // Appends a page (grabbed; null for one that failed to load).
    void addPage(AtlasTextureResource* page);
    // Appends the record; the first record of a character stays its glyph.
    void addGlyph(u32 character, const SBitmapGlyph& glyph);
    // The first amount of a pair stays.
    void addKerning(u32 first, u32 second, s32 amount);
    // The default glyph and the line height, once every glyph is in.
    void finishGlyphs();

private:
    static u64 pairKey(u32 first, u32 second) { return (static_cast<u64>(first) << 32) | second; }

    s32 findOwnGlyph(u32 character) const {
        if (character < kDirectCharacters)
            return DirectGlyphs[character];
        const auto* node = CharacterMap.find(character);
        return node ? static_cast<s32>(node->getValue()) : kNoGlyph;
    }
    // False only when no pair begins with the character.
    bool mayBeginPair(u32 first) const {
        if (first < kDirectCharacters)
            return PairStarts[first];
        return HasFarPairs;
    }

    core::vector2df GlobalKerning;
    f32 GlobalBaseline = 0.f;
    f32 LineHeight = 0.f;
    core::array<AtlasTextureResource*> Pages;
    core::array<SBitmapGlyph> Glyphs;
    core::map<u32, u32> CharacterMap;
    // Ordered by first, then second character.
    core::map<u64, s32> KerningPairs;
    s32 DefaultGlyph = kNoGlyph;
    s32 DirectGlyphs[kDirectCharacters];
    bool PairStarts[kDirectCharacters];
    bool HasFarPairs = false;
};

// The bitmap font of a ".qfnt" file:
//     <Font Type="Bitmap">
//         <Properties><vector2d Name="GlobalKerning" Value="1;0"/></Properties>
//         <Texture Filename="font_0.png"/>
//         <c c="A" r="0,0,12,20" b="1,2" a="1,0" i="0"/>
//         <k c="AV" k="-2"/>
//     </Font>
// Pages load as atlas frames relative to the font file. The files are data:
// malformed numbers read as 0, unknown elements are passed over, a kerning
// pair of other than two characters is ignored; nothing fails.
class CBitmapFont : public CBitmapFontBase {
public:
    static const wchar_t* const FontElement;
    static const wchar_t* const TypeAttribute;
    static const wchar_t* const BitmapType;

    explicit CBitmapFont(const SContentKey& key) : CBitmapFontBase(key) {}

    // Reads every following node to the end of the document.
    void load(IXMLReader* reader) override;

private:
    void readPage(IXMLReader* reader);
    void readGlyph(IXMLReader* reader);
    void readKerning(IXMLReader* reader);
    void readGlobalProperties(IXMLReader* reader);
};

} // namespace qen
