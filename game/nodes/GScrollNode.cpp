/*
 * Slides the Scroller child sideways by dragging, by flicking or by calls from code, and holds it
 * to the node's edges. Dragging and scrollBy set the position directly, while the start and stop
 * calls and a flick just set State, Speed and AppliedAcceleration, which tick turns into movement.
 * Those paths join the scene's scheduler first. crossesEdge and clampX use Scroller without a null
 * test, so their callers have to check it.
 */
#include "game/nodes/GScrollNode.h"

#include "core/math/Rounding.h"
#include "core/threads/CScheduler.h"
#include "device/events/CEventMouseInput.h"
#include "nodes/NodeScheduling.h"

#include <cmath>

namespace qen {

namespace {

constexpr f32 kSecondsPerMs = 0.001f;

f32 signOf(f32 value) { return value < 0.f ? -1.f : 1.f; }

} // namespace

GScrollNode::GScrollNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {
    setInterval(kTickIntervalMs);
}

void GScrollNode::onLoaded() {
    ControlNode::onLoaded();
    Scroller = findChildByName(QEN_NAME_ID("Scroller"), 1);
}

// Called again at every start of motion, since the node may not have had a scheduler before; once
// it has one, the call does nothing.
void GScrollNode::joinScheduler() {
    if (getScheduler())
        return;
    if (CScheduler* scheduler = getOwningSceneScheduler(*this))
        setScheduler(scheduler);
}

// --- Edges ----------------------------------------------------------------------

bool GScrollNode::crossesEdge(f32 x) const { return x > 0.f || getBounds().x > x + Scroller->getBounds().x; }

// A node 300 wide with a scroller 1000 wide allows x from -700 to 0, so -800 becomes -700. The
// right edge is tested last and wins for a narrower scroller: one 200 wide ends at x = 100.
f32 GScrollNode::clampX(f32 x) const {
    if (x > 0.f)
        x = 0.f;
    const f32 width = getBounds().x;
    const f32 scrollerWidth = Scroller->getBounds().x;
    if (width > x + scrollerWidth)
        x = width - scrollerWidth;
    return x;
}

void GScrollNode::stopMotion() {
    Speed = 0.f;
    AppliedAcceleration = 0.f;
    State = ESS_IDLE;
}

// --- Scrolling by code ----------------------------------------------------------

void GScrollNode::startScrollForward() {
    joinScheduler();
    // Speed is left as it is, so a scroll started during a glide builds on the remaining speed
    // instead of starting from rest.
    AppliedAcceleration = Acceleration;
    State = ESS_FORWARD;
}

void GScrollNode::startScrollBackward() {
    joinScheduler();
    AppliedAcceleration = -Acceleration;
    State = ESS_BACKWARD;
}

void GScrollNode::stopScroll() {
    joinScheduler();
    if (State != ESS_FORWARD && State != ESS_BACKWARD)
        return;
    // This also catches a speed of 0, for which signOf would return 1 and give the deceleration a
    // direction to push in.
    if (std::fabs(Speed) < kReleaseStopSpeed) {
        stopMotion();
        return;
    }
    AppliedAcceleration = -Deceleration * signOf(Speed);
    State = State == ESS_FORWARD ? ESS_DECELERATING : ESS_DECELERATING_BACK;
}

void GScrollNode::scrollBy(f32 dx) {
    BaseNode* scroller = Scroller.get();
    if (!scroller)
        return;
    const core::vector3df& at = scroller->getPosition();
    scroller->setPosition(core::vector3df(core::roundToPixel(clampX(at.x + dx)), core::roundToPixel(at.y), at.z));
}

// --- Dragging -------------------------------------------------------------------

bool GScrollNode::forwardToChildren(u32 mode, CEvent* event) {
    if (!event)
        return false;
    // A handler that returns true ends the event here: neither the drag logic below nor the
    // children see it.
    for (IEventHandler* listener : getPreHandlers())
        if (listener->onEvent(event))
            return true;
    if (Scroller) {
        const CEventMouseInput* mouse = eventCast<CEventMouseInput>(event);
        const core::vector2di pointer = mouse ? core::vector2di(mouse->x, mouse->y) : core::vector2di();
        switch (event->getTypeId()) {
        case EET_MOUSE_INPUT_LEFT_DOWN:
            startDrag(pointer);
            break;
        case EET_MOUSE_INPUT_MOVE:
            if (State == ESS_DRAGGING)
                dragTo(pointer);
            break;
        case EET_MOUSE_INPUT_LEFT_UP:
            release();
            break;
        default:
            break;
        }
    } else if (event->getTypeId() == EET_MOUSE_INPUT_LEFT_UP) {
        joinScheduler();
    }
    // Dragging does not consume the event, so the children still receive the press, move or
    // release that also drives the scroller.
    return ControlNode::forwardToChildren(mode, event);
}

void GScrollNode::startDrag(const core::vector2di& pointer) {
    ScrollerStart = Scroller->getPosition();
    DragStart = pointer;
    // Filling the whole history with the press point makes a release without movement measure a
    // difference of 0, unaffected by samples of an earlier drag.
    for (core::vector2di& sample : Samples)
        sample = pointer;
    // Also interrupts a glide.
    State = ESS_DRAGGING;
}

void GScrollNode::dragTo(const core::vector2di& pointer) {
    BaseNode* scroller = Scroller.get();
    const BaseNode* space = scroller->getParent();
    core::matrix4 inverse;
    if (!space || !space->getAbsoluteTransform().getInverse2D(inverse))
        return;
    // The pointer's offset in the scroller's parent space: rotation and
    // scale only, since an offset has no place.
    const f32 offsetX = static_cast<f32>(pointer.x - DragStart.x);
    const f32 offsetY = static_cast<f32>(pointer.y - DragStart.y);
    // The position is worked out from the drag's start, so rounding errors do not add up over many
    // moves. Under a parent scaled by 2, inverse[0] is 0.5 and 40 pixels move the scroller by 20;
    // with rotation, inverse[4] adds the vertical share.
    f32 x = ScrollerStart.x + inverse[0] * offsetX + inverse[4] * offsetY;
    // Past an edge the drag starts over from the edge, so that moving back
    // moves the scroller back at once, by as much as the pointer moves.
    if (crossesEdge(x)) {
        x = clampX(x);
        DragStart = pointer;
        ScrollerStart.x = x;
    }
    scroller->setPosition(
        core::vector3df(core::roundToPixel(x), core::roundToPixel(ScrollerStart.y), scroller->getPosition().z));
    // Drops the oldest sample and appends the newest, so Samples[0] to the last entry spans the
    // most recent moves that release measures.
    for (u32 i = 0; i + 1 < kSampleCount; ++i)
        Samples[i] = Samples[i + 1];
    Samples[kSampleCount - 1] = pointer;
}

void GScrollNode::release() {
    joinScheduler();
    if (State != ESS_DRAGGING)
        return;
    // Screen pixels: the flick is as fast as the pointer was.
    const f32 difference = static_cast<f32>(Samples[kSampleCount - 1].x - Samples[0].x);
    const f32 flick = difference * kFlickSpeedFactor;
    if (std::fabs(flick) <= kFlickStopSpeed) {
        stopMotion();
        return;
    }
    Speed = flick;
    AppliedAcceleration = -Deceleration * signOf(difference);
    State = flick < 0.f ? ESS_DECELERATING : ESS_DECELERATING_BACK;
}

// --- Motion ---------------------------------------------------------------------

bool GScrollNode::tick(u32 elapsed) {
    BaseNode* scroller = Scroller.get();
    if (!scroller || !isMoving())
        return true;
    const f32 seconds = static_cast<f32>(elapsed) * kSecondsPerMs;
    // Kept for the step below and for the later tests on whether the speed grew or changed sign.
    // At 500 with an acceleration of -1000, a tick of 100 ms moves the scroller by 50 and leaves a
    // speed of 400.
    const f32 old = Speed;
    Speed += AppliedAcceleration * seconds;

    // The step uses the speed the tick began with.
    const core::vector3df at = scroller->getPosition();
    f32 x = at.x + old * seconds;
    // Stopping sets State to idle, so the speed tests below are passed over and the clamped
    // position is rounded in this same tick.
    if (crossesEdge(x)) {
        stopMotion();
        x = clampX(x);
    }
    scroller->setPosition(core::vector3df(x, at.y, at.z));

    if (State == ESS_FORWARD || State == ESS_BACKWARD) {
        // The speed must also be growing. When a scroll starts against a faster glide, the speed
        // is above the limit but falling; capping it then would clear the acceleration and keep
        // the scroller moving the wrong way.
        if (std::fabs(Speed) >= MaxSpeed && std::fabs(Speed) > std::fabs(old)) {
            Speed = MaxSpeed * signOf(Speed);
            AppliedAcceleration = 0.f;
        }
    } else if (State == ESS_DECELERATING || State == ESS_DECELERATING_BACK) {
        // A speed that lands exactly on 0 stops as well as one that changes
        // sign; otherwise it would accelerate backwards into an edge.
        if (old * Speed <= 0.f)
            stopMotion();
    }
    // Rounding waits until the motion ends, because rounding at each tick would lose small steps:
    // a move of 0.3 from a whole pixel would fall back to where it began.
    if (State == ESS_IDLE) {
        const core::vector3df& stopped = scroller->getPosition();
        scroller->setPosition(core::vector3df(core::roundToPixel(stopped.x), core::roundToPixel(stopped.y), stopped.z));
    }
    return true;
}

} // namespace qen
