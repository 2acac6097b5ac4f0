#pragma once

#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/String.h"
#include "core/math/Rect.h"
#include "core/refptr.h"
#include "nodes/CBitmapFont.h"
#include "nodes/CPropertyDataFont.h"
#include "nodes/IEditableText.h"
#include "scene/BaseNode.h"
#include "video/CQuadBatch2D.h"
#include "video/SVideoMaterial.h"

namespace qen {

class ImageTextureResource;

// Shows a localised text in a bitmap font. The raw text, with %KEY%
// references, is expanded through the dictionary into the displayed text,
// broken into lines (at its line breaks and, with word wrap, at spaces,
// punctuation marks or, in languages that ask for it, at any character),
// aligned, and laid out as one glyph quad per character in the node's local
// space. The quads are drawn page by page through the quad batch under the
// node's transform.
//
// Lines are broken and laid out again whenever the text, the font or a
// measure changes, and only then; a colour change rewrites the vertex
// colours. Holds one reference of its font. Costs a quad (about 100 bytes)
// per character and one material per font page in use. It is the text part
// that edit fields edit, through IEditableText.
class TextNode : public BaseNode, public IEditableText {
    QEN_REFLECTIVE_CLASS(TextNode,
                         BaseNode,
                         2,
                         L"TextNode",
                         QEN_PROPERTY("Kerning", setKerning, getKerning),
                         QEN_PROPERTY("Baseline", setBaseline, getBaseline),
                         QEN_PROPERTY("FontScale", setFontScale, getFontScale),
                         QEN_PROPERTY("TextHAlign", setTextHAlign, getTextHAlign),
                         QEN_PROPERTY("TextVAlign", setTextVAlign, getTextVAlign),
                         QEN_PROPERTY("WordWrap", setWordWrap, getWordWrap),
                         QEN_PROPERTY("Text", setTextFromValue, getText),
                         QEN_PROPERTY("Font", setFont, getFont))
    QEN_NODE_CLONE(TextNode)
    QEN_NODE_READ_BY_TABLE()

public:
    enum EHorizontalAlign : s32 {
        EHA_LEFT = 1,
        EHA_CENTER = 2,
        EHA_RIGHT = 3,
        // Lines that wrapped are stretched to the node's width at their
        // spaces; the last line and lines ending in a line break are not.
        EHA_JUSTIFY = 4,
    };
    enum EVerticalAlign : s32 {
        EVA_TOP = 1,
        EVA_CENTER = 2,
        EVA_BOTTOM = 3,
    };

    // The marks a wrapped line may end with when the dictionary names none.
    static const wchar_t* const kDefaultPunctuationMarks;

    explicit TextNode(const SContentKey& key = SContentKey(),
                      BaseNode* parent = nullptr,
                      SceneManager* manager = nullptr);

    // Nothing when the text equals the raw text; otherwise keeps it as the
    // raw text and its dictionary expansion as the displayed text, and lays
    // the text out again.
    void setText(const core::stringw& text) override;
    // The raw text, as set.
    const core::stringw& getText() const override { return Text; }
    // The raw text with the dictionary's references expanded.
    const core::stringw& getDisplayedText() const { return DisplayedText; }

    // Nothing for the font held already; otherwise holds it (null allowed)
    // and lays the text out again.
    void setFont(CBitmapFontBase* font);
    CBitmapFontBase* getFont() const { return Font.get(); }

    // Extra space after every glyph (x) and between lines (y), in unscaled
    // font pixels.
    void setKerning(const core::vector2df& kerning);
    const core::vector2df& getKerning() const { return Kerning; }
    // Vertical offset of every glyph, in node pixels; never scaled.
    void setBaseline(f32 baseline);
    f32 getBaseline() const { return Baseline; }
    // Scales every font measure: glyphs, advances, line height, kerning.
    void setFontScale(f32 scale);
    f32 getFontScale() const { return FontScale; }
    // EHorizontalAlign; other values align left.
    void setTextHAlign(s32 align);
    s32 getTextHAlign() const { return HAlign; }
    // EVerticalAlign; other values align to the top.
    void setTextVAlign(s32 align);
    s32 getTextVAlign() const { return VAlign; }
    // Wrap lines at the node's Bounds width.
    void setWordWrap(bool wrap);
    bool getWordWrap() const { return WordWrap; }

    // The drawing origin is rounded to whole pixels (on from construction).
    void setPixelSnapping(bool snapping) { PixelSnapping = snapping; }
    bool getPixelSnapping() const { return PixelSnapping; }

    // --- Layout ----------------------------------------------------------------

