/*
 * Checks how a sprite turns an atlas frame, its bounds and its transform into one textured quad,
 * and how that quad is hit, saved, cloned and drawn. Setters change the sprite, updateDirty() or a
 * collection brings the quad up to date, and expectQuad() compares the four corners. Frames lie
 * over image textures whose driver texture can be taken away or replaced, so the later cases check
 * what a sprite keeps and when it looks the texture up again. Drawing goes through an in-memory
 * driver that records each draw.
 */
#include "nodes/SpriteNode.h"
#include "core/properties/CProperties.h"
#include "core/refptr.h"
#include "support/AtlasFrames.h"
#include "support/MemoryVideoDriver.h"
#include "video/IVideoTexture.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using core::refptr;

// Position in screen pixels and texture coordinates as a share of the whole texture, not of the
// frame.
struct SCorner {
    f32 x, y, u, v;
};

// The four corners of the sprite's quad in order, each position and UV.
void expectQuad(const SpriteNode& sprite, const SCorner (&corners)[4], const char* what) {
    const SQuadBatchEntry& quad = sprite.getQuad();
    // Corners run top left, top right, bottom right, bottom left. That order lets the quad be
    // drawn as a triangle fan, so it matters as much as the values.
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad.vertices[i].x, corners[i].x) << what << " corner " << i;
        EXPECT_FLOAT_EQ(quad.vertices[i].y, corners[i].y) << what << " corner " << i;
        EXPECT_FLOAT_EQ(quad.vertices[i].u, corners[i].u) << what << " corner " << i;
        EXPECT_FLOAT_EQ(quad.vertices[i].v, corners[i].v) << what << " corner " << i;
        // Expected to be 1 with the node at depth 0 as well, so the vertex does not carry the
        // node's own z.
        EXPECT_FLOAT_EQ(quad.vertices[i].z, 1.f) << what << " corner " << i;
    }
}

class SpriteNodeTest : public ::testing::Test {
protected:
    // A 64 x 32 frame covering its whole texture.
    refptr<ImageTextureResource> image = test::makeImageTexture(64, 32);
    // Declared after image because members are initialised in that order and the frame is built on
    // it.
    refptr<AtlasTextureResource> frame = test::makeFrame(nullptr, L"frame.png", image.get());

    // Returns a sprite whose quad is ready to read. The frame is shared, not copied, which is why
    // the reference count in the first case is 2: the fixture's and the sprite's.
    refptr<SpriteNode> spriteWith(AtlasTextureResource* texture) {
        refptr<SpriteNode> sprite(new SpriteNode());
        sprite->setAtlasTexture(texture);
        sprite->updateDirty();
        return sprite;
    }
};

TEST_F(SpriteNodeTest, ANewSpriteTakesTheFramesSizeAndPlacesItAtTheOrigin) {
    refptr<SpriteNode> sprite = spriteWith(frame.get());
    EXPECT_EQ(sprite->getBounds(), core::vector3df(64.f, 32.f, 0.f));
    expectQuad(*sprite, {{0, 0, 0, 0}, {64, 0, 1, 0}, {64, 32, 1, 1}, {0, 32, 0, 1}}, "natural");
    EXPECT_EQ(sprite->getMaterial().materialType, EMT_SPRITE_COLOR_MODULATE);
    EXPECT_EQ(sprite->getMaterial().textureLayers[0].texture, image->getTexture());
    EXPECT_EQ(frame->getReferenceCount(), 2);

    // Vertices are in screen space: the node's transform moves them.
    sprite->setPosition(core::vector3df(10.f, 20.f, 0.f));
    // Scale comes before the move: the right edge is 10 + 64 * 2 = 138 and the bottom 20 + 32 =
    // 52. The texture coordinates stay as they were.
    sprite->setScale(core::vector3df(2.f, 1.f, 1.f));
    sprite->updateDirty();
    expectQuad(*sprite, {{10, 20, 0, 0}, {138, 20, 1, 0}, {138, 52, 1, 1}, {10, 52, 0, 1}}, "moved");
}

