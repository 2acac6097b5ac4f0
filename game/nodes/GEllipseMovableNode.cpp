/*
 * Carries child nodes around an ellipse by stepping one shared angle with time. Reading the
 * properties picks the starting angle, and the first collection for drawing that finds a scheduler
 * hands the node to it as a client. From then on each tick turns the elapsed milliseconds into
 * degrees and gives the children one common x and y, so they move as a group. The children are not
 * placed here before the first tick.
 */
#include "game/nodes/GEllipseMovableNode.h"

#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CProperties.h"
#include "core/threads/CScheduler.h"
#include "nodes/NodeScheduling.h"

#include <cmath>
#include <utility>

namespace qen {

namespace {

constexpr f64 kSecondsPerMs = 0.001;
constexpr f64 kRadiansPerDegree = 0.017453292;

// Start angles are saved only within this range.
bool isSavedAngle(s32 degrees) { return degrees > 0 && degrees <= 360; }

// Without engine services or a generator the low bound is the answer, so reading a node still
// gives a usable angle. The bounds must come in order, because they are passed on unsigned.
s32 randomAngle(s32 low, s32 high) {
    CEngineServices* services = CEngineServices::instance();
    CRandomGenerator* random = services ? services->getRandomGenerator() : nullptr;
    if (!random)
        return low;
    return static_cast<s32>(random->randomInRange(static_cast<u32>(low), static_cast<u32>(high)));
}

} // namespace

GEllipseMovableNode::GEllipseMovableNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {
    setInterval(kTickIntervalMs);
}

void GEllipseMovableNode::collectRenderItems(RenderList& list) {
    BaseNode::collectRenderItems(list);
    // A scheduler that is already set means the node has joined. While the scene has none, the
    // attempt is repeated at the next collection.
    if (getScheduler())
        return;
    if (CScheduler* scheduler = getOwningSceneScheduler(*this))
        setScheduler(scheduler);
}

bool GEllipseMovableNode::tick(u32 elapsed) {
    // The speed is in degrees per second: 30 ms at a speed of 10 adds 0.3 degrees. A negative
    // speed turns the other way and is wrapped by the second loop.
    Angle += static_cast<f32>(static_cast<f64>(elapsed) * kSecondsPerMs * AngularVelocity);
    while (Angle > kFullTurnDegrees)
        Angle -= kFullTurnDegrees;
    while (Angle < 0.f)
        Angle += kFullTurnDegrees;
    const f64 radians = static_cast<f64>(Angle) * kRadiansPerDegree;
    const f32 x = static_cast<f32>(EllipseSizeX * std::cos(radians));
    const f32 y = static_cast<f32>(EllipseSizeY * std::sin(radians));
    // Only x and y are replaced; each child keeps its own z and with it its depth.
    for (BaseNode* child : getChildren())
        child->setPosition(core::vector3df(x, y, child->getPosition().z));
    return true;
}

void GEllipseMovableNode::drawStartAngle() {
    // A reversed range would draw from the wrap-around span outside both
    // bounds.
    if (InitialAngleMin > InitialAngleMax) {
        core::log(core::ELL_WARNING,
                  "GEllipseMovableNode \"%s\": InitialAngleMin %d is above InitialAngleMax %d; the two are swapped.",
                  getName().getName().c_str(),
                  InitialAngleMin,
                  InitialAngleMax);
        std::swap(InitialAngleMin, InitialAngleMax);
    }
    Angle = static_cast<f32>(randomAngle(InitialAngleMin, InitialAngleMax));
}

void GEllipseMovableNode::readProperties(const CProperties& in) {
    // BaseNode reads the own rows with the rest.
    BaseNode::readProperties(in);
    drawStartAngle();
}

void GEllipseMovableNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    if (EllipseSizeX != 0)
        out.setInt("EllipseSizeX", EllipseSizeX);
    if (EllipseSizeY != 0)
        out.setInt("EllipseSizeY", EllipseSizeY);
    if (AngularVelocity != 0)
        out.setInt("AngularVelocity", AngularVelocity);
    // Zero, the default of both bounds, is left out: a range of 0 to 90 writes the maximum alone.
    if (isSavedAngle(InitialAngleMin) && InitialAngleMin <= InitialAngleMax)
        out.setInt("InitialAngleMin", InitialAngleMin);
    if (isSavedAngle(InitialAngleMax) && InitialAngleMax >= InitialAngleMin)
        out.setInt("InitialAngleMax", InitialAngleMax);
}

void GEllipseMovableNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const GEllipseMovableNode* other = nodeCast<GEllipseMovableNode>(source);
    if (!other || other == this)
        return;
    // The running angle is taken over instead of drawn anew, so the copy starts in step with its
    // source.
    Angle = other->Angle;
    EllipseSizeX = other->EllipseSizeX;
    EllipseSizeY = other->EllipseSizeY;
    AngularVelocity = other->AngularVelocity;
    InitialAngleMin = other->InitialAngleMin;
    InitialAngleMax = other->InitialAngleMax;
}

} // namespace qen
