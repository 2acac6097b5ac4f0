/*
 * Checks how textures are sized, uploaded, locked, given mip levels and freed, and how render
 * targets are drawn into and read back. Tests set flags and features before making a texture, then
 * compare its texels or the pixels it draws with the source colours. The render target tests share
 * a pair of helpers that must run in order: drawIntoTarget leaves the screen selected and cleared,
 * and expectUprightOnScreen then draws the target there. Their pattern differs from top to bottom
 * and from left to right, so a flipped image cannot pass.
 */
#include "engine/video/opengl/OpenGLDriverFixture.h"
#include "support/LogRecorder.h"
#include "video/MaterialType.h"
#include "video/opengl/CTextureOpenGL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qen {
namespace {

using test::isNear;
using test::OpenGLDriverTest;

// Works through the size rules without a driver or a context. Each side is rounded up when larger
// is set and down otherwise: 100 x 50 becomes 128 x 64 or 64 x 32.
TEST(TextureSizeTest, PowersOfTwoSquaresAndCaps) {
    struct Case {
        core::size2du size;
        bool powerOfTwo;
        bool square;
        bool larger;
        // The greatest length of a side, with 0 for no limit. 600 rounds up to 1024 and is then
        // cut to 512.
        u32 maxValue;
        core::size2du expected;
    };
    // A square takes the longer side when larger is set, 100, and the shorter one otherwise, 50. A
    // side of 0 becomes 1, so a texture is not left without texels, and with neither rule set the
    // size passes through unchanged.
    const Case cases[] = {
        {{100, 50}, true, false, true, 0, {128, 64}},
        {{100, 50}, true, false, false, 0, {64, 32}},
        {{100, 50}, false, true, true, 0, {100, 100}},
        {{100, 50}, false, true, false, 0, {50, 50}},
        {{600, 600}, true, false, true, 512, {512, 512}},
        {{64, 1}, true, false, false, 0, {64, 1}},
        {{0, 1}, true, false, true, 0, {1, 1}},
        {{100, 50}, false, false, true, 0, {100, 50}},
    };
    for (const Case& c : cases) {
        const core::size2du size = textureSizeFor(c.size, c.powerOfTwo, c.square, c.larger, c.maxValue);
        EXPECT_EQ(size, c.expected) << c.size.Width << "x" << c.size.Height;
    }
}

// Colours of a small test card: every texel differs from its neighbours and
// every channel is used.
u32 cardColour(u32 x, u32 y) {
    static const u32 Colours[] = {
        0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF808080u, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    // One step right moves the index by 1, one step down by 3, and the diagonals by 4 or 2, so no
    // neighbour repeats a colour. Texel (4, 2) has index 10 % 8 = 2, which is blue.
    return Colours[(x + 3 * y) % 8];
}

struct SFormatCase {
    ColorFormat format;
    // How far a drawn pixel may lie from the image's own widening of its
    // texel: OpenGL widens narrow channels by replicating their bits.
    u32 tolerance;
};

// A full 5-bit channel, 31, is 255 with its bits replicated but 248 when merely shifted, 7 apart
// and inside the 8. For four bits it is 255 against 240, 15 apart and inside the 17. Formats with
// eight bits a channel must match exactly.
const SFormatCase FormatCases[] = {
    {ColorFormat::A1R5G5B5, 8},
    {ColorFormat::A4R4G4B4, 17},
    {ColorFormat::R5G6B5, 8},
    {ColorFormat::R8G8B8, 0},
    {ColorFormat::A8R8G8B8, 0},
};

// Compares a texture with its image twice, first by reading the bytes back and then by drawing.
// The first finds errors in upload and row layout, the second errors in placement and channel
// order.
TEST_F(OpenGLDriverTest, TexturesOfEveryFormatHoldTheImagesTexels) {
    // 5 x 3: neither side a power of two, rows not a multiple of 4 bytes.
    const core::size2du size(5, 3);
    for (const SFormatCase& c : FormatCases) {
        SCOPED_TRACE(static_cast<u32>(c.format));
        core::refptr<CSoftwareImage> image(CSoftwareImage::create(SContentKey(), c.format, size));
        for (u32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x)
                image->setPixel(x, y, core::color(cardColour(x, y)));
        core::refptr<IVideoTexture> texture(Driver->addTexture(image.get()));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->getColorFormat(), c.format);
        EXPECT_EQ(texture->getSize(), size);

        // Read back from OpenGL, the texels are the image's bytes.
        const u8* texels = static_cast<const u8*>(texture->lock(true));
        ASSERT_NE(texels, nullptr);
        EXPECT_EQ(texture->getPitch(), image->getPitch());
        // Compares whole rows by pitch, so the pitches checked just above have to agree for the
        // bytes to line up.
        EXPECT_EQ(std::memcmp(texels, image->getData(), image->getPitch() * size.Height), 0);
        texture->unlock();

        // Drawn, each texel lands on its own pixel with its own colour.
        clear();
        // Drawn away from the origin and at different x and y offsets, so that swapped, ignored or
        // flipped coordinates put the texels on the wrong pixels.
        Driver->drawImage2D(texture.get(), core::vector2di(10, 20));
        for (u32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x)
                EXPECT_TRUE(
                    isNear(Context->pixelAt(10 + x, 20 + y), image->getPixel(x, y).value & 0xFFFFFFu, c.tolerance))
                    << x << "," << y;
    }
}

TEST_F(OpenGLDriverTest, WithoutNonPowerOfTwoTexturesImagesArePaddedWithTransparentBlack) {
    // Must come before the texture is made, because its size is settled at creation. 5 x 3 then
    // grows to the next powers of two, 8 x 4.
    Driver->setFeatureEnabled(EVDF_NON_POWER_OF_TWO_TEXTURES, false);
    core::refptr<IVideoTexture> texture = makeTexture(5, 3, ColorFormat::A8R8G8B8, cardColour);
    EXPECT_EQ(texture->getOriginalSize(), core::size2du(5, 3));
    EXPECT_EQ(texture->getSize(), core::size2du(8, 4));
    const u32* texels = static_cast<const u32*>(texture->lock(true));
    ASSERT_NE(texels, nullptr);
    // Walks the padded size with a row length of 8 texels. Column 4 of row 2 is the last texel of
    // the image; columns 5 to 7 and all of row 3 are padding and must be zero, alpha included.
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 8; ++x)
            EXPECT_EQ(texels[y * 8 + x], x < 5 && y < 3 ? cardColour(x, y) : 0u) << x << "," << y;
    texture->unlock();

