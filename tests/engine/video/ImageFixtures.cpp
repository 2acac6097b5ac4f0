/*
 * Builds PNG, JPEG and container files in memory as byte vectors. libpng output is appended
 * through a write callback, while libjpeg fills a buffer of its own that is copied out and freed.
 * The container builders join finished parts with little-endian fields written by put16 and put32.
 * The remaining helpers locate or patch fields in bytes already built; after a change inside a PNG
 * chunk, its CRC has to be computed again.
 */
#include "engine/video/ImageFixtures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace qen {
namespace fixtures {

namespace {

// The io pointer is the vector that makePng hands to png_set_write_fn.
void appendToBytes(png_structp png, png_bytep data, size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flush, but a null callback would make libpng fall back to its stdio flush and
// treat the vector as a FILE.
void flushNothing(png_structp) {}

int channelsOf(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    }
    return 1; // palette
}

} // namespace

Bytes makePng(const PngSource& source) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Samples are packed and each row ends on a whole byte: 3 grey pixels of 1 bit take 3 bits,
    // and (3 + 7) / 8 gives 1 byte.
    const size_t rowBits = static_cast<size_t>(source.width) * channelsOf(source.colorType) * source.bitDepth;
    const size_t rowBytes = (rowBits + 7) / 8;
    std::vector<png_bytep> rows(source.height);
    Bytes samples = source.rows;
    // Short input is padded with zeros and long input is cut, so the row pointers below stay
    // inside the buffer.
    samples.resize(rowBytes * source.height);
    for (u32 y = 0; y < source.height; ++y)
        rows[y] = samples.data() + rowBytes * y;
    // libpng reports an error by jumping back here; setjmp then returns nonzero and the caller
    // gets an empty result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, appendToBytes, flushNothing);
    png_set_IHDR(png,
                 info,
                 source.width,
                 source.height,
                 source.bitDepth,
                 source.colorType,
                 source.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // An incomplete triple at the end is dropped: 7 bytes give two colours.
    for (size_t i = 0; i + 2 < source.palette.size(); i += 3)
        palette.push_back(png_color{source.palette[i], source.palette[i + 1], source.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // A palette image takes one alpha byte per entry. A grey image takes one transparent sample of
    // two big-endian bytes, so 0x01, 0x02 gives 0x0102.
    if (!source.transparency.empty()) {
        png_color_16 grey = {};
        if (source.colorType == PNG_COLOR_TYPE_GRAY)
            grey.gray = static_cast<png_uint_16>((source.transparency[0] << 8) | source.transparency[1]);
        const bool indexed = source.colorType == PNG_COLOR_TYPE_PALETTE;
        png_set_tRNS(png,
                     info,
                     indexed ? source.transparency.data() : nullptr,
                     indexed ? static_cast<int>(source.transparency.size()) : 1,
                     indexed ? nullptr : &grey);
    }
    // libpng stores only the pointers, so samples and rows must live until png_write_png has run.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// samples must hold width * height * components bytes: rows are read straight from it, without the
// padding makePng does.
Bytes makeJpeg(u32 width, u32 height, const Bytes& samples, int components, int quality, bool exif) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    // jpeg_set_defaults chooses its settings from the input colour space, so this has to come
    // first.
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Has to follow jpeg_set_defaults, which sets sampling factors of its own.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    if (exif)
        info.write_JFIF_header = FALSE;
    jpeg_start_compress(&info, TRUE);
    // Extra markers belong after jpeg_start_compress and before the first scanline.
    if (exif) {
        static const u8 app1[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
        jpeg_write_marker(&info, JPEG_APP0 + 1, app1, sizeof(app1));
    }
    const size_t pitch = static_cast<size_t>(width) * components;
    while (info.next_scanline < height) {
        JSAMPROW row = const_cast<u8*>(samples.data()) + pitch * info.next_scanline;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // buffer and size are final only after this call. libjpeg allocated the buffer, so it is freed
    // once copied.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes makeUniformJpeg(u32 width, u32 height, u8 r, u8 g, u8 b) {
    Bytes samples;
    for (u32 i = 0; i < width * height; ++i) {
        samples.push_back(r);
        samples.push_back(g);
        samples.push_back(b);
    }
    return makeJpeg(width, height, samples);
}

size_t findJpegFrameSize(const Bytes& jpeg) {
    // Walks the segments after the two-byte start marker. A segment's length counts its own two
    // bytes but not the marker: a length of 16 at offset 2 leads to offset 20. The height follows
    // marker, length and one precision byte, hence i + 5, and the loop bound keeps height and
    // width inside the data.
    for (size_t i = 2; i + 9 < jpeg.size();) {
        if (jpeg[i] != 0xFF)
            return 0;
        const u8 marker = jpeg[i + 1];
        if (marker >= 0xC0 && marker <= 0xC3)
            return i + 5;
        i += 2 + ((jpeg[i + 2] << 8) | jpeg[i + 3]);
    }
    return 0;
}

// The CRC covers the chunk's type and data, not its length field. For a chunk at offset 8 with 13
// data bytes it runs over 17 bytes from offset 12 and is stored at 29.
void fixPngChunkCrc(Bytes& png, size_t offset) {
    const u32 length = (png[offset] << 24) | (png[offset + 1] << 16) | (png[offset + 2] << 8) | png[offset + 3];
    const uLong crc = crc32(0, png.data() + offset + 4, length + 4);
    const size_t at = offset + 8 + length;
    png[at] = static_cast<u8>(crc >> 24);
    png[at + 1] = static_cast<u8>(crc >> 16);
    png[at + 2] = static_cast<u8>(crc >> 8);
    png[at + 3] = static_cast<u8>(crc);
}

void put16(Bytes& out, u32 value) {
    out.push_back(static_cast<u8>(value));
    out.push_back(static_cast<u8>(value >> 8));
}

void put32(Bytes& out, u32 value) {
    put16(out, value & 0xFFFFu);
    put16(out, value >> 16);
}

// Overwrites four bytes in place, low byte first; offset + 4 must not pass the end.
void set32(Bytes& out, size_t offset, u32 value) {
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<u8>(value >> (8 * i));
}

Bytes makeJpga(const Bytes& colour, const Bytes& alpha, u32 version) {
    Bytes out;
    put32(out, 0x4A504741u);
    put32(out, version);
    // The header is three 32-bit fields, 12 bytes, so a colour part of 100 bytes puts the alpha at
    // 112.
    put32(out, static_cast<u32>(12 + colour.size()));
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), alpha.begin(), alpha.end());
    return out;
}

Bytes makeRawPart(u32 width, u32 height, const Bytes& pixels) {
    Bytes out;
    put32(out, width);
    put32(out, height);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The parts come first and a 32-byte trailer ends the file. It stores the colour part's size,
// which is also the offset where the alpha part starts. The order of the pushes is the file
// layout, with the alpha codec before the colour codec.
Bytes makeQimg(const QimgSource& source) {
    Bytes out = source.colourPart;
    out.insert(out.end(), source.alphaPart.begin(), source.alphaPart.end());
    put16(out, 0xBEEF); // not read
    for (u16 margin : source.margins)
        put16(out, margin);
    for (int i = 0; i < 6; ++i)
        out.push_back(0xEE); // not read
    put32(out, static_cast<u32>(source.colourPart.size()));
    out.push_back(source.alphaCodec);
    out.push_back(source.colourCodec);
    out.push_back(1); // flag
    out.push_back(0);
    put16(out, source.colourFormat);
    put16(out, source.version);
    put32(out, 0x51494D47u);
    return out;
}

core::refptr<CMemoryFile> readFile(Bytes& bytes, const wchar_t* name) {
    return core::refptr<CMemoryFile>(
        new CMemoryFile(bytes.data(), static_cast<s64>(bytes.size()), core::stringw(name), false));
}

} // namespace fixtures
} // namespace qen
