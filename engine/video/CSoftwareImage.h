#pragma once

#include "content/IContent.h"
#include "core/Types.h"
#include "core/math/Color.h"
#include "core/math/Size2d.h"
#include "core/math/Vector2d.h"
#include "video/ColorFormat.h"

namespace qen {

// The engine's CPU-side image: codecs decode into it, the driver makes
// textures and screenshots from it, the texture code scales it into mip
// levels. Rows are stored top row first without padding (pitch = width ×
// bytes per pixel). Reference counted; cached by the content manager as
// shared "imag" content, so it is never cloned.
//
// An image larger than MaxSideLength on a side or MaxDataBytes in all, of an
// unknown format or with no pixels is refused: it is built without data and
// with the size 0 × 0 (every operation on it does nothing) and one error line
// is logged. The create functions turn a refusal into a null result.
class CSoftwareImage : public IContent {
public:
    // Sizes come from files: these bounds keep a corrupt header from asking
    // for more memory than any texture could use.
    static constexpr u32 MaxSideLength = 16384;
    static constexpr u64 MaxDataBytes = 256ull * 1024 * 1024;

    // Every constructor takes the content key first; the image is shared
    // content (ECF_SHARED).

    // A new zero-filled image.
    CSoftwareImage(const SContentKey& key, ColorFormat format, const core::size2du& size);

    // With ownForeignMemory the image uses the caller's buffer of pitch ×
    // height bytes directly and frees it (delete[], so it must come from
    // new u8[]) when deleteMemory is set - also when the image is refused, as
    // the buffer was handed over. Without it the image copies the buffer into
    // one of its own, which it always frees.
    CSoftwareImage(const SContentKey& key,
                   ColorFormat format,
                   const core::size2du& size,
                   void* data,
                   bool ownForeignMemory,
                   bool deleteMemory = true);

    // An image of the source's size in the given format, converted from the
    // source with Blit (copy and convert). A missing or empty source gives a
    // refused image.
    CSoftwareImage(const SContentKey& key, ColorFormat format, const CSoftwareImage* source);

    ~CSoftwareImage() override;

    CSoftwareImage(const CSoftwareImage&) = delete;
    CSoftwareImage& operator=(const CSoftwareImage&) = delete;

    // The constructors above, returning null (after the log line) instead of
    // a refused image. The result carries one reference for the caller.
    static CSoftwareImage* create(const SContentKey& key, ColorFormat format, const core::size2du& size);
    static CSoftwareImage* create(const SContentKey& key,
                                  ColorFormat format,
                                  const core::size2du& size,
                                  void* data,
                                  bool ownForeignMemory,
                                  bool deleteMemory = true);
    static CSoftwareImage* create(const SContentKey& key, ColorFormat format, const CSoftwareImage* source);

    // The byte count of an image, or 0 when it would be refused.
    static u64 getAcceptedDataSize(ColorFormat format, const core::size2du& size);

    // False for a refused image.
    bool isValid() const { return Data != nullptr; }

    u32 getContentType() const override { return ECT_IMAGE; }
    // Images are shared content and never copied by the cache.
    IContent* clone() override { return nullptr; }

    u8* getData() { return Data; }
    const u8* getData() const { return Data; }
    const core::size2du& getSize() const { return Size; }
    ColorFormat getColorFormat() const { return Format; }
    u32 getBitsPerPixel() const { return BitsPerPixel; }
    u32 getBytesPerPixel() const { return BytesPerPixel; }
    u32 getPitch() const { return Pitch; }
    u64 getDataSize() const { return static_cast<u64>(Pitch) * Size.Height; }
    bool getDeleteMemory() const { return DeleteMemory; }

    // Transparent borders cut off an image by its packer; the texture keeps
    // them to place the image where it was drawn. All 0 unless set.
    void setMargins(s32 beforeX, s32 beforeY, s32 afterX, s32 afterY);
    s32 getMarginBeforeX() const { return MarginBeforeX; }
    s32 getMarginBeforeY() const { return MarginBeforeY; }
    s32 getMarginAfterX() const { return MarginAfterX; }
    s32 getMarginAfterY() const { return MarginAfterY; }

    // The pixel as A8R8G8B8; 0 outside the image.
    core::color getPixel(u32 x, u32 y) const;
    // Stores the colour converted to the image's format; ignored outside.
    void setPixel(u32 x, u32 y, core::color c);
    // Sets every pixel as setPixel would.
    void fill(core::color c);

    // Copies and converts the whole image into the target at the position,
    // clipped to the target.
    void copyTo(CSoftwareImage* target, const core::vector2di& position) const;

    // Copies the image into foreign memory of width × height pixels in the
    // format, rows pitch bytes apart (0: width × bytes per pixel). Same format
    // and size: a straight copy that zeroes the rest of each longer row;
    // otherwise nearest-neighbour scaling through CPixelFormatConverter. A
    // pitch shorter than a row is refused (false, logged); false also when
    // nothing was copied.
    bool copyToScaling(void* target, s32 width, s32 height, ColorFormat format, u32 pitch = 0) const;

private:
    void setLayout(ColorFormat format, const core::size2du& size);
    bool accept(ColorFormat format, const core::size2du& size);
    void refuse();

    u8* Data = nullptr;
    core::size2du Size;
    u32 BitsPerPixel = 0;
    u32 BytesPerPixel = 0;
    u32 Pitch = 0;
    ColorFormat Format;
    bool DeleteMemory = true;
    s32 MarginBeforeX = 0;
    s32 MarginBeforeY = 0;
    s32 MarginAfterX = 0;
    s32 MarginAfterY = 0;
};

} // namespace qen
