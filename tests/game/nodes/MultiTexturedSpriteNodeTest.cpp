/*
 * Checks a node that draws one quad textured by two frames at once, a main one and a secondary
 * one. updateDirty lays out four corners, each with a position, the main frame's coordinates (u,
 * v) and the secondary's (u2, v2). The tests read those corners back, ask for hits against the
 * main frame's alpha, or render into a recording driver to see the draw and its clip planes; the
 * rest follow properties through setting, writing, reading and cloning.
 */
#include "game/nodes/GMultiTexturedSpriteNode.h"

#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "video/CQuadBatch2D.h"

#include "game/nodes/GameNodesTestSupport.h"
#include "support/AtlasFrames.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

using core::refptr;
using core::vector2df;

// The frame covers its whole texture, so coordinates count whole images: a u of 4 means four
// repeats.
refptr<AtlasTextureResource> fullFrame(u32 width, u32 height) {
    return test::makeFrame(nullptr, L"full.png", test::makeImageTexture(width, height).get());
}

struct SUv {
    f32 u;
    f32 v;
};

// Corners run clockwise: top left, top right, bottom right, bottom left. The array is taken by
// reference with its size, so a list of more than four does not compile.
void expectFirstCoords(const GMultiTexturedSpriteNode& node, const SUv (&corners)[4], const char* what) {
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(node.getQuad()[i].u, corners[i].u) << what << " corner " << i;
        EXPECT_FLOAT_EQ(node.getQuad()[i].v, corners[i].v) << what << " corner " << i;
    }
}

// Same corner order as above, for the secondary frame's coordinates, which sit beside the main
// ones in the same vertices.
void expectSecondCoords(const GMultiTexturedSpriteNode& node, const SUv (&corners)[4], const char* what) {
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(node.getQuad()[i].u2, corners[i].u) << what << " corner " << i;
        EXPECT_FLOAT_EQ(node.getQuad()[i].v2, corners[i].v) << what << " corner " << i;
    }
}

// A 256 x 64 node scaled in both directions over a repeating main frame.
refptr<GMultiTexturedSpriteNode> stretchedNode(AtlasTextureResource* main, AtlasTextureResource* secondary) {
    refptr<GMultiTexturedSpriteNode> node(new GMultiTexturedSpriteNode());
    node->setBounds(core::vector3df(256.f, 64.f, 0.f));
    node->setMainImageStretchX(GMultiTexturedSpriteNode::ES_SCALED);
    node->setMainImageStretchY(GMultiTexturedSpriteNode::ES_SCALED);
    node->setMainImageWrapType(ETW_REPEAT);
    node->setLayerFrame(GMultiTexturedSpriteNode::EL_MAIN, main);
    node->setLayerFrame(GMultiTexturedSpriteNode::EL_SECONDARY, secondary);
    node->updateDirty();
    return node;
}

} // namespace

TEST(MultiTexturedSpriteNode, FullTextureFramesRepeatAcrossTheNode) {
    refptr<AtlasTextureResource> main = fullFrame(64, 64);
    refptr<AtlasTextureResource> secondary = fullFrame(32, 32);
    refptr<GMultiTexturedSpriteNode> node = stretchedNode(main.get(), secondary.get());
    // The node is 256 x 64: the 64 pixel frame fits 256 / 64 = 4 times across and once down, the
    // 32 pixel one 8 times across and twice down.
    expectFirstCoords(*node, {{0.f, 0.f}, {4.f, 0.f}, {4.f, 1.f}, {0.f, 1.f}}, "main");
    expectSecondCoords(*node, {{0.f, 0.f}, {8.f, 0.f}, {8.f, 2.f}, {0.f, 2.f}}, "secondary");
    EXPECT_FLOAT_EQ(node->getQuad()[2].x, 256.f);
    EXPECT_FLOAT_EQ(node->getQuad()[2].y, 64.f);
    EXPECT_FLOAT_EQ(node->getQuad()[2].z, 1.f);

    // Flips exchange each layer's coordinates; the main one at the next
    // rebuild, which a move of the node makes.
    node->setMainImageFlipX(true);
    node->setSecondaryImageFlipY(true);
    node->setPosition(core::vector3df(10.f, 0.f, 0.f));
    node->updateDirty();
    expectFirstCoords(*node, {{4.f, 0.f}, {0.f, 0.f}, {0.f, 1.f}, {4.f, 1.f}}, "main flipped");
    expectSecondCoords(*node, {{0.f, 2.f}, {8.f, 2.f}, {8.f, 0.f}, {0.f, 0.f}}, "secondary flipped");
    EXPECT_FLOAT_EQ(node->getQuad()[0].x, 10.f);
}

