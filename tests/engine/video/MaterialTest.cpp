/*
 * Pins down how a video material behaves as a value: its defaults, comparison, flag setting and
 * copying. The layer count runs through most of it, because comparison, copying and most layer
 * flags stop there, while the array itself has four layers. Texture matrices are the one part a
 * material owns through a pointer, so copies get their own matrix and comparison looks at the
 * pointer. The last test covers the tables of built-in type names and OpenGL renderers.
 */
#include "video/SVideoMaterial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace qen;

namespace {

// Materials never dereference their textures, so any distinct address will do.
IVideoTexture* fakeTexture(int& slot) { return reinterpret_cast<IVideoTexture*>(&slot); }

TEST(VideoMaterial, DefaultsDrawSolidLitAndDepthTested) {
    const SVideoMaterial m;
    EXPECT_EQ(m.materialType, EMT_SOLID);
    EXPECT_EQ(m.ambientColor.value, 0xFFFFFFFFu);
    EXPECT_EQ(m.diffuseColor.value, 0xFFFFFFFFu);
    EXPECT_EQ(m.emissiveColor.value, 0u);
    EXPECT_EQ(m.specularColor.value, 0xFFFFFFFFu);
    EXPECT_EQ(m.thickness, 1.0f);
    // With all four layers in use, a default material is compared in full.
    EXPECT_EQ(m.layerCount, 4u);
    EXPECT_EQ(m.colorMask, 15);
    EXPECT_EQ(m.colorMaterial, 1);
    EXPECT_EQ(m.zBuffer, 1);
    // setFlag doesn't keep such a value: turning anti-aliasing on with 9 stores 1.
    EXPECT_EQ(m.antiAliasing, 5);
    EXPECT_TRUE(m.gouraudShading && m.lighting && m.zWriteEnable && m.backfaceCulling);
    EXPECT_FALSE(m.wireframe || m.pointCloud || m.frontfaceCulling || m.fogEnable || m.normalizeNormals ||
                 m.additiveBlending);
    for (const SMaterialLayer& layer : m.textureLayers) {
        EXPECT_EQ(layer.texture, nullptr);
        EXPECT_EQ(layer.textureMatrix, nullptr);
        EXPECT_EQ(layer.wrapMode, ETW_REPEAT);
        EXPECT_TRUE(layer.bilinearFilter);
        EXPECT_FALSE(layer.trilinearFilter);
        EXPECT_EQ(layer.anisotropicFilter, 0);
    }
    // Both operators are checked, here and below, so that they cannot drift apart.
    EXPECT_TRUE(m == SVideoMaterial());
    EXPECT_FALSE(m != SVideoMaterial());
}

TEST(VideoMaterial, TheSpriteMaterialDrawsFlatWithoutDepth) {
    const SVideoMaterial sprite = makeSpriteMaterial();
    EXPECT_EQ(sprite.materialType, s32(EMT_SPRITE_COLOR_MODULATE));
    // With one layer in use, comparison and copying look at layer 0 only.
    EXPECT_EQ(sprite.layerCount, 1u);
    EXPECT_FALSE(sprite.gouraudShading);
    EXPECT_FALSE(sprite.lighting);
    EXPECT_EQ(sprite.zBuffer, u8(EDC_OFF));
    EXPECT_FALSE(sprite.zWriteEnable);
    EXPECT_FALSE(sprite.backfaceCulling);
    EXPECT_FALSE(sprite.additiveBlending);
    EXPECT_EQ(sprite.textureLayers[0].texture, nullptr);
}

TEST(VideoMaterial, EveryComparedFieldMakesMaterialsDiffer) {
    int texture = 0;
    // Each entry moves one field away from its default. The tiny shininess shows that floats are
    // compared exactly, without a tolerance. The layer entries reach all four layers, which works
    // because the default count is four. The last entry sets an identity matrix, which still
    // differs from the default, where the pointer is null. A new compared field needs an entry
    // here.
    const std::pair<const char*, std::function<void(SVideoMaterial&)>> changes[] = {
        {"materialType", [](SVideoMaterial& m) { m.materialType = EMT_TRANS_ALPHA_CHANNEL; }},
        {"ambientColor", [](SVideoMaterial& m) { m.ambientColor.value = 1; }},
        {"diffuseColor", [](SVideoMaterial& m) { m.diffuseColor.value = 1; }},
        {"emissiveColor", [](SVideoMaterial& m) { m.emissiveColor.value = 1; }},
        {"specularColor", [](SVideoMaterial& m) { m.specularColor.value = 1; }},
        {"shininess", [](SVideoMaterial& m) { m.shininess = 1e-7f; }},
        {"materialTypeParam", [](SVideoMaterial& m) { m.materialTypeParam = 0.5f; }},
        {"materialTypeParam2", [](SVideoMaterial& m) { m.materialTypeParam2 = 0.5f; }},
        {"thickness", [](SVideoMaterial& m) { m.thickness = 2.0f; }},
        {"wireframe", [](SVideoMaterial& m) { m.wireframe = true; }},
        {"pointCloud", [](SVideoMaterial& m) { m.pointCloud = true; }},
        {"gouraudShading", [](SVideoMaterial& m) { m.gouraudShading = false; }},
        {"lighting", [](SVideoMaterial& m) { m.lighting = false; }},
        {"zBuffer", [](SVideoMaterial& m) { m.zBuffer = EDC_ALWAYS; }},
        {"zWriteEnable", [](SVideoMaterial& m) { m.zWriteEnable = false; }},
        {"backfaceCulling", [](SVideoMaterial& m) { m.backfaceCulling = false; }},
        {"frontfaceCulling", [](SVideoMaterial& m) { m.frontfaceCulling = true; }},
        {"fogEnable", [](SVideoMaterial& m) { m.fogEnable = true; }},
        {"normalizeNormals", [](SVideoMaterial& m) { m.normalizeNormals = true; }},
        {"additiveBlending", [](SVideoMaterial& m) { m.additiveBlending = true; }},
        {"antiAliasing", [](SVideoMaterial& m) { m.antiAliasing = 0; }},
        {"colorMask", [](SVideoMaterial& m) { m.colorMask = ECM_RED; }},
        {"layerCount", [](SVideoMaterial& m) { m.layerCount = 2; }},
        {"colorMaterial", [](SVideoMaterial& m) { m.colorMaterial = ECMM_NONE; }},
        {"layer 3 texture", [&texture](SVideoMaterial& m) { m.textureLayers[3].texture = fakeTexture(texture); }},
        {"layer 0 wrapMode", [](SVideoMaterial& m) { m.textureLayers[0].wrapMode = ETW_CLAMP; }},
        {"layer 1 bilinear", [](SVideoMaterial& m) { m.textureLayers[1].bilinearFilter = false; }},
        {"layer 2 trilinear", [](SVideoMaterial& m) { m.textureLayers[2].trilinearFilter = true; }},
        {"layer 3 anisotropic", [](SVideoMaterial& m) { m.textureLayers[3].anisotropicFilter = 4; }},
        {"layer 0 matrix", [](SVideoMaterial& m) { m.textureLayers[0].setTextureMatrix(core::matrix4()); }},
    };
    for (const auto& change : changes) {
        SVideoMaterial changed;
        change.second(changed);
        EXPECT_TRUE(changed != SVideoMaterial()) << change.first;
        // Compared from both sides, since a check that reads only one operand's fields or layer
        // count could pass in one order and fail in the other.
        EXPECT_TRUE(SVideoMaterial() != changed) << change.first;
    }
}

TEST(VideoMaterial, LayersBeyondLayerCountAreNotCompared) {
    int texture = 0;
    SVideoMaterial a;
    SVideoMaterial b;
    // The counts have to match, because the count itself is compared.
    a.layerCount = b.layerCount = 1;
    b.textureLayers[3].texture = fakeTexture(texture);
    EXPECT_FALSE(a != b);

    // With no layers in use even layer 0 is ignored, and the texture set on layer 3 above still
    // doesn't count.
    a.layerCount = b.layerCount = 0;
    b.textureLayers[0].wrapMode = ETW_MIRRORED_REPEAT;
    EXPECT_FALSE(a != b);
}

TEST(VideoMaterial, LayerCountAboveFourTouchesOnlyTheFourLayers) {
    // A layer count from a bad caller must not walk off the layer array.
    SVideoMaterial a;
    a.layerCount = 9;
    a.setFlag(MaterialFlag::TextureWrap, ETW_CLAMP);
    SVideoMaterial b;
    // Assigned after construction so that operator= runs and not the copy constructor. The count
    // of 9 is copied as it is; only the loops over the layers stop at four.
    b = a;
    EXPECT_EQ(b.layerCount, 9u);
    // Comparison must stop at the fourth layer too, although both counts say nine.
    EXPECT_FALSE(a != b);
    for (const SMaterialLayer& layer : b.textureLayers)
        EXPECT_EQ(layer.wrapMode, ETW_CLAMP);
}

TEST(VideoMaterial, SetFlagChangesItsField) {
    struct Case {
        const char* name;
        MaterialFlag flag;
        int value;
        std::function<bool(const SVideoMaterial&)> holds;
    };
    // The value is not always stored as given. The depth test takes it as the comparison function,
    // so 7 becomes EDC_ALWAYS, while anti-aliasing turns 9 into 1 and the colour mask turns 3 into
    // 15. Values above a byte lose their upper part: 256 becomes 0, and 0x103 becomes 3. A number
    // that names no flag leaves the material unchanged.
    const Case cases[] = {
        {"wireframe", MaterialFlag::Wireframe, 1, [](const SVideoMaterial& m) { return m.wireframe; }},
        {"point cloud", MaterialFlag::PointCloud, 1, [](const SVideoMaterial& m) { return m.pointCloud; }},
        {"flat shading", MaterialFlag::GouraudShading, 0, [](const SVideoMaterial& m) { return !m.gouraudShading; }},
        {"unlit", MaterialFlag::Lighting, 0, [](const SVideoMaterial& m) { return !m.lighting; }},
        {"depth test off", MaterialFlag::ZBuffer, 0, [](const SVideoMaterial& m) { return m.zBuffer == EDC_OFF; }},
        {"depth always", MaterialFlag::ZBuffer, 7, [](const SVideoMaterial& m) { return m.zBuffer == EDC_ALWAYS; }},
        {"no depth writes", MaterialFlag::ZWriteEnable, 0, [](const SVideoMaterial& m) { return !m.zWriteEnable; }},
        {"no back culling",
         MaterialFlag::BackfaceCulling,
         0,
         [](const SVideoMaterial& m) { return !m.backfaceCulling; }},
        {"front culling",
         MaterialFlag::FrontfaceCulling,
         1,
         [](const SVideoMaterial& m) { return m.frontfaceCulling; }},
        {"fog", MaterialFlag::FogEnable, 1, [](const SVideoMaterial& m) { return m.fogEnable; }},
        {"normalize", MaterialFlag::NormalizeNormals, 1, [](const SVideoMaterial& m) { return m.normalizeNormals; }},
        {"anti-aliasing on",
         MaterialFlag::AntiAliasing,
         9,
         [](const SVideoMaterial& m) { return m.antiAliasing == 1; }},
        {"anti-aliasing off",
         MaterialFlag::AntiAliasing,
         0,
         [](const SVideoMaterial& m) { return m.antiAliasing == 0; }},
        {"colour mask 3 writes all",
         MaterialFlag::ColorMask,
         3,
         [](const SVideoMaterial& m) { return m.colorMask == 15; }},
        {"colour mask off", MaterialFlag::ColorMask, 0, [](const SVideoMaterial& m) { return m.colorMask == 0; }},
        {"colour material off",
         MaterialFlag::ColorMaterial,
         0,
         [](const SVideoMaterial& m) { return m.colorMaterial == ECMM_NONE; }},
        {"colour material on",
         MaterialFlag::ColorMaterial,
         4,
         [](const SVideoMaterial& m) { return m.colorMaterial == ECMM_DIFFUSE; }},
        // Only the low byte of the value counts: 256 is off.
        {"low byte only", MaterialFlag::Wireframe, 256, [](const SVideoMaterial& m) { return !m.wireframe; }},
        {"low byte of zBuffer", MaterialFlag::ZBuffer, 0x103, [](const SVideoMaterial& m) { return m.zBuffer == 3; }},
        {"unknown flag",
         static_cast<MaterialFlag>(3),
         1,
         [](const SVideoMaterial& m) { return m == SVideoMaterial(); }},
    };
    for (const Case& c : cases) {
        SVideoMaterial m;
        m.colorMaterial = ECMM_AMBIENT; // so both colour material cases show a change
        // The other cases go back to the default, which the unknown flag case depends on: it
        // compares the whole material with a fresh one.
        if (c.flag != MaterialFlag::ColorMaterial)
            m.colorMaterial = ECMM_DIFFUSE;
        m.setFlag(c.flag, c.value);
        EXPECT_TRUE(c.holds(m)) << c.name;
    }
}

TEST(VideoMaterial, LayerFlagsReachTheUsedLayersAndAnisotropyAllFour) {
    SVideoMaterial m;
    // One used layer separates the two kinds of flags: wrap mode and the bilinear and trilinear
    // filters stop at layer 0, anisotropy does not.
    m.layerCount = 1;
    m.setFlag(MaterialFlag::TextureWrap, ETW_CLAMP_TO_EDGE);
    m.setFlag(MaterialFlag::BilinearFilter, 0);
    m.setFlag(MaterialFlag::TrilinearFilter, 1);
    m.setFlag(MaterialFlag::AnisotropicFilter, 1);
    EXPECT_EQ(m.textureLayers[0].wrapMode, ETW_CLAMP_TO_EDGE);
    EXPECT_FALSE(m.textureLayers[0].bilinearFilter);
    EXPECT_TRUE(m.textureLayers[0].trilinearFilter);
    // Layers 1 to 3 must still have their defaults, so the loop starts after the used one.
    for (u32 i = 1; i < 4; ++i) {
        EXPECT_EQ(m.textureLayers[i].wrapMode, ETW_REPEAT) << i;
        EXPECT_TRUE(m.textureLayers[i].bilinearFilter) << i;
        EXPECT_FALSE(m.textureLayers[i].trilinearFilter) << i;
    }
    // Turning anisotropy on with 1 stores 0xFF, not the value passed, and 0 turns it off again.
    // Both reach the three unused layers as well.
    for (const SMaterialLayer& layer : m.textureLayers)
        EXPECT_EQ(layer.anisotropicFilter, 0xFF);
    m.setFlag(MaterialFlag::AnisotropicFilter, 0);
    for (const SMaterialLayer& layer : m.textureLayers)
        EXPECT_EQ(layer.anisotropicFilter, 0);
}

// A matrix that is easy to tell from others by its x offset; any offset but 0 also differs from
// the identity.
core::matrix4 translation(f32 x) {
    core::matrix4 m;
    m.setTranslation(core::vector3df(x, 0, 0));
    return m;
}

TEST(VideoMaterial, CopyGivesTheDestinationItsOwnTextureMatrix) {
    SVideoMaterial source;
    source.textureLayers[0].setTextureMatrix(translation(3));
    SVideoMaterial copy;
    copy = source;
    // Has to stop the test on failure, because the matrix is dereferenced below.
    ASSERT_NE(copy.textureLayers[0].textureMatrix, nullptr);
    // Sharing one matrix would let a change or a reset of the source reach the copy, and both
    // materials would own the same memory.
    EXPECT_NE(copy.textureLayers[0].textureMatrix, source.textureLayers[0].textureMatrix);
    EXPECT_EQ(*copy.textureLayers[0].textureMatrix, translation(3));
    // Matrices compare by pointer, so even an exact copy counts as different.
    EXPECT_TRUE(copy != source);

    // Both have a matrix: overwritten in place.
    core::matrix4* kept = copy.textureLayers[0].textureMatrix;
    // The copy still holds the offset 3 at this point; only the assignment below brings it to 5.
    source.textureLayers[0].setTextureMatrix(translation(5));
    copy = source;
    // The pointer must stay the same, so one taken before the assignment is still good and no new
    // matrix is needed.
    EXPECT_EQ(copy.textureLayers[0].textureMatrix, kept);
    EXPECT_EQ(*kept, translation(5));

    // The source has none: the destination's is freed.
    source.textureLayers[0].resetTextureMatrix();
    // Frees what kept points to, so kept must not be used from here on.
    copy = source;
    EXPECT_EQ(copy.textureLayers[0].textureMatrix, nullptr);
    // A layer without a matrix reads as the identity, so callers need no null check when they use
    // the getter.
    EXPECT_TRUE(copy.textureLayers[0].getTextureMatrix().isIdentity());
}

TEST(VideoMaterial, CopyTakesOnlyTheSourcesUsedLayers) {
    int oldTexture = 0;
    int newTexture = 0;
    SVideoMaterial target;
    // All four layers get the old texture, and the source gets the new one on all four, so each
    // layer of the result shows where it came from.
    for (SMaterialLayer& layer : target.textureLayers)
        layer.texture = fakeTexture(oldTexture);
    // Layer 2 lies beyond the source's count of two. Its matrix shows that the copy doesn't free
    // what it skips, even though the source has no matrix there.
    target.textureLayers[2].setTextureMatrix(translation(1));

    SVideoMaterial source;
    source.layerCount = 2;
    source.materialType = EMT_SPRITE_COLOR_ADD;
    source.zBuffer = EDC_GREATER;
    for (SMaterialLayer& layer : source.textureLayers)
        layer.texture = fakeTexture(newTexture);

    target = source;
    EXPECT_EQ(target.layerCount, 2u);
    EXPECT_EQ(target.materialType, EMT_SPRITE_COLOR_ADD);
    EXPECT_EQ(target.zBuffer, EDC_GREATER);
    EXPECT_EQ(target.textureLayers[0].texture, fakeTexture(newTexture));
    EXPECT_EQ(target.textureLayers[1].texture, fakeTexture(newTexture));
    // Layers from index 2 on keep the target's old contents. An assigned material can thus hold
    // stale textures past its layer count, and raising the count later would bring them back into
    // use.
    EXPECT_EQ(target.textureLayers[2].texture, fakeTexture(oldTexture));
    EXPECT_EQ(*target.textureLayers[2].textureMatrix, translation(1));
    // The materials count as equal although layers 2 and 3 differ, because comparison stops at the
    // same count as the copy.
    EXPECT_FALSE(target != source);

    SVideoMaterial& self = target;
    // Assigning a material to itself must leave it as it was, with the matrix still readable.
    target = self;
    EXPECT_EQ(*target.textureLayers[2].textureMatrix, translation(1));

    // The copy constructor gives an equal material here. That works because the source has no
    // matrices, whose pointers would make the two differ.
    const SVideoMaterial constructed(source);
    EXPECT_FALSE(constructed != source);
}

TEST(VideoMaterial, BuiltInTypeNamesFollowTheRendererTable) {
    EXPECT_STREQ(getBuiltInMaterialTypeName(EMT_SOLID), "solid");
    EXPECT_STREQ(getBuiltInMaterialTypeName(EMT_TRANS_ALPHA_CHANNEL), "trans_alphach");
    EXPECT_STREQ(getBuiltInMaterialTypeName(EMT_NORMAL_MAP_TRANS_VERTEX_ALPHA), "normalmap_trans_vertexalpha");
    EXPECT_STREQ(getBuiltInMaterialTypeName(EMT_SPRITE_2T_ALPHA_MODULATE_COLOR2), "sprite_2t_alpha_modulate_color2");
    // The count is one past the last valid type. It and negative numbers give null instead of a
    // name, so a caller has to check before using the result as a string.
    EXPECT_EQ(getBuiltInMaterialTypeName(BuiltInMaterialTypeCount), nullptr);
    EXPECT_EQ(getBuiltInMaterialTypeName(-1), nullptr);

    // Types run from 0 to the count without gaps. Adding or removing an OpenGL renderer changes
    // the total, and the number below has to follow.
    int drawnByOpenGL = 0;
    for (s32 type = 0; type < BuiltInMaterialTypeCount; ++type)
        drawnByOpenGL += hasOpenGLMaterialRenderer(type) ? 1 : 0;
    EXPECT_EQ(drawnByOpenGL, 14);
    // Being a built-in type doesn't mean OpenGL draws it: of these two closely named sprite types
    // only the first has a renderer, so the lookup has to go by the exact type.
    EXPECT_TRUE(hasOpenGLMaterialRenderer(EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE));
    EXPECT_FALSE(hasOpenGLMaterialRenderer(EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_ADD));
    EXPECT_FALSE(hasOpenGLMaterialRenderer(EMT_LIGHTMAP));
}

} // namespace
