/*
 * Converts a run of pixels by looking up a routine for the pair of formats and calling it once per
 * pixel. The 16- and 32-bit formats are read and written as little-endian values, while R8G8B8 is
 * three separate bytes in the order red, green, blue. Equal formats bypass the table and are
 * copied as one block. A4R4G4B4 converts directly only to and from A8R8G8B8; its other pairs chain
 * two routines through a temporary A8R8G8B8 pixel.
 */
#include "video/CPixelFormatConverter.h"

#include <cstring>

namespace qen {

namespace {

using ConvertOne = void (*)(const u8* source, u8* destination);

// --- the direct conversions -------------------------------------------------

void a1r5g5b5ToR5g6b5(const u8* s, u8* d) {
    const u16 v = core::readLE16(s);
    // Shifting left by one puts red and green in place and moves alpha out of the mask. Green's
    // new lowest bit stays 0, so green 31 becomes 62 and 0x7FFF becomes 0xFFDF.
    core::writeLE16(d, static_cast<u16>(((v << 1) & 0xFFC0u) | (v & 0x1Fu)));
}

void a1r5g5b5ToR8g8b8(const u8* s, u8* d) {
    const u16 v = core::readLE16(s);
    // Alpha is dropped, and red goes into the first byte, matching the order rgbBytes reads.
    d[0] = static_cast<u8>(((v >> 10) & 0x1Fu) << 3);
    d[1] = static_cast<u8>(((v >> 5) & 0x1Fu) << 3);
    d[2] = static_cast<u8>((v & 0x1Fu) << 3);
}

void a1r5g5b5ToA8r8g8b8(const u8* s, u8* d) { core::writeLE32(d, pixel::A1R5G5B5toA8R8G8B8(core::readLE16(s))); }

void r5g6b5ToA1r5g5b5(const u8* s, u8* d) {
    const u16 v = core::readLE16(s);
    // The shift down by six drops green's lowest bit together with blue, so green 33 becomes 16.
    // Setting the top bit makes every result opaque.
    core::writeLE16(d, static_cast<u16>(((v >> 6) << 5) | (v & 0x1Fu) | 0x8000u));
}

void r5g6b5ToR8g8b8(const u8* s, u8* d) {
    const u16 v = core::readLE16(s);
    d[0] = static_cast<u8>(((v >> 11) & 0x1Fu) << 3);
    // Green has six bits here and shifts by two, so its 63 becomes 252 while a full red or blue
    // becomes 248.
    d[1] = static_cast<u8>(((v >> 5) & 0x3Fu) << 2);
    d[2] = static_cast<u8>((v & 0x1Fu) << 3);
}

void r5g6b5ToA8r8g8b8(const u8* s, u8* d) { core::writeLE32(d, pixel::R5G6B5toA8R8G8B8(core::readLE16(s))); }

// The source has no alpha, so the pixel is made fully opaque: bytes 0x11, 0x22, 0x33 give
// 0xFF112233.
u32 rgbBytes(const u8* s) {
    return 0xFF000000u | (static_cast<u32>(s[0]) << 16) | (static_cast<u32>(s[1]) << 8) | s[2];
}

void r8g8b8ToA1r5g5b5(const u8* s, u8* d) { core::writeLE16(d, pixel::A8R8G8B8toA1R5G5B5(rgbBytes(s))); }
void r8g8b8ToR5g6b5(const u8* s, u8* d) { core::writeLE16(d, pixel::A8R8G8B8toR5G6B5(rgbBytes(s))); }
void r8g8b8ToA8r8g8b8(const u8* s, u8* d) { core::writeLE32(d, rgbBytes(s)); }

void a8r8g8b8ToA1r5g5b5(const u8* s, u8* d) { core::writeLE16(d, pixel::A8R8G8B8toA1R5G5B5(core::readLE32(s))); }
void a8r8g8b8ToA4r4g4b4(const u8* s, u8* d) { core::writeLE16(d, pixel::A8R8G8B8toA4R4G4B4(core::readLE32(s))); }
void a8r8g8b8ToR5g6b5(const u8* s, u8* d) { core::writeLE16(d, pixel::A8R8G8B8toR5G6B5(core::readLE32(s))); }

void a8r8g8b8ToR8g8b8(const u8* s, u8* d) {
    const u32 v = core::readLE32(s);
    // The casts keep the low eight bits, so 0x80112233 is stored as 0x11, 0x22, 0x33 and its alpha
    // is lost.
    d[0] = static_cast<u8>(v >> 16);
    d[1] = static_cast<u8>(v >> 8);
    d[2] = static_cast<u8>(v);
}

// --- the pairs with A4R4G4B4 on one side, through A8R8G8B8 ------------------

void a4r4g4b4ToA8r8g8b8(const u8* s, u8* d) { core::writeLE32(d, pixel::A4R4G4B4toA8R8G8B8(core::readLE16(s))); }

// Joins two routines into one with the signature the table needs. First must write and Second must
// read an A8R8G8B8 pixel, as the temporary holds just four bytes.
template <ConvertOne First, ConvertOne Second>
void throughA8r8g8b8(const u8* s, u8* d) {
    u8 wide[4];
    First(s, wide);
    Second(wide, d);
}

struct SConversionRow {
    ColorFormat source;
    ColorFormat destination;
    ConvertOne convert;
};

// The 20 rows hold each ordered pair of two different formats once. A new format needs rows in
// both directions with each existing one, or convertPixels returns false for the pair.
const SConversionRow ConversionRows[] = {
    {ColorFormat::A1R5G5B5, ColorFormat::R5G6B5, a1r5g5b5ToR5g6b5},
    {ColorFormat::A1R5G5B5, ColorFormat::R8G8B8, a1r5g5b5ToR8g8b8},
    {ColorFormat::A1R5G5B5, ColorFormat::A8R8G8B8, a1r5g5b5ToA8r8g8b8},
    {ColorFormat::R5G6B5, ColorFormat::A1R5G5B5, r5g6b5ToA1r5g5b5},
    {ColorFormat::R5G6B5, ColorFormat::R8G8B8, r5g6b5ToR8g8b8},
    {ColorFormat::R5G6B5, ColorFormat::A8R8G8B8, r5g6b5ToA8r8g8b8},
    {ColorFormat::R8G8B8, ColorFormat::A1R5G5B5, r8g8b8ToA1r5g5b5},
    {ColorFormat::R8G8B8, ColorFormat::R5G6B5, r8g8b8ToR5g6b5},
    {ColorFormat::R8G8B8, ColorFormat::A8R8G8B8, r8g8b8ToA8r8g8b8},
    {ColorFormat::A8R8G8B8, ColorFormat::A1R5G5B5, a8r8g8b8ToA1r5g5b5},
    {ColorFormat::A8R8G8B8, ColorFormat::A4R4G4B4, a8r8g8b8ToA4r4g4b4},
    {ColorFormat::A8R8G8B8, ColorFormat::R5G6B5, a8r8g8b8ToR5g6b5},
    {ColorFormat::A8R8G8B8, ColorFormat::R8G8B8, a8r8g8b8ToR8g8b8},
    // A4R4G4B4 images have no direct routines; without these rows an
    // A4R4G4B4 image could not be shown or scaled into any other format.
    {ColorFormat::A4R4G4B4, ColorFormat::A8R8G8B8, a4r4g4b4ToA8r8g8b8},
    {ColorFormat::A4R4G4B4, ColorFormat::A1R5G5B5, throughA8r8g8b8<a4r4g4b4ToA8r8g8b8, a8r8g8b8ToA1r5g5b5>},
    {ColorFormat::A4R4G4B4, ColorFormat::R5G6B5, throughA8r8g8b8<a4r4g4b4ToA8r8g8b8, a8r8g8b8ToR5g6b5>},
    {ColorFormat::A4R4G4B4, ColorFormat::R8G8B8, throughA8r8g8b8<a4r4g4b4ToA8r8g8b8, a8r8g8b8ToR8g8b8>},
    {ColorFormat::A1R5G5B5, ColorFormat::A4R4G4B4, throughA8r8g8b8<a1r5g5b5ToA8r8g8b8, a8r8g8b8ToA4r4g4b4>},
    {ColorFormat::R5G6B5, ColorFormat::A4R4G4B4, throughA8r8g8b8<r5g6b5ToA8r8g8b8, a8r8g8b8ToA4r4g4b4>},
    {ColorFormat::R8G8B8, ColorFormat::A4R4G4B4, throughA8r8g8b8<r8g8b8ToA8r8g8b8, a8r8g8b8ToA4r4g4b4>},
};

// Equal formats have no row and give null, so convertPixels has to deal with them before it calls
// this.
ConvertOne findConversion(ColorFormat source, ColorFormat destination) {
    for (const SConversionRow& row : ConversionRows)
        if (row.source == source && row.destination == destination)
            return row.convert;
    return nullptr;
}

} // namespace

bool CPixelFormatConverter::convertPixels(
    const void* source, ColorFormat sourceFormat, s32 count, void* destination, ColorFormat destinationFormat) {
    // All arguments are checked before the first write. Refusing counts below 1 also keeps the
    // cast to size_t from turning a negative count into a huge size.
    if (!source || !destination || count < 1 || !isValidColorFormat(sourceFormat) ||
        !isValidColorFormat(destinationFormat))
        return false;
    const u32 sourceBytes = getBytesPerPixel(sourceFormat);
    const u32 destinationBytes = getBytesPerPixel(destinationFormat);
    if (sourceFormat == destinationFormat) {
        // memmove, because runs of the same format are allowed to overlap.
        std::memmove(destination, source, static_cast<size_t>(count) * sourceBytes);
        return true;
    }
    const ConvertOne convert = findConversion(sourceFormat, destinationFormat);
    if (!convert)
        return false;
    const u8* s = static_cast<const u8*>(source);
    u8* d = static_cast<u8*>(destination);
    // Each pointer advances by its own format's pixel size. Going from 2-byte to 4-byte pixels in
    // place would overwrite source pixels not yet read, hence the ban on overlap here.
    for (s32 i = 0; i < count; ++i, s += sourceBytes, d += destinationBytes)
        convert(s, d);
    return true;
}

} // namespace qen
