#include "nodes/TextNode.h"

#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "core/math/Rounding.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

// Line breaking, glyph layout and the caret helpers of the edit field.

namespace qen {

namespace {

// Glyph quads grow by half a texel on every side, so that bilinear
// filtering does not cut the glyphs' edges.
constexpr f32 kHalfTexel = 0.5f;
constexpr u32 kMarkTableSize = 128;

const c8* const kCharWrapKey = "IsCharWrapOn";
const c8* const kPunctuationKey = "PunctuationMarks";
const wchar_t* const kMissingPunctuation = L"%PunctuationMarks%";

bool isLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// No glyph's page: the first glyph of a line always looks its page up.
constexpr s32 kNoPage = std::numeric_limits<s32>::min();

void setGlyphVertex(SVertex2D& vertex, f32 x, f32 y, f32 u, f32 v, core::color color) {
    vertex.x = x;
    vertex.y = y;
    vertex.z = 1.f;
    vertex.color = color;
    vertex.u = u;
    vertex.v = v;
}

// The characters a wrapped line may end with: a table for ASCII, the text
// beyond it.
class PunctuationMarks {
public:
    explicit PunctuationMarks(const core::stringw& marks) : Marks(marks) {
        std::fill(Table, Table + kMarkTableSize, false);
        for (u32 i = 0; i < marks.size(); ++i) {
            if (static_cast<u32>(marks[i]) < kMarkTableSize)
                Table[marks[i]] = true;
        }
    }

