/*
 * Feeds planar YCbCr frames to the converters and checks the resulting RGB pixels. Most tests
 * build small planes in memory, vary one property such as chroma layout, stride sign or image
 * size, and read single pixels back. The last test takes the longer path: it paints a clip,
 * encodes it as Theora, opens it as a stream, advances to a frame and copies that frame to an
 * image. Conversions report success through their return value, so a refusal is checked together
 * with an untouched image.
 */
#include "game/nodes/GYCbCrConversion.h"

#include "VideoTestSupport.h"
#include "video/CSoftwareImage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qen;

namespace {

// Planes the test owns: luma and chroma values chosen per sample.
struct SOwnedPlanes {
    // Chroma sizes round up, so an odd edge still gets a sample: width 5 at shift 1 gives (5 + 2 -
    // 1) >> 1 = 3. The planes point into the vectors, so a test may overwrite samples or assign
    // the same count, but must set the pointer again after anything that can replace a buffer.
    SOwnedPlanes(s32 width, s32 height, u32 shiftX, u32 shiftY) {
        planes.width = width;
        planes.height = height;
        planes.yStride = width;
        planes.chromaShiftX = shiftX;
        planes.chromaShiftY = shiftY;
        planes.chromaWidth = (width + (1 << shiftX) - 1) >> shiftX;
        planes.chromaHeight = (height + (1 << shiftY) - 1) >> shiftY;
        planes.chromaStride = planes.chromaWidth;
        y.assign(static_cast<size_t>(width * height), 16);
        cb.assign(static_cast<size_t>(planes.chromaWidth * planes.chromaHeight), 128);
        cr.assign(cb.size(), 128);
        planes.y = y.data();
        planes.cb = cb.data();
        planes.cr = cr.data();
    }

    std::vector<u8> y, cb, cr;
    SYCbCrPlanes planes;
};

core::refptr<CSoftwareImage> image(ColorFormat format, u32 width, u32 height) {
    return core::refptr<CSoftwareImage>(CSoftwareImage::create(SContentKey(), format, {width, height}));
}

// One input sample with its expected colour. The table includes luma 0 and 255, outside the
// nominal 16 to 235 range, so clamping is checked at both ends.
struct SReferencePixel {
    u8 y, cb, cr;
    u8 r, g, b;
};

// Black, white, and a red whose blue (-1) and green are clamped.
const SReferencePixel ReferencePixels[] = {
    {16, 128, 128, 0, 0, 0},
    {235, 128, 128, 255, 255, 255},
    {81, 90, 240, 255, 0, 0},
    {0, 0, 0, 0, 135, 0},
    {255, 255, 255, 255, 125, 255},
};

} // namespace

TEST(YCbCrConversion, ReferencePixelsInBothImageFormats) {
    for (const SReferencePixel& row : ReferencePixels) {
        // The cast makes the trace print a number; a u8 would be streamed as a character. Luma
        // differs in each row, so it identifies the row.
        SCOPED_TRACE(static_cast<int>(row.y));
        const SRgb rgb = convertYCbCrPixel(row.y, row.cb, row.cr);
        EXPECT_EQ(rgb.r, row.r);
        EXPECT_EQ(rgb.g, row.g);
        EXPECT_EQ(rgb.b, row.b);

        // At shift 1 both ways a 2 x 2 frame has a single chroma sample, so index 0 colours all
        // four pixels.
        SOwnedPlanes owned(2, 2, 1, 1);
        owned.y.assign(4, row.y);
        owned.cb[0] = row.cb;
        owned.cr[0] = row.cr;
        core::refptr<CSoftwareImage> argb = image(ColorFormat::A8R8G8B8, 2, 2);
        ASSERT_TRUE(convertYCbCrToA8R8G8B8(owned.planes, *argb));
        EXPECT_EQ(argb->getPixel(1, 1).value, 0xFF000000u | row.r << 16 | row.g << 8 | row.b);

        // R8G8B8 images hold the bytes red, green, blue.
        core::refptr<CSoftwareImage> rgbImage = image(ColorFormat::R8G8B8, 2, 2);
        ASSERT_TRUE(convertYCbCrToR8G8B8(owned.planes, *rgbImage));
        // One pitch down and three bytes in is pixel (1, 1), which is right only if both row and
        // column steps are.
        const u8* bytes = rgbImage->getData() + rgbImage->getPitch() + 3;
        EXPECT_EQ(bytes[0], row.r);
        EXPECT_EQ(bytes[1], row.g);
        EXPECT_EQ(bytes[2], row.b);
        EXPECT_EQ(rgbImage->getPixel(1, 1).value, 0xFF000000u | row.r << 16 | row.g << 8 | row.b);
    }
}

TEST(YCbCrConversion, EachPixelFormatTakesItsOwnChromaSample) {
    struct SCase {
        const char* format;
        u32 shiftX, shiftY;
    };
    const SCase cases[] = {{"4:2:0", 1, 1}, {"4:2:2", 1, 0}, {"4:4:4", 0, 0}};
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.format);
        SOwnedPlanes owned(4, 4, row.shiftX, row.shiftY);
        // Flat luma leaves chroma as the sole difference between pixels.
        owned.y.assign(owned.y.size(), 81);
        // Every chroma sample a different colour: red-ish (Cr high) where the
        // sample's column plus row is even, blue-ish (Cb high) where odd.
        for (s32 cy = 0; cy < owned.planes.chromaHeight; ++cy)
            for (s32 cx = 0; cx < owned.planes.chromaWidth; ++cx) {
                const bool red = (cx + cy) % 2 == 0;
                owned.cb[cy * owned.planes.chromaStride + cx] = red ? 90 : 240;
                owned.cr[cy * owned.planes.chromaStride + cx] = red ? 240 : 110;
            }
        core::refptr<CSoftwareImage> out = image(ColorFormat::A8R8G8B8, 4, 4);
        ASSERT_TRUE(convertYCbCrToA8R8G8B8(owned.planes, *out));
        for (u32 py = 0; py < 4; ++py)
            for (u32 px = 0; px < 4; ++px) {
                // Repeats the checkerboard from the pixel's side. In 4:2:2, pixel (2, 1) uses
                // sample (1, 1), an even sum and so red; halving the row as well would pick (1,
                // 0), which is blue.
                const bool red = ((px >> row.shiftX) + (py >> row.shiftY)) % 2 == 0;
                const core::color pixel = out->getPixel(px, py);
                EXPECT_EQ(pixel.getRed() > pixel.getBlue(), red) << px << ", " << py;
            }
    }
}

