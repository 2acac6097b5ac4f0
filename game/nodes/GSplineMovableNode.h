#pragma once

#include "core/threads/TimerClient.h"
#include "game/nodes/GSplineNode.h"

namespace qen {

// A spline node that moves its own children along its curve over
// MovingTime, optionally turned along the curve's tangent, once or looped,
// after a start delay and from a time shift (a negative shift starts at a
// random time). Idle until "Start" is set; it then ticks on its scene's
// scheduler every kTickIntervalMs, playing "MoveBegin" on its children when
// it starts and "MoveEnd" when it stops. A node outside any scene does not
// start. Each tick evaluates the curve once (twice when aligning).
class GSplineMovableNode : public GSplineNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(GSplineMovableNode,
                         GSplineNode,
                         2040,
                         L"GSplineMovableNode",
                         QEN_PROPERTY_FIELD("AlignByTangent", AlignByTangent),
                         QEN_PROPERTY_FIELD("Looped", Looped),
                         QEN_PROPERTY_FIELD("Paused", Paused),
                         QEN_PROPERTY_FIELD("TimeShift", TimeShift),
                         QEN_PROPERTY_FIELD("StartDelay", StartDelay),
                         QEN_PROPERTY_FIELD("MovingTime", MovingTime),
                         QEN_PROPERTY("Start", setStart, isMoving))
    QEN_NODE_CLONE(GSplineMovableNode)

public:
    static constexpr u32 kTickIntervalMs = 30;
    static constexpr s32 kDefaultMovingTime = 3000;
    // Children are turned this much beyond the tangent's direction.
    static constexpr f32 kAlignmentOffsetDegrees = 90.f;

    explicit GSplineMovableNode(const SContentKey& key = SContentKey(),
                                BaseNode* parent = nullptr,
                                SceneManager* manager = nullptr);

    // --- BaseNode operations ----------------------------------------------

    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;
    void copyValuesFrom(const BaseNode* source) override;

    // --- Motion -----------------------------------------------------------

    // Restarts the motion at the time shift, after the start delay when
    // asked; joins the scene's scheduler and plays "MoveBegin". Without an
    // owning scene the node only resets its times and stays idle.
    void startMove(bool withDelay);
    // Clears the motion, leaves the scheduler and plays "MoveEnd".
    void stopMove();
    // Places the children for the current time, then advances it; at the
    // end the motion loops or stops. A MovingTime of 0 or less counts as
    // already at the end. Always keeps the client.
    bool tick(u32 elapsed) override;

    bool isMoving() const { return Moving; }
    s32 getCurrentTime() const { return CurrentTime; }
    s32 getRemainingDelay() const { return RemainingDelay; }

    void setAlignByTangent(bool align) { AlignByTangent = align; }
    void setLooped(bool looped) { Looped = looped; }
    void setPaused(bool paused) { Paused = paused; }
    void setTimeShift(s32 ms) { TimeShift = ms; }
    void setStartDelay(s32 ms) { StartDelay = ms; }
    void setMovingTime(s32 ms) { MovingTime = ms; }
    bool isLooped() const { return Looped; }
    bool isPaused() const { return Paused; }
    s32 getMovingTime() const { return MovingTime; }

    // The direction of v in degrees in [0, 360): 0 along +x, 90 along +y;
    // a vertical or zero vector gives 270 when pointing up (y < 0), else 90.
    static f32 directionDegrees(const core::vector2df& v);

private:
    void setStart(bool start);
    // The curve parameter of the current time, in [0, 1].
    f32 currentParameter() const;
    void placeChildren(f32 t);

    bool Moving = false;
    bool AlignByTangent = false;
    bool Looped = false;
    bool Paused = false;
    s32 CurrentTime = 0;
    s32 RemainingDelay = 0;
    s32 TimeShift = 0;
    s32 StartDelay = 0;
    s32 MovingTime = kDefaultMovingTime;
};

} // namespace qen
