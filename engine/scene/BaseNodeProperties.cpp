#include "scene/BaseNode.h"

#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"

// Saving and loading the node's attributes as named property values: only
// what differs from a fresh node is written.

namespace qen {

namespace {

const core::vector3df kZeroVector3(0.f, 0.f, 0.f);
const core::vector3df kUnitScale(1.f, 1.f, 1.f);
const core::vector3df kDefaultBounds(BaseNode::kDefaultWidth, BaseNode::kDefaultHeight, 0.f);
constexpr u32 kDefaultTint = 0xFFFFFFFFu;

bool differs(const core::vector3df& value, const core::vector3df& fallback) {
    return !value.equals(fallback, BaseNode::kTransformEpsilon);
}

bool isNonZero(const core::vector2df& value) { return value.x != 0.f || value.y != 0.f; }

} // namespace

void BaseNode::writeProperties(CProperties& out) const {
    if (!Name.isEmpty())
        out.setString("Name", Name.getName());
    if (!Visible)
        out.setBool("Visible", false);
    if (differs(Position, kZeroVector3))
        out.setVector3d("Position", Position);
    if (differs(Rotation, kZeroVector3))
        out.setVector3d("Rotation", Rotation);
    if (differs(Scale, kUnitScale))
        out.setVector3d("Scale", Scale);
    if (differs(Bounds, kDefaultBounds))
        out.setVector3d("Bounds", Bounds);
    if (isNonZero(PivotPoint))
        out.setVector2d("PivotPoint", PivotPoint);
    if (isNonZero(Skew))
        out.setVector2d("Skew", Skew);
    if (TintColor.value != kDefaultTint)
        out.setColor("TintColor", TintColor);
    if (NodeLayout != 0)
        out.setInt("NodeLayout", NodeLayout);
    if (!DefaultState.isEmpty())
        out.setString("DefaultState", DefaultState.getName());
    if (ChildrenClipped)
        out.setBool("ChildrenClipped", true);
    if (!CanBeHit)
        out.setBool("CanBeHit", false);
    if (DebugDataVisible)
        out.setBool("DebugDataVisible", true);
    if (BubbleAnimStateEvents)
        out.setBool("BubbleAnimStateEvents", true);
}

void BaseNode::readProperties(const CProperties& in) {
    readPresent(in, "Name", Name);
    readPresent(in, "Visible", Visible);
    if (readPresent(in, "Position", Position))
        TransformDirty = true;
    if (readPresent(in, "Rotation", Rotation))
        TransformDirty = true;
    if (readPresent(in, "Scale", Scale))
        TransformDirty = true;
    if (readPresent(in, "Bounds", Bounds))
        TransformDirty = true;
    if (readPresent(in, "PivotPoint", PivotPoint))
        TransformDirty = true;
    if (readPresent(in, "Skew", Skew))
        SkewDirty = true;
    if (readPresent(in, "TintColor", TintColor))
        ColorDirty = true;
    readPresent(in, "NodeLayout", NodeLayout);
    readPresent(in, "DefaultState", DefaultState);
    readPresent(in, "CanBeHit", CanBeHit);
    readPresent(in, "BubbleAnimStateEvents", BubbleAnimStateEvents);
    readPresent(in, "ChildrenClipped", ChildrenClipped);
    // The debug-data flag is saved for tools but never loaded.
}

} // namespace qen