    // The image calls map source pixels onto the padded texture's texels.
    clear();
    Driver->drawImage2D(texture.get(), core::vector2di(0, 0));
    // The last texel of the image in both directions. If the whole 8 x 4 texture were squeezed
    // into 5 x 3 pixels, this pixel would show padding instead.
    EXPECT_EQ(Context->pixelAt(4, 2), cardColour(4, 2) & 0xFFFFFFu);
    // Just right of the image, the cleared black must remain.
    EXPECT_EQ(Context->pixelAt(5, 0), 0u);
}

TEST_F(OpenGLDriverTest, AlwaysThirtyTwoBitUploadsSixteenBitImagesAsARGB) {
    Driver->setTextureCreationFlag(ETCF_ALWAYS_32_BIT, true);
    core::refptr<IVideoTexture> texture = makeTexture(3, 2, ColorFormat::R5G6B5, cardColour);
    EXPECT_EQ(texture->getColorFormat(), ColorFormat::A8R8G8B8);
    clear();
    Driver->drawImage2D(texture.get(), core::vector2di(0, 0));
    // Texel (0, 0) is full red, stored as 31 in five bits. Widened by a shift before the upload it
    // is 0xF8; had OpenGL widened a 16-bit texture it would be 0xFF. The tolerance of 0 tells the
    // two apart.
    EXPECT_TRUE(isNear(Context->pixelAt(0, 0), 0xF80000u, 0));
}

