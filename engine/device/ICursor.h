#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/math/Vector2d.h"

namespace qen {

// The pixels of a cursor image: A8R8G8B8 words (core::color's layout), rows
// top first, `pitch` bytes apart. The cursor copies them; the caller keeps
// its buffer. The video library makes one from a software image
// (video/CursorImage.h).
struct SCursorImage {
    u32 width = 0;
    u32 height = 0;
    u32 pitch = 0;
    const u8* pixels = nullptr;
};

// The mouse pointer of the device's window: shows, hides and moves it and
// installs a cursor drawn by the game. The platform keeps the system cursor
// visible whenever the pointer leaves the game's area or the application is
// inactive, so a hidden cursor never strands the user. Owned by the device,
// which makes a new one for every window it sets up. Main thread only.
class ICursor : public virtual CRefCounted {
public:
    // Shows or hides the pointer while it is over the window.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Moves the pointer to a window position (pixels, y downwards).
    virtual void setPosition(const core::vector2di& position) = 0;
    // The last position set or reported by the window.
    virtual core::vector2di getPosition() const = 0;
    // Called once per frame step.
    virtual void update() = 0;
    // A list of points kept for the game; the cursor itself does not use it.
    virtual void setPointList(const core::array<core::vector2di>& points) = 0;
    virtual core::array<core::vector2di>& getPointList() = 0;
    // Installs the image as the pointer with its hot spot; null restores the
    // system arrow and forgets the image.
    virtual void setCursorImage(const SCursorImage* image, s32 hotX, s32 hotY) = 0;
};

} // namespace qen
