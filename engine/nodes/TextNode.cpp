#include "nodes/TextNode.h"

#include "content/CContentManager.h"
#include "content/CDictionary.h"
#include "content/ContentCast.h"
#include "content/ContentServices.h"
#include "core/math/Rounding.h"
#include "core/properties/CProperties.h"
#include "core/properties/IPropertyData.h"
#include "video/IVideoDriver.h"
#include "video/IVideoTexture.h"
#include "video/textures/ImageTextureResource.h"

#include <cmath>

// The text node's values, saving and loading, drawing and the locale change;
// the line breaking and glyph layout are in TextNodeLayout.cpp.

namespace qen {

namespace {

constexpr f32 kValueEpsilon = 0.000001f;
// The clip planes the clipped drawing uses: top, bottom, left, right.
constexpr u32 kClipPlaneCount = 4;

} // namespace

const wchar_t* const TextNode::kDefaultPunctuationMarks = L"-.,;:!?";

TextNode::TextNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager), MaterialTemplate(makeSpriteMaterial()) {
    // Bilinear filtering, without trilinear or anisotropic, as a new layer.
    MaterialTemplate.textureLayers[0].wrapMode = ETW_CLAMP_TO_BORDER;
    breakLines();
}

void TextNode::relayout() {
    breakLines();
    layoutGlyphs();
}

void TextNode::expandText() {
    // Without a dictionary (no device services yet) the text shows as is.
    CDictionary* dictionary = getDictionary();
    DisplayedText = dictionary ? dictionary->expand(Text) : Text;
}

void TextNode::setText(const core::stringw& text) {
    if (text == Text)
        return;
    Text = text;
    expandText();
    relayout();
}

void TextNode::setTextFromValue(const IPropertyData* value) { setText(propertyValueToStringW(value)); }

void TextNode::setFont(CBitmapFontBase* font) {
    if (font == Font.get())
        return;
    Font.share(font);
    PageMaterials.clear();
    relayout();
}

void TextNode::setKerning(const core::vector2df& kerning) {
    Kerning = kerning;
    relayout();
}

void TextNode::setBaseline(f32 baseline) {
    Baseline = baseline;
    relayout();
}

void TextNode::setFontScale(f32 scale) {
    FontScale = scale;
    relayout();
}

void TextNode::setTextHAlign(s32 align) {
    HAlign = align;
    layoutGlyphs();
}

void TextNode::setTextVAlign(s32 align) {
    VAlign = align;
    layoutGlyphs();
}

void TextNode::setWordWrap(bool wrap) {
    WordWrap = wrap;
    relayout();
}

const SVideoMaterial* TextNode::getPageMaterial(ImageTextureResource* page) {
    auto* found = PageMaterials.find(page);
    if (found)
        return &found->getValue();
    SVideoMaterial material = MaterialTemplate;
    material.textureLayers[0].texture = page->getTexture();
    // Map nodes never move, so the quads may keep pointing at the value.
    PageMaterials.insert(page, material);
    return &PageMaterials.find(page)->getValue();
}

// --- Drawing ---------------------------------------------------------------------

void TextNode::collectRenderItems(RenderList& list) { collectItemAndChildren(list, nullptr, Font && !Text.empty()); }

void TextNode::render(IVideoDriver* driver) { renderClipped(driver, nullptr); }

