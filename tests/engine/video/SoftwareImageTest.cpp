/*
 * Checks the software image from creation to pixel access, blitting and scaled copying, with most
 * of the effort on limits and rounding. Images are filled with values that encode their own
 * coordinates, so after a copy each target pixel shows which source pixel it came from. Since new
 * images start at zero, an untouched pixel can be told from a copied one. Blend tests go below the
 * pixel accessors and compare stored bytes, so that format conversion cannot hide a wrong bit.
 * Refusals are checked by their result and, in places, by the number of log lines, which makes the
 * order of those checks matter.
 */
#include "core/Log.h"
#include "core/refptr.h"
#include "video/Blit.h"
#include "video/CSoftwareImage.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

using namespace qen;

namespace {

using CF = ColorFormat;
// Images made here are not named content.
const SContentKey NoKey;
using Image = core::refptr<CSoftwareImage>;

// Creation gives null for a refused size or format, so callers that go on to use the image must
// ask for one that is accepted.
Image makeImage(CF format, u32 width, u32 height) {
    return Image(CSoftwareImage::create(NoKey, format, core::size2du(width, height)));
}

// Pixel (x, y) holds 0xFF0000 | y << 8 | x, so every pixel tells where it came from.
Image makeCoordinateImage(u32 width, u32 height) {
    // Coordinates have to stay below 256, or x would spill into the bits of y and y into the
    // alpha. The full alpha sets even pixel (0, 0), stored as 0xFF000000, apart from the zero of
    // an untouched target.
    Image image = makeImage(CF::A8R8G8B8, width, height);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            image->setPixel(x, y, core::color(0xFF000000u | (y << 8) | x));
    return image;
}

// The value expected where source pixel (x, y) has landed: (5, 7) gives 0xFF000705.
u32 coordinatesOf(u32 x, u32 y) { return 0xFF000000u | (y << 8) | x; }

// --- construction ---------------------------------------------------------------

TEST(SoftwareImage, NewImageHasItsLayoutAndStartsZeroed) {
    Image image = makeImage(CF::R8G8B8, 5, 3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), core::size2du(5, 3));
    EXPECT_EQ(image->getBitsPerPixel(), 24u);
    EXPECT_EQ(image->getBytesPerPixel(), 3u);
    // Rows are packed without padding: 5 pixels of 3 bytes make 15, and three such rows make the
    // 45 bytes checked below.
    EXPECT_EQ(image->getPitch(), 15u);
    EXPECT_EQ(image->getColorFormat(), CF::R8G8B8);
    EXPECT_TRUE(image->getDeleteMemory());
    EXPECT_EQ(image->getMarginBeforeX(), 0);
    EXPECT_EQ(image->getMarginAfterY(), 0);
    for (u32 i = 0; i < 45; ++i)
        EXPECT_EQ(image->getData()[i], 0) << i;
}

TEST(SoftwareImage, IsSharedImageContent) {
    Image image = makeImage(CF::A8R8G8B8, 1, 1);
    EXPECT_EQ(image->getContentType(), 0x67616d69u);
    EXPECT_EQ(image->getContentFlags(), 1u);
    // Cloning gives null, so a caller cannot count on getting a second image this way.
    EXPECT_EQ(image->clone(), nullptr);

    const SContentKey key(nullptr, L"ui/button.png");
    Image named(CSoftwareImage::create(key, CF::A8R8G8B8, core::size2du(1, 1)));
    EXPECT_EQ(named->getContentKey().nameId, key.nameId);
    EXPECT_EQ(named->getContentKey().getName(), core::stringw(L"ui/button.png"));
}

