#include "video/codecs/CPngImageCodec.h"

#include "core/Log.h"
#include "core/io/FileTransfer.h"
#include "core/io/Path.h"
#include "video/CSoftwareImage.h"

#include <csetjmp>
#include <new>

#include <png.h>

// libpng reports errors through an error function that must not return. Ours
// logs and jumps back to the recovery point of the call in progress. Each
// read or write runs in a function of its own that holds no C++ objects with
// destructors, and everything the jump must not lose lives in a record owned
// by the caller, which frees it after the jump as after success.

namespace qen {

namespace {

constexpr u32 SignatureSize = 8;
// Most bytes handed to one file call.
constexpr size_t MaxTransfer = 1u << 30;

void logAndRecover(png_structp png, png_const_charp message) {
    core::log(ELL_ERROR, "PNG FATAL ERROR: %s", message);
    png_longjmp(png, 1);
}

void readFromFile(png_structp png, png_bytep data, size_t length) {
    IReadFile* file = static_cast<IReadFile*>(png_get_io_ptr(png));
    if (!core::readFully(file, data, length))
        png_error(png, "Read Error");
}

void writeToFile(png_structp png, png_bytep data, size_t length) {
    IWriteFile* file = static_cast<IWriteFile*>(png_get_io_ptr(png));
    while (length > 0) {
        const u32 part = static_cast<u32>(length < MaxTransfer ? length : MaxTransfer);
        if (file->write(data, part) != static_cast<s32>(part))
            png_error(png, "Write Error");
        data += part;
        length -= part;
    }
}

// Write files need no flushing; without this function libpng would flush
// the io pointer as a C library FILE.
void flushNothing(png_structp) {}

void logFailure(const wchar_t* what, const IReadFile* file) {
    core::log(ELL_ERROR, L"%ls%ls", what, file->getFileName().c_str());
}

// --- reading -------------------------------------------------------------------

struct PngDecoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    IReadFile* file = nullptr;
    u8* pixels = nullptr;
    png_bytep* rows = nullptr;
    u32 width = 0;
    u32 height = 0;
    ColorFormat format = ColorFormat::R8G8B8;
};

// Sets the transformations that turn every kind of PNG into 8-bit RGB rows,
// with alpha (in A8R8G8B8 byte order) when the file has any.
void requestRgbRows(PngDecoder& decoder, int bitDepth, int colorType) {
    png_structp png = decoder.png;
    const bool grey = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    const bool transparency = png_get_valid(png, decoder.info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (bitDepth < 8) {
        if (grey)
            png_set_expand_gray_1_2_4_to_8(png);
        else
            png_set_packing(png);
    }
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (grey)
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);

    const bool alpha = transparency || (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    decoder.format = alpha ? ColorFormat::A8R8G8B8 : ColorFormat::R8G8B8;
    // The file's red, green, blue, alpha bytes are the little-endian
    // A8R8G8B8 word once red and blue change places.
    if (alpha)
        png_set_bgr(png);
}

// False after a library error or a refusal (logged); the caller frees.
bool runDecoder(PngDecoder& decoder) {
    png_structp png = decoder.png;
    png_infop info = decoder.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, decoder.file, readFromFile);
    png_set_sig_bytes(png, SignatureSize);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    decoder.width = width;
    decoder.height = height;
    requestRgbRows(decoder, bitDepth, colorType);

    const core::size2du size(width, height);
    const u64 bytes = CSoftwareImage::getAcceptedDataSize(decoder.format, size);
    if (bytes == 0) {
        core::log(ELL_ERROR,
                  L"Refused a PNG image of %u x %u pixels: %ls",
                  width,
                  height,
                  decoder.file->getFileName().c_str());
        return false;
    }
    png_read_update_info(png, info);
    // The rows go straight into the image buffer: they must be its pitch.
    const u64 pitch = static_cast<u64>(width) * getBytesPerPixel(decoder.format);
    if (png_get_rowbytes(png, info) != pitch || png_get_bit_depth(png, info) != 8) {
        logFailure(L"PNG rows do not match the image layout: ", decoder.file);
        return false;
    }

    decoder.pixels = new (std::nothrow) u8[bytes];
    if (!decoder.pixels) {
        logFailure(L"Internal PNG create image struct failure: ", decoder.file);
        return false;
    }
    decoder.rows = new (std::nothrow) png_bytep[height];
    if (!decoder.rows) {
        logFailure(L"Internal PNG create row pointers failure: ", decoder.file);
        return false;
    }
    for (u32 y = 0; y < height; ++y)
        decoder.rows[y] = decoder.pixels + pitch * y;
    png_read_image(png, decoder.rows);
    png_read_end(png, nullptr);
    return true;
}

// --- writing -------------------------------------------------------------------

struct PngEncoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    u8* pixels = nullptr;
    png_bytep* rows = nullptr;
    bool alpha = false;
};