    // Breaks the displayed text into lines; layoutGlyphs places them.
    void breakLines();
    // Builds the glyph quads of the lines, without a font none.
    void layoutGlyphs();

    // The broken lines, without their line-break characters.
    const core::array<core::stringw>& getLines() const { return Lines; }
    u32 getLineCount() const override { return Lines.size(); }
    u32 getLineLength(u32 line) const override { return line < Lines.size() ? Lines[line].size() : 0; }
    // Per line: whether it ended with a line break of the text.
    const core::array<u8>& getExplicitBreaks() const { return ExplicitBreaks; }
    // The laid-out width of each line, in node pixels.
    const core::array<f32>& getLineWidths() const { return LineWidths; }
    f32 getWidestLine() const { return WidestLine; }
    // One quad per drawn character, in text order, in node pixels.
    const core::array<SQuadBatchEntry>& getGlyphQuads() const { return GlyphQuads; }
    // The same quads grouped by page material, as they are drawn.
    const core::array<const SQuadBatchEntry*>& getDrawList() const { return DrawList; }

    // The height of the laid-out lines; the line step through `lineStep`.
    f32 getTextHeight(f32* lineStep = nullptr) const;
    // The top of a line in node pixels; past the last line (or before the
    // first), the top of the block.
    f32 getLineTop(s32 line) const override;
    // The left of a line in node pixels, by the horizontal alignment.
    f32 getLineLeft(s32 line) const override;

    // --- Edit field helpers ------------------------------------------------------

    // The quad of a glyph (left, top, right, bottom), or past the quads the
    // empty rectangle at the start of the first line.
    core::rectf getCharRect(u32 glyphIndex) const;
    // The rectangle of the glyph at the column of the line.
    core::rectf getCaretPosition(s32 line, s32 column) const override;
    // The glyph index under a point in node pixels, the lines taken as
    // centred vertically; with its line and its column (the caret stands
    // after character `column`). -1 without a font (line and column are then
    // left alone) or above the first line.
    s32 hitTestCharacter(const core::vector2df& point, s32& line, s32& column) const override;
    // Inserts or deletes one character of the raw text at (line, column) and
    // lays the text out again. Positions outside the text change nothing; a
    // carriage return and line feed pair is deleted as one.
    void insertCharacter(wchar_t character, s32 line, s32 column) override;
    void deleteCharacter(s32 line, s32 column) override;

    // --- Node ------------------------------------------------------------------------

    void collectRenderItems(RenderList& list) override;
    void render(IVideoDriver* driver) override;
    // Draws the glyphs, clipped to the rectangle (screen pixels) when one is
    // given, through user clip planes.
    void renderClipped(IVideoDriver* driver, const core::rectf* clip);
    // Anywhere inside the node's rectangle, whatever the glyphs' shapes.
    bool isHitAt(const core::vector2df& point) const override;
    void updateAbsoluteColor() override;

    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;

    // Expands the raw text again and reloads the font by its name, which
    // the new language may have replaced.
    bool onLocaleChanged(CEventNodeLocaleChanged* event) override;

private:
    // The "Text" row's setter: the wide text of any value.
    void setTextFromValue(const IPropertyData* value);
    // Breaks and lays out again.
    void relayout();
    // The displayed text from the raw text and the dictionary.
    void expandText();
    // The material of a page (made from the template on first use).
    const SVideoMaterial* getPageMaterial(ImageTextureResource* page);
    // The raw text index of (line, column); negative for a column before
    // the text.
    s64 rawIndexOf(s32 line, s32 column) const;
    // The characters of the lines before `line`.
    u32 charactersBefore(s32 line) const;
    // Lays one line out from its left at `top` into the glyph quads from
    // `written` on, counting what it writes; the pen's travel.
    f32 layoutLine(u32 line, f32 top, u32& written);

    core::refptr<CBitmapFontBase> Font;
    core::stringw Text;
    f32 WidestLine = 0.f;
    bool PixelSnapping = true;
    core::stringw DisplayedText;
    core::array<core::stringw> Lines;
    core::array<f32> LineWidths;
    core::array<u8> ExplicitBreaks;
    SVideoMaterial MaterialTemplate;
    core::array<SQuadBatchEntry> GlyphQuads;
    core::array<const SQuadBatchEntry*> DrawList;
    core::map<ImageTextureResource*, SVideoMaterial> PageMaterials;

    core::vector2df Kerning;
    f32 Baseline = 0.f;
    f32 FontScale = 1.f;
    s32 HAlign = EHA_LEFT;
    s32 VAlign = EVA_TOP;
    bool WordWrap = false;
};

} // namespace qen