TEST(SoftwareImage, ForeignMemoryIsUsedOrCopied) {
    // Eight bytes are two pixels of four bytes. The last two constructor arguments say whether the
    // memory is used in place and whether the image frees it.
    u8 pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        CSoftwareImage borrowed(NoKey, CF::A8R8G8B8, core::size2du(2, 1), pixels, true, false);
        EXPECT_EQ(borrowed.getData(), pixels);
        EXPECT_FALSE(borrowed.getDeleteMemory());
        // Writing through the image must show up in the caller's array, which proves that no copy
        // was made.
        borrowed.setPixel(0, 0, core::color(0));
        EXPECT_EQ(pixels[0], 0);
    }
    {
        // Puts back a value other than zero after the write above, so the comparison with the copy
        // does not start on a cleared byte.
        pixels[0] = 1;
        // The copy is the image's own and is freed with it even when the caller
        // asks for no freeing (the sanitizer build checks for the leak).
        CSoftwareImage copied(NoKey, CF::A8R8G8B8, core::size2du(2, 1), pixels, false, false);
        EXPECT_NE(copied.getData(), pixels);
        EXPECT_EQ(std::memcmp(copied.getData(), pixels, 8), 0);
        // Pixel 1 is made of the bytes 5, 6, 7, 8, lowest first, which read as 0x08070605.
        EXPECT_EQ(copied.getPixel(1, 0).value, 0x08070605u);
    }
    // Two pixels of two bytes. Ownership passes to the image, so the test must not delete the
    // array itself.
    u8* adopted = new u8[4]();
    CSoftwareImage owner(NoKey, CF::R5G6B5, core::size2du(2, 1), adopted, true, true);
    EXPECT_EQ(owner.getData(), adopted);
}

TEST(SoftwareImage, MarginsAreKept) {
    Image image = makeImage(CF::A8R8G8B8, 1, 1);
    // Four different values, so that a swapped side or axis would show.
    image->setMargins(1, 2, 3, 4);
    EXPECT_EQ(image->getMarginBeforeX(), 1);
    EXPECT_EQ(image->getMarginBeforeY(), 2);
    EXPECT_EQ(image->getMarginAfterX(), 3);
    EXPECT_EQ(image->getMarginAfterY(), 4);
}

// --- refusing sizes from bad files --------------------------------------------------

