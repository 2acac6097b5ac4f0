#include "scene/VideoLinks.h"

// Stand-ins until the video driver interface is built: remove this file when
// the driver's source defines the functions of VideoLinks.h.

namespace qen {

void flushVideoQuadBatch(IVideoDriver*) {}

void getVideoClipping(IVideoDriver*, core::rect<s32>& clip, bool& enabled) {
    clip = core::rect<s32>();
    enabled = false;
}

void setVideoClipping(IVideoDriver*, const core::rect<s32>&, bool) {}

} // namespace qen
