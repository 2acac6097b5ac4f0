#pragma once

#include "core/math/Matrix4.h"
#include "core/math/Vector2d.h"
#include "scene/BaseNode.h"
#include "video/CQuadBatch2D.h"
#include "video/IVideoDriver.h"

namespace qen {

// What the game's nodes that draw themselves share: collecting themselves
// with their children, readying the driver for their own geometry, drawing
// in their own units, and taking a window point into those units.

// Nothing for a hidden node. Otherwise the dirty transform and colour are
// brought up to date, the node is listed (with the texture it draws with,
// by its absolute depth) when `listed` and not fully transparent, and the
// children collect their own.
inline void
collectSelfAndChildren(BaseNode& node, RenderList& list, IVideoTexture* texture = nullptr, bool listed = true) {
    if (!node.isVisible())
        return;
    node.updateDirty();
    if (listed && node.getAbsoluteColor().getAlpha() >= 1)
        list.push_back({&node, texture, node.getAbsoluteTransform()[14]});
    for (BaseNode* child : node.getChildren())
        child->collectRenderItems(list);
}

// Readies the driver for geometry a node draws itself: the quad batch is
// flushed first, since what it holds lies beneath the node, then the
// material is set in 2D mode. The world transform is the caller's to set.
inline void beginSelfDrawing(IVideoDriver* driver, const SVideoMaterial& material) {
    driver->getQuadBatch()->flushNow();
    driver->setMaterial(material);
    driver->setRenderMode2D();
}

// The identity world transform, which the quad batch and the nodes drawn
// after expect (and geometry in window units is drawn under).
inline void resetWorldTransform(IVideoDriver* driver) { driver->setTransform(TransformState::World, core::matrix4()); }

// The node's absolute transform as the world transform, so that geometry
// in node units lands in place. The depth orders the render list and takes
// no part in drawing, so it is left out.
inline void setNodeWorldTransform(IVideoDriver* driver, const BaseNode& node) {
    core::matrix4 world = node.getAbsoluteTransform();
    world[14] = 0.f;
    driver->setTransform(TransformState::World, world);
}

// The window point in the node's units, through the inverse of its absolute
// transform; false when that transform cannot be inverted.
inline bool toNodeUnits(const BaseNode& node, const core::vector2df& point, core::vector2df& local) {
    core::matrix4 inverse;
    if (!node.getAbsoluteTransform().getInverse2D(inverse))
        return false;
    local.x = inverse[0] * point.x + inverse[4] * point.y + inverse[12];
    local.y = inverse[1] * point.x + inverse[5] * point.y + inverse[13];
    return true;
}

} // namespace qen
