/*
 * Checks the JPEG loader and writer on data built in memory, either by decoding fixture bytes or
 * by writing an image and decoding the result. JPEG is lossy, so pixels are compared through
 * distance with a small tolerance, while exact comparison is kept for whole files written from the
 * same image. written turns a failed write into empty bytes and decode gives a null image for a
 * refused file, so a failure along a round trip ends at the null check.
 */
#include "core/io/CMemoryFile.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/refptr.h"
#include "engine/video/ImageFixtures.h"
#include "support/LogRecorder.h"
#include "video/CSoftwareImage.h"
#include "video/codecs/CJpegImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace qen;
using namespace qen::fixtures;
using test::LogRecorder;

namespace {

using CF = ColorFormat;
using Image = core::refptr<CSoftwareImage>;

Image decode(Bytes bytes, const wchar_t* name = L"test.jpg") {
    core::refptr<CMemoryFile> file = readFile(bytes, name);
    return Image(decodeJpegImage(file.get(), SContentKey()));
}

// Largest channel difference between two colours.
int distance(u32 a, u32 b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Each pass compares one 8-bit channel, alpha included: 0xFF304064 against 0xFF334062
        // differs by 3 in red and 2 in blue, which gives 3. The casts to int let the difference go
        // negative before abs.
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        largest = std::max(largest, std::abs(difference));
    }
    return largest;
}

Bytes written(CSoftwareImage* image, s32 quality) {
    core::refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"out.jpg", 0));
    if (!CJpegImageWriter().writeImage(file.get(), image, quality))
        return Bytes();
    Bytes bytes(static_cast<size_t>(file->getSize()));
    file->seek(0);
    file->read(bytes.data(), static_cast<u32>(bytes.size()));
    return bytes;
}

TEST(JpegCodec, ColourAndGreyFilesLoadAsRgb) {
    Bytes samples;
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 16; ++x)
            samples.insert(samples.end(), {static_cast<u8>(x * 16), static_cast<u8>(y * 32), 100});
    Image colour = decode(makeJpeg(16, 8, samples));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->getColorFormat(), CF::R8G8B8);
    EXPECT_EQ(colour->getSize(), core::size2du(16, 8));
    // At x = 3, y = 2 the expected colour is red 48, green 64, blue 100, or 0xFF304064. The
    // factors 16 and 32 keep the largest values, 240 and 224, inside a byte.
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 16; ++x)
            EXPECT_LE(distance(colour->getPixel(x, y).value, 0xFF000064u | (x * 16) << 16 | (y * 32) << 8), 4)
                << x << "," << y;

    Image grey = decode(makeJpeg(3, 2, {0, 50, 100, 150, 200, 250}, 1));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->getColorFormat(), CF::R8G8B8);
    EXPECT_LE(distance(grey->getPixel(2, 1).value, 0xFFFAFAFAu), 3);
    EXPECT_LE(distance(grey->getPixel(0, 0).value, 0xFF000000u), 3);
}

TEST(JpegCodec, ContentTestWantsTheJfifHeader) {
    CJpegImageLoader loader;
    Bytes jfif = makeUniformJpeg(2, 2, 1, 2, 3);
    Bytes exif = makeJpeg(2, 2, Bytes(12, 9), 3, 90, true);
    Bytes reversed = jfif;
    std::copy(std::begin("FIFJ"), std::begin("FIFJ") + 4, reversed.begin() + 6);
    Bytes tiny(5, 0xFF);
    EXPECT_TRUE(loader.isLoadableContent(readFile(jfif, L"a").get()));
    EXPECT_TRUE(loader.isLoadableContent(readFile(reversed, L"a").get()));
    EXPECT_FALSE(loader.isLoadableContent(readFile(exif, L"a").get()));
    // Five bytes end before offset 6, where the JFIF tag starts, so the test has to cope with a
    // file too short to hold it.
    EXPECT_FALSE(loader.isLoadableContent(readFile(tiny, L"a").get()));
    EXPECT_TRUE(loader.isLoadableExtension(L"jpg"));
    EXPECT_FALSE(loader.isLoadableExtension(L"jpeg"));
    // An Exif file decodes fine once a caller chooses this loader.
    EXPECT_TRUE(decode(exif));
}

TEST(JpegCodec, EveryWritableFormatRoundTrips) {
    const CF formats[] = {CF::A1R5G5B5, CF::R5G6B5, CF::R8G8B8, CF::A8R8G8B8};
    for (CF format : formats) {
        Image source(CSoftwareImage::create(SContentKey(), format, core::size2du(24, 16)));
        source->fill(core::color(0xFF3060C0u));
        Image loaded = decode(written(source.get(), 95));
        ASSERT_TRUE(loaded) << static_cast<u32>(format);
        EXPECT_EQ(loaded->getSize(), core::size2du(24, 16));
        // Comparing with the source's own getPixel leaves out what the 16-bit formats lose on
        // storing the colour, so the tolerance of 8 is there for the JPEG loss. Alpha is forced to
        // 255 because a JPEG comes back opaque.
        EXPECT_LE(distance(loaded->getPixel(11, 7).value, source->getPixel(11, 7).value | 0xFF000000u), 8)
            << static_cast<u32>(format);
    }
}

