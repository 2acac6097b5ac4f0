/*
 * Tests two container formats that keep colour and alpha as separately encoded parts. A .jpga file
 * has a 12-byte header followed by two JPEGs, the second giving the alpha; a .qimg file ends in a
 * trailer that describes a colour part and an optional alpha part, each with its own codec. In
 * both, an alpha part of another size is ignored with a log line, but one that cannot be decoded
 * makes a .jpga fail and leaves a .qimg with its colour image. The damage tests change one thing
 * in a good file and look for the matching log line.
 */
#include "core/io/CMemoryFile.h"
#include "core/refptr.h"
#include "engine/video/ImageFixtures.h"
#include "support/LogRecorder.h"
#include "video/CSoftwareImage.h"
#include "video/codecs/CJpgaImageLoader.h"
#include "video/codecs/CQimgImageLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <png.h>

using namespace qen;
using namespace qen::fixtures;
using test::LogRecorder;

namespace {

using CF = ColorFormat;
using Image = core::refptr<CSoftwareImage>;

Image loadJpga(Bytes bytes) {
    // The name matters, as it appears in expected log lines.
    core::refptr<CMemoryFile> file = readFile(bytes, L"test.jpga");
    return Image(CJpgaImageLoader().loadImage(file.get(), SContentKey()));
}

Image loadQimg(Bytes bytes) {
    core::refptr<CMemoryFile> file = readFile(bytes, L"test.qimg");
    return Image(CQimgImageLoader().loadImage(file.get(), SContentKey()));
}

int alphaOf(const CSoftwareImage& image, u32 x, u32 y) { return static_cast<int>(image.getPixel(x, y).value >> 24); }

// An 8 x 8 grey JPEG, black but for one white pixel.
Bytes onePixelAlpha(u32 x, u32 y) {
    Bytes samples(8 * 8, 0);
    samples[y * 8 + x] = 255;
    return makeJpeg(8, 8, samples, 1);
}

Bytes argbPixels(const std::vector<u32>& colours) {
    Bytes bytes;
    for (u32 c : colours)
        put32(bytes, c);
    return bytes;
}

// --- .jpga -----------------------------------------------------------------------

TEST(JpgaImage, AlphaComesFromTheRedOfTheSecondJpeg) {
    Image image = loadJpga(makeJpga(makeUniformJpeg(8, 8, 0, 128, 255), onePixelAlpha(5, 2)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getColorFormat(), CF::A8R8G8B8);
    // JPEG does not keep a lone white pixel exactly, hence thresholds instead of 255 and 0. As x
    // and y differ, alpha applied with the axes swapped would fail.
    EXPECT_GT(alphaOf(*image, 5, 2), 240);
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x)
            if (x != 5 || y != 2) {
                EXPECT_LT(alphaOf(*image, x, y), 12) << x << "," << y;
            }
    EXPECT_LT(std::abs(static_cast<int>(image->getPixel(0, 0).value & 0xFF) - 255), 4);
}

TEST(JpgaImage, ContentTestReadsTheMagic) {
    CJpgaImageLoader loader;
    EXPECT_TRUE(loader.isLoadableExtension(L"jpga"));
    EXPECT_FALSE(loader.isLoadableExtension(L"qimg"));
    Bytes jpga = makeJpga(makeUniformJpeg(1, 1, 0, 0, 0), makeUniformJpeg(1, 1, 0, 0, 0));
    // Checking the first and last of the four magic bytes pins the order in which the magic is
    // stored.
    EXPECT_EQ(jpga[0], 0x41);
    EXPECT_EQ(jpga[3], 0x4A);
    EXPECT_TRUE(loader.isLoadableContent(readFile(jpga, L"x").get()));
    Bytes other(16, 0);
    EXPECT_FALSE(loader.isLoadableContent(readFile(other, L"x").get()));
}

// An alpha image of another size is not read beyond its pixels: it is left
// out and the image stays opaque.
TEST(JpgaImage, AlphaOfAnotherSizeIsIgnored) {
    LogRecorder log;
    Image image = loadJpga(makeJpga(makeUniformJpeg(16, 16, 9, 9, 9), makeUniformJpeg(2, 2, 0, 0, 0)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), core::size2du(16, 16));
    EXPECT_EQ(alphaOf(*image, 15, 15), 255);
    EXPECT_TRUE(log.has("Alpha image of 2 x 2 pixels ignored for a 16 x 16 image: test.jpga")) << log.all();
}

TEST(JpgaImage, DamagedFilesAreRefusedWithALogLine) {
    const Bytes colour = makeUniformJpeg(4, 4, 1, 2, 3);
    const Bytes alpha = makeUniformJpeg(4, 4, 255, 255, 255);
    Bytes pastEnd = makeJpga(colour, alpha);
    // The alpha offset is stored at byte 8. This value is so close to the 32-bit limit that adding
    // 16 to it wraps to 0, so a bounds check must not rely on such a sum.
    set32(pastEnd, 8, 0xFFFFFFF0u);
    Bytes insideHeader = makeJpga(colour, alpha);
    // Offset 4 points back into the 12-byte header, before the first JPEG begins.
    set32(insideHeader, 8, 4);
    Bytes brokenColour = makeJpga(Bytes(colour.begin(), colour.begin() + 30), alpha);
    Bytes hostile = makeJpga(colour, alpha);
    const size_t frame = 12 + findJpegFrameSize(colour);
    // Just the high bytes of height and width change, so 4 becomes 0xEA04, or 59908, in both.
    hostile[frame] = hostile[frame + 2] = 0xEA;
    const struct {
        const char* name;
        Bytes bytes;
        const char* line;
    } cases[] = {
        {"short header", Bytes(8, 0x41), "Can't read the .jpga header: test.jpga"},
        {"version", makeJpga(colour, alpha, 257), "Unknown .jpga version 257"},
        {"alpha offset past the end", pastEnd, "Damaged .jpga file"},
        {"alpha offset in the header", insideHeader, "Damaged .jpga file"},
        {"broken colour", brokenColour, "JPEG FATAL ERROR"},
        {"broken alpha", makeJpga(colour, Bytes(40, 0xFF)), "JPEG FATAL ERROR"},
        {"huge colour", hostile, "Refused a JPEG image"},
    };
    for (const auto& c : cases) {
        LogRecorder log;
        // A broken second JPEG makes the whole load fail although the colour part is good, unlike
        // an alpha image that merely has another size.
        EXPECT_FALSE(loadJpga(c.bytes)) << c.name;
        EXPECT_TRUE(log.has(c.line)) << c.name << "\n" << log.all();
    }
}

// --- .qimg -----------------------------------------------------------------------

QimgSource rawQimg(u32 width, u32 height, CF format, const Bytes& pixels) {
    // The alpha part and the codecs are left at the fixture's defaults; tests that need others set
    // them afterwards.
    QimgSource source;
    source.colourPart = makeRawPart(width, height, pixels);
    source.colourFormat = static_cast<u16>(format);
    return source;
}

TEST(QimgImage, RawColourPartLoadsExactly) {
    const std::vector<u32> colours = {0x80112233u, 0xFF445566u, 0x00778899u, 0x12ABCDEFu, 0xFFFFFFFFu, 0x01020304u};
    Image image = loadQimg(makeQimg(rawQimg(3, 2, CF::A8R8G8B8, argbPixels(colours))));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getColorFormat(), CF::A8R8G8B8);
    EXPECT_EQ(image->getSize(), core::size2du(3, 2));
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(image->getPixel(i % 3, i / 3).value, colours[i]) << i;
}