// Draws four texels onto four pixels a side, so a single changed texel can be seen in a single
// pixel, after a read-only lock and then after a writable one.
TEST_F(OpenGLDriverTest, LockAndUnlockUploadOnlyWritableLocks) {
    core::refptr<IVideoTexture> texture = makeSolidTexture(4, 4, 0xFFFF0000u);
    const SVideoMaterial material = materialOf(EMT_SOLID, texture.get());

    // A read-only lock changes nothing even when its memory is written.
    u32* texels = static_cast<u32*>(texture->lock(true));
    ASSERT_NE(texels, nullptr);
    texels[0] = 0xFF00FF00u;
    texture->unlock();
    clear();
    drawQuad(material, core::rectf(0, 0, 4, 4));
    EXPECT_EQ(Context->rgbAt(0, 0), "ff0000");

    // A second lock of a plain texture hands out the same copy again; the
    // writable one is uploaded as it stands.
    u32* again = static_cast<u32*>(texture->lock(false));
    // The pointer from the first lock is compared here, not read. The copy still holds the green
    // written earlier, which is why texel 0 is overwritten before the upload.
    EXPECT_EQ(again, texels);
    again[0] = 0xFF0000FFu;
    texture->unlock();
    clear();
    drawQuad(material, core::rectf(0, 0, 4, 4));
    EXPECT_EQ(Context->rgbAt(0, 0), "0000ff");
    // The neighbouring texel was not touched and keeps its red, so the upload carried the whole
    // copy and not just the changed texel.
    EXPECT_EQ(Context->rgbAt(1, 0), "ff0000");
}

TEST_F(OpenGLDriverTest, CountsTextureMemoryUntilTexturesGo) {
    // Measured as a difference, so textures the driver may hold for itself do not matter.
    const u32 before = Driver->getTextureMemoryUsed();
    {
        core::refptr<IVideoTexture> texture = makeSolidTexture(8, 4, 0xFFFFFFFFu);
        // 8 x 4 texels of 4 bytes, 128 in all: the count covers the full-size level and leaves out
        // smaller mip levels.
        EXPECT_EQ(Driver->getTextureMemoryUsed(), before + 8 * 4 * 4);
        // Render targets are not counted.
        core::refptr<IVideoTexture> target(Driver->addRenderTargetTexture(core::size2du(16, 16), 0));
        EXPECT_EQ(Driver->getTextureMemoryUsed(), before + 8 * 4 * 4);
    }
    // Leaving the scope drops the test's references, and the count must go back with them.
    EXPECT_EQ(Driver->getTextureMemoryUsed(), before);
}

TEST_F(OpenGLDriverTest, DiscardImageLetsTexturesDropTheirImages) {
    core::refptr<IVideoTexture> kept = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    EXPECT_NE(kept->getImage(), nullptr);
    // The flag acts on textures made from now on. The first texture, made before it, keeps its
    // image and serves as the comparison.
    Driver->setTextureCreationFlag(ETCF_DISCARD_IMAGE, true);
    core::refptr<IVideoTexture> dropped = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    EXPECT_EQ(dropped->getImage(), nullptr);
}

