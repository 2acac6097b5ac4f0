#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/math/Vector2d.h"

namespace qen {

class CSoftwareImage;

// The device's cursor control: shows, hides and moves the pointer, keeps its
// last position in window pixels (y growing downwards) and installs the
// game's own cursor image. The platform keeps the system cursor visible
// whenever the pointer leaves the game's area or the application is
// inactive, so a hidden cursor never strands the user. Made by the platform
// device for every window it sets up; the device holds it
// (CQENDevice::CursorControl). Main thread only.
class ICursor : public virtual CRefCounted {
public:
    // Shows or hides the pointer while it is over the window.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Moves the pointer to a window position.
    virtual void setPosition(const core::vector2di& position) = 0;
    // The last position set or reported by the window.
    virtual core::vector2di getPosition() const = 0;
    // Called once per frame step.
    virtual void update() = 0;
    // A list of points kept for the game; the cursor itself does not use it.
    virtual void setPointList(const core::array<core::vector2di>& points) = 0;
    virtual const core::array<core::vector2di>& getPointList() const = 0;
    // Installs the image as the pointer with its hot spot; a null image goes
    // back to the system cursor. The image is not owned: the cursor copies
    // its pixels.
    virtual void setCursorImage(CSoftwareImage* image, s32 hotX, s32 hotY) = 0;
};

} // namespace qen