TEST(QimgImage, MarginsCountFromVersion0x0103) {
    QimgSource source = rawQimg(1, 1, CF::R5G6B5, {0x1F, 0x00});
    source.margins[0] = 3;
    source.margins[1] = 4;
    source.margins[2] = 5;
    // 65535 is the largest 16-bit margin and must not come back as a negative number.
    source.margins[3] = 65535;
    Image marked = loadQimg(makeQimg(source));
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->getColorFormat(), CF::R5G6B5);
    EXPECT_EQ(marked->getMarginBeforeX(), 3);
    EXPECT_EQ(marked->getMarginBeforeY(), 4);
    EXPECT_EQ(marked->getMarginAfterX(), 5);
    EXPECT_EQ(marked->getMarginAfterY(), 65535);

    // The margins are the same and just the version number is older, so the values must now be
    // disregarded and read as 0.
    source.version = 0x0102;
    Image older = loadQimg(makeQimg(source));
    ASSERT_TRUE(older);
    EXPECT_EQ(older->getMarginBeforeX(), 0);
    EXPECT_EQ(older->getMarginAfterY(), 0);
}

TEST(QimgImage, AlphaPartIsIgnoredForFormatsWithoutAlpha) {
    QimgSource source = rawQimg(8, 8, CF::R5G6B5, Bytes(8 * 8 * 2, 0xFF));
    source.alphaPart = Bytes(10, 0xAB); // not even a JPEG: never decoded
    source.alphaCodec = 3;
    LogRecorder log;
    Image image = loadQimg(makeQimg(source));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getColorFormat(), CF::R5G6B5);
    // The word 0xFFFF holds 31, 63, 31, which come back as 31 * 8 = 248 (0xF8), 63 * 4 = 252
    // (0xFC) and 248 again, not as 255.
    EXPECT_EQ(image->getPixel(7, 7).value, 0xFFF8FCF8u);
    EXPECT_TRUE(log.Lines.empty()) << log.all();
}