TEST_F(OpenGLDriverTest, BuildsMipLevelsItselfWhenOpenGLDoesNot) {
    // Has to be off before the texture is made, since the levels are built during creation.
    Driver->setFeatureEnabled(EVDF_AUTOMATIC_MIP_MAPS, false);
    // Left half red, right half blue: level 1 keeps the halves, level 2 is
    // one texel.
    core::refptr<IVideoTexture> texture =
        makeTexture(4, 4, ColorFormat::A8R8G8B8, [](u32 x, u32) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
    ASSERT_TRUE(texture->hasMipMaps());
    // Bound directly, as the driver has no call here for reading a single level. This goes past
    // the driver, so nothing is drawn through it afterwards.
    glBindTexture(GL_TEXTURE_2D, static_cast<CTextureOpenGL*>(texture.get())->getTextureName());
    u32 level1[4] = {};
    // Level 1 is 2 x 2, which fills the four values. BGRA with the reversed packed type gives
    // 0xAARRGGBB words, comparable with the colours above on any byte order.
    glGetTexImage(GL_TEXTURE_2D, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, level1);
    // Columns 0 and 1 average to pure red, columns 2 and 3 to pure blue. A filter that mixed
    // columns 1 and 2 would give purple.
    EXPECT_EQ(level1[0], 0xFFFF0000u);
    EXPECT_EQ(level1[1], 0xFF0000FFu);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &width);
    // 4, 2, 1: the chain must reach a single texel. OpenGL reports a width of 0 for a level that
    // was not given.
    EXPECT_EQ(width, 1);
}

// A driver that recognised the bound texture by its address alone would skip the bind for the new
// one. The colours differ on each round, so a skipped bind shows up in the pixel.
TEST_F(OpenGLDriverTest, ATextureMadeWhereADestroyedOneWasBoundIsBoundAfresh) {
    clear();
    for (u32 colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
        // Each texture is likely to take the memory of the one before,
        // which the driver still had bound.
        core::refptr<IVideoTexture> texture = makeSolidTexture(4, 4, colour);
        drawQuad(materialOf(EMT_SOLID, texture.get()), core::rectf(0, 0, 8, 8));
        EXPECT_EQ(Context->pixelAt(4, 4), colour & 0xFFFFFFu);
    }
}

// --- Render targets ---------------------------------------------------------------------

class OpenGLRenderTargetTest : public OpenGLDriverTest {
protected:
    // Half the screen's side, so a viewport or projection left over from the other surface puts
    // pixels in the wrong place.
    static constexpr u32 TargetSize = 32;

    // Red in the target's top-left quarter, black elsewhere.
    void drawIntoTarget(IVideoTexture* target) {
        // The ASSERT macros return from the function they stand in, which has to be void. A
        // failure here ends this helper but not the calling test.
        ASSERT_TRUE(Driver->setRenderTarget(target, true, true, core::color(0xFF000000u)));
        // Made while the target is selected, so creating and uploading a texture must not disturb
        // the target.
        core::refptr<IVideoTexture> red = makeSolidTexture(2, 2, 0xFFFF0000u);
        drawQuad(materialOf(EMT_SOLID, red.get()), core::rectf(0, 0, TargetSize / 2, TargetSize / 2));
        // Selects the screen again and clears it, so red found there later can have come from the
        // target alone.
        ASSERT_TRUE(Driver->setRenderTarget(nullptr, true, true, core::color(0xFF000000u)));
    }

    // The target drawn onto the screen at the origin must show red at the
    // top left only.
    void expectUprightOnScreen(IVideoTexture* target) {
        // Drawn first through the quad batch and then as an image, since the two may map a
        // target's rows differently. The red covers 16 x 16 pixels; upside down it would lie at
        // rows 16 to 31, where (4, 20) is read.
        drawQuad(materialOf(EMT_SOLID, target), core::rectf(0, 0, TargetSize, TargetSize));
        EXPECT_EQ(Context->rgbAt(4, 4), "ff0000");
        EXPECT_EQ(Context->rgbAt(20, 4), "000000");
        EXPECT_EQ(Context->rgbAt(4, 20), "000000");
        // Removes the first drawing, so that the image call cannot pass on pixels the quad left
        // behind.
        clear();
        Driver->drawImage2D(target, core::vector2di(0, 0));
        EXPECT_EQ(Context->rgbAt(4, 4), "ff0000");
        EXPECT_EQ(Context->rgbAt(4, 20), "000000");
    }