    bool contains(wchar_t c) const {
        if (static_cast<u32>(c) < kMarkTableSize)
            return Table[c];
        return Marks.findFirst(c) >= 0;
    }

private:
    const core::stringw& Marks;
    bool Table[kMarkTableSize];
};

} // namespace

// --- Line breaking ------------------------------------------------------------------

void TextNode::breakLines() {
    ExplicitBreaks.set_used(0);
    ExplicitBreaks.push_back(0);
    const u32 length = DisplayedText.size();
    const wchar_t* text = DisplayedText.c_str();
    // The line strings stay from the last breaking and are refilled, so that
    // breaking a text again allocates nothing.
    u32 lineCount = 0;
    auto finishLine = [&](u32 start, u32 count) {
        if (lineCount < Lines.size())
            Lines[lineCount].assign(text + start, static_cast<s32>(count));
        else
            Lines.push_back(core::stringw(text + start, static_cast<s32>(count)));
        ++lineCount;
    };

    bool charWrap = false;
    core::stringw marks(kDefaultPunctuationMarks);
    if (CDictionary* dictionary = getDictionary()) {
        charWrap = dictionary->lookup(kCharWrapKey) == L"true";
        core::stringw named = dictionary->lookup(kPunctuationKey);
        if (named != kMissingPunctuation)
            marks = named;
    }
    if (length == 0) {
        finishLine(0, 0);
        Lines.set_used(lineCount);
        return;
    }
    const PunctuationMarks punctuation(marks);
    // Locals rather than members inside the loop: the lines it writes could
    // otherwise alias them for the compiler.
    const CBitmapFontBase* font = WordWrap ? Font.get() : nullptr;
    const f32 width = getBounds().x;
    const f32 kerning = Kerning.x;
    const f32 scale = FontScale;

    // A line is a run of the text: its start and how many characters it
    // holds so far. The break position is where the line may be cut back to
    // when a later character overflows.
    f32 x = 0.f;
    u32 lineStart = 0;
    u32 lineLength = 0;
    bool canBreak = false;
    u32 breakCount = 0;
    u32 breakIndex = 0;
    for (u32 k = 0; k < length; ++k) {
        const wchar_t c = text[k];
        const bool lineBreak = isLineBreak(c);
        bool wrapped = false;
        if (font) {
            x += (font->getCharAdvance(static_cast<u32>(c)) + kerning) * scale;
            if (x > width && canBreak) {
                lineLength = breakCount;
                k = breakIndex;
                wrapped = true;
            }
        }
        if (!wrapped && lineBreak) {
            ExplicitBreaks.getLast() = 1;
            if (c == L'\r' && k + 1 < length && text[k + 1] == L'\n')
                ++k;
        }
        if (wrapped || lineBreak) {
            finishLine(lineStart, lineLength);
            ExplicitBreaks.push_back(0);
            // One space after a break is dropped.
            if (k + 1 < length && text[k + 1] == L' ')
                ++k;
            lineStart = k + 1;
            lineLength = 0;
            x = 0.f;
            canBreak = false;
            continue;
        }
        // Counted before the character joins the line: a wrap at a space
        // drops the space, one at a mark keeps the mark.
        if (c == L' ') {
            canBreak = true;
            breakCount = lineLength;
            breakIndex = k;
        } else if (charWrap || punctuation.contains(c)) {
            canBreak = true;
            breakCount = lineLength + 1;
            breakIndex = k;
        }
        ++lineLength;
    }
    finishLine(lineStart, lineLength);
    Lines.set_used(lineCount);

    if (HAlign == EHA_CENTER || HAlign == EHA_JUSTIFY) {
        for (core::stringw& line : Lines)
            line.trim();
    }
}

// --- Measures -----------------------------------------------------------------------

f32 TextNode::getTextHeight(f32* lineStep) const {
    const f32 step =
        Font ? (Kerning.y + Font->getGlobalKerning().y + Font->getLineHeight()) * FontScale : Kerning.y * FontScale;
    if (lineStep)
        *lineStep = step;
    return static_cast<f32>(Lines.size()) * step;
}

f32 TextNode::getLineTop(s32 line) const {
    const f32 scale = Font ? FontScale : 1.f;
    const f32 lineHeight = Font ? Font->getLineHeight() : 0.f;
    const f32 globalY = Font ? Font->getGlobalKerning().y : 0.f;
    const f32 step = (Kerning.y + globalY) * scale + lineHeight * scale;
    f32 offset = 0.f;
    if (VAlign == EVA_CENTER || VAlign == EVA_BOTTOM) {
        const u32 count = Lines.size();
        const f32 block = count > 1 ? static_cast<f32>(count - 1) * step + lineHeight * scale : lineHeight * scale;
        offset = VAlign == EVA_CENTER ? (getBounds().y - block) / 2.f : getBounds().y - block;
    }
    const bool inside = line >= 0 && static_cast<u32>(line) < Lines.size();
    const f32 top = inside ? offset + static_cast<f32>(line) * step : offset;
    return core::roundToPixel(top);
}

f32 TextNode::getLineLeft(s32 line) const {
    const bool aligned = HAlign == EHA_CENTER || HAlign == EHA_RIGHT;
    const bool inside = line >= 0 && static_cast<u32>(line) < Lines.size();
    const f32 width =
        aligned && Font && inside ? Font->measureText(Lines[static_cast<u32>(line)], Kerning).x * FontScale : 0.f;
    f32 left = 0.f;
    if (HAlign == EHA_CENTER)
        left = (getBounds().x - width) / 2.f;
    else if (HAlign == EHA_RIGHT)
        left = getBounds().x - width;
    return core::roundToPixel(left);
}

// --- Glyph layout ---------------------------------------------------------------------

void TextNode::layoutGlyphs() {
    DrawList.set_used(0);
    LineWidths.set_used(0);
    WidestLine = 0.f;
    if (!Font) {
        GlyphQuads.set_used(0);
        return;
    }
    // Room for a quad per character, written in place; what a layout leaves
    // unused stays allocated for the next one.
    GlyphQuads.set_used(DisplayedText.size());
    u32 written = 0;
    f32 step = 0.f;
    getTextHeight(&step);
    f32 top = getLineTop(0);
    for (u32 i = 0; i < Lines.size(); ++i) {
        const f32 travel = layoutLine(i, top, written);
        LineWidths.push_back(travel);
        WidestLine = std::max(WidestLine, travel);
        top += step;
    }
    GlyphQuads.set_used(written);

    DrawList.setCapacity(GlyphQuads.size());
    for (const SQuadBatchEntry& quad : GlyphQuads)
        DrawList.push_back(&quad);
    // The quads of one page become one run, each page's in text order.
    auto byMaterial = [](const SQuadBatchEntry* a, const SQuadBatchEntry* b) {
        return std::less<const SVideoMaterial*>()(a->material, b->material);
    };
    if (!std::is_sorted(DrawList.begin(), DrawList.end(), byMaterial))
        std::stable_sort(DrawList.begin(), DrawList.end(), byMaterial);
}

f32 TextNode::layoutLine(u32 index, f32 top, u32& written) {
    const wchar_t* line = Lines[index].c_str();
    const u32 length = Lines[index].size();
    // Locals rather than members inside the loop: the quads it writes could
    // otherwise alias them for the compiler.
    const CBitmapFontBase& font = *Font;
    SQuadBatchEntry* quads = GlyphQuads.pointer();
    u32 quadCount = written;
    const bool kerns = font.getKerningPairCount() > 0;
    const f32 scale = FontScale;
    const f32 spacing = font.getGlobalKerning().x + Kerning.x;
    const f32 lift = font.getGlobalBaseline() + Baseline;
    const core::color color = getAbsoluteColor();
    const f32 start = getLineLeft(static_cast<s32>(index));
    f32 x = start;

    // Justified lines share out the free width at their spaces.
    u32 spaces = 0;
    f32 free = 0.f;
    f32 extra = 0.f;
    const bool justified = HAlign == EHA_JUSTIFY && index + 1 < Lines.size() && ExplicitBreaks[index] == 0;
    if (justified) {
        for (u32 j = 0; j < length; ++j)
            spaces += line[j] == L' ' ? 1 : 0;
        if (spaces > 0) {
            free = getBounds().x - font.measureText(Lines[index], core::vector2df()).x * scale;
            extra = std::floor(free / static_cast<f32>(spaces) * scale + 0.5f);
        }
    }

    // The page of the last glyph, so that a run on one page looks it up once.
    s32 lastPage = kNoPage;
    const SVideoMaterial* material = nullptr;
    f32 inverseWidth = 0.f;
    f32 inverseHeight = 0.f;
    for (u32 j = 0; j < length; ++j) {
        const wchar_t c = line[j];
        const SBitmapGlyph* glyph = font.getGlyph(static_cast<u32>(c));
        if (!glyph)
            continue;
        if (glyph->page != lastPage) {
            lastPage = glyph->page;
            const AtlasTextureResource* page = font.getPage(*glyph);
            ImageTextureResource* image = page ? page->getImageTexture() : nullptr;
            const IVideoTexture* texture = image ? image->getTexture() : nullptr;
            material = texture ? getPageMaterial(image) : nullptr;
            if (texture) {
                inverseWidth = 1.f / static_cast<f32>(texture->getSize().Width);
                inverseHeight = 1.f / static_cast<f32>(texture->getSize().Height);
            }
        }
        // A glyph on a missing page adds nothing, and the pen stays.
        if (!material)
            continue;

        const f32 left = x + glyph->beforeX * scale;
        const f32 x0 = left - kHalfTexel;
        const f32 x1 = left + glyph->width * scale + kHalfTexel;
        const f32 y0 = top + glyph->beforeY * scale - kHalfTexel + lift;
        const f32 y1 = top + glyph->beforeY * scale + glyph->height * scale + kHalfTexel + lift;
        const f32 u0 = (glyph->left - kHalfTexel) * inverseWidth;
        const f32 u1 = (glyph->right + kHalfTexel) * inverseWidth;
        const f32 v0 = (glyph->top - kHalfTexel) * inverseHeight;
        const f32 v1 = (glyph->bottom + kHalfTexel) * inverseHeight;
        SQuadBatchEntry& quad = quads[quadCount++];
        quad.material = material;
        setGlyphVertex(quad.vertices[0], x0, y0, u0, v0, color);
        setGlyphVertex(quad.vertices[1], x1, y0, u1, v0, color);
        setGlyphVertex(quad.vertices[2], x1, y1, u1, v1, color);
        setGlyphVertex(quad.vertices[3], x0, y1, u0, v1, color);

        const f32 kerning =
            kerns && j + 1 < length
                ? static_cast<f32>(font.getKerningOrZero(static_cast<u32>(c), static_cast<u32>(line[j + 1])))
                : 0.f;
        x = left + (glyph->afterX + glyph->width + spacing + kerning) * scale;
        if (c == L' ' && spaces > 0 && free > 0.f) {
            // The last share is cut to what is left.
            --spaces;
            f32 share = extra;
            free -= share;
            if (free < 0.f)
                share += free;
            x += share;
        }
    }
    written = quadCount;
    return x - start;
}

// --- Edit field helpers ------------------------------------------------------------------

u32 TextNode::charactersBefore(s32 line) const {
    u32 count = 0;
    for (u32 i = 0; static_cast<s64>(i) < line && i < Lines.size(); ++i)
        count += Lines[i].size();
    return count;
}

core::rectf TextNode::getCharRect(u32 glyphIndex) const {
    if (glyphIndex < GlyphQuads.size()) {
        const SVertex2D* v = GlyphQuads[glyphIndex].vertices;
        return core::rectf(v[0].x, v[0].y, v[2].x, v[2].y);
    }
    const f32 left = getLineLeft(0);
    const f32 top = getLineTop(0);
    return core::rectf(left, top, left, top);
}

core::rectf TextNode::getCaretPosition(s32 line, s32 column) const {
    const s64 index = static_cast<s64>(charactersBefore(line)) + column;
    // A column before the text has no glyph: the start of the first line.
    return getCharRect(index >= 0 && index < GlyphQuads.size() ? static_cast<u32>(index) : GlyphQuads.size());
}

s32 TextNode::hitTestCharacter(const core::vector2df& point, s32& line, s32& column) const {
    if (!Font)
        return -1;
    const f32 height = Font->getLineHeight() * FontScale;
    const u32 count = Lines.size();
    const f64 position =
        height > 0.f ? (point.y - (getBounds().y - static_cast<f32>(count) * height) / 2.f) / height : -1.0;
    // Rows are counted in f64, so that far-off points never overflow.
    const f64 row = std::isfinite(position) ? std::trunc(position) : -1.0;
    if (row < 0.0 || count == 0) {
        line = 0;
        column = -1;
        return -1;
    }
    if (row >= static_cast<f64>(count)) {
        line = static_cast<s32>(count - 1);
        column = static_cast<s32>(Lines[count - 1].size()) - 1;
        return static_cast<s32>(charactersBefore(static_cast<s32>(count)));
    }
    const u32 hitLine = static_cast<u32>(row);
    const u32 base = charactersBefore(static_cast<s32>(hitLine));
    const u32 length = Lines[hitLine].size();
    // The first character whose glyph centre lies at or right of the point,
    // else the last one.
    u32 hit = length > 0 ? length - 1 : 0;
    for (u32 i = 0; i < length && base + i < GlyphQuads.size(); ++i) {
        const SVertex2D* v = GlyphQuads[base + i].vertices;
        if ((v[0].x + v[1].x) / 2.f >= point.x) {
            hit = i;
            break;
        }
    }
    line = static_cast<s32>(hitLine);
    column = static_cast<s32>(hit) - 1;
    return static_cast<s32>(base + hit);
}

s64 TextNode::rawIndexOf(s32 line, s32 column) const {
    s64 index = 0;
    const u32 length = Text.size();
    for (u32 i = 0; static_cast<s64>(i) < line && i < Lines.size(); ++i) {
        index += Lines[i].size();
        if (index < length && Text[static_cast<u32>(index)] == L'\r')
            ++index;
        if (index < length && Text[static_cast<u32>(index)] == L'\n')
            ++index;
    }
    return index + column;
}

void TextNode::insertCharacter(wchar_t character, s32 line, s32 column) {
    const s64 index = rawIndexOf(line, column);
    if (index < 0 || index > static_cast<s64>(Text.size()))
        return;
    Text.insert(character, static_cast<u32>(index));
    expandText();
    relayout();
}

void TextNode::deleteCharacter(s32 line, s32 column) {
    const s64 index = rawIndexOf(line, column);
    if (index < 0 || index >= static_cast<s64>(Text.size()))
        return;
    u32 at = static_cast<u32>(index);
    // A line break of two characters goes as one, whichever half is named.
    if (Text[at] == L'\n' && at > 0 && Text[at - 1] == L'\r')
        --at;
    const bool pair = Text[at] == L'\r' && at + 1 < Text.size() && Text[at + 1] == L'\n';
    Text.erase(at, pair ? 2 : 1);
    expandText();
    relayout();
}

} // namespace qen