// A PNG colour part with its own alpha and a JPEG alpha part: the JPEG's red
// replaces the PNG's alpha.
TEST(QimgImage, JpegAlphaReplacesThePngAlpha) {
    PngSource png;
    png.width = 8;
    png.height = 8;
    png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // The PNG's own alpha of 77 falls between the two thresholds below, so it would fail either
    // check if it were kept.
    for (u32 i = 0; i < 64; ++i)
        png.rows.insert(png.rows.end(), {200, 100, 50, 77});
    QimgSource source;
    source.colourPart = makePng(png);
    // Codec 2 goes with a PNG part and 3 with a JPEG part; 1, used further down, goes with raw
    // pixels.
    source.colourCodec = 2;
    source.alphaPart = onePixelAlpha(1, 6);
    source.alphaCodec = 3;
    Image image = loadQimg(makeQimg(source));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getColorFormat(), CF::A8R8G8B8);
    EXPECT_EQ(image->getPixel(1, 6).value & 0xFFFFFFu, 0xC86432u);
    EXPECT_GT(alphaOf(*image, 1, 6), 240);
    EXPECT_LT(alphaOf(*image, 6, 1), 12);
}

// A raw A1R5G5B5 colour part with a raw alpha part in the same format: the
// 16-bit alpha part adds nothing, the colour part's own alpha bits stay.
TEST(QimgImage, SixteenBitAlphaPartAddsNoAlpha) {
    // These are the little-endian words 0x7C00 and 0x801F: alpha bit clear, then set. The alpha
    // part says the opposite, 0xFFFF and then 0, so applying it would change both.
    QimgSource source = rawQimg(2, 1, CF::A1R5G5B5, {0x00, 0x7C, 0x1F, 0x80});
    source.alphaPart = makeRawPart(2, 1, {0xFF, 0xFF, 0x00, 0x00});
    source.alphaCodec = 1;
    Image image = loadQimg(makeQimg(source));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getColorFormat(), CF::A1R5G5B5);
    EXPECT_EQ(core::readLE16(image->getData()), 0x7C00u);
    EXPECT_EQ(core::readLE16(image->getData() + 2), 0x801Fu);
}

TEST(QimgImage, RawAlphaPartGivesA4R4G4B4ItsAlpha) {
    // The words are 0x0321 and 0x0654, with an empty alpha nibble. Alpha 255 puts 0xF into the
    // first and 0 leaves the second as it is. Four bits of alpha also hide a JPEG error of up to
    // 15.
    QimgSource source = rawQimg(2, 1, CF::A4R4G4B4, {0x21, 0x03, 0x54, 0x06});
    // R8G8B8 raw alpha is read in the colour format, so use a JPEG part.
    Bytes grey = {0xFF, 0x00};
    source.alphaPart = makeJpeg(2, 1, grey, 1);
    source.alphaCodec = 3;
    Image image = loadQimg(makeQimg(source));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getColorFormat(), CF::A4R4G4B4);
    EXPECT_EQ(core::readLE16(image->getData()), 0xF321u);
    EXPECT_EQ(core::readLE16(image->getData() + 2), 0x0654u);
}

TEST(QimgImage, AlphaPartOfAnotherSizeIsIgnored) {
    QimgSource source = rawQimg(4, 4, CF::A8R8G8B8, argbPixels(std::vector<u32>(16, 0xFF102030u)));
    source.alphaPart = makeUniformJpeg(2, 2, 0, 0, 0);
    source.alphaCodec = 3;
    LogRecorder log;
    Image image = loadQimg(makeQimg(source));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixel(3, 3).value, 0xFF102030u);
    EXPECT_TRUE(log.has("Alpha part of 2 x 2 pixels ignored for a 4 x 4 image: test.qimg")) << log.all();
}

