/*
 * Drives the image codec registry in both directions: byte buffers built in memory go in through
 * load, which wraps them in a named file and gives the resulting image to a refptr, and images go
 * out into memory files whose bytes are read back. Which loader ran is judged by the colour format
 * that comes out, which writer ran by comparing bytes or the PNG signature. The fixture has a
 * registry of its own for each test, while the last test uses the one held by the engine-wide
 * services.
 */
#include "core/CEngineServices.h"
#include "core/io/CMemoryFile.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/refptr.h"
#include "engine/video/ImageFixtures.h"
#include "support/LogRecorder.h"
#include "video/CSoftwareImage.h"
#include "video/VideoServices.h"
#include "video/codecs/CImageCodecRegistry.h"
#include "video/codecs/CJpegImageCodec.h"

#include <gtest/gtest.h>

#include <png.h>

using namespace qen;
using namespace qen::fixtures;
using test::LogRecorder;

namespace {

using CF = ColorFormat;
using Image = core::refptr<CSoftwareImage>;

Bytes rgbaPng() {
    PngSource png;
    png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    png.rows = {1, 2, 3, 4};
    return makePng(png);
}

Bytes exifJpeg() { return makeJpeg(2, 2, Bytes(12, 99), 3, 90, true); }

Bytes smallQimg() {
    QimgSource qimg;
    qimg.colourPart = makeRawPart(1, 1, {5, 6, 7});
    qimg.colourFormat = static_cast<u16>(CF::R8G8B8);
    return makeQimg(qimg);
}

Bytes contents(CMemoryReadWriteFile* file) {
    Bytes bytes(static_cast<size_t>(file->getSize()));
    file->seek(0);
    file->read(bytes.data(), static_cast<u32>(bytes.size()));
    return bytes;
}

class CodecRegistry : public ::testing::Test {
protected:
    // startAt leaves the file position in the middle before the registry sees the file. bytes is
    // taken by value, so the buffer outlives the file made from it, and the returned image must
    // depend on neither.
    Image load(Bytes bytes, const wchar_t* name, s64 startAt = 0) {
        core::refptr<CMemoryFile> file = readFile(bytes, name);
        file->seek(startAt);
        return Image(Registry.loadImage(file.get(), SContentKey(nullptr, name)));
    }

    CImageCodecRegistry Registry;
};

// Names and contents against the loader that must take them: the extension
// decides first (lower-cased), the content when that fails.
TEST_F(CodecRegistry, LoadersAreChosenByExtensionThenContent) {
    const struct {
        const wchar_t* name;
        Bytes bytes;
        CF format;
    } cases[] = {
        {L"PHOTO.JPG", exifJpeg(), CF::R8G8B8},    // Exif: only the extension finds it
        {L"picture.jpg", rgbaPng(), CF::A8R8G8B8}, // JPEG loader fails, PNG content test wins
        {L"noextension", makeUniformJpeg(1, 1, 0, 0, 0), CF::R8G8B8},
        {L"sprite.bin", smallQimg(), CF::R8G8B8},
        {L"dir.png/packed", makeJpga(makeUniformJpeg(1, 1, 0, 0, 0), makeUniformJpeg(1, 1, 0, 0, 0)), CF::A8R8G8B8},
        {L"Icon.PnG", rgbaPng(), CF::A8R8G8B8},
    };
    for (const auto& c : cases) {
        LogRecorder log;
        Image image = load(c.bytes, c.name);
        ASSERT_TRUE(image) << core::stringc(c.name).c_str();
        // JPEG files load as R8G8B8 and this RGBA PNG as A8R8G8B8, so for picture.jpg the format
        // proves that the PNG loader took over from the JPEG one.
        EXPECT_EQ(image->getColorFormat(), c.format) << core::stringc(c.name).c_str();
        EXPECT_EQ(image->getContentKey().getName(), core::stringw(c.name));
    }
}

TEST_F(CodecRegistry, ExifJpegWithoutTheJpgExtensionIsNotFound) {
    LogRecorder log;
    EXPECT_FALSE(load(exifJpeg(), L"photo.jpeg"));
    EXPECT_FALSE(load(exifJpeg(), L"photo"));
}

TEST_F(CodecRegistry, FileIsRewoundBeforeEachAttempt) {
    Bytes png = rgbaPng();
    // Position 10 lies beyond the 8-byte PNG signature, so a loader that read from there would
    // find no PNG. The first call takes the path by extension, the second the path by content.
    EXPECT_TRUE(load(png, L"a.png", 10));
    EXPECT_TRUE(load(png, L"a.dat", 10));
    LogRecorder log;
    EXPECT_TRUE(load(png, L"a.jpg", 10)); // after the failed JPEG attempt
}

TEST_F(CodecRegistry, UnknownOrBrokenFilesGiveNull) {
    LogRecorder log;
    EXPECT_FALSE(Registry.loadImage(nullptr, SContentKey()));
    EXPECT_FALSE(load(Bytes(64, 0x55), L"noise.png"));
    EXPECT_FALSE(load(Bytes(), L"empty.qimg"));
    // One recorder covers the calls above, so this asks for at least one line in total, not one
    // for each refusal.
    EXPECT_FALSE(log.Lines.empty());
}

TEST_F(CodecRegistry, WriterIsChosenByTheNameWithQualityOneHundredByDefault) {
    Image image(CSoftwareImage::create(SContentKey(), CF::R8G8B8, core::size2du(16, 16)));
    for (u32 i = 0; i < 16; ++i)
        image->setPixel(i, 15 - i, core::color(0xFFFFFFFFu));

    const auto writeWith = [&](const wchar_t* name, const s32* quality) {
        core::refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(name, 0));
        return Registry.writeImage(image.get(), file.get(), quality) ? contents(file.get()) : Bytes();
    };
    const auto jpegWriter = [&](s32 quality) {
        core::refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"direct.jpg", 0));
        CJpegImageWriter().writeImage(file.get(), image.get(), quality);
        return contents(file.get());
    };
    EXPECT_EQ(writeWith(L"shot.JPEG", nullptr), jpegWriter(100));
    // Quality is passed by pointer, so zero differs from no quality at all: null gives 100, while
    // zero reaches the JPEG writer, which takes it as 75.
    const s32 zero = 0;
    EXPECT_EQ(writeWith(L"shot.jpg", &zero), jpegWriter(75));

    const Bytes png = writeWith(L"shot.png", nullptr);
    // png_sig_cmp reads eight bytes and returns 0 on a match, so the length has to be settled
    // first.
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png_sig_cmp(png.data(), 0, 8), 0);

    EXPECT_TRUE(writeWith(L"shot.bmp", nullptr).empty());
    core::refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"shot.png", 0));
    EXPECT_FALSE(Registry.writeImage(nullptr, file.get()));
    EXPECT_FALSE(Registry.writeImage(image.get(), nullptr));
}

TEST(VideoServices, RegistryIsAnEngineServicesMember) {
    registerVideoServices();
    // A second registration must be tolerated, and both ways of asking must then give the same
    // pointer.
    registerVideoServices();
    CImageCodecRegistry* registry = getImageCodecRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(getImageCodecRegistry(), registry);
    EXPECT_EQ(CEngineServices::instance()->get<CImageCodecRegistry>(CEngineServices::ESS_IMAGE_CODECS), registry);

    Bytes png = rgbaPng();
    core::refptr<CMemoryFile> file = readFile(png, L"a.png");
    EXPECT_TRUE(Image(registry->loadImage(file.get(), SContentKey())));
}

} // namespace
