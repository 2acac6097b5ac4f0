/*
 * Describes a software image to the cursor by size, pitch and pixel pointer, going through a
 * temporary copy when the format does not fit.
 */
#include "video/CursorImage.h"

#include "core/refptr.h"
#include "device/ICursor.h"
#include "video/CSoftwareImage.h"

namespace qen {

void setCursorImage(ICursor* cursor, const CSoftwareImage* image, s32 hotX, s32 hotY) {
    if (!cursor)
        return;
    if (!image) {
        cursor->setCursorImage(nullptr, hotX, hotY);
        return;
    }
    // Declared outside the branch because the descriptor only points into the pixels, so a
    // converted copy must live until the cursor call returns.
    core::refptr<CSoftwareImage> converted;
    const CSoftwareImage* pixels = image;
    // An image without data skips the conversion and reaches the cursor with null pixels.
    if (image->getColorFormat() != ColorFormat::A8R8G8B8 && image->getData()) {
        converted = new CSoftwareImage(SContentKey(), ColorFormat::A8R8G8B8, image);
        pixels = converted.get();
    }
    SCursorImage cursorImage;
    cursorImage.width = pixels->getSize().Width;
    cursorImage.height = pixels->getSize().Height;
    cursorImage.pitch = pixels->getPitch();
    cursorImage.pixels = pixels->getData();
    cursor->setCursorImage(&cursorImage, hotX, hotY);
}

} // namespace qen