void TextNode::renderClipped(IVideoDriver* driver, const core::rectf* clip) {
    if (!driver)
        return;
    CQuadBatch2D* batch = driver->getQuadBatch();
    batch->flushNow();
    core::matrix4 world = getAbsoluteTransform();
    world[14] = 0.f;
    if (PixelSnapping) {
        world[12] = core::roundToPixel(world[12]);
        world[13] = core::roundToPixel(world[13]);
    }
    driver->setTransform(TransformState::World, world);

    core::matrix4 inverse;
    const bool clipped = clip && world.getInverse2D(inverse);
    if (clipped) {
        // Each edge of the rectangle in local space, keeping its inside:
        // a plane keeps where normal . p + distance >= 0.
        auto localPoint = [&inverse](f32 x, f32 y) {
            return core::vector2df(inverse[0] * x + inverse[4] * y + inverse[12],
                                   inverse[1] * x + inverse[5] * y + inverse[13]);
        };
        const core::vector2df corners[4] = {localPoint(clip->x1, clip->y1),
                                            localPoint(clip->x2, clip->y1),
                                            localPoint(clip->x2, clip->y2),
                                            localPoint(clip->x1, clip->y2)};
        const core::vector2df centre = (corners[0] + corners[2]) * 0.5f;
        // Top, bottom, left and right edges.
        const u32 edges[kClipPlaneCount][2] = {{0, 1}, {2, 3}, {3, 0}, {1, 2}};
        for (u32 i = 0; i < kClipPlaneCount; ++i) {
            const core::vector2df a = corners[edges[i][0]];
            const core::vector2df b = corners[edges[i][1]];
            core::vector2df normal(a.y - b.y, b.x - a.x);
            if (normal.x * (centre.x - a.x) + normal.y * (centre.y - a.y) < 0.f)
                normal = core::vector2df(-normal.x, -normal.y);
            SClipPlane plane;
            plane.normal = core::vector3df(normal.x, normal.y, 0.f);
            plane.distance = -(normal.x * a.x + normal.y * a.y);
            driver->setClipPlane(i, plane, true);
        }
    }

    // A driver change gives the pages new textures; never draw a released one.
    for (auto it = PageMaterials.getIterator(); !it.atEnd(); ++it)
        it->getValue().textureLayers[0].texture = it->getKey()->getTexture();
    for (const SQuadBatchEntry* quad : DrawList)
        batch->addQuadVertices(quad);
    batch->flushNow();

    driver->setTransform(TransformState::World, core::matrix4());
    if (clipped) {
        for (u32 i = 0; i < kClipPlaneCount; ++i)
            driver->enableClipPlane(i, false);
    }
}

bool TextNode::isHitAt(const core::vector2df& point) const { return isVisible() && isPointInside(point); }

void TextNode::updateAbsoluteColor() {
    BaseNode::updateAbsoluteColor();
    const core::color color = getAbsoluteColor();
    for (SQuadBatchEntry& quad : GlyphQuads) {
        for (SVertex2D& vertex : quad.vertices)
            vertex.color = color;
    }
}

// --- Copying, saving, loading -----------------------------------------------------

void TextNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const TextNode* other = nodeCast<TextNode>(source);
    if (!other)
        return;
    Kerning = other->Kerning;
    Baseline = other->Baseline;
    FontScale = other->FontScale;
    HAlign = other->HAlign;
    VAlign = other->VAlign;
    WordWrap = other->WordWrap;
    MaterialTemplate = other->MaterialTemplate;
    Text = other->Text;
    DisplayedText = other->DisplayedText;
    if (Font.get() != other->Font.get()) {
        Font = other->Font;
        PageMaterials.clear();
    }
    relayout();
}

void TextNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    if (Kerning.x != 0.f || Kerning.y != 0.f)
        out.setVector2d("Kerning", Kerning);
    if (std::fabs(Baseline) > kValueEpsilon)
        out.setFloat("Baseline", Baseline);
    if (std::fabs(FontScale - 1.f) > kValueEpsilon)
        out.setFloat("FontScale", FontScale);
    if (HAlign != EHA_LEFT)
        out.setInt("TextHAlign", HAlign);
    if (VAlign != EVA_TOP)
        out.setInt("TextVAlign", VAlign);
    if (WordWrap)
        out.setBool("WordWrap", true);
    if (Font)
        out.set("Font", PropertyValueTraits<CBitmapFontBase*>::make(Font.get()).get());
    if (!Text.empty())
        out.setStringW("Text", Text);
}

// --- Locale -------------------------------------------------------------------------

bool TextNode::onLocaleChanged(CEventNodeLocaleChanged*) {
    CContentManager* manager = getContentKey().manager;
    if (!manager || !Font)
        return false;
    expandText();

    // Drop the cached font only while it is this one: another text node of
    // the same font may have loaded its successor already.
    const SContentKey fontKey = Font->getContentKey();
    if (manager->findCached(ECT_FONT, fontKey) == Font.get())
        manager->removeFromCache(Font.get());
    CBitmapFontBase* reloaded = takeContentAs<CBitmapFontBase>(manager->getContent(ECT_FONT, fontKey.getName(), false));
    // A font that cannot be had any more is kept rather than leaving the
    // text blank. Setting a new font lays the expanded text out; the text
    // of a kept font is laid out here, once either way.
    if (reloaded && reloaded != Font.get())
        setFont(reloaded);
    else
        relayout();
    if (reloaded)
        reloaded->releaseRef();
    return false;
}

} // namespace qen
