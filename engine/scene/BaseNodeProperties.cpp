#include "scene/BaseNode.h"

#include "core/CProperties.h"
#include "core/CPropertyData.h"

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

bool isNonZero(const core::vector2df& value) {
    return value.x != 0.f || value.y != 0.f;
}

// The value stored under `name` as Data's content, or Data's zero value when
// it has another class; false when the container has no such entry.
template <class Data, class T>
bool readValue(const CProperties& in, const c8* name, T& out) {
    const s32 index = in.indexOf(name);
    if (index < 0)
        return false;
    const Data* typed = propertyCast<Data>(in.getValue(static_cast<u32>(index)));
    out = typed ? T(typed->value) : T();
    return true;
}

// A name from any value's text; null or empty text gives the empty name.
bool readName(const CProperties& in, const c8* name, SNameId& out) {
    const s32 index = in.indexOf(name);
    if (index < 0)
        return false;
    out = SNameId(propertyValueToString(in.getValue(static_cast<u32>(index))));
    return true;
}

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
    readName(in, "Name", Name);
    readValue<CPropertyDataBool>(in, "Visible", Visible);
    if (readValue<CPropertyDataVector3d>(in, "Position", Position))
        TransformDirty = true;
    if (readValue<CPropertyDataVector3d>(in, "Rotation", Rotation))
        TransformDirty = true;
    if (readValue<CPropertyDataVector3d>(in, "Scale", Scale))
        TransformDirty = true;
    if (readValue<CPropertyDataVector3d>(in, "Bounds", Bounds))
        TransformDirty = true;
    if (readValue<CPropertyDataVector2d>(in, "PivotPoint", PivotPoint))
        TransformDirty = true;
    if (readValue<CPropertyDataVector2d>(in, "Skew", Skew))
        SkewDirty = true;
    if (readValue<CPropertyDataColor>(in, "TintColor", TintColor))
        ColorDirty = true;
    readValue<CPropertyDataInt>(in, "NodeLayout", NodeLayout);
    readName(in, "DefaultState", DefaultState);
    readValue<CPropertyDataBool>(in, "CanBeHit", CanBeHit);
    readValue<CPropertyDataBool>(in, "BubbleAnimStateEvents", BubbleAnimStateEvents);
    readValue<CPropertyDataBool>(in, "ChildrenClipped", ChildrenClipped);
    // The debug-data flag is saved for tools but never loaded.
}

} // namespace qen
