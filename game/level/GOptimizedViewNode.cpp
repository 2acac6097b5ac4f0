/*
 * Leaves children that lie wholly outside the screen out of the render list. For each child,
 * collectRenderItems first brings the transforms up to date and then asks canBeOnScreen, which
 * compares the child's rectangle with the screen size. A rejected child is skipped with its whole
 * subtree.
 */
#include "game/level/GOptimizedViewNode.h"

#include "device/CQENDevice.h"
#include "game/level/GObjectNode.h"
#include "video/IVideoDriver.h"

namespace qen {

namespace {

IVideoDriver* deviceVideoDriver() {
    CQENDevice* device = getDevice();
    return device ? device->VideoDriver.get() : nullptr;
}

} // namespace

bool GOptimizedViewNode::canBeOnScreen(const BaseNode& child, const core::size2du& screen) {
    const f32 width = static_cast<f32>(screen.Width);
    const f32 height = static_cast<f32>(screen.Height);
    if (const GObjectNode* object = nodeCast<GObjectNode>(&child)) {
        const core::rectf& rect = object->getScreenRect();
        // Touching an edge is not enough: on a screen 800 wide, a rectangle from 790 to 850 passes
        // and one starting at 800 does not.
        return rect.y1 < height && rect.y2 > 0.f && rect.x1 < width && rect.x2 > 0.f;
    }
    // A nested view is always entered, since it tests its own children one by one.
    if (nodeCast<GOptimizedViewNode>(&child))
        return true;
    const core::matrix4& m = child.getAbsoluteTransform();
    const core::vector3df& bounds = child.getBounds();
    const f32 farX = m[0] * bounds.x + m[4] * bounds.y + m[12];
    const f32 farY = m[1] * bounds.x + m[5] * bounds.y + m[13];
    return m[13] < height && farY > 0.f && m[12] < width && farX > 0.f;
}

void GOptimizedViewNode::collectRenderItems(RenderList& list) {
    if (!isVisible())
        return;
    updateDirty();
    const IVideoDriver* driver = deviceVideoDriver();
    for (BaseNode* child : getChildren()) {
        // A child moved on its own since the view's last update.
        child->updateDirty();
        // Without a driver there is no screen size to test against, so every child is collected.
        if (!driver || canBeOnScreen(*child, driver->getScreenSize()))
            child->collectRenderItems(list);
    }
}

} // namespace qen
