/*
 * Moves the node's children along its curve by turning elapsed milliseconds into a curve
 * parameter. A start sets the clock and joins the scene's scheduler, whose ticks first use up the
 * delay, then place the children and advance the clock. Reaching the moving time leads back into
 * startMove without the delay, or into stopMove, which leaves the scheduler. Saving leaves out
 * values that stand at their defaults, so a changed default also changes what older saved nodes
 * mean.
 */
#include "game/nodes/GSplineMovableNode.h"

#include "core/CEngineServices.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "core/threads/CScheduler.h"
#include "scene/SceneNode.h"

#include <cmath>

namespace qen {

namespace {

constexpr f64 kDegreesPerRadian = 57.29577951308232;
constexpr f32 kFullTurnDegrees = 360.f;
// Scales a 32-bit random value into [0, 1).
constexpr f32 kUnitPerRandomValue = 1.f / 4294967296.f;

// The start time a negative time shift asks for: uniform within the motion.
s32 randomStartTime(s32 movingTime) {
    CEngineServices* services = CEngineServices::instance();
    CRandomGenerator* random = services ? services->getRandomGenerator() : nullptr;
    if (!random)
        return 0;
    // A random value of 2147483648 scales to 0.5, which is 1500 ms into a motion of 3000 ms.
    const f32 unit = static_cast<f32>(random->nextUInt32()) * kUnitPerRandomValue;
    return static_cast<s32>(unit * static_cast<f32>(movingTime));
}

} // namespace

GSplineMovableNode::GSplineMovableNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GSplineNode(key, parent, manager) {
    setInterval(kTickIntervalMs);
}

// --- Motion ---------------------------------------------------------------------

void GSplineMovableNode::setStart(bool start) {
    if (start)
        startMove(true);
    else
        stopMove();
}

void GSplineMovableNode::startMove(bool withDelay) {
    Moving = false;
    // A looped restart comes through here too, so a negative shift draws a new random start for
    // each lap.
    CurrentTime = TimeShift < 0 ? randomStartTime(MovingTime) : TimeShift;
    RemainingDelay = withDelay ? StartDelay : 0;
    SceneNode* scene = getScene();
    if (!scene)
        return;
    setScheduler(scene->getScheduler());
    Moving = true;
    setState(QEN_NAME_ID("MoveBegin"), nullptr, 1);
}

void GSplineMovableNode::stopMove() {
    Moving = false;
    CurrentTime = 0;
    RemainingDelay = 0;
    if (getScheduler())
        setScheduler(nullptr);
    setState(QEN_NAME_ID("MoveEnd"), nullptr, 1);
}

f32 GSplineMovableNode::currentParameter() const {
    // Without a positive moving time there is no way along the curve: the
    // motion is at its end at once instead of at NaN.
    if (MovingTime <= 0)
        return 1.f;
    return static_cast<f32>(CurrentTime) / static_cast<f32>(MovingTime);
}

f32 GSplineMovableNode::directionDegrees(const core::vector2df& v) {
    if (v.x == 0.f)
        return v.y < 0.f ? 270.f : 90.f;
    if (v.y == 0.f)
        return v.x < 0.f ? 180.f : 0.f;
    f32 degrees = static_cast<f32>(std::atan2(static_cast<f64>(v.y), static_cast<f64>(v.x)) * kDegreesPerRadian);
    // atan2 answers between -180 and 180 degrees, so the lower half gets a full turn added: (1,
    // -1) gives -45, which becomes 315.
    if (degrees < 0.f)
        degrees += kFullTurnDegrees;
    return degrees;
}

void GSplineMovableNode::placeChildren(f32 t) {
    GSplineCurve& curve = getCurve();
    const core::vector2df point = curve.getPointAt(t);
    // Every child gets the same point with z at 0, which overwrites any offset or depth it had of
    // its own.
    for (BaseNode* child : getChildren())
        child->setPosition(core::vector3df(point.x, point.y, 0.f));
    if (!AlignByTangent)
        return;
    // The sum is not wrapped and lies between 90 and 450: a tangent along +x turns the children to
    // 90, one pointing straight up (270) to 360.
    const f32 angle = directionDegrees(curve.getTangentAt(t)) + kAlignmentOffsetDegrees;
    for (BaseNode* child : getChildren()) {
        const core::vector3df& rotation = child->getRotation();
        child->setRotation(core::vector3df(rotation.x, rotation.y, angle));
    }
}

bool GSplineMovableNode::tick(u32 elapsed) {
    // A pause holds both the delay and the clock but stays on the scheduler, so the motion goes on
    // from where it was.
    if (Paused)
        return true;
    const s32 step = static_cast<s32>(elapsed);
    // With a delay of 50 and ticks of 30 ms the rest goes to 20, then to -10; the third tick is
    // the first to place the children.
    if (RemainingDelay > 0) {
        // Time beyond the delay is not carried over into the motion.
        RemainingDelay -= step;
        return true;
    }
    // Holds the parameter at 1 or below and lets the last placement land on the curve's end: a
    // clock at 3020 of 3000 counts as 3000.
    if (CurrentTime > MovingTime)
        CurrentTime = MovingTime;
    placeChildren(currentParameter());
    if (CurrentTime >= MovingTime) {
        if (Looped)
            startMove(false);
        else
            stopMove();
    }
    CurrentTime += step;
    return true;
}

// --- Saving ---------------------------------------------------------------------

void GSplineMovableNode::writeProperties(CProperties& out) const {
    GSplineNode::writeProperties(out);
    if (AlignByTangent)
        out.setBool("AlignByTangent", true);
    if (Looped)
        out.setBool("Looped", true);
    if (TimeShift != 0)
        out.setInt("TimeShift", TimeShift);
    // tick treats a negative delay like none, so it is left out as well.
    if (StartDelay > 0)
        out.setInt("StartDelay", StartDelay);
    if (MovingTime != kDefaultMovingTime)
        out.setInt("MovingTime", MovingTime);
}

void GSplineMovableNode::readProperties(const CProperties& in) {
    GSplineNode::readProperties(in);
    // Paused and Start are for animators and code: a loaded node stays idle.
    readPresent(in, "AlignByTangent", AlignByTangent);
    readPresent(in, "Looped", Looped);
    readPresent(in, "TimeShift", TimeShift);
    readPresent(in, "StartDelay", StartDelay);
    readPresent(in, "MovingTime", MovingTime);
}

void GSplineMovableNode::copyValuesFrom(const BaseNode* source) {
    GSplineNode::copyValuesFrom(source);
    const GSplineMovableNode* movable = nodeCast<GSplineMovableNode>(source);
    if (!movable || movable == this)
        return;
    // Only settings are copied. Moving, CurrentTime and RemainingDelay stay as they are, so
    // copying neither starts nor stops a motion.
    AlignByTangent = movable->AlignByTangent;
    Looped = movable->Looped;
    Paused = movable->Paused;
    TimeShift = movable->TimeShift;
    StartDelay = movable->StartDelay;
    MovingTime = movable->MovingTime;
}

} // namespace qen
