#pragma once

#include "core/math/Rect.h"

namespace qen {

class IVideoDriver;

// What a node that clips its subtree needs of the video driver, reached
// through free functions so that nodes build before the driver interface
// exists. The driver's source defines these; until it arrives,
// VideoLinks.cpp holds stand-ins (no driver object exists before its class).

// Draws what the driver's 2D quad batch has gathered.
void flushVideoQuadBatch(IVideoDriver* driver);
// The driver's clip rectangle and whether clipping is on.
void getVideoClipping(IVideoDriver* driver, core::rect<s32>& clip, bool& enabled);
void setVideoClipping(IVideoDriver* driver, const core::rect<s32>& clip, bool enabled);

} // namespace qen
