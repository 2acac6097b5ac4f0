/*
 * Sets the fixed-function OpenGL state of the built-in material types: which textures are bound,
 * how they combine with the vertex colour and how the result is blended. onSetMaterial runs one
 * sequence for all renderers here and calls two hooks in it, beforeBasicStates and sendState; what
 * a renderer switches on there it switches off in onUnsetMaterial where later materials would
 * suffer from it. Texture environment, coordinate generation and blending belong to the context
 * and not to a renderer, so each one starts from what the last one left.
 * createFixedFunctionMaterialRenderer picks the class for a material type.
 */
#include "video/opengl/CMaterialRendererOpenGL.h"

#include "video/MaterialType.h"
#include "video/SVideoMaterial.h"
#include "video/opengl/CVideoDriverOpenGL.h"

namespace qen {

// The count is tested before the layer is indexed, so a material with one layer gives null as its
// second texture.
const IVideoTexture* getLayerTexture(const SVideoMaterial& material, u32 layer) {
    return layer < material.getUsedLayerCount() ? material.textureLayers[layer].texture : nullptr;
}

// The order matters: textures first, then the hook that may still change a transform, then the
// basic states, and the renderer's own state last so that it has the final word over them.
void CMaterialRendererOpenGL::onSetMaterial(const SVideoMaterial& material,
                                            const SVideoMaterial& lastMaterial,
                                            bool resetAll,
                                            IMaterialRendererServices*) {
    const IVideoTexture* first = getLayerTexture(material, 0);
    const IVideoTexture* second = getLayerTexture(material, 1);
    switch (Layers) {
    case TextureLayers::One:
        // Units from 1 up are released as well, or a second texture of the previous material could
        // still take part in drawing.
        Driver->unbindTextureUnitsFrom(1);
        Driver->bindTextureUnit(0, first);
        break;
    case TextureLayers::Two:
        Driver->unbindTextureUnitsFrom(2);
        Driver->bindTextureUnit(1, second);
        Driver->bindTextureUnit(0, first);
        break;
    // Differs from Two only in the order of the bind calls.
    case TextureLayers::TwoFromUnitZero:
        Driver->unbindTextureUnitsFrom(2);
        Driver->bindTextureUnit(0, first);
        Driver->bindTextureUnit(1, second);
        break;
    }
    beforeBasicStates();
    Driver->setBasicRenderStates(material, lastMaterial, resetAll);
    // The renderer's state is sent again only on a full reset or a change of material type.
    // Renderers that also depend on a material parameter compare that themselves.
    sendState(material, lastMaterial, resetAll || material.materialType != lastMaterial.materialType);
}

bool CMaterialRendererOpenGL::hasMultitexture() const { return Driver->hasFeature(EVDF_MULTITEXTURE); }

namespace {

// Texture times the previous stage, in colour; the alpha left to the caller.
void combineModulateRGB(GLint secondSource) {
    // The operands are not touched here. On unit 0 GL_PREVIOUS is the vertex colour, so there it
    // means the same as GL_PRIMARY_COLOR.
    setTextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    setTextureEnv(GL_COMBINE_RGB, GL_MODULATE);
    setTextureEnv(GL_SOURCE0_RGB, GL_TEXTURE);
    setTextureEnv(GL_SOURCE1_RGB, secondSource);
}

// The previous stage's colour combined with the texture's by the operation,
// on the selected unit.
void combineWithPreviousRGB(GLint operation) {
    setTextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    setTextureEnv(GL_COMBINE_RGB, operation);
    setTextureEnv(GL_SOURCE0_RGB, GL_PREVIOUS);
    setTextureEnv(GL_OPERAND0_RGB, GL_SRC_COLOR);
    setTextureEnv(GL_SOURCE1_RGB, GL_TEXTURE);
    setTextureEnv(GL_OPERAND1_RGB, GL_SRC_COLOR);
}

// Acts on the selected texture unit, as coordinate generation is kept per unit. Switching off
// leaves the sphere map mode set but without effect.
void setSphereMapGeneration(bool on) {
    if (on) {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}

void enableBlend(GLenum source, GLenum destination) {
    glBlendFunc(source, destination);
    glEnable(GL_BLEND);
}

// One texture, or two, for the renderers below.
constexpr CMaterialRendererOpenGL::TextureLayers OneLayer = CMaterialRendererOpenGL::TextureLayers::One;
constexpr CMaterialRendererOpenGL::TextureLayers TwoLayers = CMaterialRendererOpenGL::TextureLayers::Two;

// One texture multiplied by the vertex colour, without blending of its own: a texel of 0.8 under a
// vertex colour of 0.5 gives 0.4.
class CSolidRenderer : public CMaterialRendererOpenGL {
public:
    explicit CSolidRenderer(CVideoDriverOpenGL* driver) : CMaterialRendererOpenGL(driver, OneLayer) {}

protected:
    void sendState(const SVideoMaterial&, const SVideoMaterial&, bool changed) override {
        if (changed)
            setTextureEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
};

// Two textures where the second replaces the colour that the first one produced.
class CSolid2LayerRenderer : public CMaterialRendererOpenGL {
public:
    explicit CSolid2LayerRenderer(CVideoDriverOpenGL* driver) : CMaterialRendererOpenGL(driver, TwoLayers) {}

protected:
    void sendState(const SVideoMaterial&, const SVideoMaterial&, bool changed) override {
        if (!changed)
            return;
        if (hasMultitexture()) {
            Driver->selectTextureUnit(1);
            setTextureEnv(GL_TEXTURE_ENV_MODE, GL_REPLACE);
            // Back to unit 0, so that the modulate mode below goes to the first layer and does not
            // overwrite the replace mode just set on unit 1.
            Driver->selectTextureUnit(0);
        }
        setTextureEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
};

// A base texture whose brightness is raised or lowered by a second one. Unit 0 gets a combine mode
// but no sources, so it uses those already there; renderers that change them must leave a product
// of texture and vertex colour behind.
class CDetailMapRenderer : public CMaterialRendererOpenGL {
public:
    explicit CDetailMapRenderer(CVideoDriverOpenGL* driver) : CMaterialRendererOpenGL(driver, TwoLayers) {}

protected:
    void sendState(const SVideoMaterial&, const SVideoMaterial&, bool changed) override {
        if (!changed)
            return;
        setTextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
        setTextureEnv(GL_COMBINE_RGB, GL_MODULATE);
        if (hasMultitexture()) {
            Driver->selectTextureUnit(1);
            // GL_ADD_SIGNED computes previous + texture - 0.5, so a mid-grey detail texel changes
            // nothing: 0.6 with 0.5 stays 0.6, with 0.7 it becomes 0.8.
            combineWithPreviousRGB(GL_ADD_SIGNED);
            Driver->selectTextureUnit(0);
        }
    }
};

// One texture whose coordinates OpenGL generates from the view direction and the normals, in place
// of the mesh's own.
class CSphereMapRenderer : public CMaterialRendererOpenGL {
public:
    explicit CSphereMapRenderer(CVideoDriverOpenGL* driver) : CMaterialRendererOpenGL(driver, OneLayer) {}
    // Left on, the generation would also override the texture coordinates of the next material.
    void onUnsetMaterial() override { setSphereMapGeneration(false); }

protected:
    // Sphere-mapped coordinates run bottom up: every call turns the layer's
    // matrix over once more.
    void beforeBasicStates() override {
        core::matrix4 matrix = Driver->getTransform(TransformState::Texture0);
        matrix[5] = -matrix[5];
        Driver->setTransform(TransformState::Texture0, matrix);
    }
    void sendState(const SVideoMaterial&, const SVideoMaterial&, bool changed) override {
        if (!changed)
            return;
        setTextureEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
        setSphereMapGeneration(true);
    }
};

// Layer 0 modulated by the vertex colour, layer 1 sphere-mapped over it.
class CReflection2LayerRenderer : public CMaterialRendererOpenGL {
public:
    explicit CReflection2LayerRenderer(CVideoDriverOpenGL* driver) : CMaterialRendererOpenGL(driver, TwoLayers) {}

    // Undoes sendState unit by unit and finishes on unit 0, which sendState had left for unit 1.
    void onUnsetMaterial() override {
        if (hasMultitexture()) {
            Driver->selectTextureUnit(1);
            setTextureEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        // Has to come while unit 1 is still selected, since that is where sendState switched the
        // generation on.
        setSphereMapGeneration(false);
        if (hasMultitexture()) {
            Driver->selectTextureUnit(0);
            setTextureEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        onUnsetBlend();
    }

protected:
    void sendState(const SVideoMaterial&, const SVideoMaterial&, bool changed) override {
        if (!changed)
            return;
        if (hasMultitexture()) {
            // Goes to unit 0, before unit 1 is selected: the first layer is lit by the vertex
            // colour, and unit 1 multiplies that result by the reflection.
            combineModulateRGB(GL_PRIMARY_COLOR);
            Driver->selectTextureUnit(1);
            combineWithPreviousRGB(GL_MODULATE);
        }
        // Applies to unit 1 with multitexturing, and to the single unit in use without it.
        setSphereMapGeneration(true);
        onSetBlend();
    }
    // Hooks for the transparent variant, called at the end of setting and unsetting so that it
    // need not repeat the texture stages.
    virtual void onSetBlend() {}
    virtual void onUnsetBlend() {}
};

// The same two layers, blended over what is already drawn.
class CTransReflection2LayerRenderer : public CReflection2LayerRenderer {
public:
    using CReflection2LayerRenderer::CReflection2LayerRenderer;
    bool isTransparent() const override { return true; }

protected:
    // Computes source + destination * (1 - source): 0.5 over 0.5 gives 0.75, and the sum cannot
    // pass 1.
    void onSetBlend() override { enableBlend(GL_ONE, GL_ONE_MINUS_SRC_COLOR); }
    void onUnsetBlend() override { glDisable(GL_BLEND); }
};

// Brightens the background by texture times vertex colour, with no use of alpha.
class CTransAddRenderer : public CMaterialRendererOpenGL {
public:
    explicit CTransAddRenderer(CVideoDriverOpenGL* driver) : CMaterialRendererOpenGL(driver, OneLayer) {}
    void onUnsetMaterial() override { glDisable(GL_BLEND); }
    bool isTransparent() const override { return true; }

protected:
    void sendState(const SVideoMaterial&, const SVideoMaterial&, bool changed) override {
        if (!changed)
            return;
        // The colour itself decides how much background is kept: black leaves it unchanged, white
        // covers it fully.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        setTextureEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_BLEND);
    }
};

// Blended by the texture's alpha; texels at or below the reference (the first
// material parameter, 0.5 when it is 0) are not drawn at all.
class CTransAlphaChannelRenderer : public CMaterialRendererOpenGL {
public:
    static constexpr f32 DefaultAlphaReference = 0.5f;

    explicit CTransAlphaChannelRenderer(CVideoDriverOpenGL* driver) : CMaterialRendererOpenGL(driver, OneLayer) {}
    // Both tests must go, or the next material would lose its low-alpha texels or be blended.
    void onUnsetMaterial() override {
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
    }
    bool isTransparent() const override { return true; }

protected:
    void sendState(const SVideoMaterial& material, const SVideoMaterial& lastMaterial, bool changed) override {
        // The alpha reference comes from the material parameter, so two materials of this type
        // with different parameters still need the state sent again.
        if (!changed && material.materialTypeParam == lastMaterial.materialTypeParam)
            return;
        combineModulateRGB(GL_PREVIOUS);
        // Alpha comes from the texture alone; the vertex colour tints the texel, but its alpha has
        // no effect.
        setTextureEnv(GL_COMBINE_ALPHA, GL_REPLACE);
        setTextureEnv(GL_SOURCE0_ALPHA, GL_TEXTURE);
        enableBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
        // Zero stands for not set, so a reference of exactly 0 cannot be asked for; a tiny value
        // such as 0.001 comes close to it.
        const f32 reference = material.materialTypeParam != 0.f ? material.materialTypeParam : DefaultAlphaReference;
        glAlphaFunc(GL_GREATER, reference);
    }
};

// Cut-out textures: a texel is either drawn in full or left out. Nothing is blended, so the class
// does not override isTransparent.
class CTransAlphaChannelRefRenderer : public CMaterialRendererOpenGL {
public:
    static constexpr f32 AlphaReference = 0.5f;

    explicit CTransAlphaChannelRefRenderer(CVideoDriverOpenGL* driver) : CMaterialRendererOpenGL(driver, OneLayer) {}
    void onUnsetMaterial() override { glDisable(GL_ALPHA_TEST); }

protected:
    void sendState(const SVideoMaterial&, const SVideoMaterial&, bool changed) override {
        if (!changed)
            return;
        glEnable(GL_ALPHA_TEST);
        // With eight-bit alpha the limit falls between 127 (0.498, dropped) and 128 (0.502,
        // drawn).
        glAlphaFunc(GL_GREATER, AlphaReference);
        // The texel replaces the vertex colour, so lighting does not show on this material.
        setTextureEnv(GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
};

// Transparency comes from the vertex alpha alone; the texture adds colour only.
class CTransVertexAlphaRenderer : public CMaterialRendererOpenGL {
public:
    explicit CTransVertexAlphaRenderer(CVideoDriverOpenGL* driver) : CMaterialRendererOpenGL(driver, OneLayer) {}
    void onUnsetMaterial() override {
        // Puts the usual products of texture and previous colour back, for alpha too.
        // CDetailMapRenderer sets neither sources nor an alpha operation and would otherwise
        // inherit the ones from here.
        combineModulateRGB(GL_PREVIOUS);
        setTextureEnv(GL_COMBINE_ALPHA, GL_MODULATE);
        setTextureEnv(GL_SOURCE0_ALPHA, GL_TEXTURE);
        setTextureEnv(GL_SOURCE1_ALPHA, GL_PREVIOUS);
        glDisable(GL_BLEND);
    }
    bool isTransparent() const override { return true; }

protected:
    void sendState(const SVideoMaterial&, const SVideoMaterial&, bool changed) override {
        if (changed) {
            setTextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
            setTextureEnv(GL_COMBINE_ALPHA, GL_REPLACE);
            setTextureEnv(GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
            setTextureEnv(GL_COMBINE_RGB, GL_MODULATE);
            setTextureEnv(GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
            setTextureEnv(GL_SOURCE1_RGB, GL_TEXTURE);
            enableBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        // Outside the check because setBasicRenderStates runs before this on every call and deals
        // with the material's own states; the mask has to be closed again after it.
        glDepthMask(GL_FALSE);
    }
};

// Blend factors and colour scale packed into the first material parameter:
// bits 0-7 the destination factor, 8-15 the source factor, 16-23 the scale.
// Sent whether or not the material changed.
class COneTextureBlendRenderer : public CMaterialRendererOpenGL {
public:
    explicit COneTextureBlendRenderer(CVideoDriverOpenGL* driver) : CMaterialRendererOpenGL(driver, OneLayer) {}
    void onUnsetMaterial() override {
        // A scale of 2 or 4 would go on brightening later materials that use the combine mode.
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.f);
        setTextureEnv(GL_SOURCE1_RGB, GL_PREVIOUS);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
    }

protected:
    void sendState(const SVideoMaterial& material, const SVideoMaterial&, bool) override {
        // A source code of 6, a destination code of 7 and a scale of 1 are packed as 65536 + 1536
        // + 7 = 67079, and the masks below take them apart again. A float holds integers up to
        // 16777216 exactly, so no bits are lost for such values.
        const u32 packed = static_cast<u32>(static_cast<s32>(material.materialTypeParam));
        const u32 destination = packed & 0xFFu;
        const u32 source = (packed >> 8) & 0xFFu;
        const u32 scale = (packed >> 16) & 0xFFu;
        combineModulateRGB(GL_PREVIOUS);
        // OpenGL accepts only 1, 2 and 4 as the scale.
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, static_cast<f32>(scale));
        glBlendFunc(blendFactor(source), blendFactor(destination));
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        // Only factors that read an alpha need it defined: it is then taken from the texture,
        // without the vertex alpha.
        if (usesAlpha(source) || usesAlpha(destination)) {
            setTextureEnv(GL_COMBINE_ALPHA, GL_REPLACE);
            setTextureEnv(GL_SOURCE0_ALPHA, GL_TEXTURE);
            setTextureEnv(GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
        }
    }

private:
    // The position in the table is the code stored in materials, so entries must not be reordered.
    // A code past the end, 11 or more, gives GL_ZERO.
    static GLenum blendFactor(u32 code) {
        static const GLenum Factors[] = {GL_ZERO,
                                         GL_ONE,
                                         GL_DST_COLOR,
                                         GL_ONE_MINUS_DST_COLOR,
                                         GL_SRC_COLOR,
                                         GL_ONE_MINUS_SRC_COLOR,
                                         GL_SRC_ALPHA,
                                         GL_ONE_MINUS_SRC_ALPHA,
                                         GL_DST_ALPHA,
                                         GL_ONE_MINUS_DST_ALPHA,
                                         GL_SRC_ALPHA_SATURATE};
        return code < sizeof(Factors) / sizeof(Factors[0]) ? Factors[code] : GL_ZERO;
    }
    // The factor codes from GL_SRC_ALPHA on read an alpha.
    static bool usesAlpha(u32 code) { return code >= 6 && code <= 10; }
};

// The sprites' renderer: texture times vertex colour (colour added instead
// with GL_ADD), blended by alpha, or additively when the material says so,
// and never writing depth.
class CSpriteRenderer : public CMaterialRendererOpenGL {
public:
    // The colour operation and the binding order are all that differs between the sprite material
    // types, so one class serves them.
    CSpriteRenderer(CVideoDriverOpenGL* driver, GLint colourOperation, TextureLayers layers)
        : CMaterialRendererOpenGL(driver, layers), ColourOperation(colourOperation) {}
    void onUnsetMaterial() override { glDisable(GL_BLEND); }
    bool isTransparent() const override { return true; }

protected:
    void sendState(const SVideoMaterial& material, const SVideoMaterial& lastMaterial, bool changed) override {
        // Additive blending can differ between two materials of the same type, so it is compared
        // separately.
        if (changed || material.additiveBlending != lastMaterial.additiveBlending) {
            // With alpha 0.5, a colour of 0.8 over 0.4 gives 0.4 + 0.2 = 0.6 when blended and 0.4
            // + 0.4 = 0.8 when additive.
            enableBlend(GL_SRC_ALPHA, material.additiveBlending ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            setTextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
            setTextureEnv(GL_COMBINE_RGB, ColourOperation);
            setTextureEnv(GL_SOURCE0_RGB, GL_TEXTURE);
            setTextureEnv(GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
            // Alpha is multiplied whatever the colour operation is, so fading the vertex alpha
            // fades the sprite with GL_ADD too: 0.5 by 0.5 gives 0.25.
            setTextureEnv(GL_COMBINE_ALPHA, GL_MODULATE);
            setTextureEnv(GL_SOURCE0_ALPHA, GL_TEXTURE);
            setTextureEnv(GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
        }
        // The material's own z-write flag stays as it is, so the next
        // material turns depth writes back on only if its flag differs.
        glDepthMask(GL_FALSE);
    }

private:
    // GL_MODULATE or GL_ADD, handed to GL_COMBINE_RGB as it is. Adding a vertex colour of black
    // leaves the texel unchanged, where modulating by it would turn the texel black.
    GLint ColourOperation;
};

} // namespace

// Makes a new renderer on each call and hands it to the caller. A type not listed here gives null,
// which the caller has to expect.
CMaterialRendererOpenGL* createFixedFunctionMaterialRenderer(s32 materialType, CVideoDriverOpenGL* driver) {
    switch (materialType) {
    case EMT_SOLID:
        return new CSolidRenderer(driver);
    case EMT_SOLID_2LAYER:
        return new CSolid2LayerRenderer(driver);
    case EMT_DETAIL_MAP:
        return new CDetailMapRenderer(driver);
    case EMT_SPHERE_MAP:
        return new CSphereMapRenderer(driver);
    case EMT_REFLECTION_2LAYER:
        return new CReflection2LayerRenderer(driver);
    case EMT_TRANS_ADD:
        return new CTransAddRenderer(driver);
    case EMT_TRANS_ALPHA_CHANNEL:
        return new CTransAlphaChannelRenderer(driver);
    case EMT_TRANS_ALPHA_CHANNEL_REF:
        return new CTransAlphaChannelRefRenderer(driver);
    case EMT_TRANS_VERTEX_ALPHA:
        return new CTransVertexAlphaRenderer(driver);
    case EMT_TRANS_REFLECTION_2LAYER:
        return new CTransReflection2LayerRenderer(driver);
    case EMT_ONETEXTURE_BLEND:
        return new COneTextureBlendRenderer(driver);
    case EMT_SPRITE_COLOR_MODULATE:
        return new CSpriteRenderer(driver, GL_MODULATE, OneLayer);
    case EMT_SPRITE_COLOR_ADD:
        return new CSpriteRenderer(driver, GL_ADD, OneLayer);
    case EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE:
        return new CSpriteRenderer(driver, GL_MODULATE, CMaterialRendererOpenGL::TextureLayers::TwoFromUnitZero);
    default:
        return nullptr;
    }
}

} // namespace qen
