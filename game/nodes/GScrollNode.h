#pragma once

#include "core/math/Vector2d.h"
#include "core/math/Vector3d.h"
#include "core/threads/TimerClient.h"
#include "scene/ControlNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

// A horizontal scrolling container: a control that moves its direct child
// "Scroller" left and right inside its own width. The player drags the
// scroller and can flick it, after which it glides to a stop; scenes scroll
// it with buttons (accelerating while held, decelerating after release) or
// by a direct offset. The scroller keeps covering the control: its x stays
// at most 0 and at least (control width - scroller width).
//
// Motion runs on the owning scene's scheduler every kTickIntervalMs, joined
// the first time a button scroll starts or stops or a mouse button is
// released; the node leaves it when destroyed. Watches the scroller without
// a reference.
class GScrollNode : public ControlNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(GScrollNode, ControlNode, 2049, L"GScrollNode")
    QEN_NODE_CLONE(GScrollNode)

public:
    enum EScrollState : s32 {
        ESS_IDLE = 0,
        ESS_DRAGGING = 1,
        // Button scrolling towards larger x, and towards smaller x.
        ESS_FORWARD = 2,
        ESS_BACKWARD = 3,
        // Gliding to a stop after a button release or a flick (alike).
        ESS_DECELERATING = 4,
        ESS_DECELERATING_BACK = 5,
    };

    static constexpr u32 kTickIntervalMs = 30;
    static constexpr f32 kDefaultMaxSpeed = 200.f;
    static constexpr f32 kDefaultAcceleration = 150.f;
    static constexpr f32 kDefaultDeceleration = 150.f;
    // A button released below this speed stops at once.
    static constexpr f32 kReleaseStopSpeed = 30.f;
    // A flick's speed is its last two moves' x distance times this; a speed
    // of at most kFlickStopSpeed either way does not glide.
    static constexpr f32 kFlickSpeedFactor = 3.f;
    static constexpr f32 kFlickStopSpeed = 10.f;

    explicit GScrollNode(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);

    // Binds the direct child "Scroller".
    void onLoaded() override;
    // Drags and flicks; the events go on to the children as in any control.
    bool forwardToChildren(u32 mode, CEvent* event) override;
    // Advances button scrolling and gliding; always keeps the client.
    bool tick(u32 elapsed) override;

    // Button scrolling: accelerate towards larger or smaller x.
    void startScrollForward();
    void startScrollBackward();
    // Ends button scrolling: a stop below kReleaseStopSpeed, else a glide.
    void stopScroll();
    // Moves the scroller at once, held inside the edges and rounded to
    // whole pixels; the motion state is not touched.
    void scrollBy(f32 dx);

    s32 getScrollState() const { return State; }
    f32 getSpeed() const { return Speed; }
    f32 getAppliedAcceleration() const { return AppliedAcceleration; }
    BaseNode* getScroller() const { return Scroller.get(); }
    f32 getMaxSpeed() const { return MaxSpeed; }
    void setMaxSpeed(f32 speed) { MaxSpeed = speed; }
    f32 getAcceleration() const { return Acceleration; }
    void setAcceleration(f32 acceleration) { Acceleration = acceleration; }
    f32 getDeceleration() const { return Deceleration; }
    void setDeceleration(f32 deceleration) { Deceleration = deceleration; }

private:
    static constexpr u32 kSampleCount = 3;

    // The scroller x held inside the edges.
    f32 clampX(f32 x) const;
    bool crossesEdge(f32 x) const;
    void stopMotion();
    void joinScheduler();
    bool isMoving() const { return State >= ESS_FORWARD && State <= ESS_DECELERATING_BACK; }

    void startDrag(const core::vector2di& pointer);
    void dragTo(const core::vector2di& pointer);
    void release();

    s32 State = ESS_IDLE;
    f32 MaxSpeed = kDefaultMaxSpeed;
    f32 Acceleration = kDefaultAcceleration;
    f32 Deceleration = kDefaultDeceleration;
    f32 Speed = 0.f;
    f32 AppliedAcceleration = 0.f;
    NodeWatchPtr<BaseNode> Scroller;
    core::vector2di DragStart;
    core::vector3df ScrollerStart;
    // The last pointer positions of the drag, oldest first.
    core::vector2di Samples[kSampleCount];
};

} // namespace qen
