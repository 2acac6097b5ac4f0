// Screenshots, and the golden image of a whole drawn frame.
//
// The golden image tests/data/engine/video/opengl/frame.png is compared
// through support/GoldenImage.h, which writes it only when the test runs
// with QEN_UPDATE_GOLDEN=1.

#include "core/io/CReadFile.h"
#include "core/io/CWriteFile.h"
#include "engine/video/opengl/OpenGLDriverFixture.h"
#include "support/GoldenImage.h"
#include "video/MaterialType.h"
#include "video/codecs/CPngImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace qen {
namespace {

using test::OpenGLDriverTest;

// Adjacent string literals are joined by the compiler, so QEN_TEST_DATA_DIR has to be a macro for
// a quoted string, not a variable.
const char* const GoldenFrame = QEN_TEST_DATA_DIR "/engine/video/opengl/frame.png";

// A plain TEST, because the fixture's context is fixed at 64 x 64. The context is declared before
// the driver, so the driver is destroyed first, while its context still exists.
TEST(ScreenshotOpenGLTest, ReadsTheDrawnFrameTopRowFirstAtAnOddHeight) {
    // Seven rows: the middle one must stay where it is.
    const u32 width = 4;
    const u32 height = 7;
    test::OpenGLTestContext context(width, height);
    ASSERT_TRUE(context.isReady()) << context.getError();
    SQENVideoParameters parameters;
    parameters.WindowSize = core::size2d<int>(width, height);
    core::refptr<CVideoDriverOpenGL> driver(createVideoDriverOpenGL(parameters, nullptr, &context));
    driver->beginFrame(true, true, core::color(0xFF000000u));
    SVideoMaterial plain;
    plain.lighting = false;
    driver->setMaterial(plain);
    // Gives each row a red value of its own, 30 apart: row 3 gets 90, or 0xFF5A0000, and the last
    // row 180, which still fits in eight bits. A flipped or shifted row therefore reads back as
    // another row's value.
    for (u32 row = 0; row < height; ++row) {
        const s32 y = static_cast<s32>(row);
        driver->drawRectangle2D(core::color(0xFF000000u | (row * 30u) << 16), core::recti(0, y, 4, y + 1), nullptr);
    }
    core::refptr<CSoftwareImage> shot(driver->createScreenShot());
    ASSERT_TRUE(shot);
    // This format stores no alpha, yet getPixel below is expected to report the pixels as opaque,
    // with 0xFF on top.
    EXPECT_EQ(shot->getColorFormat(), ColorFormat::R8G8B8);
    EXPECT_EQ(shot->getSize(), core::size2du(width, height));
    for (u32 row = 0; row < height; ++row)
        EXPECT_EQ(shot->getPixel(2, row).value, 0xFF000000u | (row * 30u) << 16) << row;
}

TEST_F(OpenGLDriverTest, ADrawnFrameMatchesItsGoldenImage) {
    // A checker of opaque white and half-transparent orange.
    core::refptr<IVideoTexture> checker =
        makeTexture(8, 8, ColorFormat::A8R8G8B8, [](u32 x, u32 y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0x80FF8000u; });
    core::refptr<IVideoTexture> target(Driver->addRenderTargetTexture(core::size2du(16, 16), 0));
    ASSERT_TRUE(target);

    // Into the render target first: a quarter of it white.
    ASSERT_TRUE(Driver->setRenderTarget(target.get(), true, true, core::color(0xFF400000u)));
    core::refptr<IVideoTexture> white = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    drawQuad(materialOf(EMT_SOLID, white.get()), core::rectf(0, 0, 8, 8));
    // Back to the screen without clearing, since beginFrame clears it next.
    ASSERT_TRUE(Driver->setRenderTarget(nullptr, false, false, core::color(0)));

    // Then the frame: primitives, sprites of every blend, the target, an image.
    Driver->beginFrame(true, true, core::color(0xFF102040u));
    SVideoMaterial plain;
    plain.lighting = false;
    Driver->setMaterial(plain);
    Driver->drawGradientRectangle2D(core::recti(0, 0, 64, 16),
                                    core::color(0xFFFF0000u),
                                    core::color(0xFF00FF00u),
                                    core::color(0xFF0000FFu),
                                    core::color(0xFFFFFFFFu),
                                    nullptr);
    Driver->drawLine2D(core::vector2di(0, 63), core::vector2di(63, 20), core::color(0xFFFFFF00u));
    // The copies made from this material share its checker texture and differ in one setting
    // apiece, so differences between the three sprites come from the blending and the vertex
    // colour.
    SVideoMaterial modulate = materialOf(EMT_SPRITE_COLOR_MODULATE, checker.get());
    SVideoMaterial additive = modulate;
    additive.additiveBlending = true;
    SVideoMaterial add = modulate;
    add.materialType = EMT_SPRITE_COLOR_ADD;
    drawQuad(modulate, core::rectf(0, 20, 16, 36), 0xFFFFFFFFu);
    drawQuad(additive, core::rectf(16, 20, 32, 36), 0xC0FFFFFFu);
    drawQuad(add, core::rectf(32, 20, 48, 36), 0xFF202020u);
    drawQuad(materialOf(EMT_SOLID, target.get()), core::rectf(48, 20, 64, 36));
    Driver->drawImage2DRect(
        checker.get(), core::vector2di(4, 40), core::recti(0, 0, 8, 8), nullptr, core::color(0x80FFFFFFu), true);

    // Taken before endFrame, while the drawn frame is still in the back buffer; OpenGL leaves that
    // buffer's contents undefined after a swap.
    core::refptr<CSoftwareImage> frame(Driver->createScreenShot());
    ASSERT_TRUE(frame);
    Driver->endFrame();

    EXPECT_TRUE(test::matchesGoldenImage(*frame, GoldenFrame));
}

} // namespace
} // namespace qen
