#pragma once

#include "core/math/Vector2d.h"
#include "core/math/Vector3d.h"
#include "scene/BaseNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class GGoalMoveAnimator;
class GGoalResizeAnimator;
class TextNode;

// The small animations of the goals panel's lines. They are not engine
// animators: the panel owns them, ticks them and offers each new one to the
// running ones first, so that a line never runs two moves or two resizes
// at once. A node that goes away ends its animators.
class GGoalAnimator {
public:
    virtual ~GGoalAnimator() = default;

    // Advances by the elapsed milliseconds; false once finished.
    virtual bool tick(u32 elapsedMs) = 0;
    // True when this animator took the other's work over (the caller then
    // deletes the other).
    virtual bool mergeResize(const GGoalResizeAnimator& /*other*/) { return false; }
    virtual bool mergeMove(const GGoalMoveAnimator& /*other*/) { return false; }
};

// Resizes a line to a new width and height: the node and its "Bg"
// background take the size, the "Arrow" rides on the background's lower
// right corner and the "Text" keeps its margins inside the background.
class GGoalResizeAnimator : public GGoalAnimator {
public:
    static constexpr f32 kSpeed = 70.f;
    static constexpr s32 kEasing = 30;

    GGoalResizeAnimator(BaseNode* node, f32 width, f32 height);

    bool tick(u32 elapsedMs) override;
    // A resize of the same node: this one heads for the other's size from
    // its own start, keeping the time already spent.
    bool mergeResize(const GGoalResizeAnimator& other) override;

    BaseNode* getNode() const { return Node.get(); }
    const core::vector3df& getSizeDelta() const { return SizeDelta; }
    const core::vector3df& getStartSize() const { return StartSize; }
    f32 getDuration() const { return Duration; }

private:
    void applySize(f32 width, f32 height, f32 depth);

    NodeWatchPtr<BaseNode> Node;
    core::vector3df SizeDelta;
    core::vector3df StartSize;
    NodeWatchPtr<BaseNode> Background;
    NodeWatchPtr<BaseNode> Arrow;
    NodeWatchPtr<TextNode> Text;
    core::vector2df TextOffset;
    f32 TextMarginRight = 0.f;
    f32 TextMarginBottom = 0.f;
    f32 ElapsedSeconds = 0.f;
    f32 Duration = 0.f;
};

// Moves a line by a delta. The fast kind slides lines along the panel above
// the others and leaves them hittable; the slow kind lets a finished line
// drift away behind them, no longer hittable.
class GGoalMoveAnimator : public GGoalAnimator {
public:
    enum E_KIND { EK_FAST, EK_SLOW };

    static constexpr f32 kFastSpeed = 400.f;
    static constexpr s32 kFastEasing = 5;
    static constexpr f32 kFastDepth = 3.f;
    static constexpr f32 kSlowSpeed = 50.f;
    static constexpr s32 kSlowEasing = 1;
    static constexpr f32 kSlowDepth = 0.f;

    GGoalMoveAnimator(BaseNode* node, const core::vector2df& delta, E_KIND kind);

    bool tick(u32 elapsedMs) override;
    // A move of the same node: its delta joins this one's.
    bool mergeMove(const GGoalMoveAnimator& other) override;

    BaseNode* getNode() const { return Node.get(); }
    const core::vector2df& getDelta() const { return Delta; }
    const core::vector3df& getStartPosition() const { return StartPosition; }
    f32 getDuration() const { return Duration; }
    E_KIND getKind() const { return Kind; }

private:
    f32 speed() const { return Kind == EK_FAST ? kFastSpeed : kSlowSpeed; }

    NodeWatchPtr<BaseNode> Node;
    E_KIND Kind;
    core::vector2df Delta;
    core::vector3df StartPosition;
    f32 ElapsedSeconds = 0.f;
    f32 Duration = 0.f;
};

} // namespace qen