// The compressed file's headers alone are larger than a 1 x 1 image's pixels.
TEST(JpegCodec, TinyImagesFitTheGrowingOutput) {
    Image pixel(CSoftwareImage::create(SContentKey(), CF::R8G8B8, core::size2du(1, 1)));
    pixel->setPixel(0, 0, core::color(0xFFFF8000u));
    const Bytes bytes = written(pixel.get(), 100);
    ASSERT_GT(bytes.size(), 3u);
    Image loaded = decode(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_LE(distance(loaded->getPixel(0, 0).value, 0xFFFF8000u), 6);
}

TEST(JpegCodec, QualityZeroMeansSeventyFive) {
    Image image(CSoftwareImage::create(SContentKey(), CF::R8G8B8, core::size2du(16, 16)));
    for (u32 i = 0; i < 16; ++i)
        image->setPixel(i, i, core::color(0xFFFFFFFFu));
    EXPECT_EQ(written(image.get(), 0), written(image.get(), 75));
    // Without this, the equality above would also hold for a writer that ignored its quality
    // argument.
    EXPECT_NE(written(image.get(), 0), written(image.get(), 100));
}

TEST(JpegCodec, WriterRefusesWhatItCannotWrite) {
    CJpegImageWriter writer;
    Image a4(CSoftwareImage::create(SContentKey(), CF::A4R4G4B4, core::size2du(2, 2)));
    core::refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"out.jpg", 0));
    LogRecorder log;
    EXPECT_FALSE(writer.writeImage(file.get(), a4.get(), 90));
    EXPECT_TRUE(log.has("A4R4G4B4")) << log.all();
    EXPECT_FALSE(writer.writeImage(file.get(), nullptr, 90));

    Image image(CSoftwareImage::create(SContentKey(), CF::R8G8B8, core::size2du(8, 8)));
    // Thirty-two bytes cannot hold even the headers of a JPEG, so the write must run out of room.
    // The array is declared before the file, so it still exists when the file is released.
    u8 small[32];
    core::refptr<CMemoryFile> full(new CMemoryFile(small, sizeof(small), L"full.jpg", false));
    EXPECT_FALSE(writer.writeImage(full.get(), image.get(), 90));
    EXPECT_TRUE(log.has("Could not write the JPEG file: full.jpg")) << log.all();

    // The writer is given a whole file name, the loader a bare extension. The writer also takes
    // .JPEG, which the loader's extension test turns down.
    EXPECT_TRUE(writer.isWritableExtension(L"shot.JPEG"));
    EXPECT_TRUE(writer.isWritableExtension(L"dir.x/shot.jpg"));
    EXPECT_FALSE(writer.isWritableExtension(L"shot.jpga"));
}

// --- damaged and hostile files ---------------------------------------------------

TEST(JpegCodec, DamagedAndHostileFilesAreRefusedWithALogLine) {
    const Bytes good = makeUniformJpeg(32, 32, 200, 10, 10);
    Bytes hostile = good;
    // Offset of the frame's height, with the width two bytes further on, both big-endian: the
    // bytes 0xEA, 0x60 make 60000.
    const size_t frame = findJpegFrameSize(hostile);
    // Zero means that no frame header was found. The patches below depend on the offset, and frame
    // - 4 would wrap round to a huge index.
    ASSERT_NE(frame, 0u);
    // 60000 x 60000: inside the library's limit, far beyond an image's.
    hostile[frame] = 0xEA;
    hostile[frame + 1] = 0x60;
    hostile[frame + 2] = 0xEA;
    hostile[frame + 3] = 0x60;
    Bytes noFrame(good.begin(), good.begin() + 40);
    Bytes badMarker = good;
    badMarker[frame - 4] = 0xC9; // an arithmetic-coded frame with a broken layout
    const struct {
        const char* name;
        Bytes bytes;
        const char* line;
    } cases[] = {
        {"empty", Bytes(), "JPEG FATAL ERROR"},
        {"not a jpeg", Bytes(100, 'x'), "JPEG FATAL ERROR"},
        {"cut in the headers", noFrame, "JPEG FATAL ERROR"},
        {"60000 x 60000", hostile, "Refused a JPEG image of 60000 x 60000 pixels: test.jpg"},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case keeps an earlier case's line from satisfying this one.
        LogRecorder log;
        EXPECT_FALSE(decode(c.bytes)) << c.name;
        EXPECT_TRUE(log.has(c.line)) << c.name << "\n" << log.all();
    }
    LogRecorder log;
    decode(badMarker); // must not crash, whatever the library makes of it
}

// A file cut inside its scan data is finished with an end marker: the image
// comes back, the rows that were present intact, with the library's warning.
TEST(JpegCodec, FileCutInTheScanDataGivesAWarnedImage) {
    Bytes samples(64 * 64 * 3, 0);
    // The multiplier scatters the samples, giving 0, 221, 187 for i = 0, 1, 2, so the picture
    // compresses badly and the scan data is long enough for a cut at three quarters to fall inside
    // it.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<u8>((i * 7919) >> 3);
    const Bytes good = makeJpeg(64, 64, samples);
    Bytes truncated(good.begin(), good.begin() + good.size() * 3 / 4);
    LogRecorder log;
    Image image = decode(truncated);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), core::size2du(64, 64));
    // The same prefix marks a mere warning here, so finding it in the log does not mean that no
    // image was returned.
    EXPECT_TRUE(log.has("JPEG FATAL ERROR: Premature end of JPEG file")) << log.all();
}

} // namespace