    core::refptr<IVideoTexture> makeTarget() {
        return core::refptr<IVideoTexture>(Driver->addRenderTargetTexture(core::size2du(TargetSize, TargetSize), 0));
    }
};

TEST_F(OpenGLRenderTargetTest, RendersAndSamplesUpright) {
    core::refptr<IVideoTexture> target = makeTarget();
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isFrameBufferObject());
    EXPECT_TRUE(target->isRenderTarget());
    EXPECT_EQ(target->getColorFormat(), ColorFormat::A8R8G8B8);
    drawIntoTarget(target.get());
    expectUprightOnScreen(target.get());
}

// Checks that the size reported and the projection used both follow the switch to a target and
// that the size returns with the screen.
TEST_F(OpenGLRenderTargetTest, DrawingIntoATargetUsesTheTargetsSize) {
    core::refptr<IVideoTexture> target = makeTarget();
    ASSERT_TRUE(Driver->setRenderTarget(target.get(), true, true, core::color(0xFF000000u)));
    EXPECT_EQ(Driver->getCurrentRenderTargetSize(), core::size2du(TargetSize, TargetSize));
    // Already in 2D mode from before: the projection still follows the switch.
    core::refptr<IVideoTexture> white = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    drawQuad(materialOf(EMT_SOLID, white.get()), core::rectf(0, 0, TargetSize, TargetSize));
    // The target's far corner. With the projection still set for 64 x 64, the quad would cover
    // just a quarter of the target and leave this pixel black.
    EXPECT_EQ(Context->rgbAt(TargetSize - 1, TargetSize - 1, TargetSize), "ffffff");
    ASSERT_TRUE(Driver->setRenderTarget(nullptr, false, false, core::color(0)));
    EXPECT_EQ(Driver->getCurrentRenderTargetSize(), core::size2du(Width, Height));
}

TEST_F(OpenGLRenderTargetTest, MakingATargetWhileDrawingIntoAnotherKeepsDrawingThere) {
    core::refptr<IVideoTexture> target = makeTarget();
    ASSERT_TRUE(Driver->setRenderTarget(target.get(), true, true, core::color(0xFF000000u)));
    // Setting up a second target may bind it for a while. The first one has to be bound again
    // afterwards, or the next quad would go elsewhere.
    core::refptr<IVideoTexture> other = makeTarget();
    ASSERT_TRUE(other);
    core::refptr<IVideoTexture> red = makeSolidTexture(2, 2, 0xFFFF0000u);
    drawQuad(materialOf(EMT_SOLID, red.get()), core::rectf(0, 0, TargetSize / 2, TargetSize / 2));
    ASSERT_TRUE(Driver->setRenderTarget(nullptr, true, true, core::color(0xFF000000u)));
    // The red quarter went into the first target, not onto the screen.
    EXPECT_EQ(Context->rgbAt(4, 4), "000000");
    expectUprightOnScreen(target.get());
}

// OpenGL keeps rows bottom first, so a lock has to turn them over and a writable unlock has to
// turn them back. Doing one without the other would leave the target upside down.
TEST_F(OpenGLRenderTargetTest, LocksTopRowFirstAndRoundTripsWithoutFlipping) {
    core::refptr<IVideoTexture> target = makeTarget();
    drawIntoTarget(target.get());
    u32* texels = static_cast<u32*>(target->lock(false));
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(texels[0] & 0xFFFFFFu, 0xFF0000u);
    // Index 31 * 32 = 992 is the first texel of the bottom row, black in the pattern. In
    // bottom-first order it would be the red one.
    EXPECT_EQ(texels[(TargetSize - 1) * TargetSize] & 0xFFFFFFu, 0u);
    target->unlock();
    // Unlocking wrote the rows back in their own order.
    clear();
    expectUprightOnScreen(target.get());

    // Locked again for a fresh pointer, as a render target's texels must be read back from OpenGL
    // anew.
    texels = static_cast<u32*>(target->lock(false));
    // Index 31 is the right end of the top row, so the changed texel must appear at (31, 0), while
    // (0, 0) keeps its red.
    texels[TargetSize - 1] = 0xFF00FF00u;
    target->unlock();
    clear();
    Driver->drawImage2D(target.get(), core::vector2di(0, 0));
    EXPECT_EQ(Context->rgbAt(TargetSize - 1, 0), "00ff00");
    EXPECT_EQ(Context->rgbAt(0, 0), "ff0000");
}