TEST_F(SpriteNodeTest, StretchModesPlaceTheFrameInTheBounds) {
    // A 64 x 32 frame in the left half of a 128 x 32 texture.
    refptr<ImageTextureResource> wide = test::makeImageTexture(128, 32);
    refptr<AtlasTextureResource> half =
        test::makeFrame(nullptr, L"half.png", wide.get(), core::rectf(0.f, 0.f, 0.5f, 1.f));
    // One row is a sprite setup on the x axis and the quad it must give. The y axis keeps its
    // default mode and a height of 32 throughout, so v runs from 0 to 1 in each row.
    struct Case {
        const char* what;
        AtlasTextureResource* frame;
        // 0 keeps the frame's own size, 1 stretches it over the bounds, 2 sets the bounds from the
        // frame and 3 cuts the frame to the bounds.
        s32 mode;
        s32 wrap;
        f32 pivotX;
        f32 boundsX;
        SCorner corners[4];
    };
    // Repeating gives u = 128 / 64 = 2. In the cropped row the frame spans 0 to 0.5 in u, so
    // cutting 16 of 64 pixels starts it at 0.125 and cutting 8 at the other end stops it at
    // 0.4375. The natural row has the same pivot and bounds but cuts nothing: the frame lies from
    // -16 to 48 and hangs over both edges.
    const Case cases[] = {
        {"scaled", frame.get(), 1, ETW_CLAMP, 0, 128, {{0, 0, 0, 0}, {128, 0, 1, 0}, {128, 32, 1, 1}, {0, 32, 0, 1}}},
        // Repeating a frame that covers its texture tiles it at its own size.
        {"repeated",
         frame.get(),
         1,
         ETW_REPEAT,
         0,
         128,
         {{0, 0, 0, 0}, {128, 0, 2, 0}, {128, 32, 2, 1}, {0, 32, 0, 1}}},
        // A part of a texture is stretched, never tiled.
        {"part", half.get(), 1, ETW_REPEAT, 0, 128, {{0, 0, 0, 0}, {128, 0, .5f, 0}, {128, 32, .5f, 1}, {0, 32, 0, 1}}},
        // Cropping cuts 16 pixels on the left (a quarter of the frame's U
        // extent) and 8 on the right (8 / 64 of it).
        {"cropped",
         half.get(),
         3,
         ETW_CLAMP,
         16,
         40,
         {{0, 0, .125f, 0}, {40, 0, .4375f, 0}, {40, 32, .4375f, 1}, {0, 32, .125f, 1}}},
        {"natural",
         half.get(),
         0,
         ETW_CLAMP,
         16,
         40,
         {{-16, 0, 0, 0}, {48, 0, .5f, 0}, {48, 32, .5f, 1}, {-16, 32, 0, 1}}},
    };
    for (const Case& c : cases) {
        refptr<SpriteNode> sprite(new SpriteNode());
        sprite->setBounds(core::vector3df(c.boundsX, 32.f, 0.f));
        sprite->setWrapType(c.wrap);
        sprite->setImageStretchX(c.mode);
        sprite->setImagePivotPoint(core::vector2df(c.pivotX, 0.f));
        sprite->setAtlasTexture(c.frame);
        sprite->updateDirty();
        expectQuad(*sprite, c.corners, c.what);
        // The frame is 64 wide, and none of these rows may shrink or widen the bounds to that.
        EXPECT_FLOAT_EQ(sprite->getBounds().x, c.boundsX) << c.what << ": only mode 2 fits the bounds";
    }
}

