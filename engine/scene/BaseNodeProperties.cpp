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

// The node's rows, in the order of its table (nothing removes them, so they
// stand at the same positions in every node class's table).
enum EBaseNodeRow : u32 {
    EBNR_NAME,
    EBNR_VISIBLE,
    EBNR_POSITION,
    EBNR_ROTATION,
    EBNR_SCALE,
    EBNR_BOUNDS,
    EBNR_PIVOT_POINT,
    EBNR_SKEW,
    EBNR_TINT_COLOR,
    EBNR_DEFAULT_STATE,
    EBNR_CHILDREN_CLIPPED,
    EBNR_CAN_BE_HIT,
    EBNR_DEBUG_DATA_VISIBLE,
    EBNR_BUBBLE_ANIM_STATE_EVENTS,
    EBNR_LAST = EBNR_BUBBLE_ANIM_STATE_EVENTS,
};

void BaseNode::readProperties(const CProperties& in) {
    // One pass over the entries finds the row of each; the node's own keys
    // then apply in their fixed order, followed by the rows of the classes
    // that save through their table.
    const PropertyTable& table = getPropertyTable();
    const SPropertyMatches matches(table, in);
    // A class that left out one of the node's rows would move the others:
    // then the node's keys are matched against its own table once more.
    const bool ownRowsInPlace = table.size() > EBNR_LAST && table[EBNR_LAST].ownerDepth == ReflectedDepth;
    if (ownRowsInPlace) {
        readOwnProperties(matches);
    } else {
        const SPropertyMatches own(staticPropertyTable(), in);
        readOwnProperties(own);
    }
    applyTableProperties(*this, matches);
}

void BaseNode::readOwnProperties(const SPropertyMatches& matches) {
    matches.read(EBNR_NAME, Name);
    matches.read(EBNR_VISIBLE, Visible);
    if (matches.read(EBNR_POSITION, Position))
        TransformDirty = true;
    if (matches.read(EBNR_ROTATION, Rotation))
        TransformDirty = true;
    if (matches.read(EBNR_SCALE, Scale))
        TransformDirty = true;
    if (matches.read(EBNR_BOUNDS, Bounds))
        TransformDirty = true;
    if (matches.read(EBNR_PIVOT_POINT, PivotPoint))
        TransformDirty = true;
    if (matches.read(EBNR_SKEW, Skew))
        SkewDirty = true;
    if (matches.read(EBNR_TINT_COLOR, TintColor))
        ColorDirty = true;
    // The layout has no row: looked up by name only when some entry matched
    // no row.
    if (matches.hasUnmatched())
        readPresent(matches.source(), savedNames().NodeLayout, NodeLayout);
    matches.read(EBNR_DEFAULT_STATE, DefaultState);
    matches.read(EBNR_CAN_BE_HIT, CanBeHit);
    matches.read(EBNR_BUBBLE_ANIM_STATE_EVENTS, BubbleAnimStateEvents);
    matches.read(EBNR_CHILDREN_CLIPPED, ChildrenClipped);
    // The debug-data flag is saved for tools but never loaded.
}

} // namespace qen
