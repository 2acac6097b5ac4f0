/*
 * Builds, owns and edits a pixel buffer in main memory, and converts or scales it into other
 * buffers. A constructor has accept check the format and size and fix the layout before the buffer
 * is allocated or adopted. A refusal leaves Data null, and the pixel methods then stop at their
 * bounds or null checks. The create functions wrap the constructors and turn such an object into
 * null. Conversion goes to Blit, or pixel by pixel to CPixelFormatConverter when copyToScaling
 * writes to foreign memory.
 */
#include "video/CSoftwareImage.h"

#include "core/Log.h"
#include "video/Blit.h"
#include "video/CPixelFormatConverter.h"

#include <cstring>

namespace qen {

namespace {

// Wraps a constructor's result: null in place of a refused image.
CSoftwareImage* keepValid(CSoftwareImage* image) {
    // The object is fresh, so its one reference is the creator's; releasing it destroys the
    // refused image before anyone else can see it.
    if (image->isValid())
        return image;
    image->releaseRef();
    return nullptr;
}

} // namespace

// Both limits apply: 16384 x 16384 at four bytes a pixel passes the side test but needs 1073741824
// bytes and gives 0, while 8192 x 8192 needs 268435456, exactly MaxDataBytes, and is accepted.
u64 CSoftwareImage::getAcceptedDataSize(ColorFormat format, const core::size2du& size) {
    if (!isValidColorFormat(format) || size.Width == 0 || size.Height == 0 || size.Width > MaxSideLength ||
        size.Height > MaxSideLength)
        return 0;
    const u64 bytes = static_cast<u64>(size.Width) * size.Height * qen::getBytesPerPixel(format);
    return bytes <= MaxDataBytes ? bytes : 0;
}

CSoftwareImage::CSoftwareImage(const SContentKey& key, ColorFormat format, const core::size2du& size)
    : IContent(key), Format(format) {
    setContentFlags(ECF_SHARED);
    if (!accept(format, size))
        return;
    // Zero-filled, so that a decoder or blit that stops early leaves black
    // transparent pixels rather than whatever the heap held.
    Data = new u8[getDataSize()]();
}

CSoftwareImage::CSoftwareImage(const SContentKey& key,
                               ColorFormat format,
                               const core::size2du& size,
                               void* data,
                               bool ownForeignMemory,
                               bool deleteMemory)
    : IContent(key), Format(format) {
    setContentFlags(ECF_SHARED);
    u8* bytes = static_cast<u8*>(data);
    // Tested ahead of accept, so a missing buffer gets its own log line and the branch below has a
    // real buffer to free.
    if (!bytes) {
        core::log(ELL_ERROR, "Refused an image of %u x %u pixels without pixel data", size.Width, size.Height);
        return;
    }
    // The destructor cannot free a handed-over buffer here, because Data is still null at this
    // point; it has to go before the constructor returns.
    if (!accept(format, size)) {
        if (ownForeignMemory && deleteMemory)
            delete[] bytes;
        return;
    }
    // With deleteMemory false the image only borrows the buffer, so the caller must keep it alive
    // for as long as the image is used.
    if (ownForeignMemory) {
        Data = bytes;
        DeleteMemory = deleteMemory;
        return;
    }
    // The copy belongs to the image whatever deleteMemory says: nobody else
    // knows of it, so not freeing it would only leak.
    Data = new u8[getDataSize()];
    std::memcpy(Data, bytes, getDataSize());
}

CSoftwareImage::CSoftwareImage(const SContentKey& key, ColorFormat format, const CSoftwareImage* source)
    : IContent(key), Format(format) {
    setContentFlags(ECF_SHARED);
    if (!source || !source->isValid()) {
        core::log(ELL_ERROR, "Refused to convert a missing image");
        return;
    }
    if (!accept(format, source->getSize()))
        return;
    Data = new u8[getDataSize()]();
    // Blit writes through this image's own layout and Data, so it has to follow both accept and
    // the allocation.
    Blit(BlitOperation::Copy, this, nullptr, nullptr, source, nullptr, core::color(0));
}

CSoftwareImage::~CSoftwareImage() {
    // A refused image has a null Data, for which delete[] does nothing; a borrowed buffer is left
    // to its owner.
    if (DeleteMemory)
        delete[] Data;
}

CSoftwareImage* CSoftwareImage::create(const SContentKey& key, ColorFormat format, const core::size2du& size) {
    return keepValid(new CSoftwareImage(key, format, size));
}

CSoftwareImage* CSoftwareImage::create(const SContentKey& key,
                                       ColorFormat format,
                                       const core::size2du& size,
                                       void* data,
                                       bool ownForeignMemory,
                                       bool deleteMemory) {
    return keepValid(new CSoftwareImage(key, format, size, data, ownForeignMemory, deleteMemory));
}

CSoftwareImage* CSoftwareImage::create(const SContentKey& key, ColorFormat format, const CSoftwareImage* source) {
    return keepValid(new CSoftwareImage(key, format, source));
}

// Sets the layout in either outcome. On a refusal the 0 x 0 size makes Pitch and getDataSize 0, so
// callers must return before they allocate.
bool CSoftwareImage::accept(ColorFormat format, const core::size2du& size) {
    if (getAcceptedDataSize(format, size) == 0) {
        core::log(ELL_ERROR,
                  "Refused an image of %u x %u pixels in colour format %u: at most %u pixels a side "
                  "and %llu bytes",
                  size.Width,
                  size.Height,
                  static_cast<u32>(format),
                  MaxSideLength,
                  static_cast<unsigned long long>(MaxDataBytes));
        setLayout(format, core::size2du(0, 0));
        return false;
    }
    setLayout(format, size);
    return true;
}

// Keeps the derived fields in step: a width of 100 at 32 bits a pixel gives 4 bytes per pixel and
// a pitch of 400. Buffer size and pixel offsets both come from these values, so changing them
// under an existing buffer would break access to it.
void CSoftwareImage::setLayout(ColorFormat format, const core::size2du& size) {
    Format = format;
    Size = size;
    BitsPerPixel = qen::getBitsPerPixel(format);
    BytesPerPixel = BitsPerPixel / 8;
    Pitch = BytesPerPixel * size.Width;
}

void CSoftwareImage::setMargins(s32 beforeX, s32 beforeY, s32 afterX, s32 afterY) {
    MarginBeforeX = beforeX;
    MarginBeforeY = beforeY;
    MarginAfterX = afterX;
    MarginAfterY = afterY;
}

// The unsigned comparison also catches a negative coordinate that was converted to u32. With a
// pitch of 400 and 4 bytes per pixel, pixel (3, 2) lies at offset 2 * 400 + 3 * 4 = 812.
core::color CSoftwareImage::getPixel(u32 x, u32 y) const {
    if (x >= Size.Width || y >= Size.Height)
        return core::color(0);
    return core::color(
        pixel::read(Data + static_cast<size_t>(y) * Pitch + static_cast<size_t>(x) * BytesPerPixel, Format));
}

void CSoftwareImage::setPixel(u32 x, u32 y, core::color c) {
    if (x >= Size.Width || y >= Size.Height)
        return;
    pixel::write(Data + static_cast<size_t>(y) * Pitch + static_cast<size_t>(x) * BytesPerPixel, Format, c.value);
}

void CSoftwareImage::fill(core::color c) {
    if (!Data)
        return;
    // One pixel in the image's format, repeated over the buffer.
    u8 value[4] = {0, 0, 0, 0};
    pixel::write(value, Format, c.value);
    // Rows have no padding, so the size is a whole multiple of BytesPerPixel and the last copy
    // ends exactly at the end of the buffer.
    const size_t bytes = static_cast<size_t>(getDataSize());
    for (size_t at = 0; at < bytes; at += BytesPerPixel)
        std::memcpy(Data + at, value, BytesPerPixel);
}

void CSoftwareImage::copyTo(CSoftwareImage* target, const core::vector2di& position) const {
    Blit(BlitOperation::Copy, target, nullptr, &position, this, nullptr, core::color(0));
}

bool CSoftwareImage::copyToScaling(void* target, s32 width, s32 height, ColorFormat format, u32 pitch) const {
    if (!target || width <= 0 || height <= 0 || !Data)
        return false;
    const u32 targetBytesPerPixel = qen::getBytesPerPixel(format);
    if (targetBytesPerPixel == 0)
        return false;
    const size_t rowBytes = static_cast<size_t>(width) * targetBytesPerPixel;
    if (pitch == 0)
        pitch = static_cast<u32>(rowBytes);
    if (pitch < rowBytes) {
        core::log(
            ELL_ERROR, "Refused to copy an image into rows of %u bytes: %d pixels need %zu", pitch, width, rowBytes);
        return false;
    }
    u8* out = static_cast<u8*>(target);

    if (format == Format && Size == core::size2du(static_cast<u32>(width), static_cast<u32>(height))) {
        // Equal pitches mean that neither side has padding, so one block copy covers all rows.
        if (pitch == Pitch) {
            std::memcpy(out, Data, static_cast<size_t>(getDataSize()));
            return true;
        }
        // Three pixels of 4 bytes with a target pitch of 16 copy 12 bytes and clear the remaining
        // 4 in each row.
        for (u32 y = 0; y < Size.Height; ++y) {
            u8* row = out + static_cast<size_t>(y) * pitch;
            std::memcpy(row, Data + static_cast<size_t>(y) * Pitch, rowBytes);
            std::memset(row + rowBytes, 0, pitch - rowBytes);
        }
        return true;
    }

    // Nearest neighbour. The accumulated float steps may round up to the
    // image's edge on large targets, so the sampled coordinate is held inside.
    const f32 stepX = static_cast<f32>(Size.Width) / static_cast<f32>(width);
    const f32 stepY = static_cast<f32>(Size.Height) / static_cast<f32>(height);
    const u32 lastX = Size.Width - 1;
    const u32 lastY = Size.Height - 1;
    bool converted = true;
    f32 sourceY = 0.0f;
    // Four source rows into two target rows give a step of 2 and sample rows 0 and 2; two into
    // four give 0.5 and sample 0, 0, 1, 1. Columns work the same way. Unlike the straight copy,
    // this path leaves the bytes behind each target row untouched.
    for (s32 y = 0; y < height; ++y, sourceY += stepY) {
        const u32 sy = static_cast<u32>(sourceY) < lastY ? static_cast<u32>(sourceY) : lastY;
        const u8* sourceRow = Data + static_cast<size_t>(sy) * Pitch;
        u8* targetPixel = out + static_cast<size_t>(y) * pitch;
        f32 sourceX = 0.0f;
        for (s32 x = 0; x < width; ++x, sourceX += stepX, targetPixel += targetBytesPerPixel) {
            const u32 sx = static_cast<u32>(sourceX) < lastX ? static_cast<u32>(sourceX) : lastX;
            // One failed conversion makes the final result false, but the loop still goes through
            // the remaining pixels.
            converted &= CPixelFormatConverter::convertPixels(
                sourceRow + static_cast<size_t>(sx) * BytesPerPixel, Format, 1, targetPixel, format);
        }
    }
    return converted;
}

} // namespace qen