TEST(MultiTexturedSpriteNode, StretchModesPlaceTheMainFrame) {
    refptr<AtlasTextureResource> secondary = fullFrame(32, 32);
    // A 64 x 64 frame whose left margin reaches 10 pixels into it.
    refptr<AtlasTextureResource> overhanging = test::makeFrame(
        nullptr, L"overhang.png", test::makeImageTexture(64, 64).get(), core::rectf(0.f, 0.f, 1.f, 1.f), {-10.f, 0.f});
    // The margin puts the 64 wide frame at -10 to 54, while the node covers 0 to 40. Cropping
    // therefore cuts at both ends, and the node's edge at 40 falls on texel 40 + 10 = 50.
    refptr<GMultiTexturedSpriteNode> node(new GMultiTexturedSpriteNode());
    node->setBounds(core::vector3df(40.f, 100.f, 0.f));
    node->setLayerFrame(GMultiTexturedSpriteNode::EL_MAIN, overhanging.get());
    node->setLayerFrame(GMultiTexturedSpriteNode::EL_SECONDARY, secondary.get());
    node->setMainImageStretchX(GMultiTexturedSpriteNode::ES_CROPPED);
    node->updateDirty();
    // Cropped on both sides: 10 texels off the left, the rest past 40.
    EXPECT_FLOAT_EQ(node->getQuad()[0].x, 0.f);
    EXPECT_FLOAT_EQ(node->getQuad()[0].u, 10.f / 64.f);
    EXPECT_FLOAT_EQ(node->getQuad()[1].x, 40.f);
    EXPECT_FLOAT_EQ(node->getQuad()[1].u, 50.f / 64.f);

    // Following the image, the node takes the frame's width.
    node->setMainImageStretchX(GMultiTexturedSpriteNode::ES_BOUNDS_FOLLOW_IMAGE);
    node->updateDirty();
    // The bounds grow from 40 to 64, yet the margin still shifts the quad: it starts at -10 and
    // ends at -10 + 64 = 54, uncropped.
    EXPECT_EQ(node->getBounds().x, 64.f);
    EXPECT_FLOAT_EQ(node->getQuad()[0].x, -10.f);
    EXPECT_FLOAT_EQ(node->getQuad()[1].x, 54.f);
}

TEST(MultiTexturedSpriteNode, NothingIsBuiltUntilBothLayersHaveFrames) {
    refptr<AtlasTextureResource> main = fullFrame(64, 64);
    refptr<GMultiTexturedSpriteNode> node(new GMultiTexturedSpriteNode());
    node->setLayerFrame(GMultiTexturedSpriteNode::EL_MAIN, main.get());
    // 7 names no layer: the frame is dropped, and asking for that layer gives null.
    node->setLayerFrame(7, main.get());
    node->updateDirty();
    EXPECT_EQ(node->getQuad()[2].x, 0.f);
    EXPECT_EQ(node->getLayerFrame(7), nullptr);
    RenderList list;
    node->collectRenderItems(list);
    EXPECT_EQ(list.size(), 1u) << "listed without its frames all the same";
}

TEST(MultiTexturedSpriteNode, BlendTypesTheDriverCannotDrawFallBackToModulation) {
    struct SCase {
        s32 written;
        s32 kept;
        size_t logLines;
    };
    // Types 1 and 2 are kept as written and reported once, though the material stays the
    // modulating one; 5 and -1 are out of range and become 0 without a log line.
    const SCase cases[] = {
        {0, 0, 0},
        {1, 1, 1},
        {2, 2, 1},
        {5, 0, 0},
        {-1, 0, 0},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.written);
        refptr<GMultiTexturedSpriteNode> node(new GMultiTexturedSpriteNode());
        test::LogRecorder log;
        node->setPropertyByName("BlendType", core::refptr<IPropertyData>(new CPropertyDataInt(row.written)));
        EXPECT_EQ(node->getBlendType(), row.kept);
        EXPECT_EQ(node->getMaterial().materialType, EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE);
        EXPECT_EQ(log.count("GMultiTexturedSpriteNode"), row.logLines) << log.all();
    }
}