// Points the encoder's rows at 8-bit RGB or A8R8G8B8 pixels: the image's own
// rows when it already has that layout, else a converted copy. False when
// memory runs out.
bool prepareRows(PngEncoder& encoder, const CSoftwareImage* image) {
    const ColorFormat format = image->getColorFormat();
    const u32 width = image->getSize().Width;
    const u32 height = image->getSize().Height;
    encoder.alpha =
        format == ColorFormat::A1R5G5B5 || format == ColorFormat::A4R4G4B4 || format == ColorFormat::A8R8G8B8;
    const ColorFormat rowFormat = encoder.alpha ? ColorFormat::A8R8G8B8 : ColorFormat::R8G8B8;
    const size_t rowBytes = static_cast<size_t>(width) * getBytesPerPixel(rowFormat);

    encoder.rows = new (std::nothrow) png_bytep[height];
    if (!encoder.rows)
        return false;
    if (format == rowFormat) {
        // libpng copies each row before transforming it, so the image's
        // pixels are only read.
        for (u32 y = 0; y < height; ++y)
            encoder.rows[y] = const_cast<u8*>(image->getData()) + static_cast<size_t>(image->getPitch()) * y;
        return true;
    }
    encoder.pixels = new (std::nothrow) u8[rowBytes * height];
    if (!encoder.pixels)
        return false;
    const u32 sourceBytes = image->getBytesPerPixel();
    const u32 targetBytes = getBytesPerPixel(rowFormat);
    for (u32 y = 0; y < height; ++y) {
        const u8* source = image->getData() + static_cast<size_t>(image->getPitch()) * y;
        u8* target = encoder.pixels + rowBytes * y;
        encoder.rows[y] = target;
        for (u32 x = 0; x < width; ++x)
            pixel::write(target + x * targetBytes, rowFormat, pixel::read(source + x * sourceBytes, format));
    }
    return true;
}

bool runEncoder(PngEncoder& encoder, IWriteFile* file, const CSoftwareImage* image) {
    png_structp png = encoder.png;
    png_infop info = encoder.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, file, writeToFile, flushNothing);
    png_set_IHDR(png,
                 info,
                 image->getSize().Width,
                 image->getSize().Height,
                 8,
                 encoder.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, encoder.rows);
    png_write_png(png, info, encoder.alpha ? PNG_TRANSFORM_BGR : PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

} // namespace

CSoftwareImage* decodePngImage(IReadFile* file, const SContentKey& key) {
    if (!file)
        return nullptr;
    png_byte signature[SignatureSize];
    if (file->read(signature, SignatureSize) != static_cast<s32>(SignatureSize)) {
        logFailure(L"Can't read png file: ", file);
        return nullptr;
    }
    if (png_sig_cmp(signature, 0, SignatureSize) != 0) {
        logFailure(L"Not really a png: ", file);
        return nullptr;
    }
    PngDecoder decoder;
    decoder.file = file;
    decoder.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, logAndRecover, nullptr);
    if (!decoder.png) {
        logFailure(L"Internal PNG create read struct failure: ", file);
        return nullptr;
    }
    decoder.info = png_create_info_struct(decoder.png);
    if (!decoder.info) {
        logFailure(L"Internal PNG create info struct failure: ", file);
        png_destroy_read_struct(&decoder.png, nullptr, nullptr);
        return nullptr;
    }
    const bool decoded = runDecoder(decoder);
    png_destroy_read_struct(&decoder.png, &decoder.info, nullptr);
    delete[] decoder.rows;
    if (!decoded) {
        delete[] decoder.pixels;
        return nullptr;
    }
    return CSoftwareImage::create(
        key, decoder.format, core::size2du(decoder.width, decoder.height), decoder.pixels, true, true);
}

bool CPngImageLoader::isLoadableExtension(const core::stringw& extension) const { return extension == L"png"; }

bool CPngImageLoader::isLoadableContent(IReadFile* file) const {
    png_byte signature[SignatureSize];
    return file && file->read(signature, SignatureSize) == static_cast<s32>(SignatureSize) &&
           png_sig_cmp(signature, 0, SignatureSize) == 0;
}

CSoftwareImage* CPngImageLoader::loadImage(IReadFile* file, const SContentKey& key) const {
    return decodePngImage(file, key);
}

bool CPngImageWriter::isWritableExtension(const core::stringw& fileName) const {
    return core::getFileExtension(fileName).equalsIgnoreCase(L"png");
}

bool CPngImageWriter::writeImage(IWriteFile* file, CSoftwareImage* image, s32) const {
    if (!file || !image || !image->isValid())
        return false;
    const core::stringw& name = file->getFileName();
    PngEncoder encoder;
    encoder.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, logAndRecover, nullptr);
    if (!encoder.png) {
        core::log(ELL_ERROR, L"Internal PNG create write struct failure: %ls", name.c_str());
        return false;
    }
    encoder.info = png_create_info_struct(encoder.png);
    bool written = false;
    if (!encoder.info)
        core::log(ELL_ERROR, L"Internal PNG create info struct failure: %ls", name.c_str());
    else if (!prepareRows(encoder, image))
        core::log(ELL_ERROR,
                  L"%ls%ls",
                  encoder.rows ? L"Internal PNG create image failure: " : L"Internal PNG create row pointers failure: ",
                  name.c_str());
    else
        written = runEncoder(encoder, file, image);
    png_destroy_write_struct(&encoder.png, &encoder.info);
    delete[] encoder.rows;
    delete[] encoder.pixels;
    return written;
}

} // namespace qen