TEST_F(OpenGLRenderTargetTest, FloatTargetsLockInTheirColourFormat) {
    for (u32 format : {5u, 7u, 10u}) {
        core::refptr<IVideoTexture> target(Driver->addRenderTargetTexture(core::size2du(8, 8), format));
        ASSERT_TRUE(target) << format;
        // Clearing the target to white is all the drawing this test needs; the depth buffer is
        // left alone.
        ASSERT_TRUE(Driver->setRenderTarget(target.get(), true, false, core::color(0xFFFFFFFFu)));
        ASSERT_TRUE(Driver->setRenderTarget(nullptr, false, false, core::color(0)));
        const u32* texels = static_cast<const u32*>(target->lock(true));
        ASSERT_NE(texels, nullptr);
        // Eight texels of 4 bytes: the lock hands out 32-bit colours, not the floats the target
        // may store.
        EXPECT_EQ(target->getPitch(), 8u * 4u);
        // The last of the 64 texels, compared in its red channel alone.
        EXPECT_EQ(texels[63] & 0xFF0000u, 0xFF0000u) << format;
        target->unlock();
    }
}

// Targets are made without mip levels whatever the flag says. Trying both values shows that the
// flag is put back to what it was, not to a fixed setting.
TEST_F(OpenGLRenderTargetTest, LeavesTheMipMapFlagAsItFoundIt) {
    for (bool mipMaps : {true, false}) {
        Driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, mipMaps);
        core::refptr<IVideoTexture> target = makeTarget();
        EXPECT_FALSE(target->hasMipMaps());
        EXPECT_EQ(Driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS), mipMaps);
    }
}

TEST_F(OpenGLRenderTargetTest, WithoutFrameBufferObjectsTargetsCopyTheFrameBuffer) {
    // Switched off before makeTarget, as the kind of target is decided when it is made.
    Driver->setFeatureEnabled(EVDF_FRAME_BUFFER_OBJECT, false);
    core::refptr<IVideoTexture> target = makeTarget();
    ASSERT_TRUE(target);
    EXPECT_FALSE(target->isFrameBufferObject());
    EXPECT_TRUE(target->isRenderTarget());
    // The helper clears the screen as it switches back. A target that borrows the frame buffer
    // keeps its red only if the pixels are copied out before that clear.
    drawIntoTarget(target.get());
    expectUprightOnScreen(target.get());
}

TEST_F(OpenGLRenderTargetTest, WithoutFrameBufferObjectsTargetsFitTheScreen) {
    Driver->setFeatureEnabled(EVDF_FRAME_BUFFER_OBJECT, false);
    struct Case {
        core::size2du requested;
        core::size2du made;
    };
    // The screen is 64 x 64.
    const Case cases[] = {
        {{32, 32}, {32, 32}},
        {{128, 256}, {64, 64}},
        {{100, 50}, {64, 50}},
    };
    // The sides are limited one by one, without keeping the proportions: 100 x 50 becomes 64 x 50.
    for (const Case& c : cases) {
        core::refptr<IVideoTexture> target(Driver->addRenderTargetTexture(c.requested, 0));
        ASSERT_TRUE(target);
        EXPECT_EQ(target->getSize(), c.made) << c.requested.Width << "x" << c.requested.Height;
    }
}

