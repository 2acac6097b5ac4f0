#pragma once

// The limit of a loading figure: the same data files read whole and decoded
// with the libraries directly (libpng, libjpeg, libvorbisfile), without the
// engine's file system, codecs, caches or scene files. What the game does on
// top (textures, scenes, nodes) is the difference the figures report.

#include "core/Types.h"

#include <jpeglib.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qen {
namespace test {

struct SDirectDecoding {
    u64 bytesRead = 0;
    // The decoded images, 32 bits a pixel as the game keeps them.
    u64 pixelBytes = 0;
    // The decoded sounds; of a sound longer than the streaming threshold
    // only that much, which is what a stream decodes before it plays.
    u64 soundBytes = 0;
    u32 files = 0;
    u32 failures = 0;
};

// Where a data file (a path inside the data folders) stands: the language's
// "assets_en" first, else "assets".
inline std::string pathOfDataFile(const std::string& data, const std::string& file) {
    std::string path = data + "/assets_en/" + file;
    if (!std::filesystem::exists(path))
        path = data + "/assets/" + file;
    return path;
}

inline std::vector<char> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decoded bytes of a PNG as RGBA through libpng's simplified interface; 0
// when it is not one.
inline u64 decodePngDirectly(const std::vector<char>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok ? pixels.size() : 0;
}

// Decoded bytes of a JPEG, its pixels widened to 32 bits; 0 when it is not
// one (libjpeg's error exit is replaced so a bad file cannot end the test).
inline u64 decodeJpegDirectly(const std::vector<char>& bytes) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8)
        return 0;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    const size_t row = static_cast<size_t>(info.output_width) * info.output_components;
    std::vector<unsigned char> pixels(row * info.output_height);
    while (info.output_scanline < info.output_height) {
        unsigned char* line = pixels.data() + row * info.output_scanline;
        jpeg_read_scanlines(&info, &line, 1);
    }
    const u64 decoded = static_cast<u64>(info.output_width) * info.output_height * 4;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

// Decodes an Ogg Vorbis file up to `limit` bytes of 16-bit PCM; the bytes
// decoded, 0 when it is not one.
inline u64 decodeOggDirectly(const std::string& path, u64 limit) {
    OggVorbis_File stream;
    if (ov_fopen(path.c_str(), &stream) != 0)
        return 0;
    std::vector<char> buffer(16384);
    u64 decoded = 0;
    int section = 0;
    while (decoded < limit) {
        const long got = ov_read(&stream, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section);
        if (got <= 0)
            break;
        decoded += static_cast<u64>(got);
    }
    ov_clear(&stream);
    return decoded;
}

inline bool hasExtension(const std::string& name, const char* extension) {
    const size_t n = std::strlen(extension);
    return name.size() >= n && name.compare(name.size() - n, n, extension) == 0;
}

// Reads every file (paths inside the data folder's "assets_en", else
// "assets") and decodes its images and sounds; a WAV file is its own PCM.
inline SDirectDecoding
readAndDecodeDirectly(const std::string& data, const std::vector<std::string>& files, u64 streamingThreshold) {
    SDirectDecoding result;
    for (const std::string& file : files) {
        const std::string path = pathOfDataFile(data, file);
        const std::vector<char> bytes = readWholeFile(path);
        result.bytesRead += bytes.size();
        ++result.files;
        u64 decoded = 1;
        if (hasExtension(file, ".png"))
            result.pixelBytes += decoded = decodePngDirectly(bytes);
        else if (hasExtension(file, ".jpg"))
            result.pixelBytes += decoded = decodeJpegDirectly(bytes);
        else if (hasExtension(file, ".ogg"))
            result.soundBytes += decoded = decodeOggDirectly(path, streamingThreshold);
        else if (hasExtension(file, ".wav"))
            result.soundBytes += std::min<u64>(bytes.size(), streamingThreshold);
        if (decoded == 0)
            ++result.failures;
    }
    return result;
}

} // namespace test
} // namespace qen
