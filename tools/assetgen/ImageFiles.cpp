/*
 * Converts images between memory and PNG or JPEG bytes held in strings, without touching the disk.
 * For PNG, libpng calls back into small functions that append to or read from a string, and its
 * errors jump back to the setjmp point in the calling function, which frees the structs and
 * returns false. Decoding normalises the input to four bytes a pixel, the layout SImage uses and
 * both encoders expect. The JPEG path lets libjpeg grow its own buffer, which is copied out and
 * then freed.
 */
#include "tools/assetgen/ImageFiles.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>

namespace qen {
namespace assetgen {

namespace {

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
    bytes->append(reinterpret_cast<const char*>(data), length);
}

// libpng gets this instead of a null pointer, for which it would use its default flush, and that
// treats the io pointer as a FILE.
void flushNothing(png_structp) {}

// The read position in a PNG held in memory. libpng keeps a pointer to it, so it has to outlive
// the read calls.
struct SPngSource {
    const std::string* Bytes;
    size_t At;
};

void readFromString(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<SPngSource*>(png_get_io_ptr(png));
    // png_error doesn't return: it jumps to the setjmp in decodePng, so the copy below never runs
    // past the end of the string.
    if (source->At + length > source->Bytes->size())
        png_error(png, "truncated PNG");
    std::memcpy(data, source->Bytes->data() + source->At, length);
    source->At += length;
}

} // namespace

bool encodePng(const SImage& image, std::string& bytes, bool greyAlpha) {
    bytes.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // An error in any later libpng call comes back here with a nonzero value. The string may by
    // then hold part of a file, so callers should use it only after a true result.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, appendToString, flushNothing);
    png_set_compression_level(png, 6);
    png_set_IHDR(png,
                 info,
                 image.Width,
                 image.Height,
                 8,
                 greyAlpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Sized for RGBA. In grey mode the first half is used: pixel 3 takes source bytes 12 and 15
    // and puts them at 6 and 7.
    std::vector<uint8_t> row(size_t(image.Width) * 4);
    for (int y = 0; y < image.Height; ++y) {
        const uint8_t* source = image.at(0, y);
        if (greyAlpha) {
            for (int x = 0; x < image.Width; ++x) {
                row[x * 2] = source[x * 4];
                row[x * 2 + 1] = source[x * 4 + 3];
            }
        } else {
            std::memcpy(row.data(), source, row.size());
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool decodePng(const std::string& bytes, SImage& image) {
    // The length is tested first because the signature check reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Reading starts at 0, signature included, since libpng isn't told that those bytes were
    // already checked.
    SPngSource source{&bytes, 0};
    png_set_read_fn(png, &source, readFromString);
    png_read_info(png, info);
    // Together these four calls turn any input into 8-bit RGBA: palettes and low bit depths are
    // expanded, 16-bit samples cut to 8, grey spread to three channels, and opaque alpha added
    // where there is none. The rows below point straight into four-byte pixels, so leaving one out
    // would break the layout.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    image = SImage(static_cast<int>(png_get_image_width(png, info)), static_cast<int>(png_get_image_height(png, info)));
    std::vector<png_bytep> rows(image.Height);
    for (int y = 0; y < image.Height; ++y)
        rows[y] = image.at(0, y);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool encodeJpeg(const SImage& image, int quality, std::string& bytes) {
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates its own and enlarges it as needed. The final address
    // and size are stored by jpeg_finish_compress, so both are read after it.
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = static_cast<JDIMENSION>(image.Width);
    compressor.image_height = static_cast<JDIMENSION>(image.Height);
    compressor.input_components = 3;
    // Has to be set before jpeg_set_defaults, which picks the file's colour space from it. The
    // quality comes after, because the defaults would overwrite it.
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    compressor.write_JFIF_header = TRUE;
    jpeg_start_compress(&compressor, TRUE);
    std::vector<uint8_t> row(size_t(image.Width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (compressor.next_scanline < compressor.image_height) {
        const uint8_t* source = image.at(0, static_cast<int>(compressor.next_scanline));
        for (int x = 0; x < image.Width; ++x)
            std::memcpy(&row[x * 3], source + x * 4, 3);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&compressor, rows, 1);
    }
    jpeg_finish_compress(&compressor);
    bytes.assign(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&compressor);
    // jpeg_destroy_compress doesn't release the memory destination's buffer; that is left to the
    // caller.
    std::free(buffer);
    return true;
}

} // namespace assetgen
} // namespace qen
