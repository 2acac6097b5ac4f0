#pragma once

// Small generators for image files, so every codec test builds the bytes it
// reads: PNGs and JPEGs through libpng and libjpeg, the engine's containers
// byte by byte. Plus memory-file helpers.

#include "core/Types.h"
#include "core/io/CMemoryFile.h"
#include "core/refptr.h"

#include <string>
#include <vector>

namespace qen {
namespace fixtures {

using Bytes = std::vector<u8>;

// libpng's colour types and samples as stored in the file: `rows` holds
// height rows of packed samples, 16-bit samples big-endian.
struct PngSource {
    u32 width = 1;
    u32 height = 1;
    int colorType = 2; // PNG_COLOR_TYPE_RGB
    int bitDepth = 8;
    Bytes rows;
    Bytes palette;      // r, g, b triples
    Bytes transparency; // the tRNS chunk's bytes
    bool interlaced = false;
};
Bytes makePng(const PngSource& source);

// A baseline JPEG of interleaved samples (3 components RGB, or 1 grey).
// Without subsampling, so small patterns survive quality 100 nearly exactly.
// `exif` writes an APP1 "Exif" marker instead of the JFIF header.
Bytes makeJpeg(u32 width, u32 height, const Bytes& samples, int components = 3, int quality = 100, bool exif = false);
// A JPEG of one colour (r, g, b).
Bytes makeUniformJpeg(u32 width, u32 height, u8 r, u8 g, u8 b);

// Offset of the first SOFn marker's height field in a JPEG, or 0.
size_t findJpegFrameSize(const Bytes& jpeg);

// Fixes the CRC of the PNG chunk starting at `offset` (its length field).
void fixPngChunkCrc(Bytes& png, size_t offset);

void put16(Bytes& out, u32 value);
void put32(Bytes& out, u32 value);
void set32(Bytes& out, size_t offset, u32 value);

// magic, version, alpha offset, colour JPEG, alpha JPEG.
Bytes makeJpga(const Bytes& colour, const Bytes& alpha, u32 version = 256);

// A raw .qimg part: width, height, then the pixel bytes.
Bytes makeRawPart(u32 width, u32 height, const Bytes& pixels);

struct QimgSource {
    Bytes colourPart;
    Bytes alphaPart;
    u8 colourCodec = 1;
    u8 alphaCodec = 0;
    u16 colourFormat = 4; // A8R8G8B8
    u16 version = 0x0103;
    u16 margins[4] = {0, 0, 0, 0};
};
Bytes makeQimg(const QimgSource& source);

// A memory file reading `bytes` (not copied; they must outlive the file).
core::refptr<CMemoryFile> readFile(Bytes& bytes, const wchar_t* name);

} // namespace fixtures
} // namespace qen
