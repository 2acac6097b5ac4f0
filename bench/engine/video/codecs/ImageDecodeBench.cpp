// Decoding into a software image against the limit: calling libpng and
// libjpeg directly on the same in-memory file into a plain buffer.
//
// The 2048 x 2048 test picture (smooth gradients with a little noise, like a
// background or photo) is encoded once. Each iteration decodes it both ways,
// in alternating order, checks that both gave the same pixels, and the case
// reports both median times and their ratio (ours / direct). The engine's
// side reads through a memory file (the same IReadFile path as a disk or
// archive file), checks sizes and hands the buffer to the image. Both sides
// free their pixels after the check, outside the timed halves.

#include "core/io/CMemoryFile.h"
#include "core/refptr.h"
#include "video/CSoftwareImage.h"
#include "video/codecs/CJpegImageCodec.h"
#include "video/codecs/CPngImageCodec.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>

using namespace qen;

namespace {

using Bytes = std::vector<u8>;

// Side of the square picture in pixels. Decoded as packed 8-bit RGB it takes 2048 * 2048 * 3 =
// 12582912 bytes, and the PNG and JPEG encoders and the final comparison all rely on this one
// size.
constexpr u32 kSide = 2048;
constexpr int kJpegQuality = 90;

// The noise comes from a fixed seed and wrapping 32-bit arithmetic, so each run encodes the same
// picture.
Bytes makePicture() {
    Bytes rgb(static_cast<size_t>(kSide) * kSide * 3);
    u32 noise = 12345;
    for (u32 y = 0; y < kSide; ++y)
        for (u32 x = 0; x < kSide; ++x) {
            // The state carries on from row to row. The channels below take two bits each from
            // different high positions, because the low bits of such a generator repeat after
            // short periods.
            noise = noise * 1664525u + 1013904223u;
            u8* p = &rgb[(static_cast<size_t>(y) * kSide + x) * 3];
            // The gradient reaches 2047 >> 3 = 255 at the right edge, so added noise of 3 gives
            // 258, which the cast stores as 2.
            p[0] = static_cast<u8>((x >> 3) + ((noise >> 28) & 3));
            p[1] = static_cast<u8>((y >> 3) + ((noise >> 24) & 3));
            p[2] = static_cast<u8>(((x + y) >> 4) + ((noise >> 20) & 3));
        }
    return rgb;
}

// libpng hands over the encoded file in pieces. The vector registered with png_set_write_fn comes
// back through the io pointer and grows by each piece.
void appendBytes(png_structp png, png_bytep data, size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// With a null flush callback libpng may fall back to its stdio flush, which would treat the vector
// pointer as a FILE.
void noFlush(png_structp) {}

Bytes encodePng(const Bytes& rgb) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(kSide);
    for (u32 y = 0; y < kSide; ++y)
        rows[y] = const_cast<u8*>(&rgb[static_cast<size_t>(y) * kSide * 3]);
    // libpng reports errors by jumping back here with a nonzero value. The output and row vectors
    // are declared earlier, so the jump passes over no destructors, and the write struct is
    // destroyed on both paths.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, appendBytes, noFlush);
        png_set_IHDR(png,
                     info,
                     kSide,
                     kSide,
                     8,
                     PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// libjpeg grows a malloc buffer of its own, starting from the null pointer and zero size. Both
// variables are final only after jpeg_finish_compress, so the bytes are copied to the vector after
// that call and then released with free.
Bytes encodeJpeg(const Bytes& rgb) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first. The quality call
    // then replaces the default tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which serves as both the loop counter and the
    // source row index.
    while (info.next_scanline < kSide) {
        JSAMPROW row = const_cast<u8*>(&rgb[static_cast<size_t>(info.next_scanline) * kSide * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

const Bytes& picture() {
    static const Bytes rgb = makePicture();
    return rgb;
}

// --- the limit: the libraries called directly ------------------------------------

struct MemoryReader {
    // Next unread byte, borrowed from the file vector, which must outlive the decode.
    const u8* data;
    size_t left;
};

// libpng expects exactly the requested number of bytes. png_error does not return but jumps to the
// setjmp in decodePngDirect, so the copy below never runs past the end.
void readMemory(png_structp png, png_bytep out, size_t length) {
    MemoryReader* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->left)
        png_error(png, "short");
    std::memcpy(out, reader->data, length);
    reader->data += length;
    reader->left -= length;
}

std::unique_ptr<u8[]> decodePngDirect(const Bytes& file) {
    MemoryReader reader{file.data(), file.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::unique_ptr<u8[]> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, readMemory);
        png_read_info(png, info);
        // No transforms are requested, so rows keep the file's own format. For this picture the
        // row size read below is 2048 * 3 = 6144 bytes.
        png_read_update_info(png, info);
        const u32 height = png_get_image_height(png, info);
        const size_t pitch = png_get_rowbytes(png, info);
        pixels.reset(new u8[pitch * height]);
        rows.resize(height);
        for (u32 y = 0; y < height; ++y)
            rows[y] = pixels.get() + pitch * y;
        png_read_image(png, rows.data());
        // Reads on to the end of the PNG after the last row; the null info discards what trailing
        // chunks hold.
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

std::unique_ptr<u8[]> decodeJpegDirect(const Bytes& file) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header fills in default output settings, so these two changes must come after it
    // and before jpeg_start_decompress. The pixels are compared byte for byte, so the upsampling
    // choice has to match the engine decoder's.
    info.out_color_space = JCS_RGB;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    // output_width and output_height are settled by jpeg_start_decompress, so the buffer can be
    // sized only now.
    const size_t pitch = static_cast<size_t>(info.output_width) * 3;
    std::unique_ptr<u8[]> pixels(new u8[pitch * info.output_height]);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.get() + pitch * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// --- the comparison --------------------------------------------------------------

using EngineDecoder = CSoftwareImage* (*)(IReadFile*, const SContentKey&);
using DirectDecoder = std::unique_ptr<u8[]> (*)(const Bytes&);

// Milliseconds per decode of the whole picture.
constexpr bench::SPairCounters kAgainstDirect{"ours_ms", "direct_ms", 1e3};

void compare(benchmark::State& state, const Bytes& file, EngineDecoder ours, DirectDecoder direct) {
    const size_t pixelBytes = static_cast<size_t>(kSide) * kSide * 3;
    bench::PairTimer timer;
    for (auto _ : state) {
        core::refptr<CSoftwareImage> image;
        std::unique_ptr<u8[]> pixels;
        timer.run(
            state,
            [&] {
                // A new memory file each time starts the read at the first byte, and its
                // construction counts as part of the engine's half. The bytes still belong to the
                // vector.
                core::refptr<CMemoryFile> memory(
                    new CMemoryFile(const_cast<u8*>(file.data()), static_cast<s64>(file.size()), L"bench", false));
                image = ours(memory.get(), SContentKey());
            },
            [&] { pixels = direct(file); });
        // Null results are ruled out first, and the format and size are checked before memcmp,
        // which would otherwise read past a smaller image. Equal sizes also mean that the engine's
        // rows carry no padding.
        const bool same = image && pixels && image->getColorFormat() == ColorFormat::R8G8B8 &&
                          image->getDataSize() == pixelBytes &&
                          std::memcmp(image->getData(), pixels.get(), pixelBytes) == 0;
        timer.check(state, same, "the decoders gave different pixels");
    }
    timer.report(state, kAgainstDirect);
}

void BM_DecodePng2048(benchmark::State& state) {
    // The benchmark library may call this function several times while it settles the iteration
    // count; the static keeps the encoding to one run.
    static const Bytes file = encodePng(picture());
    compare(state, file, &decodePngImage, &decodePngDirect);
}
BENCHMARK(BM_DecodePng2048)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg2048(benchmark::State& state) {
    static const Bytes file = encodeJpeg(picture());
    compare(state, file, &decodeJpegImage, &decodeJpegDirect);
}
BENCHMARK(BM_DecodeJpeg2048)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
