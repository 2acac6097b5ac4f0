#pragma once

#include "core/math/Matrix4.h"
#include "scene/BaseNode.h"
#include "video/CQuadBatch2D.h"
#include "video/IVideoDriver.h"

namespace qen {

// What the game's nodes that draw themselves share beyond BaseNode's
// collecting and point mapping: readying the driver for their own geometry
// and drawing in their own units.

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

} // namespace qen