TEST(MultiTexturedSpriteNode, DrawsOneFanOfTwoCoordinateVerticesOptionallyClipped) {
    refptr<test::CRecordingDriver> driver(new test::CRecordingDriver());
    refptr<AtlasTextureResource> main = fullFrame(64, 64);
    refptr<AtlasTextureResource> secondary = fullFrame(32, 32);
    refptr<GMultiTexturedSpriteNode> node = stretchedNode(main.get(), secondary.get());
    node->render(driver.get());
    ASSERT_EQ(driver->getRecordedDraws().size(), 1u);
    const SRecordedDraw& draw = driver->getRecordedDraws()[0];
    EXPECT_EQ(draw.vertexType, VertexType::Vertex2DTwoCoords);
    EXPECT_EQ(draw.primitiveType, PrimitiveType::TriangleFan);
    EXPECT_EQ(draw.primitiveCount, 2u);
    EXPECT_EQ(draw.material.textureLayers[0].texture, main->getDriverTexture());
    EXPECT_EQ(draw.material.textureLayers[1].texture, secondary->getDriverTexture());
    EXPECT_EQ(draw.material.textureLayers[0].wrapMode, ETW_REPEAT);
    // The helper sets a wrap type for the main frame only, so this is the secondary's initial one.
    EXPECT_EQ(draw.material.textureLayers[1].wrapMode, ETW_CLAMP);
    EXPECT_TRUE(draw.material.backfaceCulling);
    EXPECT_TRUE(driver->clipPlanes.empty());

    node->renderClippedTo(driver.get(), core::rectf(5.f, 6.f, 50.f, 60.f));
    // Four planes are switched on and the same four off again, so that none stays in force for
    // whatever is drawn next.
    ASSERT_EQ(driver->clipPlanes.size(), 8u);
    // The kept side is where normal * point + distance is at or above 0: (0, 1, 0) with -6 keeps y
    // from 6 on, (0, -1, 0) with 60 keeps y up to 60. The other two do the same for x from 5 to
    // 50.
    const f32 expected[4][4] = {{0, 1, 0, -6}, {0, -1, 0, 60}, {1, 0, 0, -5}, {-1, 0, 0, 50}};
    for (u32 i = 0; i < 4; ++i) {
        const test::CRecordingDriver::SClipPlaneCall& set = driver->clipPlanes[i];
        EXPECT_EQ(set.index, i);
        EXPECT_TRUE(set.enable);
        EXPECT_EQ(set.plane.normal, core::vector3df(expected[i][0], expected[i][1], expected[i][2]));
        EXPECT_EQ(set.plane.distance, expected[i][3]);
        EXPECT_FALSE(driver->clipPlanes[4 + i].enable);
    }
    // The corners already include the node's position, so the world transform has to be identity
    // or the node would be moved twice.
    EXPECT_TRUE(driver->worlds.back().isIdentity());
}