TEST(SoftwareImage, AcceptedSizesStayWithinTheLimits) {
    struct Case {
        CF format;
        u32 width;
        u32 height;
        u64 bytes;
    };
    // An expected size of 0 means refused. A side may be at most 16384 and the data at most 256
    // MiB. 8192 × 8192 × 4 bytes is exactly 2^28 and passes, while one more row fails although
    // both sides are in range. 16384 × 8192 passes at two bytes a pixel. The huge cases come to
    // 2^34 bytes, which a 32-bit product would turn into 0, so the size has to be worked out in 64
    // bits.
    const Case cases[] = {
        {CF::A8R8G8B8, 1, 1, 4},
        {CF::R8G8B8, 16384, 1, 16384 * 3},
        {CF::A8R8G8B8, 8192, 8192, 256ull << 20}, // exactly the byte limit
        {CF::A8R8G8B8, 8192, 8193, 0},
        {CF::A1R5G5B5, 16384, 8192, 256ull << 20},
        {CF::A1R5G5B5, 16385, 1, 0},
        {CF::A1R5G5B5, 1, 16385, 0},
        {CF::A8R8G8B8, 0x10000, 0x10000, 0}, // 2^34 bytes: 0 in 32 bits
        {CF::A8R8G8B8, 0x80000000u, 2, 0},
        {CF::A8R8G8B8, 0, 10, 0},
        {CF::A8R8G8B8, 10, 0, 0},
        {static_cast<CF>(7), 10, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSoftwareImage::getAcceptedDataSize(c.format, core::size2du(c.width, c.height)), c.bytes)
            << c.width << " x " << c.height;
}

TEST(SoftwareImage, OversizeImageIsRefusedAndLogged) {
    test::LogRecorder sink;
    // Creating through the factory gives null for a refused size, whereas the constructor used in
    // the next test leaves an object that is merely invalid.
    EXPECT_EQ(CSoftwareImage::create(NoKey, CF::A8R8G8B8, core::size2du(0x10000, 0x10000)), nullptr);
    ASSERT_EQ(sink.Lines.size(), 1u);
    // Searching backwards from position 0 can match at the very start only, so this tests for a
    // prefix and leaves the rest of the line free.
    EXPECT_EQ(sink.Lines[0].rfind("3:Refused an image of 65536 x 65536 pixels", 0), 0u) << sink.Lines[0];

    // An empty size, an unknown format, a missing pixel buffer to copy from and a missing source
    // image. Each adds one line, which with the first refusal makes five.
    EXPECT_EQ(CSoftwareImage::create(NoKey, CF::A8R8G8B8, core::size2du(0, 0)), nullptr);
    EXPECT_EQ(CSoftwareImage::create(NoKey, static_cast<CF>(5), core::size2du(1, 1)), nullptr);
    EXPECT_EQ(CSoftwareImage::create(NoKey, CF::A8R8G8B8, core::size2du(1, 1), nullptr, false), nullptr);
    EXPECT_EQ(CSoftwareImage::create(NoKey, CF::A8R8G8B8, nullptr), nullptr);
    EXPECT_EQ(sink.Lines.size(), 5u);

    // A handed-over buffer is freed with the refusal (the sanitizer build
    // reports the leak otherwise); a lent one is left to its owner.
    EXPECT_EQ(CSoftwareImage::create(NoKey, CF::A8R8G8B8, core::size2du(20000, 1), new u8[16], true, true), nullptr);
    // This array lives on the stack, so freeing it on refusal would be an error. It is also far
    // smaller than 20000 pixels, which does no harm because the width is refused.
    u8 lent[16] = {};
    EXPECT_EQ(CSoftwareImage::create(NoKey, CF::A8R8G8B8, core::size2du(20000, 1), lent, true, false), nullptr);
}

TEST(SoftwareImage, RefusedImageIgnoresEveryOperation) {
    test::LogRecorder sink;
    // A constructor cannot return null, so the refusal shows in the object's state: no data, no
    // pitch and a size of 0 x 0 in place of the one asked for.
    CSoftwareImage refused(NoKey, CF::A8R8G8B8, core::size2du(100000, 100000));
    EXPECT_FALSE(refused.isValid());
    EXPECT_EQ(refused.getData(), nullptr);
    EXPECT_EQ(refused.getSize(), core::size2du(0, 0));
    EXPECT_EQ(refused.getPitch(), 0u);
    refused.setPixel(0, 0, core::color(0xFFFFFFFF));
    refused.fill(core::color(0xFFFFFFFF));
    EXPECT_EQ(refused.getPixel(0, 0).value, 0u);

    Image target = makeImage(CF::A8R8G8B8, 2, 2);
    refused.copyTo(target.get(), core::vector2di(0, 0));
    EXPECT_EQ(target->getPixel(0, 0).value, 0u);
    // Here the refused image is the target. Further down it is the source of a scaled copy and of
    // a format conversion, and both must fail as well.
    EXPECT_FALSE(Blit(BlitOperation::Copy, &refused, nullptr, nullptr, target.get(), nullptr, core::color(0)));
    u8 memory[16] = {};
    EXPECT_FALSE(refused.copyToScaling(memory, 2, 2, CF::A8R8G8B8));
    EXPECT_EQ(CSoftwareImage::create(NoKey, CF::R5G6B5, &refused), nullptr);
}

// --- pixels ---------------------------------------------------------------------

TEST(SoftwareImage, PixelsOutsideTheImageReadZeroAndIgnoreWrites) {
    Image image = makeImage(CF::A8R8G8B8, 3, 2);
    image->fill(core::color(0x11223344));
    // Pixel (3, 0) is the telling case. Its byte offset of 12 equals the pitch, so without a check
    // on x it would land on (0, 1), and the loop below would find the white pixel there. The
    // UINT_MAX cases catch offsets that wrap round.
    const std::pair<u32, u32> outside[] = {{3, 0}, {0, 2}, {UINT_MAX, 0}, {0, UINT_MAX}, {UINT_MAX, UINT_MAX}};
    for (const auto& at : outside) {
        EXPECT_EQ(image->getPixel(at.first, at.second).value, 0u);
        image->setPixel(at.first, at.second, core::color(0xFFFFFFFF));
    }
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 3; ++x)
            EXPECT_EQ(image->getPixel(x, y).value, 0x11223344u);
    image->setPixel(2, 1, core::color(0xCAFEBABE));
    EXPECT_EQ(image->getPixel(2, 1).value, 0xCAFEBABEu);
    EXPECT_EQ(image->getData()[image->getPitch() + 8], 0xBE); // row 1, column 2, little-endian
}

