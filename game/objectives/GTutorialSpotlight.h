#pragma once

#include "core/CRefCounted.h"
#include "core/containers/String.h"
#include "core/math/Easing.h"
#include "core/math/Vector2d.h"
#include "core/math/Vector3d.h"
#include "core/refptr.h"
#include "core/threads/TimerClient.h"

namespace qen {

class BaseNode;
class GNineGridHoleNode;

// An absolute point in the node's own space, through the inverse of its
// absolute transform; the point as it is when that cannot be inverted.
core::vector3df toNodeSpace(const BaseNode& node, const core::vector3df& absolute);

// A point moving from `From` by `Delta` along an easing curve.
struct STweenVector2d {
    core::vector2df From;
    core::vector2df Delta;
    core::vector2df Current;
    EasingFunction Easing = nullptr;

    // The point at t in [0, 1]; without a curve the current point stays.
    const core::vector2df& evaluate(f32 t);
};

// The tutorial's spotlight: moves the hole of the dimming overlay onto the
// thing the player should look at, picks the hole's look (a circle of one
// of four sizes, or a rectangle) and its border, and places the guideline
// bubble under the hole, inside the reference node. While a move runs it
// ticks on the scheduler of the hole's scene manager.
class GTutorialSpotlight : public TimerClient {
public:
    static constexpr u32 kTickIntervalMs = 30;
    // Width and height closer than this make a circle.
    static constexpr f32 kCircleTolerance = 20.f;

    // Moves: into the current hole, around it, and any other.
    static constexpr s32 kShrinkMs = 600;
    static constexpr s32 kShrinkEasing = 5;
    static constexpr s32 kGrowMs = 200;
    static constexpr s32 kGrowEasing = 4;
    static constexpr s32 kShiftMs = 550;
    static constexpr s32 kShiftEasing = 6;

    enum E_SHAPE : s32 { ES_NONE = 0, ES_CIRCLE = 1, ES_RECTANGLE = 2 };

    // The hole and the guideline start hidden. The guideline (may be null)
    // is placed in the reference node's coordinates and kept inside its
    // width. `offset` moves every corner of a move.
    GTutorialSpotlight(GNineGridHoleNode* hole,
                       BaseNode* guideline,
                       BaseNode* referenceNode,
                       const core::vector2df& offset = core::vector2df());
    ~GTutorialSpotlight() override;

    // Shows the hole of `size` centred on `centre` (in the coordinates of
    // the hole's parent). A change between circle and rectangle never
    // animates. The guideline appears when the hole has arrived, unless its
    // text is empty; a guideline position of (0, 0) means the middle of the
    // hole's lower edge.
    void show(const core::vector2df& centre,
              const core::vector2df& size,
              bool border,
              const core::stringw& guidelineText,
              const core::vector2df& guidelinePosition,
              bool animated);
    // Hiding also closes the hole to a point at (0, 0).
    void setVisible(bool visible);

    bool tick(u32 elapsed) override;

    s32 getShape() const { return Shape; }
    s32 getMoveDuration() const { return MoveDuration; }
    s32 getMoveRemaining() const { return MoveRemaining; }
    bool isGuidelinePending() const { return GuidelinePending; }
    GNineGridHoleNode* getHole() const { return Hole.get(); }
    BaseNode* getGuideline() const { return Guideline.get(); }

private:
    void placeGuideline(const core::stringw& text, const core::vector2df& position);
    void chooseCircleState(const core::vector2df& size);
    void place(bool animated);
    // Corners as (left, top) and (right, bottom).
    void startMove(const core::vector2df& fromTopLeft,
                   const core::vector2df& fromBottomRight,
                   core::vector2df toTopLeft,
                   core::vector2df toBottomRight);
    // The hole has arrived: the guideline appears when one is pending.
    void arrive();

    core::refptr<GNineGridHoleNode> Hole;
    core::refptr<BaseNode> Guideline;
    bool GuidelinePending = false;
    core::refptr<BaseNode> ReferenceNode;
    core::vector2df Offset;
    s32 MoveRemaining = 0;
    s32 MoveDuration = 0;
    core::vector2df Size{100.f, 100.f};
    core::vector2df Centre;
    STweenVector2d TopLeftTween;
    STweenVector2d BottomRightTween;
    core::vector2df TargetTopLeft;
    core::vector2df TargetBottomRight;
    s32 Shape = ES_NONE;
};

} // namespace qen