TEST_F(SpriteNodeTest, FlipsSwapTheMarginsAndTheTextureCoordinates) {
    // Margins: 2 left, 3 top, 6 right, 5 bottom around a 64 x 32 region.
    refptr<AtlasTextureResource> trimmed =
        test::makeFrame(nullptr, L"trimmed.png", image.get(), core::rectf(0.f, 0.f, 1.f, 1.f), {2.f, 3.f}, {6.f, 5.f});
    // Corner positions stay in their usual order in each row; a flip shows in the margin in front
    // of the frame and in the swapped coordinates.
    struct Case {
        bool flipX, flipY;
        SCorner corners[4];
    };
    // Flipped in x, the right margin of 6 comes first, so the region runs from 6 to 70 and not
    // from 2 to 66. Flipped in y, the bottom margin of 5 does the same, giving 5 to 37. With
    // uneven margins a flip that swapped the coordinates alone would fail.
    const Case cases[] = {
        {false, false, {{2, 3, 0, 0}, {66, 3, 1, 0}, {66, 35, 1, 1}, {2, 35, 0, 1}}},
        {true, false, {{6, 3, 1, 0}, {70, 3, 0, 0}, {70, 35, 0, 1}, {6, 35, 1, 1}}},
        {false, true, {{2, 5, 0, 1}, {66, 5, 1, 1}, {66, 37, 1, 0}, {2, 37, 0, 0}}},
        {true, true, {{6, 5, 1, 1}, {70, 5, 0, 1}, {70, 37, 0, 0}, {6, 37, 1, 0}}},
    };
    for (const Case& c : cases) {
        refptr<SpriteNode> sprite = spriteWith(trimmed.get());
        // No updateDirty() follows the setters, so the quad has to show a flip without it.
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        expectQuad(*sprite, c.corners, c.flipX ? (c.flipY ? "both" : "x") : (c.flipY ? "y" : "none"));
        // Margins count towards the size: 2 + 64 + 6 = 72 and 3 + 32 + 5 = 40, whichever way the
        // sprite is flipped.
        EXPECT_EQ(sprite->getBounds(), core::vector3df(72.f, 40.f, 0.f));
    }
}

TEST_F(SpriteNodeTest, TheHitTestReadsTheFramesAlphaAboveTheThreshold) {
    // Opaque on the left half, alpha 21 at column 40, clear elsewhere.
    refptr<ImageTextureResource> picture = test::makeImageTexture(64, 32, [](u32 x, u32) -> u32 {
        if (x < 32)
            return 0xFF00FF00u;
        // 0x15 is 21 and 0x14 is 20, the values on either side of the limit: 21 hits and 20 does
        // not.
        return x == 40 ? 0x15FFFFFFu : 0x14FFFFFFu;
    });
    refptr<AtlasTextureResource> drawn = test::makeFrame(nullptr, L"drawn.png", picture.get());
    refptr<SpriteNode> sprite = spriteWith(drawn.get());
    sprite->setPosition(core::vector3df(100.f, 100.f, 0.f));
    sprite->updateDirty();

    struct Case {
        u32 tintAlpha;
        f32 x, y;
        bool hit;
    };
    // The sprite stands at 100, 100, so x 140.5 falls in column 40 and x 150 in column 50. y 132
    // is exactly 32 below the top and already outside, as the far edge does not belong to the
    // frame. The last three rows hit an opaque pixel and vary the tint, which has the same limit
    // as the picture.
    const Case cases[] = {
        {255, 110, 110, true},
        {255, 140.5f, 110, true},
        {255, 150, 110, false},
        {255, 90, 110, false},
        {255, 110, 132, false},
        {21, 110, 110, true},
        {20, 110, 110, false},
        {0, 110, 110, false},
    };
    for (const Case& c : cases) {
        sprite->setTintColor(core::color((c.tintAlpha << 24) | 0xFFFFFFu));
        EXPECT_EQ(sprite->isHitAt(core::vector2df(c.x, c.y)), c.hit)
            << "tint alpha " << c.tintAlpha << " at " << c.x << "," << c.y;
    }

    // Flipped, the opaque half lies on the right.
    sprite->setTintColor(core::color(0xFFFFFFFFu));
    sprite->setFlipX(true);
    // Mirrored, the point 10 pixels in reads column 54 with alpha 20, and the one 50 pixels in
    // reads column 14, which is opaque.
    EXPECT_FALSE(sprite->isHitAt(core::vector2df(110.f, 110.f)));
    EXPECT_TRUE(sprite->isHitAt(core::vector2df(150.f, 110.f)));

    // Without a kept image every point of the frame hits.
    picture->getTexture()->dropImage();
    EXPECT_TRUE(sprite->isHitAt(core::vector2df(110.f, 110.f)));
    sprite->setCanBeHit(false);
    EXPECT_FALSE(sprite->isHitAt(core::vector2df(110.f, 110.f)));
    // Switched back on, so that the next miss can come from the visibility alone.
    sprite->setCanBeHit(true);
    sprite->setVisible(false);
    EXPECT_FALSE(sprite->isHitAt(core::vector2df(110.f, 110.f)));

    // With no frame there is no area to hit, whatever the flags say.
    refptr<SpriteNode> empty(new SpriteNode());
    EXPECT_FALSE(empty->isHitAt(core::vector2df(10.f, 10.f)));
}