TEST(SoftwareImage, FillSetsEveryPixelInEveryFormat) {
    const core::color fillColor(0xFF112233);
    // Formats keep different numbers of bits, so no single constant fits them all. Filling is
    // compared with a single pixel written in the same format. The odd width of 3 also covers rows
    // that do not divide into pairs of pixels.
    for (u32 f = 0; f < ColorFormatCount; ++f) {
        const CF format = static_cast<CF>(f);
        Image image = makeImage(format, 3, 3);
        image->fill(fillColor);
        Image single = makeImage(format, 1, 1);
        single->setPixel(0, 0, fillColor);
        for (u32 y = 0; y < 3; ++y)
            for (u32 x = 0; x < 3; ++x)
                EXPECT_EQ(image->getPixel(x, y), single->getPixel(0, 0)) << f << " at " << x << "," << y;
    }
}

// --- blit and copyTo ----------------------------------------------------------------

TEST(SoftwareImage, CopyToNegativePositionCopiesTheLowerRightQuarter) {
    Image source = makeCoordinateImage(10, 10);
    Image target = makeImage(CF::A8R8G8B8, 10, 10);
    source->copyTo(target.get(), core::vector2di(-5, -5));
    for (u32 y = 0; y < 10; ++y)
        for (u32 x = 0; x < 10; ++x) {
            // With the source moved by -5 on both axes, target pixel (0, 0) shows source pixel (5,
            // 5), and only a 5 x 5 block overlaps.
            const u32 expected = (x < 5 && y < 5) ? coordinatesOf(x + 5, y + 5) : 0u;
            EXPECT_EQ(target->getPixel(x, y).value, expected) << x << "," << y;
        }
}

TEST(SoftwareImage, BlitClipsToClipRectangleAndTarget) {
    Image source = makeCoordinateImage(4, 4);
    Image target = makeImage(CF::A8R8G8B8, 6, 6);
    // A clip rectangle larger than the target must still stay inside it.
    const core::recti clip(-100, 3, 100, 100);
    // The source would cover x 4 to 7 and y 2 to 5. The clip rectangle removes row 2 and the
    // target's edge removes columns 6 and 7. What is left keeps its place, so target (4, 3) shows
    // source (0, 1) and not (0, 0).
    const core::vector2di position(4, 2);
    EXPECT_TRUE(Blit(BlitOperation::Copy, target.get(), &clip, &position, source.get(), nullptr, core::color(0)));
    for (u32 y = 0; y < 6; ++y)
        for (u32 x = 0; x < 6; ++x) {
            const bool inside = x >= 4 && y >= 3;
            EXPECT_EQ(target->getPixel(x, y).value, inside ? coordinatesOf(x - 4, y - 2) : 0u) << x << "," << y;
        }
}

TEST(SoftwareImage, SourceRectangleOutsideTheSourceIsCutKeepingPlaces) {
    Image source = makeCoordinateImage(4, 4);
    Image target = makeImage(CF::A8R8G8B8, 8, 8);
    // Cutting this to the source leaves columns 0 to 3 and rows 0 to 1. The two columns and one
    // row lost at the upper left move the target position by the same amount, so source (0, 0)
    // arrives at (2, 1).
    const core::recti from(-2, -1, 10, 2);
    const core::vector2di position(0, 0);
    EXPECT_TRUE(Blit(BlitOperation::Copy, target.get(), nullptr, &position, source.get(), &from, core::color(0)));
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
            EXPECT_EQ(target->getPixel(x, y).value, inside ? coordinatesOf(x - 2, y - 1) : 0u) << x << "," << y;
        }
}

