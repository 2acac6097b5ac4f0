#pragma once

#include "core/Types.h"

namespace qen {

class CSoftwareImage;
class ICursor;

// Installs a software image as the device's pointer with its hot spot; the
// image may be in any colour format (the cursor takes A8R8G8B8 pixels, so
// other formats are converted first). A null image restores the system
// arrow. Nothing without a cursor.
void setCursorImage(ICursor* cursor, const CSoftwareImage* image, s32 hotX, s32 hotY);

} // namespace qen
