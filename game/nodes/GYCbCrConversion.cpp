/*
 * Turns planar YCbCr video frames into packed RGB pixels with integer arithmetic alone. The two
 * public frame functions differ in their pixel writer and in the image format they accept; both go
 * through convertInto, which finishes its checks before it writes a byte. It then picks one of
 * four instances of convertRows by the chroma shifts. That loop and convertYCbCrPixel share
 * convert, so a single pixel and a whole frame give the same colours.
 */
#include "game/nodes/GYCbCrConversion.h"

#include "video/CSoftwareImage.h"

#include <cstddef>
#include <cstring>

namespace qen {

namespace {

// The factors are scaled by 256, which the >> 8 in convert takes out again.
constexpr s32 kLumaScale = 298;
constexpr s32 kLumaOffset = 4640;
constexpr s32 kChromaCentre = 128;
constexpr s32 kRedFromV = 409;
constexpr s32 kGreenFromU = 100;
constexpr s32 kGreenFromV = 208;
constexpr s32 kBlueFromU = 516;
constexpr u32 kOpaque = 0xFF000000u;

inline u32 clampChannel(s32 value) { return value < 0 ? 0u : (value > 255 ? 255u : static_cast<u32>(value)); }

struct SChannels {
    u32 r;
    u32 g;
    u32 b;
};

inline SChannels convert(s32 y, s32 cb, s32 cr) {
    const s32 u = cb - kChromaCentre;
    const s32 v = cr - kChromaCentre;
    // Black at y = 16 gives 4768 - 4640 = 128, which shifts down to 0; white at y = 235 gives
    // 65390, which shifts to 255. A y of 255 reaches 278, so even grey input needs the clamp.
    const s32 c = kLumaScale * y - kLumaOffset;
    return {clampChannel((c + kRedFromV * v) >> 8),
            clampChannel((c - kGreenFromU * u - kGreenFromV * v) >> 8),
            clampChannel((c + kBlueFromU * u) >> 8)};
}

// Writes one pixel of A8R8G8B8: one little-endian word.
struct SWordWriter {
    static constexpr u32 BytesPerPixel = 4;
    static void write(u8* at, const SChannels& c) {
        const u32 word = kOpaque | c.r << 16 | c.g << 8 | c.b;
        // The address carries no promise of alignment, so the word is copied instead of stored
        // through a u32 pointer.
        std::memcpy(at, &word, sizeof(word));
    }
};

// Writes one pixel of R8G8B8: the bytes red, green, blue.
struct SByteWriter {
    static constexpr u32 BytesPerPixel = 3;
    static void write(u8* at, const SChannels& c) {
        at[0] = static_cast<u8>(c.r);
        at[1] = static_cast<u8>(c.g);
        at[2] = static_cast<u8>(c.b);
    }
};

// One pass over the frame; the shifts are constants here so that the
// chroma index of each column costs one shift the compiler can see.
template <class Writer, u32 ShiftX, u32 ShiftY>
void convertRows(const SYCbCrPlanes& planes, u8* pixels, u32 pitch) {
    for (s32 row = 0; row < planes.height; ++row) {
        const u8* yRow = planes.y + static_cast<ptrdiff_t>(row) * planes.yStride;
        // With a shift of 1, rows 0 and 1 both read chroma row 0. The signed product lets a
        // negative stride step back in memory.
        const ptrdiff_t chromaOffset = static_cast<ptrdiff_t>(row >> ShiftY) * planes.chromaStride;
        const u8* cbRow = planes.cb + chromaOffset;
        const u8* crRow = planes.cr + chromaOffset;
        u8* out = pixels + static_cast<size_t>(row) * pitch;
        for (s32 column = 0; column < planes.width; ++column, out += Writer::BytesPerPixel)
            Writer::write(out, convert(yRow[column], cbRow[column >> ShiftX], crRow[column >> ShiftX]));
    }
}

template <class Writer>
bool convertInto(const SYCbCrPlanes& planes, CSoftwareImage& image, ColorFormat format) {
    if (image.getColorFormat() != format || !image.isValid() || !planes.isConsistent())
        return false;
    if (image.getSize().Width < static_cast<u32>(planes.width) ||
        image.getSize().Height < static_cast<u32>(planes.height))
        return false;
    u8* pixels = image.getData();
    const u32 pitch = image.getPitch();
    // isConsistent has held both shifts to 0 or 1, so they pack into 0 to 3: 4:2:0 gives 3, 4:2:2
    // gives 2 and 4:4:4 falls to the default.
    switch (planes.chromaShiftX << 1 | planes.chromaShiftY) {
    case 3:
        convertRows<Writer, 1, 1>(planes, pixels, pitch);
        break;
    case 2:
        convertRows<Writer, 1, 0>(planes, pixels, pitch);
        break;
    case 1:
        convertRows<Writer, 0, 1>(planes, pixels, pitch);
        break;
    default:
        convertRows<Writer, 0, 0>(planes, pixels, pitch);
        break;
    }
    return true;
}

} // namespace

bool SYCbCrPlanes::isConsistent() const {
    if (!y || !cb || !cr || width <= 0 || height <= 0 || chromaShiftX > 1 || chromaShiftY > 1)
        return false;
    // Each chroma sample covers 2^shift luma samples; the last one may be
    // partial.
    const s32 neededWidth = (width + static_cast<s32>((1u << chromaShiftX) - 1)) >> chromaShiftX;
    // A height of 5 at shift 1 needs (5 + 1) >> 1 = 3 chroma rows.
    const s32 neededHeight = (height + static_cast<s32>((1u << chromaShiftY) - 1)) >> chromaShiftY;
    // The sign of a stride is only a direction; its size must still hold a whole row.
    const s32 yRow = yStride < 0 ? -yStride : yStride;
    const s32 chromaRow = chromaStride < 0 ? -chromaStride : chromaStride;
    return chromaWidth >= neededWidth && chromaHeight >= neededHeight && yRow >= width && chromaRow >= neededWidth;
}

SRgb convertYCbCrPixel(u8 y, u8 cb, u8 cr) {
    const SChannels c = convert(y, cb, cr);
    return {static_cast<u8>(c.r), static_cast<u8>(c.g), static_cast<u8>(c.b)};
}

bool convertYCbCrToA8R8G8B8(const SYCbCrPlanes& planes, CSoftwareImage& image) {
    return convertInto<SWordWriter>(planes, image, ColorFormat::A8R8G8B8);
}

bool convertYCbCrToR8G8B8(const SYCbCrPlanes& planes, CSoftwareImage& image) {
    return convertInto<SByteWriter>(planes, image, ColorFormat::R8G8B8);
}

} // namespace qen