TEST(SoftwareImage, BlitThatMissesTheTargetChangesNothing) {
    Image source = makeCoordinateImage(4, 4);
    Image target = makeImage(CF::A8R8G8B8, 4, 4);
    // The first three positions only just miss, with edges touching. The extreme ones check the
    // arithmetic: INT_MAX plus the width of 4 does not fit an int.
    const core::vector2di positions[] = {{4, 0}, {0, 4}, {-4, 0}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
    for (const core::vector2di& at : positions)
        EXPECT_FALSE(Blit(BlitOperation::Copy, target.get(), nullptr, &at, source.get(), nullptr, core::color(0)));
    // Its right edge lies left of its left edge, so it contains no pixels and must count as empty.
    const core::recti inverted(3, 3, 1, 1);
    EXPECT_FALSE(Blit(BlitOperation::Copy, target.get(), &inverted, nullptr, source.get(), nullptr, core::color(0)));
    EXPECT_FALSE(Blit(BlitOperation::Copy, nullptr, nullptr, nullptr, source.get(), nullptr, core::color(0)));
    EXPECT_FALSE(Blit(BlitOperation::Copy, target.get(), nullptr, nullptr, nullptr, nullptr, core::color(0)));
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x)
            EXPECT_EQ(target->getPixel(x, y).value, 0u);
}

TEST(SoftwareImage, OperationsWithoutABlitterChangeNothing) {
    Image a8 = makeImage(CF::A8R8G8B8, 2, 2);
    Image a1 = makeImage(CF::A1R5G5B5, 2, 2);
    Image r565 = makeImage(CF::R5G6B5, 2, 2);
    // An opaque white source, so that any pixel written by mistake would stand out against the
    // zeroed targets.
    a8->fill(core::color(0xFFFFFFFF));
    const core::recti size(0, 0, 2, 2);
    EXPECT_FALSE(Blit(BlitOperation::AlphaCopy, a1.get(), nullptr, nullptr, a8.get(), nullptr, core::color(0)));
    EXPECT_FALSE(
        Blit(BlitOperation::ColorAlphaCopy, r565.get(), nullptr, nullptr, r565.get(), nullptr, core::color(0)));
    // Blitting a fill has no support for this format, although the image's own fill method handles
    // every format.
    EXPECT_FALSE(Blit(BlitOperation::Fill, r565.get(), nullptr, nullptr, nullptr, &size, core::color(0xFFFFFFFF)));
    EXPECT_FALSE(Blit(static_cast<BlitOperation>(9), a8.get(), nullptr, nullptr, a8.get(), nullptr, core::color(0)));
    EXPECT_EQ(a1->getPixel(0, 0).value, 0u);
    // The image is still zero, but a format without alpha reads back as opaque, hence black with
    // full alpha.
    EXPECT_EQ(r565->getPixel(0, 0).value, 0xFF000000u);
}

TEST(SoftwareImage, FillAndColorBlendCoverTheSourceRectangleAtThePosition) {
    Image a8 = makeImage(CF::A8R8G8B8, 4, 4);
    const core::recti size(0, 0, 2, 2);
    // With no source image, the source rectangle gives only the size of the area. Two by two
    // pixels at (1, 2) cover columns 1 to 2 and rows 2 to 3.
    const core::vector2di position(1, 2);
    EXPECT_TRUE(Blit(BlitOperation::Fill, a8.get(), nullptr, &position, nullptr, &size, core::color(0xFF0000FF)));
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x < 3 && y >= 2;
            EXPECT_EQ(a8->getPixel(x, y).value, inside ? 0xFF0000FFu : 0u) << x << "," << y;
        }

    Image a1 = makeImage(CF::A1R5G5B5, 3, 1);
    const core::recti row(0, 0, 3, 1);
    EXPECT_TRUE(Blit(BlitOperation::Fill, a1.get(), nullptr, nullptr, nullptr, &row, core::color(0x80FF8040)));
    // Bytes 4 and 5 are the third pixel, the odd one at the end of the row. The colour becomes
    // alpha 1, red 31, green 16 and blue 8, so the stored value is 0x8000 + 0x7C00 + 0x0200 +
    // 0x0008 = 0xFE08.
    EXPECT_EQ(a1->getData()[4] | (a1->getData()[5] << 8), 0xFE08);
}

