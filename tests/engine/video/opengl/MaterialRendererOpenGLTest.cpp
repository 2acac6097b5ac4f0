/*
 * Checks the GL state and the pixels that the fixed-function material renderers produce. Setting a
 * material and drawing makes the driver compare it with the previous one, let go of the old
 * renderer, and send only what differs. The tests therefore draw in sequences, where the state
 * left by one material is the starting point of the next. Values are read from GL itself, so a
 * wrong assumption in the driver about the current state shows up. The last tests cover the
 * texture matrix and wrap modes, and a counting renderer records which calls the driver makes.
 */
#include "engine/video/opengl/OpenGLDriverFixture.h"
#include "support/LogRecorder.h"
#include "video/MaterialType.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using test::isNear;
using test::OpenGLDriverTest;

GLint getInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// GL keeps this state per texture unit and answers for the active one, so the result depends on
// which unit the last draw left active.
GLint getTextureEnv(GLenum name) {
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}

bool depthWrites() {
    GLboolean on = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &on);
    return on == GL_TRUE;
}

TEST_F(OpenGLDriverTest, TheTwoDProjectionPutsPixelsWhereTheyAreAsked) {
    clear();
    drawQuad(materialOf(EMT_SPRITE_COLOR_MODULATE), core::rectf(10, 20, 30, 25), 0xFFFFFFFFu);
    // The rectangle is half open: columns 10 to 29 and rows 20 to 24 are lit. The six points sit
    // on both sides of its edges, so a shift of one pixel in any direction fails.
    EXPECT_EQ(Context->rgbAt(10, 20), "ffffff");
    EXPECT_EQ(Context->rgbAt(29, 24), "ffffff");
    EXPECT_EQ(Context->rgbAt(9, 20), "000000");
    EXPECT_EQ(Context->rgbAt(30, 24), "000000");
    EXPECT_EQ(Context->rgbAt(10, 19), "000000");
    EXPECT_EQ(Context->rgbAt(10, 25), "000000");
}

