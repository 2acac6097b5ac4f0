#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Array.h"
#include "core/math/Vector2d.h"

namespace qen {

class CSoftwareImage;

// The device's cursor control: shows, hides and moves the pointer, keeps its
// last position in window pixels (y growing downwards) and installs the
// game's own cursor image. Made by the platform device when it has a window;
// the device holds it (CQENDevice::CursorControl).
class ICursor : public virtual CRefCounted {
public:
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setPosition(const core::vector2di& position) = 0;
    virtual core::vector2di getPosition() const = 0;
    virtual void update() = 0;
    virtual void setPointList(const core::array<core::vector2di>& points) = 0;
    virtual const core::array<core::vector2di>& getPointList() const = 0;
    // A null image goes back to the system cursor. The image is not owned.
    virtual void setCursorImage(CSoftwareImage* image, s32 hotX, s32 hotY) = 0;
};

} // namespace qen