TEST(QimgImage, UndecodableAlphaPartLeavesTheColourImage) {
    QimgSource source = rawQimg(1, 1, CF::A8R8G8B8, argbPixels({0x7F010203u}));
    // Twenty zero bytes are no JPEG. Unlike in a .jpga, that costs just the alpha part: the pixel
    // keeps the 0x7F it had in the colour part.
    source.alphaPart = Bytes(20, 0);
    source.alphaCodec = 3;
    LogRecorder log;
    Image image = loadQimg(makeQimg(source));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixel(0, 0).value, 0x7F010203u);
    EXPECT_TRUE(log.has("JPEG FATAL ERROR")) << log.all();
}

TEST(QimgImage, ContentTestReadsTheLastFourBytes) {
    CQimgImageLoader loader;
    EXPECT_TRUE(loader.isLoadableExtension(L"qimg"));
    EXPECT_FALSE(loader.isLoadableExtension(L"jpga"));
    Bytes qimg = makeQimg(rawQimg(1, 1, CF::R8G8B8, {1, 2, 3}));
    EXPECT_EQ(qimg.back(), 'Q');
    EXPECT_TRUE(loader.isLoadableContent(readFile(qimg, L"x").get()));
    // Three bytes are fewer than the magic takes, so the test must cope with a file that has no
    // last four bytes.
    Bytes other(3, 'Q');
    EXPECT_FALSE(loader.isLoadableContent(readFile(other, L"x").get()));
    // The magic alone is enough for the test (reading it then fails).
    Bytes magicOnly(qimg.end() - 4, qimg.end());
    EXPECT_TRUE(loader.isLoadableContent(readFile(magicOnly, L"x").get()));
}

TEST(QimgImage, DamagedAndHostileFilesAreRefusedWithALogLine) {
    const QimgSource good = rawQimg(2, 2, CF::R8G8B8, Bytes(12, 7));
    QimgSource newer = good;
    newer.version = 0x0104;
    QimgSource badFormat = good;
    badFormat.colourFormat = 9;
    QimgSource badCodec = good;
    badCodec.colourCodec = 4;
    QimgSource huge = good;
    // Both the claimed size and the data length are wrong here. The expected log line shows that
    // the size is refused first, before the length is compared.
    huge.colourPart = makeRawPart(100000, 100000, Bytes(12, 7));
    QimgSource shortRows = good;
    // A 2 x 3 image needs 18 bytes of R8G8B8, six more than the part holds.
    shortRows.colourPart = makeRawPart(2, 3, Bytes(12, 7));
    QimgSource cutHeader = good;
    cutHeader.colourPart = Bytes(6, 0);
    Bytes longColourPart = makeQimg(good);
    // The field 16 bytes from the end bounds the colour part. Set to the length of the whole file,
    // it makes that part reach over the trailer.
    set32(longColourPart, longColourPart.size() - 16, static_cast<u32>(longColourPart.size()));
    Bytes truncated = makeQimg(good);
    // With the first six bytes gone the trailer is intact but describes more data than the file
    // has left.
    truncated.erase(truncated.begin(), truncated.begin() + 6);
    const struct {
        const char* name;
        Bytes bytes;
        const char* line;
    } cases[] = {
        {"shorter than the trailer", Bytes(31, 'Q'), "Can't read the .qimg trailer: test.qimg"},
        {"newer version", makeQimg(newer), "Unknown .qimg version 0x104"},
        {"unknown colour format", makeQimg(badFormat), "Unknown colour format 9"},
        {"unknown codec", makeQimg(badCodec), "Unknown image codec 4: rgb.qimg"},
        {"100000 x 100000", makeQimg(huge), "Refused a raw image of 100000 x 100000 pixels"},
        {"fewer rows than claimed", makeQimg(shortRows), "rgb.qimg RAW data size mismatch!"},
        {"raw header cut", makeQimg(cutHeader), "rgb.qimg RAW data size mismatch!"},
        {"colour part into the trailer", longColourPart, "Damaged .qimg file"},
        {"start cut off", truncated, "Damaged .qimg file"},
    };
    for (const auto& c : cases) {
        LogRecorder log;
        EXPECT_FALSE(loadQimg(c.bytes)) << c.name;
        // Some expected lines name rgb.qimg although the file is test.qimg: trouble inside the
        // colour part is reported under a name of its own.
        EXPECT_TRUE(log.has(c.line)) << c.name << "\n" << log.all();
    }
}

} // namespace