TEST_F(OpenGLDriverTest, SpriteMaterialsCombineTextureAndVertexColours) {
    struct Case {
        const char* name;
        s32 type;
        bool additive;
        u32 texel;
        u32 vertex;
        u32 background;
        u32 expected;
    };
    // Worked through for green and alpha: modulate gives 0x64 * 0x80 / 255 = 0x32, and add gives
    // 0x64 + 0x50 = 0xB4. Half alpha gives 100 / 2 + 50 / 2 = 75 = 0x4B, and the additive form 100
    // / 2 + 50 = 100 = 0x64.
    const Case cases[] = {
        // Texture times vertex colour, opaque.
        {"modulate", EMT_SPRITE_COLOR_MODULATE, false, 0xFFC86432u, 0xFFFF80FFu, 0xFF000000u, 0xC83232u},
        // Texture plus vertex colour, clamped.
        {"add", EMT_SPRITE_COLOR_ADD, false, 0xFFC86432u, 0xFF2850FFu, 0xFF000000u, 0xF0B4FFu},
        // Half alpha over a grey background.
        {"blend", EMT_SPRITE_COLOR_MODULATE, false, 0xFF646464u, 0x80FFFFFFu, 0xFF323232u, 0x4B4B4Bu},
        // The same added onto the background.
        {"additive", EMT_SPRITE_COLOR_MODULATE, true, 0xFF646464u, 0x80FFFFFFu, 0xFF323232u, 0x646464u},
        // The texture's alpha counts as much as the vertex's.
        {"texel alpha", EMT_SPRITE_COLOR_MODULATE, false, 0x80646464u, 0xFFFFFFFFu, 0xFF323232u, 0x4B4B4Bu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::refptr<IVideoTexture> texture = makeSolidTexture(4, 4, c.texel);
        SVideoMaterial material = materialOf(c.type, texture.get());
        material.additiveBlending = c.additive;
        clear(c.background);
        drawQuad(material, core::rectf(0, 0, 16, 16), c.vertex);
        EXPECT_TRUE(isNear(Context->pixelAt(8, 8), c.expected, 2));
        // A pixel beside the quad must keep the background exactly, which also proves that the
        // clear colour arrived before blending used it.
        EXPECT_TRUE(isNear(Context->pixelAt(20, 8), c.background & 0xFFFFFFu, 0));
    }
}

TEST_F(OpenGLDriverTest, TheTwoTextureSpriteModulatesBothLayers) {
    core::refptr<IVideoTexture> first = makeSolidTexture(4, 4, 0xFFFF8000u);
    core::refptr<IVideoTexture> second = makeSolidTexture(4, 4, 0xFF80FFFFu);
    SVideoMaterial material = materialOf(EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE, first.get());
    // The second texture takes part only when the layer count includes it. The product of FF8000
    // and 80FFFF is 808000; the first layer alone would leave red at FF.
    material.layerCount = 2;
    material.textureLayers[1].texture = second.get();
    clear();
    drawQuad(material, core::rectf(0, 0, 16, 16));
    EXPECT_TRUE(isNear(Context->pixelAt(8, 8), 0x808000u, 1));
}

TEST_F(OpenGLDriverTest, SpriteStateIsSentAgainOnlyWhenItChanges) {
    core::refptr<IVideoTexture> texture = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    SVideoMaterial modulate = materialOf(EMT_SPRITE_COLOR_MODULATE, texture.get());
    clear();
    drawQuad(modulate, core::rectf(0, 0, 4, 4));
    EXPECT_EQ(getInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);

    // Only the additive flag differs: the blend function follows it.
    SVideoMaterial additive = modulate;
    // The type and texture stay the same, so a comparison of those two alone would skip the update
    // and leave the previous blend function in place.
    additive.additiveBlending = true;
    drawQuad(additive, core::rectf(0, 0, 4, 4));
    EXPECT_EQ(getInteger(GL_BLEND_DST), GL_ONE);

    // Another sprite type sends its own combiner.
    SVideoMaterial add = modulate;
    // Copied from the plain material, so the additive flag goes back to off together with the
    // change of type. That is why the destination factor must return from GL_ONE.
    add.materialType = EMT_SPRITE_COLOR_ADD;
    drawQuad(add, core::rectf(0, 0, 4, 4));
    EXPECT_EQ(getTextureEnv(GL_COMBINE_RGB), GL_ADD);
    EXPECT_EQ(getInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(OpenGLDriverTest, SpritesLeaveDepthWritesOffForAFollowingMaterialOfTheSameFlag) {
    core::refptr<IVideoTexture> texture = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    clear();
    drawQuad(materialOf(EMT_SPRITE_COLOR_MODULATE, texture.get()), core::rectf(0, 0, 4, 4));
    // The sprite renderer switches depth writes off itself, although the material's own flag asks
    // for them. The driver compares flags of materials, so it does not see this change.
    EXPECT_FALSE(depthWrites());
    // Both materials ask for depth writes, so nothing switches them back on.
    drawQuad(materialOf(EMT_SOLID, texture.get()), core::rectf(0, 0, 4, 4));
    EXPECT_FALSE(depthWrites());
    // Blending, unlike the depth mask, is given back when the sprite's type is left. Code that
    // draws after sprites can rely on the first but not on the second.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(OpenGLDriverTest, ClearingDepthTurnsWritesOnUntilTheNextMaterialTurnsThemOff) {
    SVideoMaterial noWrites = materialOf(EMT_SOLID);
    noWrites.zWriteEnable = false;
    clear();
    drawQuad(noWrites, core::rectf(0, 0, 4, 4));
    EXPECT_FALSE(depthWrites());
    // GL's depth clear obeys the depth mask, so with writes off it would clear nothing. The driver
    // has to turn them on first.
    Driver->clearDepthBuffer();
    EXPECT_TRUE(depthWrites());
    // The material is the same as before the clear, so the driver must know that the mask no
    // longer matches it and send the mask again.
    drawQuad(noWrites, core::rectf(0, 0, 4, 4));
    EXPECT_FALSE(depthWrites());
}

TEST_F(OpenGLDriverTest, AlphaChannelMaterialsTestAgainstTheirReference) {
    struct Case {
        f32 parameter;
        f32 reference;
    };
    // A parameter of 0 stands for the default reference of 0.5; other values are used as they are.
    // A reference of exactly zero can therefore not be asked for this way.
    const Case cases[] = {{0.f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.75f}};
    core::refptr<IVideoTexture> texture = makeSolidTexture(2, 2, 0x80FFFFFFu);
    clear();
    for (const Case& c : cases) {
        SVideoMaterial material = materialOf(EMT_TRANS_ALPHA_CHANNEL, texture.get());
        material.materialTypeParam = c.parameter;
        drawQuad(material, core::rectf(0, 0, 4, 4));
        GLfloat reference = 0.f;
        glGetFloatv(GL_ALPHA_TEST_REF, &reference);
        EXPECT_FLOAT_EQ(reference, c.reference) << c.parameter;
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    }
    // A texel alpha of 0x80 passes 0.25 and fails 0.75.
    SVideoMaterial low = materialOf(EMT_TRANS_ALPHA_CHANNEL, texture.get());
    low.materialTypeParam = 0.25f;
    // Only the parameter differs between the two, so the second draw also shows that a changed
    // parameter alone sends a new reference.
    SVideoMaterial high = low;
    high.materialTypeParam = 0.75f;
    clear();
    drawQuad(low, core::rectf(0, 0, 8, 8));
    drawQuad(high, core::rectf(8, 0, 16, 8));
    // The alpha 0x80 is 128 / 255, about 0.502. Passing the test is not the end of it: the texel
    // is then blended with that alpha, so white over black comes out as 0x80 grey.
    EXPECT_TRUE(isNear(Context->pixelAt(4, 4), 0x808080u, 1));
    EXPECT_EQ(Context->rgbAt(12, 4), "000000");
}

TEST_F(OpenGLDriverTest, OneTextureBlendUnpacksFactorsAndScale) {
    core::refptr<IVideoTexture> texture = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    SVideoMaterial material = materialOf(EMT_ONETEXTURE_BLEND, texture.get());
    // Destination code 7, source code 6, scale 1.
    material.materialTypeParam = static_cast<f32>(0x010607);
    clear();
    drawQuad(material, core::rectf(0, 0, 4, 4));
    EXPECT_EQ(getInteger(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(getInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    GLfloat scale = 0.f;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
    EXPECT_FLOAT_EQ(scale, 1.f);
    EXPECT_EQ(getTextureEnv(GL_COMBINE_ALPHA), GL_REPLACE);
}

TEST_F(OpenGLDriverTest, EveryFixedFunctionRendererSendsOnlyValidState) {
    core::refptr<IVideoTexture> first = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    core::refptr<IVideoTexture> second = makeSolidTexture(2, 2, 0xFF808080u);
    for (s32 type = 0; type < BuiltInMaterialTypeCount; ++type) {
        if (!hasOpenGLMaterialRenderer(type))
            continue;
        SVideoMaterial material = materialOf(type, first.get());
        material.layerCount = 2;
        material.textureLayers[1].texture = second.get();
        // All types get the same packed value and a second layer, so those that use either find
        // something valid and the others can ignore it.
        material.materialTypeParam = static_cast<f32>(0x010607);
        clear();
        drawQuad(material, core::rectf(0, 0, 8, 8));
        // Set in 3D as well, then let go of it again.
        Driver->setMaterial(material);
        Driver->setRenderMode3D();
        drawQuad(materialOf(EMT_SOLID, first.get()), core::rectf(0, 0, 8, 8));
        // GL keeps an error until it is asked for, so reading it in each round ties it to one
        // type; reading it once after the loop would not tell which renderer caused it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << getBuiltInMaterialTypeName(type);
    }
    // The sphere map turns the texture matrix over each time it is set.
    const f32 before = Driver->getTransform(TransformState::Texture0)[5];
    Driver->setRenderMode3D();
    Driver->setMaterial(materialOf(EMT_SPHERE_MAP, first.get()));
    Driver->setRenderMode3D();
    // Turning the matrix over twice would restore the sign. The material must therefore be set an
    // odd number of times between the two reads, so a repeated set would be noticed.
    EXPECT_EQ(Driver->getTransform(TransformState::Texture0)[5], -before);
}

TEST_F(OpenGLDriverTest, TypesWithoutARendererKeepThePreviousState) {
    core::refptr<IVideoTexture> texture = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    clear();
    drawQuad(materialOf(EMT_SPRITE_COLOR_MODULATE, texture.get()), core::rectf(0, 0, 4, 4));
    // 500 and -1 lie outside the built-in types and are treated like a type without a renderer,
    // not used as an index. The four run in a row, so the sprite's leftovers must survive all of
    // them.
    for (s32 type :
         {static_cast<s32>(EMT_LIGHTMAP_M4), static_cast<s32>(EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_ADD), 500, -1}) {
        drawQuad(materialOf(type, texture.get()), core::rectf(0, 0, 4, 4));
        // The sprite renderer took its blending back when its type was left;
        // its combiner and depth mask stay, as nothing replaces them.
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << type;
        EXPECT_EQ(getTextureEnv(GL_TEXTURE_ENV_MODE), GL_COMBINE) << type;
        EXPECT_FALSE(depthWrites()) << type;
    }
}

// Counts the driver's calls of a renderer.
class CCountingRenderer : public IMaterialRenderer {
public:
    void onSetMaterial(const SVideoMaterial&, const SVideoMaterial&, bool, IMaterialRendererServices*) override {
        ++Sets;
    }
    void onUnsetMaterial() override { ++Unsets; }
    bool onRender(IMaterialRendererServices*, VertexType) override {
        ++Renders;
        return true;
    }
    int Sets = 0;
    int Unsets = 0;
    int Renders = 0;
};

TEST_F(OpenGLDriverTest, AnUnchangedMaterialIsRenderedWithoutBeingSetAgain) {
    core::refptr<CCountingRenderer> counting(new CCountingRenderer());
    const s32 type = Driver->addMaterialRenderer(40, counting.get(), "counting");
    // The requested number comes back as the type. 40 lies beyond the 27 built-in types, so none
    // of them is replaced.
    ASSERT_EQ(type, 40);
    // All corners are zero, so the triangle has no area and draws nothing; only the calls to the
    // renderer matter.
    const SVertex2D vertices[3] = {};
    const u16 indices[3] = {0, 1, 2};
    for (bool threeD : {true, false}) {
        SCOPED_TRACE(threeD ? "3D" : "2D");
        if (threeD)
            Driver->setRenderMode3D();
        else
            Driver->setRenderMode2D();
        // Zeroed after the mode switch, so that calls the switch itself may cause are not counted.
        counting->Sets = counting->Renders = counting->Unsets = 0;
        SVideoMaterial material = materialOf(type);
        for (int draw = 0; draw < 2; ++draw) {
            Driver->setMaterial(material);
            Driver->drawVertexPrimitiveList(
                vertices, 3, indices, 1, VertexType::Vertex2D, IndexWidth::Bits16, PrimitiveType::Triangles);
        }
        // Both rounds pass an equal material: the first sets it, the second finds no change.
        // Rendering is still called for both draws, so work needed per draw belongs there and not
        // in setting.
        EXPECT_EQ(counting->Sets, 1);
        EXPECT_EQ(counting->Renders, 2);
        // Another type lets it go.
        Driver->setMaterial(materialOf(EMT_SOLID));
        Driver->drawVertexPrimitiveList(
            vertices, 3, indices, 1, VertexType::Vertex2D, IndexWidth::Bits16, PrimitiveType::Triangles);
        EXPECT_EQ(counting->Unsets, 1);
    }
}

TEST_F(OpenGLDriverTest, ATextureMatrixCloseToTheIdentityLoadsTheIdentity) {
    Driver->setRenderMode3D();
    core::matrix4 nearly;
    // This is within the driver's tolerance for an identity matrix. The exact comparison with 0
    // below matters, as passing the value on would load 5e-7 instead.
    nearly[8] = 5e-7f;
    Driver->setTransform(TransformState::Texture0, nearly);
    GLfloat loaded[16];
    glGetFloatv(GL_TEXTURE_MATRIX, loaded);
    EXPECT_EQ(loaded[12], 0.f);
    // A real offset moves to OpenGL's translation column.
    core::matrix4 offset;
    // The engine keeps a 2D offset in elements 8 and 9. GL multiplies those by the third texture
    // coordinate, which is 0 for 2D coordinates, so the offset only has an effect in 12 and 13.
    offset[8] = 0.25f;
    offset[9] = 0.5f;
    Driver->setTransform(TransformState::Texture0, offset);
    glGetFloatv(GL_TEXTURE_MATRIX, loaded);
    EXPECT_FLOAT_EQ(loaded[12], 0.25f);
    EXPECT_FLOAT_EQ(loaded[13], 0.5f);
    // The offset is moved and not copied: its old place is zero again.
    EXPECT_FLOAT_EQ(loaded[8], 0.f);
}

TEST_F(OpenGLDriverTest, WrapModesReachTheBoundTexture) {
    core::refptr<IVideoTexture> texture = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    struct Case {
        u8 mode;
        GLint expected;
    };
    const Case cases[] = {{ETW_REPEAT, GL_REPEAT},
                          {ETW_CLAMP, GL_CLAMP},
                          {ETW_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
                          {ETW_CLAMP_TO_BORDER, GL_CLAMP_TO_BORDER},
                          {ETW_MIRRORED_REPEAT, GL_MIRRORED_REPEAT}};
    for (const Case& c : cases) {
        SVideoMaterial material = materialOf(EMT_SOLID, texture.get());
        material.textureLayers[0].wrapMode = c.mode;
        // The texture is the same in all rounds, so a changed wrap mode alone has to reach it.
        // Repeat is also GL's initial value, so it is the other modes that prove something was
        // sent.
        drawQuad(material, core::rectf(0, 0, 4, 4));
        GLint wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        // The mode is an 8-bit type, which a stream would print as a character; the cast makes the
        // failure message show its number.
        EXPECT_EQ(wrap, c.expected) << static_cast<int>(c.mode);
    }
}

} // namespace
} // namespace qen