TEST_F(SpriteNodeTest, BlendAndWrapTypesKeepToTheirRanges) {
    refptr<SpriteNode> sprite(new SpriteNode());
    struct Case {
        s32 blend;
        s32 expectedBlend;
        s32 materialType;
    };
    // The additive row comes first, so the out-of-range 5 after it has to bring the material back
    // and not just leave it alone. Values out of range fall back to 0 and are not clamped to the
    // nearest one.
    for (const Case& c : {Case{1, 1, EMT_SPRITE_COLOR_ADD},
                          Case{5, 0, EMT_SPRITE_COLOR_MODULATE},
                          Case{-1, 0, EMT_SPRITE_COLOR_MODULATE},
                          Case{0, 0, EMT_SPRITE_COLOR_MODULATE}}) {
        sprite->setBlendType(c.blend);
        EXPECT_EQ(sprite->getBlendType(), c.expectedBlend) << c.blend;
        EXPECT_EQ(sprite->getMaterial().materialType, c.materialType) << c.blend;
    }
    EXPECT_EQ(sprite->getWrapType(), ETW_CLAMP);
    // Unlike the blend type, an out-of-range wrap type becomes 4, even when it is negative.
    for (s32 wrap : {4, 7, -1, 5}) {
        sprite->setWrapType(wrap);
        EXPECT_EQ(sprite->getWrapType(), 4) << wrap;
    }
    // The stretch mode has no fallback value: the high bit of 0x13 is dropped and the low bits
    // leave 3.
    sprite->setImageStretchX(0x13);
    EXPECT_EQ(sprite->getImageStretchX(), 3);
}

TEST_F(SpriteNodeTest, ADefaultSpriteWritesNoneOfItsOwnPropertiesAndReadsBackWhatItWrote) {
    refptr<SpriteNode> plain(new SpriteNode());
    refptr<CProperties> written(new CProperties());
    plain->writeProperties(*written);
    for (const char* own : {"ImageStretchX",
                            "ImageStretchY",
                            "ImagePivotPoint",
                            "WrapType",
                            "FlipX",
                            "FlipY",
                            "BlendType",
                            "AdditiveBlending",
                            "AtlasTexture"})
        EXPECT_LT(written->indexOf(own), 0) << own;

    // Each property set below differs from its default, or it would not be written and the read
    // back would prove nothing. The y stretch and the x flip are left alone and must come back as
    // their defaults.
    refptr<SpriteNode> sprite = spriteWith(frame.get());
    sprite->setImageStretchX(1);
    sprite->setImagePivotPoint(core::vector2df(3.f, 4.f));
    sprite->setWrapType(ETW_REPEAT);
    sprite->setFlipY(true);
    sprite->setBlendType(1);
    sprite->setAdditiveBlending(true);
    refptr<CProperties> saved(new CProperties());
    sprite->writeProperties(*saved);
    refptr<SpriteNode> loaded(new SpriteNode());
    loaded->readProperties(*saved);
    EXPECT_EQ(loaded->getImageStretchX(), 1);
    EXPECT_EQ(loaded->getImageStretchY(), 2);
    EXPECT_EQ(loaded->getImagePivotPoint(), core::vector2df(3.f, 4.f));
    EXPECT_EQ(loaded->getWrapType(), ETW_REPEAT);
    EXPECT_TRUE(loaded->getFlipY());
    EXPECT_FALSE(loaded->getFlipX());
    EXPECT_EQ(loaded->getBlendType(), 1);
    EXPECT_TRUE(loaded->getAdditiveBlending());
    // The properties carry the frame object itself, so the loaded sprite shares it and no lookup
    // by name is involved.
    EXPECT_EQ(loaded->getAtlasTexture(), frame.get());

    // A present value of the wrong class reads as the zero value.
    refptr<CProperties> odd(new CProperties());
    odd->setBool("WrapType", true);
    // An int cannot stand for a frame, so the one loaded above is dropped.
    odd->setInt("AtlasTexture", 3);
    loaded->readProperties(*odd);
    EXPECT_EQ(loaded->getWrapType(), ETW_REPEAT);
    EXPECT_EQ(loaded->getAtlasTexture(), nullptr);
}

