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

// The saved names, built once: every node read or written looks each of
// them up, which would otherwise build the name's string every time.
struct SSavedNames {
    const core::stringc Name{"Name"};
    const core::stringc Visible{"Visible"};
    const core::stringc Position{"Position"};
    const core::stringc Rotation{"Rotation"};
    const core::stringc Scale{"Scale"};
    const core::stringc Bounds{"Bounds"};
    const core::stringc PivotPoint{"PivotPoint"};
    const core::stringc Skew{"Skew"};
    const core::stringc TintColor{"TintColor"};
    const core::stringc NodeLayout{"NodeLayout"};
    const core::stringc DefaultState{"DefaultState"};
    const core::stringc ChildrenClipped{"ChildrenClipped"};
    const core::stringc CanBeHit{"CanBeHit"};
    const core::stringc DebugDataVisible{"DebugDataVisible"};
    const core::stringc BubbleAnimStateEvents{"BubbleAnimStateEvents"};
};

const SSavedNames& savedNames() {
    static const SSavedNames names;
    return names;
}

} // namespace

void BaseNode::writeProperties(CProperties& out) const {
    const SSavedNames& saved = savedNames();
    if (!Name.isEmpty())
        out.setString(saved.Name, Name.getName());
    if (!Visible)
        out.setBool(saved.Visible, false);
    if (differs(Position, kZeroVector3))
        out.setVector3d(saved.Position, Position);
    if (differs(Rotation, kZeroVector3))
        out.setVector3d(saved.Rotation, Rotation);
    if (differs(Scale, kUnitScale))
        out.setVector3d(saved.Scale, Scale);
    if (differs(Bounds, kDefaultBounds))
        out.setVector3d(saved.Bounds, Bounds);
    if (isNonZero(PivotPoint))
        out.setVector2d(saved.PivotPoint, PivotPoint);
    if (isNonZero(Skew))
        out.setVector2d(saved.Skew, Skew);
    if (TintColor.value != kDefaultTint)
        out.setColor(saved.TintColor, TintColor);
    if (NodeLayout != 0)
        out.setInt(saved.NodeLayout, NodeLayout);
    if (!DefaultState.isEmpty())
        out.setString(saved.DefaultState, DefaultState.getName());
    if (ChildrenClipped)
        out.setBool(saved.ChildrenClipped, true);
    if (!CanBeHit)
        out.setBool(saved.CanBeHit, false);
    if (DebugDataVisible)
        out.setBool(saved.DebugDataVisible, true);
    if (BubbleAnimStateEvents)
        out.setBool(saved.BubbleAnimStateEvents, true);
}

void BaseNode::readProperties(const CProperties& in) {
    const SSavedNames& saved = savedNames();
    readPresent(in, saved.Name, Name);
    readPresent(in, saved.Visible, Visible);
    if (readPresent(in, saved.Position, Position))
        TransformDirty = true;
    if (readPresent(in, saved.Rotation, Rotation))
        TransformDirty = true;
    if (readPresent(in, saved.Scale, Scale))
        TransformDirty = true;
    if (readPresent(in, saved.Bounds, Bounds))
        TransformDirty = true;
    if (readPresent(in, saved.PivotPoint, PivotPoint))
        TransformDirty = true;
    if (readPresent(in, saved.Skew, Skew))
        SkewDirty = true;
    if (readPresent(in, saved.TintColor, TintColor))
        ColorDirty = true;
    readPresent(in, saved.NodeLayout, NodeLayout);
    readPresent(in, saved.DefaultState, DefaultState);
    readPresent(in, saved.CanBeHit, CanBeHit);
    readPresent(in, saved.BubbleAnimStateEvents, BubbleAnimStateEvents);
    readPresent(in, saved.ChildrenClipped, ChildrenClipped);
    // The debug-data flag is saved for tools but never loaded.
}

} // namespace qen