// One pixel of destination, one of source (or none) and a colour, with the
// stored result.
struct BlendCase {
    const char* name;
    BlitOperation operation;
    CF format;
    // The raw stored value in the case's own format, as are the source and the expected result. A
    // 16-bit case uses the low 16 bits only.
    u32 destination;
    bool hasSource;
    u32 source;
    // Given as 32-bit ARGB whatever the pixel format, so 16-bit cases also cover its reduction.
    u32 color;
    u32 expected;
};

// Reads the bytes directly, without the conversion a pixel getter would apply. It fits formats of
// two or four bytes; with three, the last read would go past the pixel. The top byte is widened
// before the shift because it could otherwise reach the sign bit of an int.
u32 storedPixel(const CSoftwareImage& image, u32 x) {
    const u8* p = image.getData() + x * image.getBytesPerPixel();
    return image.getBytesPerPixel() == 2 ? u32(p[0] | (p[1] << 8))
                                         : u32(p[0] | (p[1] << 8) | (p[2] << 16) | (u32(p[3]) << 24));
}

// Writes the lowest byte first, the same order in which the stored pixel is read back.
void storePixel(CSoftwareImage& image, u32 x, u32 raw) {
    u8* p = image.getData() + x * image.getBytesPerPixel();
    for (u32 i = 0; i < image.getBytesPerPixel(); ++i)
        p[i] = u8(raw >> (8 * i));
}