TEST_F(SpriteNodeTest, ClonesCopyTheFrameAndTheLook) {
    refptr<SpriteNode> sprite = spriteWith(frame.get());
    sprite->setFlipX(true);
    sprite->setImageStretchY(0);
    sprite->setBlendType(1);
    sprite->setName(SNameId("Original"));
    refptr<BaseNode> copy(sprite->cloneNode());
    auto* clone = nodeCast<SpriteNode>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getAtlasTexture(), frame.get());
    EXPECT_TRUE(clone->getFlipX());
    EXPECT_EQ(clone->getImageStretchY(), 0);
    EXPECT_EQ(clone->getMaterial().materialType, EMT_SPRITE_COLOR_ADD);
    // The quad points at a material. Copied as it is, that pointer would lead to the original's
    // material, show its later changes and dangle once the original is gone.
    EXPECT_EQ(clone->getQuad().material, &clone->getMaterial());
    clone->updateDirty();
    // The flip is seen in the swapped u values. With the y stretch at 0 the frame still covers 0
    // to 32, which is its own height.
    expectQuad(*clone, {{0, 0, 1, 0}, {64, 0, 0, 0}, {64, 32, 0, 1}, {0, 32, 1, 1}}, "clone");
}

TEST_F(SpriteNodeTest, SpritesDrawAloneOrThroughTheBatch) {
    refptr<test::CMemoryVideoDriver> driver(new test::CMemoryVideoDriver());
    refptr<BaseNode> root(new BaseNode());
    auto* first = new SpriteNode(SContentKey(), root.get());
    auto* second = new SpriteNode(SContentKey(), root.get());
    auto* hidden = new SpriteNode(SContentKey(), root.get());
    auto* bare = new SpriteNode(SContentKey(), root.get());
    // The loop leaves out bare, which has to stay without a frame. Each sprite is held by root
    // once its creation reference is released.
    for (SpriteNode* sprite : {first, second, hidden}) {
        sprite->setAtlasTexture(frame.get());
        sprite->releaseRef();
    }
    bare->releaseRef();
    second->setPosition(core::vector3df(100.f, 0.f, 5.f));
    // Alpha 0 makes this sprite invisible though its visible flag is on, and it has a frame, so
    // the tint alone keeps it out of the list.
    hidden->setTintColor(core::color(0x00FFFFFFu));

    RenderList list;
    root->collectRenderItems(list);
    ASSERT_EQ(list.size(), 2u) << "a clear or frameless sprite adds nothing";
    EXPECT_EQ(list[0].node, first);
    EXPECT_EQ(list[0].texture, image->getTexture());
    // The entry takes the node's depth, here 5, for ordering the list.
    EXPECT_EQ(list[1].z, 5.f);

    // Alone, each sprite is a fan of two triangles with its own material.
    for (const SRenderListEntry& item : list)
        item.node->render(driver.get());
    const core::array<SRecordedDraw>& draws = driver->getRecordedDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitiveType, PrimitiveType::TriangleFan);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    EXPECT_EQ(draws[0].material.materialType, EMT_SPRITE_COLOR_MODULATE);
    EXPECT_EQ(draws[1].vertices[0].x, 100.f);

    // Batched sprites sharing a material go out in one draw.
    driver->clearRecordedDraws();
    first->setBatched(true);
    second->setBatched(true);
    CQuadBatch2D* batch = driver->getQuadBatch();
    // Has to come before the render calls: a batched sprite adds its quad to the open batch, and
    // nothing reaches the driver until flush().
    batch->begin();
    for (const SRenderListEntry& item : list)
        item.node->render(driver.get());
    EXPECT_EQ(driver->getRecordedDraws().size(), 0u);
    batch->flush();
    ASSERT_EQ(driver->getRecordedDraws().size(), 1u);
    // Two quads of two triangles each. One draw is possible because both sprites use the same
    // texture and blend type.
    EXPECT_EQ(driver->getRecordedDraws()[0].primitiveCount, 4u);
}

