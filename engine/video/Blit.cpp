#include "video/Blit.h"

#include "video/CSoftwareImage.h"
#include "video/ColorFormat.h"

#include <cstring>

namespace qen {

namespace {

using Blitter = void (*)(const SBlitJob& job);

// --- walking the rectangles ---------------------------------------------------

// Calls visit(source pixel, destination pixel) for every pixel of the job.
template <class Visit>
void forEachPixelPair(const SBlitJob& job, Visit visit) {
    const u8* sourceRow = job.source;
    u8* destinationRow = job.destination;
    for (u32 y = 0; y < job.height; ++y) {
        const u8* s = sourceRow;
        u8* d = destinationRow;
        for (u32 x = 0; x < job.width; ++x) {
            visit(s, d);
            s += job.sourceBytesPerPixel;
            d += job.destinationBytesPerPixel;
        }
        if (y + 1 < job.height) {
            sourceRow += job.sourcePitch;
            destinationRow += job.destinationPitch;
        }
    }
}

// Calls visit(destination pixel) for every pixel of the job; the source is not
// touched (it may be null).
template <class Visit>
void forEachDestinationPixel(const SBlitJob& job, Visit visit) {
    u8* destinationRow = job.destination;
    for (u32 y = 0; y < job.height; ++y) {
        u8* d = destinationRow;
        for (u32 x = 0; x < job.width; ++x, d += job.destinationBytesPerPixel)
            visit(d);
        if (y + 1 < job.height)
            destinationRow += job.destinationPitch;
    }
}

// --- channel arithmetic ---------------------------------------------------------

// (difference × weight) >> shift, rounding toward minus infinity like an
// arithmetic shift, without relying on how the compiler shifts negatives.
s32 scaleDifference(s32 difference, s32 weight, s32 shift) {
    const s32 product = difference * weight;
    if (product >= 0)
        return product >> shift;
    return -((-product + (1 << shift) - 1) >> shift);
}

u32 channel(u32 value, u32 shift, u32 mask) { return (value >> shift) & mask; }

// Moves each colour channel of d toward the one of s by weight / 2^shift;
// channels are `mask` wide at the given shifts. The alpha part is dropped.
u32 blendColorChannels(u32 s, u32 d, s32 weight, s32 shift, const u32 (&shifts)[3], u32 mask) {
    u32 result = 0;
    for (u32 at : shifts) {
        const s32 sc = static_cast<s32>(channel(s, at, mask));
        const s32 dc = static_cast<s32>(channel(d, at, mask));
        result |= static_cast<u32>(dc + scaleDifference(sc - dc, weight, shift)) << at;
    }
    return result;
}

const u32 ShiftsA8R8G8B8[3] = {16, 8, 0};
const u32 ShiftsA1R5G5B5[3] = {10, 5, 0};
const u32 ShiftsWithAlpha[4] = {24, 16, 8, 0};

// The weight 0..256 of an 8-bit alpha, so that 0xFF selects the source fully.
s32 alphaWeight(u32 alpha) { return static_cast<s32>(alpha + (alpha >> 7)); }

// --- pixel rules shared by the alpha copies -------------------------------------

u16 alphaCopyA1R5G5B5(u16 s, u16 d) {
    if (s & 0x8000u)
        return static_cast<u16>((s & 0x7FFFu) | (d & 0x8000u));
    return static_cast<u16>(d & 0x7FFFu);
}

u32 alphaCopyA8R8G8B8(u32 s, u32 d) {
    const u32 alpha = s >> 24;
    if (alpha == 0)
        return d;
    if (alpha == 0xFF)
        return s;
    return blendColorChannels(s, d, alphaWeight(alpha), 8, ShiftsA8R8G8B8, 0xFFu);
}

// --- the blitters -----------------------------------------------------------------

void copySameFormat(const SBlitJob& job) {
    const size_t rowBytes = static_cast<size_t>(job.width) * job.destinationBytesPerPixel;
    const u8* s = job.source;
    u8* d = job.destination;
    for (u32 y = 0; y < job.height; ++y) {
        // memmove: an image may be blitted onto itself.
        std::memmove(d, s, rowBytes);
        if (y + 1 < job.height) {
            s += job.sourcePitch;
            d += job.destinationPitch;
        }
    }
}

// Every conversion reads the source as A8R8G8B8 and stores that as setPixel
// would; for the pairs with dedicated formulas (say R5G6B5 to A1R5G5B5, whose
// green loses its lowest bit) this gives the same bits.
template <ColorFormat Source, ColorFormat Destination>
void copyConverting(const SBlitJob& job) {
    forEachPixelPair(job, [](const u8* s, u8* d) { pixel::write(d, Destination, pixel::read(s, Source)); });
}

void alphaCopy16(const SBlitJob& job) {
    forEachPixelPair(
        job, [](const u8* s, u8* d) { core::writeLE16(d, alphaCopyA1R5G5B5(core::readLE16(s), core::readLE16(d))); });
}

void alphaCopy32(const SBlitJob& job) {
    forEachPixelPair(
        job, [](const u8* s, u8* d) { core::writeLE32(d, alphaCopyA8R8G8B8(core::readLE32(s), core::readLE32(d))); });
}

void colorAlphaCopy16(const SBlitJob& job) {
    const u16 k = pixel::A8R8G8B8toA1R5G5B5(job.color.value);
    forEachPixelPair(job, [k](const u8* s, u8* d) {
        const u16 source = core::readLE16(s);
        u32 modulated = source & k & 0x8000u;
        for (u32 at : ShiftsA1R5G5B5)
            modulated |= ((channel(source, at, 0x1Fu) * channel(k, at, 0x1Fu)) >> 5) << at;
        core::writeLE16(d, alphaCopyA1R5G5B5(static_cast<u16>(modulated), core::readLE16(d)));
    });
}

void colorAlphaCopy32(const SBlitJob& job) {
    const u32 k = job.color.value;
    forEachPixelPair(job, [k](const u8* s, u8* d) {
        const u32 source = core::readLE32(s);
        u32 modulated = 0;
        for (u32 at : ShiftsWithAlpha)
            modulated |= ((channel(source, at, 0xFFu) * channel(k, at, 0xFFu)) >> 8) << at;
        core::writeLE32(d, alphaCopyA8R8G8B8(modulated, core::readLE32(d)));
    });
}

void fill16(const SBlitJob& job) {
    const u16 value = pixel::A8R8G8B8toA1R5G5B5(job.color.value);
    forEachDestinationPixel(job, [value](u8* d) { core::writeLE16(d, value); });
}

void fill32(const SBlitJob& job) {
    const u32 value = job.color.value;
    forEachDestinationPixel(job, [value](u8* d) { core::writeLE32(d, value); });
}

void colorBlend16(const SBlitJob& job) {
    const u16 k = pixel::A8R8G8B8toA1R5G5B5(job.color.value);
    const s32 weight = alphaWeight(job.color.getAlpha()) >> 3;
    forEachDestinationPixel(job, [k, weight](u8* d) {
        core::writeLE16(d,
                        static_cast<u16>(blendColorChannels(k, core::readLE16(d), weight, 5, ShiftsA1R5G5B5, 0x1Fu)));
    });
}

void colorBlend32(const SBlitJob& job) {
    const u32 k = job.color.value;
    const s32 weight = alphaWeight(job.color.getAlpha());
    forEachDestinationPixel(job, [k, weight](u8* d) {
        core::writeLE32(d, blendColorChannels(k, core::readLE32(d), weight, 8, ShiftsA8R8G8B8, 0xFFu));
    });
}

// --- the table ----------------------------------------------------------------------

// Source column values besides a format: the row names no source (any source,
// or none, matches), or the row wants the destination's own format.
constexpr s32 NoSource = -2;
constexpr s32 SameFormat = -3;
// Destination column value matching every format.
constexpr s32 AnyFormat = -4;
// The format code of a missing image.
constexpr s32 MissingImage = -1;

constexpr s32 code(ColorFormat format) { return static_cast<s32>(format); }

struct SBlitterRow {
    BlitOperation operation;
    s32 destination;
    s32 source;
    Blitter blitter;
};

using CF = ColorFormat;

#define QEN_CONVERT_ROW(dst, src)                                                                                      \
    { BlitOperation::Copy, code(CF::dst), code(CF::src), copyConverting<CF::src, CF::dst> }

// Looked up in order; the first row that fits is used.
const SBlitterRow BlitterRows[] = {
    {BlitOperation::Copy, AnyFormat, SameFormat, copySameFormat},
    QEN_CONVERT_ROW(A1R5G5B5, A8R8G8B8),
    QEN_CONVERT_ROW(A1R5G5B5, R8G8B8),
    QEN_CONVERT_ROW(A1R5G5B5, R5G6B5),
    QEN_CONVERT_ROW(R5G6B5, R8G8B8),
    QEN_CONVERT_ROW(A4R4G4B4, A8R8G8B8),
    QEN_CONVERT_ROW(A8R8G8B8, A1R5G5B5),
    QEN_CONVERT_ROW(A8R8G8B8, A4R4G4B4),
    QEN_CONVERT_ROW(A8R8G8B8, R8G8B8),
    QEN_CONVERT_ROW(R8G8B8, A1R5G5B5),
    QEN_CONVERT_ROW(R8G8B8, A8R8G8B8),
    // The remaining pairs, so that converting an image never leaves pixels
    // untouched.
    QEN_CONVERT_ROW(A1R5G5B5, A4R4G4B4),
    QEN_CONVERT_ROW(A4R4G4B4, A1R5G5B5),
    QEN_CONVERT_ROW(A4R4G4B4, R5G6B5),
    QEN_CONVERT_ROW(A4R4G4B4, R8G8B8),
    QEN_CONVERT_ROW(R5G6B5, A1R5G5B5),
    QEN_CONVERT_ROW(R5G6B5, A4R4G4B4),
    QEN_CONVERT_ROW(R5G6B5, A8R8G8B8),
    QEN_CONVERT_ROW(R8G8B8, A4R4G4B4),
    QEN_CONVERT_ROW(R8G8B8, R5G6B5),
    QEN_CONVERT_ROW(A8R8G8B8, R5G6B5),
    {BlitOperation::AlphaCopy, code(CF::A1R5G5B5), code(CF::A1R5G5B5), alphaCopy16},
    {BlitOperation::AlphaCopy, code(CF::A8R8G8B8), code(CF::A8R8G8B8), alphaCopy32},
    {BlitOperation::ColorAlphaCopy, code(CF::A1R5G5B5), code(CF::A1R5G5B5), colorAlphaCopy16},
    {BlitOperation::ColorAlphaCopy, code(CF::A8R8G8B8), code(CF::A8R8G8B8), colorAlphaCopy32},
    {BlitOperation::Fill, code(CF::A1R5G5B5), NoSource, fill16},
    {BlitOperation::Fill, code(CF::A8R8G8B8), NoSource, fill32},
    {BlitOperation::ColorBlend, code(CF::A1R5G5B5), NoSource, colorBlend16},
    {BlitOperation::ColorBlend, code(CF::A8R8G8B8), NoSource, colorBlend32},
};

#undef QEN_CONVERT_ROW

bool rowFits(const SBlitterRow& row, BlitOperation operation, s32 destination, s32 source) {
    if (row.operation != operation)
        return false;
    if (row.source == SameFormat)
        return source == destination;
    if (row.destination != destination)
        return false;
    return row.source == NoSource || row.source == source;
}

Blitter findBlitter(BlitOperation operation, s32 destination, s32 source) {
    for (const SBlitterRow& row : BlitterRows)
        if (rowFits(row, operation, destination, source))
            return row.blitter;
    return nullptr;
}

// --- clipping -------------------------------------------------------------------------

// Rectangles in 64 bits: positions are any int, and adding a width to one must
// not overflow.
struct SRect64 {
    s64 x1, y1, x2, y2;
};

s64 maxOf(s64 a, s64 b) { return a > b ? a : b; }
s64 minOf(s64 a, s64 b) { return a < b ? a : b; }

SRect64 toRect64(const core::recti& r) { return {r.x1, r.y1, r.x2, r.y2}; }

SRect64 wholeImage(const CSoftwareImage& image) {
    return {0, 0, static_cast<s64>(image.getSize().Width), static_cast<s64>(image.getSize().Height)};
}

// Cuts r to the bounds, moving `position` by what is cut off the upper-left so
// the remaining pixels keep their places.
void cutToBounds(SRect64& r, const SRect64& bounds, s64& positionX, s64& positionY) {
    if (r.x1 < bounds.x1) {
        positionX += bounds.x1 - r.x1;
        r.x1 = bounds.x1;
    }
    if (r.y1 < bounds.y1) {
        positionY += bounds.y1 - r.y1;
        r.y1 = bounds.y1;
    }
    r.x2 = minOf(r.x2, bounds.x2);
    r.y2 = minOf(r.y2, bounds.y2);
}

s32 formatCode(const CSoftwareImage* image) { return image ? code(image->getColorFormat()) : MissingImage; }

} // namespace

bool Blit(BlitOperation operation,
          CSoftwareImage* destination,
          const core::recti* destinationClip,
          const core::vector2di* destinationPosition,
          const CSoftwareImage* source,
          const core::recti* sourceRect,
          core::color color) {
    if (!destination || !destination->isValid())
        return false;
    const Blitter blitter = findBlitter(operation, formatCode(destination), formatCode(source));
    if (!blitter)
        return false;

    SRect64 from = sourceRect ? toRect64(*sourceRect) : (source ? wholeImage(*source) : SRect64{0, 0, 0, 0});
    s64 positionX = destinationPosition ? destinationPosition->x : 0;
    s64 positionY = destinationPosition ? destinationPosition->y : 0;
    if (source)
        cutToBounds(from, wholeImage(*source), positionX, positionY);

    SRect64 clip = destinationClip ? toRect64(*destinationClip) : wholeImage(*destination);
    s64 ignoredX = 0;
    s64 ignoredY = 0;
    cutToBounds(clip, wholeImage(*destination), ignoredX, ignoredY);

    const SRect64 to = {maxOf(clip.x1, positionX),
                        maxOf(clip.y1, positionY),
                        minOf(clip.x2, positionX + (from.x2 - from.x1)),
                        minOf(clip.y2, positionY + (from.y2 - from.y1))};
    if (to.x1 >= to.x2 || to.y1 >= to.y2)
        return false;

    const s64 sourceX = to.x1 - positionX + from.x1;
    const s64 sourceY = to.y1 - positionY + from.y1;

    SBlitJob job;
    job.width = static_cast<u32>(to.x2 - to.x1);
    job.height = static_cast<u32>(to.y2 - to.y1);
    job.destinationRect =
        core::recti(static_cast<s32>(to.x1), static_cast<s32>(to.y1), static_cast<s32>(to.x2), static_cast<s32>(to.y2));
    job.sourceRect = core::recti(static_cast<s32>(sourceX),
                                 static_cast<s32>(sourceY),
                                 static_cast<s32>(sourceX + job.width),
                                 static_cast<s32>(sourceY + job.height));
    job.color = color;
    job.destinationBytesPerPixel = destination->getBytesPerPixel();
    job.destinationPitch = destination->getPitch();
    job.destination = destination->getData() + static_cast<size_t>(to.y1) * job.destinationPitch +
                      static_cast<size_t>(to.x1) * job.destinationBytesPerPixel;
    if (source) {
        job.sourceBytesPerPixel = source->getBytesPerPixel();
        job.sourcePitch = source->getPitch();
        job.source = source->getData() + static_cast<size_t>(sourceY) * job.sourcePitch +
                     static_cast<size_t>(sourceX) * job.sourceBytesPerPixel;
    } else {
        job.sourcePitch = job.width * job.destinationBytesPerPixel;
    }
    blitter(job);
    return true;
}

} // namespace qen