// The 16-bit cases work in five bits. In the last one, source 0xF6AD has channels 29, 21, 13 and
// the colour reduces to 17, 9, 3. The products shifted right by 5 are 15, 5, 1, which is 0x3CA1.
// In the 16-bit alpha copies the alpha bit survives only if source and destination both have it.
TEST(SoftwareImage, BlendingOperationsMixEachChannel) {
    using B = BlitOperation;
    // In the "modulated odd" case the source alpha becomes (255 × 197) >> 8 = 196, used as a
    // weight of 197 of 256. Red is first modulated to (224 × 129) >> 8 = 112, then mixed as 16 +
    // ((112 - 16) × 197 >> 8) = 89, or 0x59. Blue falls from 240 towards 4: 240 + floor(-236 × 197
    // / 256) = 58, or 0x3A. A mixed 32-bit pixel ends with alpha 0, while a fully transparent or
    // opaque alpha copy keeps one side whole.
    const BlendCase cases[] = {
        // Colour blend: the weight of alpha 0x80 is 129 of 256.
        {"blend half white on black", B::ColorBlend, CF::A8R8G8B8, 0xFF000000, false, 0, 0x80FFFFFF, 0x00808080},
        {"blend opaque", B::ColorBlend, CF::A8R8G8B8, 0xFF123456, false, 0, 0xFFABCDEF, 0x00ABCDEF},
        {"blend transparent", B::ColorBlend, CF::A8R8G8B8, 0xFF123456, false, 0, 0x00ABCDEF, 0x00123456},
        {"blend 16 white on black", B::ColorBlend, CF::A1R5G5B5, 0x8000, false, 0, 0xFFFFFFFF, 0x7FFF},
        // 31 + floor(-31 × 16 / 32) = 15: differences round downwards.
        {"blend 16 black on white", B::ColorBlend, CF::A1R5G5B5, 0xFFFF, false, 0, 0x80000000, 0x3DEF},
        // 2 + floor(-2 × 16 / 32) = 1: an exact quotient is not rounded further.
        {"blend 16 black on blue 2", B::ColorBlend, CF::A1R5G5B5, 0x8002, false, 0, 0x80000000, 0x0001},
        {"alpha copy transparent", B::AlphaCopy, CF::A8R8G8B8, 0xFF0000FF, true, 0x00FF0000, 0, 0xFF0000FF},
        {"alpha copy opaque", B::AlphaCopy, CF::A8R8G8B8, 0xFF0000FF, true, 0xFFFF0000, 0, 0xFFFF0000},
        {"alpha copy half", B::AlphaCopy, CF::A8R8G8B8, 0xFF0000FF, true, 0x80FF0000, 0, 0x0080007E},
        {"alpha copy 16 opaque", B::AlphaCopy, CF::A1R5G5B5, 0x001F, true, 0xFC00, 0, 0x7C00},
        {"alpha copy 16 keeps alpha", B::AlphaCopy, CF::A1R5G5B5, 0x801F, true, 0xFC00, 0, 0xFC00},
        {"alpha copy 16 transparent", B::AlphaCopy, CF::A1R5G5B5, 0x801F, true, 0x7C00, 0, 0x001F},
        {"modulated half grey", B::ColorAlphaCopy, CF::A8R8G8B8, 0xFF000000, true, 0xFFFFFFFF, 0x80808080, 0x003F3F3F},
        // (s × 255) >> 8 is one short for every channel, so even white makes
        // the source alpha 0xFE and the pixel is blended, not copied.
        {"modulated by white", B::ColorAlphaCopy, CF::A8R8G8B8, 0xFF000000, true, 0xFF204080, 0xFFFFFFFF, 0x001E3E7E},
        {"modulated 16", B::ColorAlphaCopy, CF::A1R5G5B5, 0x0000, true, 0xFFFF, 0xFF808080, 0x3DEF},
        {"modulated 16 transparent colour", B::ColorAlphaCopy, CF::A1R5G5B5, 0x801F, true, 0xFFFF, 0x00808080, 0x001F},
        // Channels of their own each, odd ones, so that none stands in for another.
        {"modulated odd", B::ColorAlphaCopy, CF::A8R8G8B8, 0xFF1050F0, true, 0xFFE0A060, 0xC5813F0B, 0x0059303A},
        {"modulated 16 odd", B::ColorAlphaCopy, CF::A1R5G5B5, 0x0421, true, 0xF6AD, 0xFF884818, 0x3CA1},
    };
    for (const BlendCase& c : cases) {
        // Three pixels in a row, so the odd last pixel of a 16-bit row is covered.
        Image destination = makeImage(c.format, 3, 1);
        Image source = makeImage(c.format, 3, 1);
        for (u32 x = 0; x < 3; ++x) {
            storePixel(*destination, x, c.destination);
            storePixel(*source, x, c.source);
        }
        const core::recti size(0, 0, 3, 1);
        // An operation without a source image takes its area from the rectangle. One with a source
        // passes no rectangle and uses the whole image.
        EXPECT_TRUE(Blit(c.operation,
                         destination.get(),
                         nullptr,
                         nullptr,
                         c.hasSource ? source.get() : nullptr,
                         c.hasSource ? nullptr : &size,
                         core::color(c.color)))
            << c.name;
        for (u32 x = 0; x < 3; ++x)
            EXPECT_EQ(storedPixel(*destination, x), c.expected) << c.name << " pixel " << x;
    }
}

// --- copyToScaling ------------------------------------------------------------------

TEST(SoftwareImage, ScalingDownSamplesNearestPixels) {
    Image image = makeCoordinateImage(4, 4);
    u32 out[4] = {};
    EXPECT_TRUE(image->copyToScaling(out, 2, 2, CF::A8R8G8B8));
    // Going from 4 to 2 pixels makes a step of 2, so columns and rows 0 and 2 are taken as they
    // are, with no averaging of neighbours.
    EXPECT_EQ(out[0], coordinatesOf(0, 0));
    EXPECT_EQ(out[1], coordinatesOf(2, 0));
    EXPECT_EQ(out[2], coordinatesOf(0, 2));
    EXPECT_EQ(out[3], coordinatesOf(2, 2));
}