TEST_F(OpenGLRenderTargetTest, AMissingFrameBufferEntryPointFallsBackToCopying) {
    // Recording begins before start, because the warning is logged while the new driver is being
    // made. The driver from SetUp is replaced by one whose context lacks the entry point.
    test::LogRecorder log;
    start(false, {"glGenFramebuffersEXT"});
    EXPECT_FALSE(Driver->hasFeature(EVDF_FRAME_BUFFER_OBJECT));
    EXPECT_EQ(log.count(ELL_WARNING, "glGenFramebuffersEXT"), 1u);
    core::refptr<IVideoTexture> target = makeTarget();
    ASSERT_TRUE(target);
    EXPECT_FALSE(target->isFrameBufferObject());
    drawIntoTarget(target.get());
    expectUprightOnScreen(target.get());
}

TEST_F(OpenGLRenderTargetTest, RefusesTexturesOfAnotherDriver) {
    core::refptr<CSoftwareImage> image(CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, {2, 2}));
    // A real OpenGL texture in all but the type it reports, so the refusal must rest on
    // getDriverType.
    struct CForeignTexture : CTextureOpenGL {
        using CTextureOpenGL::CTextureOpenGL;
        u32 getDriverType() const override { return EVDT_NULL; }
    };
    core::refptr<IVideoTexture> foreign(new CForeignTexture(image.get(), Driver.get()));
    test::LogRecorder log;
    EXPECT_FALSE(Driver->setRenderTarget(foreign.get(), true, true, core::color(0)));
    EXPECT_TRUE(log.contains(ELL_ERROR, "Fatal Error: Tried to set a texture not owned by this driver."));
    // The refused call must leave the screen selected as before.
    EXPECT_EQ(Driver->getCurrentRenderTargetSize(), core::size2du(Width, Height));
}

TEST_F(OpenGLRenderTargetTest, RefusesSizesNoTextureCanHave) {
    // The limit is read from the driver, as it differs between machines. The sizes then cover a
    // zero on either side, one texel too many and twice the limit.
    const u32 largest = Driver->getExtensions().getMaxTextureSize();
    ASSERT_GT(largest, 0u);
    const core::size2du sizes[] = {{0, 16}, {16, 0}, {largest + 1, 4}, {4, largest * 2}};
    for (const core::size2du& size : sizes) {
        // A recorder per size, so that the count of 1 holds for each refusal by itself.
        test::LogRecorder log;
        EXPECT_EQ(Driver->addRenderTargetTexture(size, 0), nullptr) << size.Width << "x" << size.Height;
        EXPECT_EQ(log.count(ELL_ERROR, "Could not make a render target"), 1u);
    }
    // The refusals must also leave the mip map flag on, as it was at the start.
    EXPECT_TRUE(Driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS));
}

// Kind 0 selects the frame buffer and succeeds. The others must return false, and the kind for
// render textures also logs which call to use.
TEST_F(OpenGLRenderTargetTest, TargetKindsOtherThanTheFrameBufferAreRefused) {
    test::LogRecorder log;
    EXPECT_TRUE(Driver->setRenderTargetKind(0, true, true, core::color(0)));
    EXPECT_FALSE(Driver->setRenderTargetKind(1, true, true, core::color(0)));
    EXPECT_EQ(log.count(ELL_ERROR, "For render textures call setRenderTarget"), 1u);
    // No stereo or auxiliary buffers here: the back buffer is drawn into.
    EXPECT_FALSE(Driver->setRenderTargetKind(2, true, true, core::color(0)));
    EXPECT_FALSE(Driver->setRenderTargetKind(5, true, true, core::color(0)));
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    // Implementations name the back buffer of a context without stereo in either way. Another
    // value would mean that a refused kind had still changed the buffer drawn into.
    EXPECT_TRUE(drawBuffer == GL_BACK_LEFT || drawBuffer == GL_BACK);
}

} // namespace
} // namespace qen