TEST_F(SpriteNodeTest, ASpriteWhoseTextureWentKeepsItsQuadAndDropsOut) {
    refptr<SpriteNode> sprite = spriteWith(frame.get());
    // Copied by value, since the quad itself may be rebuilt later.
    const SVertex2D before = sprite->getQuad().vertices[2];
    // The driver changed: the image texture has no driver texture for now.
    refptr<IVideoTexture> texture(image->getTexture());
    // A refptr takes over the pointer without counting it, so this adds the reference it will
    // release. It also keeps the texture alive while the image texture has let go of it.
    texture->grab();
    image->setTexture(nullptr);
    sprite->setPosition(core::vector3df(50.f, 50.f, 0.f));
    RenderList list;
    sprite->collectRenderItems(list);
    EXPECT_TRUE(list.empty());
    // The node has moved to 50, so a rebuilt corner would lie at 114. Without a texture the quad
    // is left as it was, with the corner at 64.
    EXPECT_EQ(sprite->getQuad().vertices[2].x, before.x);
    // The point lies within the frame at its new place, so the miss is due to the texture that is
    // gone.
    EXPECT_FALSE(sprite->isHitAt(core::vector2df(60.f, 60.f)));

    // Null keeps the material's texture and the quad.
    image->setTexture(texture.get());
    // The sprite is not told that the texture is back; the next collection finds out and lists it
    // again.
    sprite->collectRenderItems(list);
    ASSERT_EQ(list.size(), 1u);
    sprite->setAtlasTexture(nullptr);
    EXPECT_EQ(sprite->getAtlasTexture(), nullptr);
    // Just the fixture's reference is left, so the sprite has let go of the frame even though its
    // material still names the texture.
    EXPECT_EQ(frame->getReferenceCount(), 1);
    EXPECT_EQ(sprite->getMaterial().textureLayers[0].texture, texture.get());
}

TEST_F(SpriteNodeTest, AfterADriverChangeTheSpriteDrawsWithTheNewTexture) {
    refptr<test::CMemoryVideoDriver> driver(new test::CMemoryVideoDriver());
    refptr<SpriteNode> sprite = spriteWith(frame.get());
    // The image texture is rebuilt for a new driver; the old texture goes.
    refptr<CSoftwareImage> pixels(CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, {64, 32}));
    refptr<test::CMemoryTexture> rebuilt(new test::CMemoryTexture(pixels.get(), false));
    image->setTexture(rebuilt.get());
    // Rendered without a collection or updateDirty() after the swap. The sprite has to fetch the
    // image's current texture while drawing, or it would use the one its material got when the
    // frame was set.
    sprite->render(driver.get());
    ASSERT_EQ(driver->getRecordedDraws().size(), 1u);
    EXPECT_EQ(driver->getRecordedDraws()[0].material.textureLayers[0].texture, rebuilt.get());
}

TEST_F(SpriteNodeTest, TheAtlasTextureRowTakesAnAtlasTextureValue) {
    refptr<SpriteNode> sprite(new SpriteNode());
    // Sets the frame through the generic property route, by name and wrapped in a value object,
    // and not through setAtlasTexture().
    EXPECT_TRUE(
        sprite->setPropertyByName("AtlasTexture", refptr<IPropertyData>(new CPropertyDataAtlasTexture(frame.get()))));
    EXPECT_EQ(sprite->getAtlasTexture(), frame.get());
    refptr<IPropertyData> value = sprite->getPropertyByName("AtlasTexture");
    // The value read back must be of the same class as the one put in, or a set and get round trip
    // would lose the frame.
    auto* typed = propertyCast<CPropertyDataAtlasTexture>(value.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getAtlasTexture(), frame.get());
}

} // namespace
} // namespace qen
