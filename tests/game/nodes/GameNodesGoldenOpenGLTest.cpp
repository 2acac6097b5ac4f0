// A frame with a distorted sprite, a distorted sprite turned face down and a
// rectangle drawn over them, through the OpenGL driver, checked against its
// golden image (support/GoldenImage.h) and, where the result is plain,
// against the colours it must have.

#include "game/nodes/GDistortionSpriteNode.h"
#include "game/nodes/GRectangleNode.h"

#include "engine/video/opengl/OpenGLDriverFixture.h"
#include "support/AtlasFrames.h"
#include "support/GoldenImage.h"
#include "video/textures/ImageTextureResource.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using core::refptr;
using core::vector2df;

const char* const GoldenFrame = QEN_TEST_DATA_DIR "/game/nodes/distortion-frame.png";

constexpr u32 kBackground = 0xFF203040u;
constexpr u32 kWarm = 0xFFFFC000u;
constexpr u32 kCool = 0xFF0040FFu;

class GameNodesGoldenOpenGLTest : public test::OpenGLDriverTest {
protected:
    // A 16 x 16 checker of 4 x 4 cells as a frame of its whole texture.
    refptr<AtlasTextureResource> checkerFrame() {
        refptr<IVideoTexture> texture = makeTexture(
            16, 16, ColorFormat::A8R8G8B8, [](u32 x, u32 y) { return ((x / 4) + (y / 4)) % 2 == 0 ? kWarm : kCool; });
        refptr<ImageTextureResource> image(new ImageTextureResource(SContentKey(), L"checker.png", texture.get()));
        return test::makeFrame(nullptr, L"checker.png", image.get());
    }

    refptr<GDistortionSpriteNode>
    distorted(AtlasTextureResource* frame, const vector2df& at, const vector2df (&corners)[4]) {
        refptr<GDistortionSpriteNode> node(new GDistortionSpriteNode());
        node->setAtlasTexture(frame);
        node->setPosition(core::vector3df(at.x, at.y, 0.f));
        node->setUpperLeftPoint(corners[0]);
        node->setUpperRightPoint(corners[1]);
        node->setLowerRightPoint(corners[2]);
        node->setLowerLeftPoint(corners[3]);
        node->updateDirty();
        return node;
    }
};

TEST_F(GameNodesGoldenOpenGLTest, ADistortedSpriteAndARectangleMatchTheirGoldenFrame) {
    refptr<AtlasTextureResource> frame = checkerFrame();
    refptr<GDistortionSpriteNode> bent =
        distorted(frame.get(), {4.f, 4.f}, {{0.f, 0.f}, {40.f, 4.f}, {36.f, 36.f}, {2.f, 30.f}});
    bent->setPerspective(true);
    // Its right corners lie left of its left ones: the back side, culled.
    refptr<GDistortionSpriteNode> mirrored =
        distorted(frame.get(), {2.f, 44.f}, {{16.f, 0.f}, {0.f, 0.f}, {0.f, 16.f}, {16.f, 16.f}});
    refptr<GRectangleNode> rectangle(new GRectangleNode());
    rectangle->setPosition(core::vector3df(30.f, 34.f, 0.f));
    rectangle->setBounds(core::vector3df(28.f, 24.f, 0.f));
    rectangle->setFillColor(core::color(0x80FF0000u));
    rectangle->setBorderColor(core::color(0xFF00FF00u));
    rectangle->updateDirty();

    clear(kBackground);
    CQuadBatch2D* batch = Driver->getQuadBatch();
    batch->begin();
    bent->render(Driver.get());
    mirrored->render(Driver.get());
    rectangle->render(Driver.get());
    batch->flush();
    refptr<CSoftwareImage> shot(Driver->createScreenShot());
    ASSERT_TRUE(shot);
    Driver->endFrame();
    ASSERT_EQ(shot->getSize(), core::size2du(Width, Height));

    auto rgb = [&shot](u32 x, u32 y) { return shot->getPixel(x, y).value & 0xFFFFFFu; };
    EXPECT_EQ(rgb(62, 2), kBackground & 0xFFFFFFu) << "outside everything";
    EXPECT_EQ(rgb(10, 52), kBackground & 0xFFFFFFu) << "the back side is not drawn";
    // Half red over the background inside the fill.
    EXPECT_TRUE(test::isNear(rgb(50, 50), 0x8F1820u, 2));
    // The checker lies on the bent quadrilateral, not on the background.
    EXPECT_FALSE(test::isNear(rgb(22, 20), kBackground & 0xFFFFFFu, 40)) << test::hexRgb(rgb(22, 20));
    EXPECT_EQ(rgb(2, 38), kBackground & 0xFFFFFFu) << "left of the bent lower left corner";

    EXPECT_TRUE(test::matchesGoldenImage(*shot, GoldenFrame));
}

} // namespace
} // namespace qen