TEST(MultiTexturedSpriteNode, TheMainFramesAlphaDecidesHitsAsTheQuadLaysItOut) {
    // Opaque on its left half only; the secondary frame is opaque all over.
    refptr<ImageTextureResource> halfImage =
        test::makeImageTexture(32, 32, [](u32 x, u32) { return x < 16 ? 0xFFFFFFFFu : 0x10FFFFFFu; });
    // The margin of 10 puts the 32 wide frame at 10 to 42, and the node below is made 42 wide to
    // hold it.
    refptr<AtlasTextureResource> half =
        test::makeFrame(nullptr, L"half.png", halfImage.get(), core::rectf(0.f, 0.f, 1.f, 1.f), {10.f, 0.f});
    refptr<AtlasTextureResource> secondary = fullFrame(32, 32);
    struct SCase {
        bool flipX;
        f32 x;
        bool hit;
    };
    // Unflipped, the column is x - 10; flipped, it is 32 - x. Columns below 16 are opaque, and the
    // alpha of 0x10 in the others counts as a miss.
    const SCase cases[] = {
        {false, 5.f, false},  // in the left margin
        {false, 15.f, true},  // column 5
        {false, 35.f, false}, // column 25, transparent
        {true, 20.f, true},   // flipped, the quad starts at 0: column 12
        {true, 5.f, false},   // flipped: column 27
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(testing::Message() << (row.flipX ? "flipped " : "") << row.x);
        refptr<GMultiTexturedSpriteNode> node(new GMultiTexturedSpriteNode());
        node->setBounds(core::vector3df(42.f, 32.f, 0.f));
        node->setMainImageFlipX(row.flipX);
        node->setLayerFrame(GMultiTexturedSpriteNode::EL_MAIN, half.get());
        node->setLayerFrame(GMultiTexturedSpriteNode::EL_SECONDARY, secondary.get());
        // Hits are judged by the quad's layout, so it is built before isHitAt is asked.
        node->updateDirty();
        EXPECT_EQ(node->isHitAt(vector2df(row.x, 10.f)), row.hit);
    }
}

TEST(MultiTexturedSpriteNode, SavesFramesUnderTheirFileKeysAndLeavesOutTheFollowingMode) {
    refptr<AtlasTextureResource> main = fullFrame(64, 64);
    refptr<AtlasTextureResource> secondary = fullFrame(32, 32);
    refptr<GMultiTexturedSpriteNode> node = stretchedNode(main.get(), secondary.get());
    node->setMainImageStretchY(GMultiTexturedSpriteNode::ES_BOUNDS_FOLLOW_IMAGE);
    node->setSecondaryImageWrapType(ETW_MIRRORED_REPEAT);
    node->setSecondaryImageFlipX(true);
    // 9 is no wrap type and is ignored; the mirrored repeat set above must survive it, as the copy
    // shows.
    node->setSecondaryImageWrapType(9);
    CProperties out;
    node->writeProperties(out);
    EXPECT_GE(out.indexOf("MainImageTexture"), 0);
    EXPECT_GE(out.indexOf("SecondaryImageTexture"), 0);
    EXPECT_LT(out.indexOf("MainAtlasTexture"), 0);
    EXPECT_LT(out.indexOf("MainImageStretchY"), 0) << "the following mode is not written";
    EXPECT_LT(out.indexOf("BlendType"), 0);

    refptr<GMultiTexturedSpriteNode> copy(new GMultiTexturedSpriteNode());
    copy->readProperties(out);
    EXPECT_EQ(copy->getMainImageStretchX(), GMultiTexturedSpriteNode::ES_SCALED);
    // With no key to read, the copy stays on its initial mode instead of following the image.
    EXPECT_EQ(copy->getMainImageStretchY(), GMultiTexturedSpriteNode::ES_NATURAL);
    EXPECT_EQ(copy->getMainImageWrapType(), ETW_REPEAT);
    EXPECT_EQ(copy->getSecondaryImageWrapType(), ETW_MIRRORED_REPEAT);
    EXPECT_TRUE(copy->getSecondaryImageFlipX());
    // The properties carry the frame itself, so the copy shares the same object and not merely an
    // equal one.
    EXPECT_EQ(copy->getMainAtlasTexture(), main.get());
    EXPECT_EQ(copy->getSecondaryAtlasTexture(), secondary.get());

    refptr<BaseNode> clone(node->cloneNode());
    auto* cloned = nodeCast<GMultiTexturedSpriteNode>(clone.get());
    ASSERT_NE(cloned, nullptr);
    // A clone has the values but still needs its own quad built; corner 1 then has u = 256 / 64 =
    // 4, as in the node it came from.
    cloned->updateDirty();
    EXPECT_FLOAT_EQ(cloned->getQuad()[1].u, node->getQuad()[1].u);
    EXPECT_EQ(cloned->getSecondaryImageWrapType(), ETW_MIRRORED_REPEAT);
}
