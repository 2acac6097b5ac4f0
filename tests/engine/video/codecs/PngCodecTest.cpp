/*
 * Decodes PNG files of many layouts and compares their pixels exactly, since PNG is lossless, then
 * writes images and reads them back. The table from pngKinds pairs a file description with the
 * colour format and pixels it must give: files with neither alpha nor tRNS load as R8G8B8, the
 * others as A8R8G8B8. Written memory files have to be rewound before they are read. The later
 * tests damage a good file in one way at a time, or give the writer too little room, and look for
 * the matching log line.
 */
#include "core/io/CMemoryFile.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/refptr.h"
#include "engine/video/ImageFixtures.h"
#include "support/LogRecorder.h"
#include "video/CSoftwareImage.h"
#include "video/codecs/CPngImageCodec.h"

#include <gtest/gtest.h>

#include <png.h>

using namespace qen;
using namespace qen::fixtures;
using test::LogRecorder;

namespace {

using CF = ColorFormat;
using Image = core::refptr<CSoftwareImage>;

Image decode(Bytes bytes, const wchar_t* name = L"test.png") {
    core::refptr<CMemoryFile> file = readFile(bytes, name);
    return Image(decodePngImage(file.get(), SContentKey()));
}

// Goes row by row from the top left, the order of the expected lists, and takes 32-bit colours
// from getPixel whatever the image's own format.
std::vector<u32> pixelsOf(const CSoftwareImage& image) {
    std::vector<u32> pixels;
    for (u32 y = 0; y < image.getSize().Height; ++y)
        for (u32 x = 0; x < image.getSize().Width; ++x)
            pixels.push_back(image.getPixel(x, y).value);
    return pixels;
}

struct PngKind {
    const char* name;
    PngSource source;
    CF format;
    std::vector<u32> pixels; // expected A8R8G8B8, row by row
};

PngSource png(u32 width, u32 height, int colorType, int bitDepth, Bytes rows) {
    PngSource source;
    source.width = width;
    source.height = height;
    source.colorType = colorType;
    source.bitDepth = bitDepth;
    source.rows = std::move(rows);
    return source;
}

std::vector<PngKind> pngKinds() {
    std::vector<PngKind> kinds;
    kinds.push_back(
        {"rgb", png(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}), CF::R8G8B8, {0xFF0A141Eu, 0xFF28323Cu}});
    kinds.push_back({"rgba",
                     png(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {10, 20, 30, 0, 40, 50, 60, 128}),
                     CF::A8R8G8B8,
                     {0x000A141Eu, 0x8028323Cu}});
    // 1-bit grey 0,1,1,0 packed into the top bits of one byte.
    kinds.push_back({"grey 1-bit",
                     png(4, 1, PNG_COLOR_TYPE_GRAY, 1, {0x60}),
                     CF::R8G8B8,
                     {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}});
    kinds.push_back({"grey 8-bit",
                     png(2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 64, 128, 255}),
                     CF::R8G8B8,
                     {0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFFFFFFFu}});
    kinds.push_back({"grey alpha", png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 100}), CF::A8R8G8B8, {0x64C8C8C8u}});
    // Just the high byte of each sample counts. The low bytes of 0x99 tell this from rounding:
    // 0x1299 scaled to 8 bits would round to 0x13, not 0x12.
    kinds.push_back({"rgb 16-bit",
                     png(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x99, 0x34, 0x99, 0x56, 0x99}),
                     CF::R8G8B8,
                     {0xFF123456u}});
    kinds.push_back({"rgba 16-bit",
                     png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {1, 0, 2, 0, 3, 0, 0x80, 0}),
                     CF::A8R8G8B8,
                     {0x80010203u}});

    // Two 4-bit indices share a byte, high half first: 0x01, 0x20 gives 0, 1, 2 and a spare half
    // byte.
    PngSource palette = png(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x01, 0x20});
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    kinds.push_back({"palette", palette, CF::R8G8B8, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}});
    // Two alpha entries serve three colours: the third has none and stays opaque. push_back copied
    // the source, so the entry above is not changed by this.
    palette.transparency = {0, 128};
    kinds.push_back({"palette with tRNS", palette, CF::A8R8G8B8, {0x00FF0000u, 0x8000FF00u, 0xFF0000FFu}});

    PngSource keyedGrey = png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9});
    // For grey files tRNS holds one 16-bit big-endian sample instead of alpha values: pixels equal
    // to 7 turn transparent but keep their grey, and 9 stays opaque.
    keyedGrey.transparency = {0, 7};
    kinds.push_back({"grey with tRNS", keyedGrey, CF::A8R8G8B8, {0x00070707u, 0xFF090909u}});

    Bytes gradient;
    std::vector<u32> expected;
    // Nine by nine goes one past the 8 x 8 tile of PNG interlacing, so partly filled tiles at the
    // right and bottom are covered. Pixel (3, 1) is 60, 20, 7, or 0xFF3C1407.
    for (u32 y = 0; y < 9; ++y)
        for (u32 x = 0; x < 9; ++x) {
            gradient.insert(gradient.end(), {static_cast<u8>(x * 20), static_cast<u8>(y * 20), 7});
            expected.push_back(0xFF000007u | (x * 20) << 16 | (y * 20) << 8);
        }
    PngSource interlaced = png(9, 9, PNG_COLOR_TYPE_RGB, 8, gradient);
    interlaced.interlaced = true;
    kinds.push_back({"interlaced", interlaced, CF::R8G8B8, expected});
    return kinds;
}

