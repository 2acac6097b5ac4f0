/*
 * Checks pixel conversion between five color formats along three paths: reading and writing single
 * pixels, copying whole images by constructor or Blit, and converting a run of raw pixels. Tables
 * pair a raw source value with the exact result, and storeRaw and loadRaw carry those values to
 * and from bytes in memory. Image copies and the run converter have separate tables because they
 * widen 5- and 6-bit channels differently.
 */
#include "core/refptr.h"
#include "video/Blit.h"
#include "video/CPixelFormatConverter.h"
#include "video/CSoftwareImage.h"
#include "video/ColorFormat.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qen;

namespace {

using CF = ColorFormat;
// Images made here are not named content.
const SContentKey NoKey;

// Used in failure messages. The enum value serves as the index, so the names must stand in enum
// order, and the check comes first to keep an unknown value from reading past the array.
const char* formatName(CF format) {
    static const char* const names[] = {"A1R5G5B5", "A4R4G4B4", "R5G6B5", "R8G8B8", "A8R8G8B8"};
    return isValidColorFormat(format) ? names[static_cast<u32>(format)] : "unknown";
}

// Raw pixel values as written in the tables: 16- and 32-bit words, and
// 0xRRGGBB for the three bytes of R8G8B8.
void storeRaw(u8* p, CF format, u32 raw) {
    switch (getBytesPerPixel(format)) {
    // The low byte goes first whatever the host's byte order: 0xFE08 is stored as 08, FE.
    case 2:
        p[0] = u8(raw);
        p[1] = u8(raw >> 8);
        break;
    // Here the high byte goes first, unlike the other sizes: 0x112233 is stored as 11, 22, 33,
    // which is red, green, blue.
    case 3:
        p[0] = u8(raw >> 16);
        p[1] = u8(raw >> 8);
        p[2] = u8(raw);
        break;
    case 4:
        p[0] = u8(raw);
        p[1] = u8(raw >> 8);
        p[2] = u8(raw >> 16);
        p[3] = u8(raw >> 24);
        break;
    }
}

// The inverse of storeRaw: a value stored and loaded in the same format comes back unchanged. A
// pixel size other than 2, 3 or 4 gives 0.
u32 loadRaw(const u8* p, CF format) {
    switch (getBytesPerPixel(format)) {
    case 2:
        return p[0] | (p[1] << 8);
    case 3:
        return (u32(p[0]) << 16) | (p[1] << 8) | p[2];
    case 4:
        // The top byte is cast before the shift because it would otherwise be promoted to a signed
        // int, where 0x80 shifted by 24 does not fit.
        return p[0] | (p[1] << 8) | (p[2] << 16) | (u32(p[3]) << 24);
    }
    return 0;
}

TEST(ColorFormat, BitsPerPixel) {
    EXPECT_EQ(getBitsPerPixel(CF::A1R5G5B5), 16u);
    EXPECT_EQ(getBitsPerPixel(CF::A4R4G4B4), 16u);
    EXPECT_EQ(getBitsPerPixel(CF::R5G6B5), 16u);
    EXPECT_EQ(getBitsPerPixel(CF::R8G8B8), 24u);
    EXPECT_EQ(getBitsPerPixel(CF::A8R8G8B8), 32u);
    // The valid values are 0 to 4, so 5 is the first one past the end; it must give 0 bits.
    EXPECT_EQ(getBitsPerPixel(static_cast<CF>(5)), 0u);
}

// Serves both directions: the read test turns raw into argb, the write test argb into raw.
struct ReadCase {
    CF format;
    u32 raw;
    u32 argb;
};

TEST(ColorFormat, GetPixelWidensToA8R8G8B8) {
    // A1R5G5B5 fills the low bits by repeating the high ones: in 0xFE08 green is 10000, which
    // becomes 10000100 or 0x84. R5G6B5 and A4R4G4B4 are only shifted, so full red in R5G6B5 reads
    // as 0xF8, not 0xFF. Formats without alpha read as opaque.
    const ReadCase cases[] = {
        {CF::A1R5G5B5, 0xFFFF, 0xFFFFFFFF},
        {CF::A1R5G5B5, 0x7FFF, 0x00FFFFFF},
        {CF::A1R5G5B5, 0xFE08, 0xFFFF8442},
        {CF::R5G6B5, 0xFFFF, 0xFFF8FCF8},
        {CF::R5G6B5, 0xFC08, 0xFFF88040},
        {CF::A4R4G4B4, 0xFFFF, 0xF0F0F0F0},
        {CF::A4R4G4B4, 0x8F84, 0x80F08040},
        {CF::R8G8B8, 0x112233, 0xFF112233},
        {CF::A8R8G8B8, 0x80FF8040, 0x80FF8040},
    };
    for (const ReadCase& c : cases) {
        u8 raw[4] = {};
        storeRaw(raw, c.format, c.raw);
        CSoftwareImage image(NoKey, c.format, core::size2du(1, 1), raw, false);
        EXPECT_EQ(image.getPixel(0, 0).value, c.argb) << formatName(c.format) << " " << std::hex << c.raw;
    }
}

TEST(ColorFormat, SetPixelKeepsTheTopBitsOfEachChannel) {
    // Low bits are cut off, not rounded. For A1R5G5B5, 0x80FF8040 gives alpha 1, red 31, green 16
    // and blue 8, which pack to 0xFE08. Alpha 0x7F lacks the top bit and becomes 0, hence 0x7E08.
    const ReadCase cases[] = {
        {CF::A1R5G5B5, 0xFE08, 0x80FF8040},
        {CF::A1R5G5B5, 0x7E08, 0x7FFF8040},
        {CF::A4R4G4B4, 0x8F84, 0x80FF8040},
        {CF::R5G6B5, 0xFC08, 0x80FF8040},
        {CF::R8G8B8, 0x112233, 0xFF112233},
        {CF::A8R8G8B8, 0x80FF8040, 0x80FF8040},
    };
    for (const ReadCase& c : cases) {
        // Two pixels wide so that the write goes to the second one; the first must keep the zero
        // it was created with, which catches a wrong offset or a write that is too wide.
        CSoftwareImage image(NoKey, c.format, core::size2du(2, 1));
        image.setPixel(1, 0, core::color(c.argb));
        EXPECT_EQ(loadRaw(image.getData() + image.getBytesPerPixel(), c.format), c.raw) << formatName(c.format);
        EXPECT_EQ(loadRaw(image.getData(), c.format), 0u) << formatName(c.format) << ": neighbour untouched";
    }
    CSoftwareImage rgb(NoKey, CF::R8G8B8, core::size2du(1, 1));
    rgb.setPixel(0, 0, core::color(0xFF112233));
    // Compares the bytes directly. Going through loadRaw would tie the check to the helper's own
    // idea of the byte order.
    const u8 expected[3] = {0x11, 0x22, 0x33};
    EXPECT_EQ(std::memcmp(rgb.getData(), expected, 3), 0);
}

// One source pixel per format and what an image copy makes of it in every
// format. The source values are picked so that every channel survives
// narrowing in a visible way.
struct ConvertCase {
    CF source;
    u32 sourceRaw;
    CF destination;
    u32 destinationRaw;
};

// Each pair of formats needs at least one row, same-format pairs included. As an example of
// widening, 0xFE08 to R5G6B5 takes green from 10000 to 100001 by repeating its top bit, giving
// 0xFC28. As one of narrowing, 0x8F84 to A1R5G5B5 gives alpha 1, red 30, green 16 and blue 8,
// which is 0xFA08.
const ConvertCase ImageConversions[] = {
    {CF::A1R5G5B5, 0xFE08, CF::A1R5G5B5, 0xFE08},         {CF::A1R5G5B5, 0xFE08, CF::A4R4G4B4, 0xFF84},
    {CF::A1R5G5B5, 0xFE08, CF::R5G6B5, 0xFC28},           {CF::A1R5G5B5, 0xFE08, CF::R8G8B8, 0xFF8442},
    {CF::A1R5G5B5, 0xFE08, CF::A8R8G8B8, 0xFFFF8442},     {CF::A1R5G5B5, 0x7FFF, CF::A8R8G8B8, 0x00FFFFFF},
    {CF::A4R4G4B4, 0x8F84, CF::A1R5G5B5, 0xFA08},         {CF::A4R4G4B4, 0x8F84, CF::A4R4G4B4, 0x8F84},
    {CF::A4R4G4B4, 0x8F84, CF::R5G6B5, 0xF408},           {CF::A4R4G4B4, 0x8F84, CF::R8G8B8, 0xF08040},
    {CF::A4R4G4B4, 0x8F84, CF::A8R8G8B8, 0x80F08040},     {CF::R5G6B5, 0xFC08, CF::A1R5G5B5, 0xFE08},
    {CF::R5G6B5, 0x07E0, CF::A1R5G5B5, 0x83E0}, // green loses its lowest bit
    {CF::R5G6B5, 0xFC08, CF::A4R4G4B4, 0xFF84},           {CF::R5G6B5, 0xFC08, CF::R5G6B5, 0xFC08},
    {CF::R5G6B5, 0xFC08, CF::R8G8B8, 0xF88040},           {CF::R5G6B5, 0xFC08, CF::A8R8G8B8, 0xFFF88040},
    {CF::R8G8B8, 0xFF8040, CF::A1R5G5B5, 0xFE08},         {CF::R8G8B8, 0xFF8040, CF::A4R4G4B4, 0xFF84},
    {CF::R8G8B8, 0xFF8040, CF::R5G6B5, 0xFC08},           {CF::R8G8B8, 0xFF8040, CF::R8G8B8, 0xFF8040},
    {CF::R8G8B8, 0x112233, CF::A8R8G8B8, 0xFF112233},     {CF::A8R8G8B8, 0x80FF8040, CF::A1R5G5B5, 0xFE08},
    {CF::A8R8G8B8, 0x7FFF8040, CF::A1R5G5B5, 0x7E08},     {CF::A8R8G8B8, 0x80FF8040, CF::A4R4G4B4, 0x8F84},
    {CF::A8R8G8B8, 0x80FF8040, CF::R5G6B5, 0xFC08},       {CF::A8R8G8B8, 0x80FF8040, CF::R8G8B8, 0xFF8040},
    {CF::A8R8G8B8, 0x80FF8040, CF::A8R8G8B8, 0x80FF8040},
};

// The caller owns the returned reference. Pixels are written back to back, so the helper relies on
// rows without padding.
CSoftwareImage* makeUniformImage(CF format, u32 raw, u32 width, u32 height) {
    CSoftwareImage* image = CSoftwareImage::create(NoKey, format, core::size2du(width, height));
    for (u32 i = 0; i < width * height; ++i)
        storeRaw(image->getData() + i * image->getBytesPerPixel(), format, raw);
    return image;
}

TEST(ColorConvert, ConvertingConstructorCoversEveryPairOfFormats) {
    // Marks the pairs that have a row, so that the loops at the end fail for a missing one. Adding
    // a format therefore calls for new rows in the table.
    bool seen[ColorFormatCount][ColorFormatCount] = {};
    for (const ConvertCase& c : ImageConversions) {
        seen[static_cast<u32>(c.source)][static_cast<u32>(c.destination)] = true;
        core::refptr<CSoftwareImage> source(makeUniformImage(c.source, c.sourceRaw, 3, 2));
        CSoftwareImage converted(NoKey, c.destination, source.get());
        ASSERT_TRUE(converted.isValid());
        EXPECT_EQ(converted.getSize(), core::size2du(3, 2));
        // All pixels of the 3 by 2 image hold the same value, so one expected result serves for
        // the six of them.
        for (u32 i = 0; i < 6; ++i)
            EXPECT_EQ(loadRaw(converted.getData() + i * converted.getBytesPerPixel(), c.destination), c.destinationRaw)
                << formatName(c.source) << " -> " << formatName(c.destination) << " pixel " << i;
    }
    for (u32 s = 0; s < ColorFormatCount; ++s)
        for (u32 d = 0; d < ColorFormatCount; ++d)
            EXPECT_TRUE(seen[s][d]) << formatName(CF(s)) << " -> " << formatName(CF(d)) << " has no case";
}

TEST(ColorConvert, CopyIntoAnImageConvertsWithBlit) {
    for (const ConvertCase& c : ImageConversions) {
        core::refptr<CSoftwareImage> source(makeUniformImage(c.source, c.sourceRaw, 2, 2));
        core::refptr<CSoftwareImage> target(CSoftwareImage::create(NoKey, c.destination, core::size2du(4, 1)));
        // The 2 by 2 source is placed at column 1 of a target that is 4 by 1. Its second row falls
        // outside and is clipped; columns 1 and 2 receive the result, while 0 and 3 must stay
        // zero.
        const core::vector2di position(1, 0);
        EXPECT_TRUE(Blit(BlitOperation::Copy, target.get(), nullptr, &position, source.get(), nullptr, core::color(0)));
        const u32 bpp = target->getBytesPerPixel();
        EXPECT_EQ(loadRaw(target->getData(), c.destination), 0u);
        EXPECT_EQ(loadRaw(target->getData() + bpp, c.destination), c.destinationRaw)
            << formatName(c.source) << " -> " << formatName(c.destination);
        EXPECT_EQ(loadRaw(target->getData() + 2 * bpp, c.destination), c.destinationRaw);
        EXPECT_EQ(loadRaw(target->getData() + 3 * bpp, c.destination), 0u);
    }
}

// The run converter widens by shifting alone, so its results differ from the
// image copies above where a 5- or 6-bit channel is widened.
const ConvertCase RunConversions[] = {
    {CF::A1R5G5B5, 0xFE08, CF::R5G6B5, 0xFC08},       {CF::A1R5G5B5, 0xFFFF, CF::R8G8B8, 0xF8F8F8},
    {CF::A1R5G5B5, 0xFFFF, CF::A8R8G8B8, 0xFFFFFFFF}, {CF::A1R5G5B5, 0xFE08, CF::A4R4G4B4, 0xFF84},
    {CF::A1R5G5B5, 0x1234, CF::A1R5G5B5, 0x1234},     {CF::R5G6B5, 0xFC08, CF::A1R5G5B5, 0xFE08},
    {CF::R5G6B5, 0xFFFF, CF::R8G8B8, 0xF8FCF8},       {CF::R5G6B5, 0xFFFF, CF::A8R8G8B8, 0xFFF8FCF8},
    {CF::R5G6B5, 0xFFFF, CF::A4R4G4B4, 0xFFFF},       {CF::R8G8B8, 0xFF8040, CF::A1R5G5B5, 0xFE08},
    {CF::R8G8B8, 0xFF8040, CF::R5G6B5, 0xFC08},       {CF::R8G8B8, 0x112233, CF::A8R8G8B8, 0xFF112233},
    {CF::R8G8B8, 0xFF8040, CF::A4R4G4B4, 0xFF84},     {CF::A8R8G8B8, 0x80FF8040, CF::A1R5G5B5, 0xFE08},
    {CF::A8R8G8B8, 0x80FF8040, CF::A4R4G4B4, 0x8F84}, {CF::A8R8G8B8, 0x80FF8040, CF::R5G6B5, 0xFC08},
    {CF::A8R8G8B8, 0x80FF8040, CF::R8G8B8, 0xFF8040}, {CF::A4R4G4B4, 0xFFFF, CF::A8R8G8B8, 0xF0F0F0F0},
    {CF::A4R4G4B4, 0x8F84, CF::A1R5G5B5, 0xFA08},     {CF::A4R4G4B4, 0x8F84, CF::R5G6B5, 0xF408},
    {CF::A4R4G4B4, 0x8F84, CF::R8G8B8, 0xF08040},
};

TEST(ColorConvert, RunConverterConvertsEveryPixelOfTheRun) {
    constexpr s32 Count = 3;
    for (const ConvertCase& c : RunConversions) {
        u8 source[4 * Count];
        // The room is for the widest format, 4 bytes a pixel, plus 4 spare bytes. The fill with
        // 0xAA makes a write beyond the run visible.
        u8 destination[4 * Count + 4];
        std::memset(destination, 0xAA, sizeof(destination));
        for (s32 i = 0; i < Count; ++i)
            storeRaw(source + i * getBytesPerPixel(c.source), c.source, c.sourceRaw);
        ASSERT_TRUE(CPixelFormatConverter::convertPixels(source, c.source, Count, destination, c.destination))
            << formatName(c.source) << " -> " << formatName(c.destination);
        const u32 bpp = getBytesPerPixel(c.destination);
        for (s32 i = 0; i < Count; ++i)
            EXPECT_EQ(loadRaw(destination + i * bpp, c.destination), c.destinationRaw)
                << formatName(c.source) << " -> " << formatName(c.destination) << " pixel " << i;
        // The first byte behind the run: index 6 for the 16-bit formats, 9 for R8G8B8 and 12 for
        // A8R8G8B8, each within the 16 bytes of the buffer.
        EXPECT_EQ(destination[Count * bpp], 0xAA) << "wrote past the run";
    }
}

TEST(ColorConvert, RunConverterRefusesWhatItCannotConvert) {
    u8 source[4] = {1, 2, 3, 4};
    u8 destination[4] = {9, 9, 9, 9};
    const u8 untouched[4] = {9, 9, 9, 9};
    // One thing is wrong in each call: an unknown source format, an unknown destination format, a
    // count of zero, then a null source. An empty run thus counts as a refusal, not as success.
    EXPECT_FALSE(CPixelFormatConverter::convertPixels(source, static_cast<CF>(9), 1, destination, CF::A8R8G8B8));
    EXPECT_FALSE(CPixelFormatConverter::convertPixels(source, CF::A8R8G8B8, 1, destination, static_cast<CF>(9)));
    EXPECT_FALSE(CPixelFormatConverter::convertPixels(source, CF::A8R8G8B8, 0, destination, CF::R5G6B5));
    EXPECT_FALSE(CPixelFormatConverter::convertPixels(nullptr, CF::A8R8G8B8, 1, destination, CF::R5G6B5));
    // A refusal must leave the destination as it was, so its bytes are compared once after the
    // four calls.
    EXPECT_EQ(std::memcmp(destination, untouched, 4), 0);
}

} // namespace
