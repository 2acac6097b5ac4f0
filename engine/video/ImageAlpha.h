#pragma once

#include "core/containers/String.h"

namespace qen {

class CSoftwareImage;

// The container formats keep alpha as a separate grey image whose first byte
// per pixel (red of R8G8B8, blue of A8R8G8B8) is the alpha value. Copies those
// bytes into the alpha bytes of the A8R8G8B8 target. The two images must be
// the same size: otherwise, or for other formats, the target is left as it is
// and false returned with a log line naming the file.
bool mergeSeparateAlpha(CSoftwareImage* target, const CSoftwareImage* alpha, const core::stringw& fileName);

} // namespace qen