TEST(SoftwareImage, SameSizeCopyZeroesTheRestOfLongerRows) {
    Image image = makeCoordinateImage(2, 2);
    u8 out[24];
    // A filler other than zero, so that the four spare bytes of each row are seen to be cleared
    // and not merely left alone.
    std::memset(out, 0xAA, sizeof(out));
    EXPECT_TRUE(image->copyToScaling(out, 2, 2, CF::A8R8G8B8, 12));
    for (u32 y = 0; y < 2; ++y) {
        EXPECT_EQ(std::memcmp(out + 12 * y, image->getData() + 8 * y, 8), 0) << y;
        for (u32 i = 8; i < 12; ++i)
            EXPECT_EQ(out[12 * y + i], 0) << y << "," << i;
    }
    // A pitch of 0 stands for packed rows, here 8 bytes each.
    u8 exact[16] = {};
    EXPECT_TRUE(image->copyToScaling(exact, 2, 2, CF::A8R8G8B8, 0));
    EXPECT_EQ(std::memcmp(exact, image->getData(), 16), 0);
}

TEST(SoftwareImage, ScalingRefusesBadTargets) {
    test::LogRecorder sink;
    Image image = makeCoordinateImage(2, 2);
    u8 out[16];
    std::memset(out, 0xAA, sizeof(out));
    // A pitch shorter than a row would make the row's rest "negative".
    EXPECT_FALSE(image->copyToScaling(out, 2, 2, CF::A8R8G8B8, 4));
    // Counted right after the short pitch, so this says nothing about whether the refusals below
    // are logged.
    EXPECT_EQ(sink.Lines.size(), 1u);
    EXPECT_FALSE(image->copyToScaling(nullptr, 2, 2, CF::A8R8G8B8));
    EXPECT_FALSE(image->copyToScaling(out, 0, 2, CF::A8R8G8B8));
    EXPECT_FALSE(image->copyToScaling(out, 2, -1, CF::A8R8G8B8));
    EXPECT_FALSE(image->copyToScaling(out, 2, 2, static_cast<CF>(8)));
    // The filler must be intact: a refusal has to come before the first byte is written.
    for (u8 byte : out)
        EXPECT_EQ(byte, 0xAA);
}

TEST(SoftwareImage, ScalingConvertsIntoOtherFormats) {
    Image image = makeImage(CF::A8R8G8B8, 2, 1);
    image->setPixel(0, 0, core::color(0x80FF8040));
    image->setPixel(1, 0, core::color(0xFF112233));
    u8 out[8] = {};
    EXPECT_TRUE(image->copyToScaling(out, 4, 1, CF::R5G6B5));
    // Each source pixel is read twice. 0x80FF8040 keeps red 31, green 32 and blue 8, which makes
    // 0xF800 + 0x0400 + 0x0008 = 0xFC08, and its alpha is dropped. 0xFF112233 becomes 2, 8 and 6,
    // or 0x1106.
    const u32 expected[4] = {0xFC08, 0xFC08, 0x1106, 0x1106};
    for (u32 x = 0; x < 4; ++x)
        EXPECT_EQ(u32(out[2 * x] | (out[2 * x + 1] << 8)), expected[x]) << x;
}

TEST(SoftwareImage, ScalingUpAWideTargetStaysInsideTheImage) {
    // Adding a tiny float step thousands of times drifts; the last target
    // pixel must still read the last image pixel, not the one after it.
    Image image = makeCoordinateImage(3, 1);
    // The exact source column of the last pixel is 16383 × 3 / 16384, a little under 3, so it must
    // round down to 2. An error of about 0.0002 upwards would already read past the row.
    std::vector<u32> out(16384);
    EXPECT_TRUE(image->copyToScaling(out.data(), 16384, 1, CF::A8R8G8B8));
    EXPECT_EQ(out.front(), coordinatesOf(0, 0));
    EXPECT_EQ(out.back(), coordinatesOf(2, 0));
}

} // namespace