TEST(YCbCrConversion, NegativeStridesReadTheTopRowFirst) {
    // A decoder storing frames bottom-up hands out the top row with a
    // negative stride.
    SOwnedPlanes owned(2, 2, 1, 1);
    owned.y = {235, 235, 16, 16}; // stored bottom row first: black, then white
    // Points at the second stored row, the white-free top one, and the stride of -2 then steps
    // back to offset 0. The pointer is taken after the assignment above, which may have changed
    // the buffer.
    owned.planes.y = owned.y.data() + 2;
    owned.planes.yStride = -2;
    core::refptr<CSoftwareImage> out = image(ColorFormat::A8R8G8B8, 2, 2);
    ASSERT_TRUE(convertYCbCrToA8R8G8B8(owned.planes, *out));
    EXPECT_EQ(out->getPixel(0, 0).value, 0xFF000000u);
    EXPECT_EQ(out->getPixel(0, 1).value, 0xFFFFFFFFu);
}

TEST(YCbCrConversion, UnsuitableImagesAndPlanesAreLeftAlone) {
    SOwnedPlanes frame(320, 240, 1, 1);
    struct SCase {
        const char* what;
        ColorFormat format;
        u32 width, height;
    };
    const SCase images[] = {
        {"too narrow", ColorFormat::A8R8G8B8, 256, 256},
        {"too low", ColorFormat::A8R8G8B8, 320, 239},
        {"another format", ColorFormat::R5G6B5, 320, 240},
    };
    for (const SCase& row : images) {
        SCOPED_TRACE(row.what);
        core::refptr<CSoftwareImage> out = image(row.format, row.width, row.height);
        out->fill(core::color(0xFF336699u));
        // Read back instead of compared with the fill colour, because R5G6B5 has too few bits to
        // keep 0x336699 exactly.
        const core::color before = out->getPixel(0, 0);
        EXPECT_FALSE(convertYCbCrToA8R8G8B8(frame.planes, *out));
        EXPECT_FALSE(convertYCbCrToR8G8B8(frame.planes, *out));
        EXPECT_EQ(out->getPixel(0, 0).value, before.value);
    }

    core::refptr<CSoftwareImage> out = image(ColorFormat::A8R8G8B8, 320, 240);
    SYCbCrPlanes empty;
    EXPECT_FALSE(convertYCbCrToA8R8G8B8(empty, *out));
    SOwnedPlanes shortChroma(320, 240, 1, 1);
    // 240 rows at shift 1 need 120 chroma rows, so 119 is one short. The image itself fits, which
    // leaves the planes as the reason for refusal.
    shortChroma.planes.chromaHeight = 119;
    EXPECT_FALSE(convertYCbCrToA8R8G8B8(shortChroma.planes, *out));
}

TEST(YCbCrConversion, EncodedClipsOfEachPixelFormatShowTheirColours) {
    // Left half red, right half blue, in every chroma layout the encoder
    // writes; the reader must take the layout from the stream.
    const test::SYCbCr red{81, 90, 240};
    const test::SYCbCr blue{41, 240, 110};
    struct SCase {
        const char* format;
        th_pixel_fmt pixelFormat;
    };
    const SCase cases[] = {{"4:2:0", TH_PF_420}, {"4:2:2", TH_PF_422}, {"4:4:4", TH_PF_444}};
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.format);
        test::SClipSpec spec;
        spec.width = 64;
        spec.height = 32;
        spec.frames = 1;
        spec.pixelFormat = row.pixelFormat;
        spec.painter = [&](u32, th_ycbcr_buffer& planes) {
            for (int p = 0; p < 3; ++p)
                for (int y = 0; y < planes[p].height; ++y)
                    for (int x = 0; x < planes[p].width; ++x) {
                        // The split uses each plane's own width, so a 32-sample chroma plane
                        // changes colour at 16, which is the same picture column as 32 in luma.
                        const test::SYCbCr& colour = x < planes[p].width / 2 ? red : blue;
                        planes[p].data[y * planes[p].stride + x] = p == 0 ? colour.y : p == 1 ? colour.cb : colour.cr;
                    }
        };
        GTheoraVideoStream stream;
        ASSERT_TRUE(test::openClip(stream, test::makeTheoraClip(spec)));
        ASSERT_TRUE(stream.advance(40));
        core::refptr<CSoftwareImage> out = image(ColorFormat::A8R8G8B8, 64, 32);
        stream.copyFrameToImage(out.get());
        // Both probes lie 20 pixels from the colour edge at 32, and the limits below are loose,
        // because Theora coding is lossy and blurs edges.
        const core::color left = out->getPixel(12, 16);
        const core::color right = out->getPixel(52, 16);
        EXPECT_GT(left.getRed(), 200u);
        EXPECT_LT(left.getBlue(), 60u);
        EXPECT_GT(right.getBlue(), 200u);
        EXPECT_LT(right.getRed(), 60u);
    }
}