TEST(PngCodec, EveryKindLoadsInItsColourFormat) {
    for (const PngKind& kind : pngKinds()) {
        Image image = decode(makePng(kind.source));
        ASSERT_TRUE(image) << kind.name;
        EXPECT_EQ(image->getColorFormat(), kind.format) << kind.name;
        EXPECT_EQ(image->getSize(), core::size2du(kind.source.width, kind.source.height)) << kind.name;
        EXPECT_EQ(pixelsOf(*image), kind.pixels) << kind.name;
    }
}

TEST(PngCodec, LoadedImageCarriesTheKeyAndOwnsItsPixels) {
    Bytes bytes = makePng(png(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
    core::refptr<CMemoryFile> file = readFile(bytes, L"a.png");
    // The key's name differs from the file's, which shows that the image takes its key from the
    // argument.
    const SContentKey key(nullptr, L"ui/a.png");
    Image image(decodePngImage(file.get(), key));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getContentKey().nameId, key.nameId);
    EXPECT_TRUE(image->getDeleteMemory());
    // One reference after wrapping means that the refptr took over the decoder's reference; an
    // extra one would leak the image.
    EXPECT_EQ(image->getReferenceCount(), 1);
}

// Each format written and read back: RGB formats come back as R8G8B8, those
// with alpha as A8R8G8B8, with the colours getPixel gives.
TEST(PngCodec, WrittenImagesReadBackEqual) {
    const CF formats[] = {CF::A1R5G5B5, CF::A4R4G4B4, CF::R5G6B5, CF::R8G8B8, CF::A8R8G8B8};
    for (CF format : formats) {
        Image source(CSoftwareImage::create(SContentKey(), format, core::size2du(5, 3)));
        // Alpha alternates between 0 and 255 like a chessboard, so in the formats with alpha the
        // colours under full transparency must survive as well. At x = 4, y = 1 the colour is
        // 0xFFCC5518.
        for (u32 y = 0; y < 3; ++y)
            for (u32 x = 0; x < 5; ++x)
                source->setPixel(
                    x, y, core::color(((x + y) % 2 ? 0xFF000000u : 0x00000000u) | x * 0x330000u | y * 0x5500u | 0x18u));
        core::refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"out.png", 0));
        ASSERT_TRUE(CPngImageWriter().writeImage(file.get(), source.get(), 50)) << static_cast<u32>(format);
        file->seek(0);
        Image loaded(decodePngImage(file.get(), SContentKey()));
        ASSERT_TRUE(loaded) << static_cast<u32>(format);
        const bool alpha = format != CF::R5G6B5 && format != CF::R8G8B8;
        EXPECT_EQ(loaded->getColorFormat(), alpha ? CF::A8R8G8B8 : CF::R8G8B8) << static_cast<u32>(format);
        EXPECT_EQ(pixelsOf(*loaded), pixelsOf(*source)) << static_cast<u32>(format);
    }
}

