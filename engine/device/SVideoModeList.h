#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"

namespace qen {

// One display mode: size in pixels and bits per pixel.
struct SVideoMode {
    s32 Width = 0;
    s32 Height = 0;
    s32 Depth = 0;

    bool operator==(const SVideoMode& o) const { return Width == o.Width && Height == o.Height && Depth == o.Depth; }
    bool operator!=(const SVideoMode& o) const { return !(*this == o); }
    // By width, then height, then depth.
    bool operator<(const SVideoMode& o) const {
        if (Width != o.Width)
            return Width < o.Width;
        if (Height != o.Height)
            return Height < o.Height;
        return Depth < o.Depth;
    }
};

// The display modes of the main screen, ascending and free of duplicates,
// plus the desktop mode now and at start-up. Owned by the device, which the
// platform fills once at creation; the application reads it. A display has
// a few dozen modes, so each addition simply sorts the list again.
class SVideoModeList : public CRefCounted {
public:
    // Adds the mode unless the same triple is present already.
    void addMode(const SVideoMode& mode);
    void addMode(s32 width, s32 height, s32 depth) { addMode(SVideoMode{width, height, depth}); }

    u32 getModeCount() const { return Modes.size(); }

    core::array<SVideoMode> Modes;
    // What the desktop uses now; read when going full screen.
    SVideoMode DesktopMode;
    // What the desktop used when the device was made.
    SVideoMode StartupDesktopMode;
};

} // namespace qen