TEST(PngCodec, A1R5G5B5AlphaBitBecomesFullOrNoAlpha) {
    Image source(CSoftwareImage::create(SContentKey(), CF::A1R5G5B5, core::size2du(2, 1)));
    // The raw words bypass setPixel: 0xFC00 is the alpha bit with full red, 0x001F is full blue
    // with the bit clear. Full five-bit channels must come back as 255, and the blue must survive
    // an alpha of 0.
    core::writeLE16(source->getData(), 0x8000u | 0x7C00u);
    core::writeLE16(source->getData() + 2, 0x001Fu);
    core::refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"out.png", 0));
    ASSERT_TRUE(CPngImageWriter().writeImage(file.get(), source.get(), 0));
    file->seek(0);
    Image loaded(decodePngImage(file.get(), SContentKey()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getPixel(0, 0).value, 0xFFFF0000u);
    EXPECT_EQ(loaded->getPixel(1, 0).value, 0x000000FFu);
}

TEST(PngCodec, WriterTakesOnlyPngNames) {
    CPngImageWriter writer;
    EXPECT_TRUE(writer.isWritableExtension(L"shots/a.png"));
    EXPECT_TRUE(writer.isWritableExtension(L"A.PNG"));
    // The name must end in .png with its dot, so a .png in the middle and the bare word are both
    // refused.
    EXPECT_FALSE(writer.isWritableExtension(L"a.png.bak"));
    EXPECT_FALSE(writer.isWritableExtension(L"png"));
}

// --- damaged and hostile files ---------------------------------------------------

Bytes hostilePng() {
    Bytes bytes = makePng(png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}));
    // IHDR follows the signature: length, "IHDR", width, height (big-endian).
    const u8 huge[] = {0x00, 0x01, 0x86, 0xA0}; // 100000
    std::copy(huge, huge + 4, bytes.begin() + 16);
    std::copy(huge, huge + 4, bytes.begin() + 20);
    // The CRC covers the changed size fields. Left stale, it would get the file refused as corrupt
    // before its size is judged.
    fixPngChunkCrc(bytes, 8);
    return bytes;
}

TEST(PngCodec, DamagedAndHostileFilesAreRefusedWithALogLine) {
    const Bytes good = makePng(png(8, 8, PNG_COLOR_TYPE_RGB, 8, Bytes(8 * 8 * 3, 0x5A)));
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes badCrc = good;
    badCrc[30] ^= 0xFF;                         // inside the IHDR data, the chunk's CRC no longer matches
    // IEND takes 12 bytes: length, type and CRC with no data. The pixel data is complete without
    // it, yet the file is refused, so decoding has to read through to the end.
    Bytes noEnd(good.begin(), good.end() - 12); // without the IEND chunk
    const struct {
        const char* name;
        Bytes bytes;
        const char* line;
    } cases[] = {
        {"empty", Bytes(), "Can't read png file: test.png"},
        {"not a png", Bytes(16, 'x'), "Not really a png: test.png"},
        {"truncated", truncated, "PNG FATAL ERROR: Read Error"},
        {"bad crc", badCrc, "PNG FATAL ERROR"},
        {"no end chunk", noEnd, "PNG FATAL ERROR: Read Error"},
        {"100000 x 100000", hostilePng(), "Refused a PNG image of 100000 x 100000 pixels: test.png"},
    };
    for (const auto& c : cases) {
        LogRecorder log;
        EXPECT_FALSE(decode(c.bytes)) << c.name;
        EXPECT_TRUE(log.has(c.line)) << c.name << "\n" << log.all();
    }
}

TEST(PngCodec, WriteFailuresAreReported) {
    Image image(CSoftwareImage::create(SContentKey(), CF::R8G8B8, core::size2du(4, 4)));
    // The 8-byte signature and the 25-byte IHDR chunk need 33 bytes, so 16 run out within the
    // first chunk.
    u8 small[16];
    core::refptr<CMemoryFile> full(new CMemoryFile(small, sizeof(small), L"full.png", false));
    LogRecorder log;
    EXPECT_FALSE(CPngImageWriter().writeImage(full.get(), image.get(), 0));
    EXPECT_TRUE(log.has("PNG FATAL ERROR: Write Error")) << log.all();
    EXPECT_FALSE(CPngImageWriter().writeImage(full.get(), nullptr, 0));
    EXPECT_FALSE(CPngImageWriter().writeImage(nullptr, image.get(), 0));
}

} // namespace
