/*
 * Simulates a point mass hanging on stretched threads and copies its place to a scene node. A step
 * first lets every spring refresh its anchor, then sums gravity and the spring pulls, then
 * integrates velocity and position and writes the node. Body and spring point at each other: the
 * body holds a counted reference, while the spring's pointer back is plain and is cleared when the
 * body dies.
 */
#include "game/nodes/GSpringBody.h"

#include "audio/CSoundManager.h"
#include "device/CQENDevice.h"
#include "game/app/GameNameConstants.h"
#include "scene/BaseNode.h"

#include <cmath>

namespace qen {

namespace {

constexpr f32 kSecondsPerMs = 0.001f;

void playForwardCue() {
    CQENDevice* device = getDevice();
    if (CSoundManager* sounds = device ? device->SoundManager.get() : nullptr)
        sounds->playCue(GameNameConstants::SpiderForward.getId(), true);
}

} // namespace

// --- SpringAnchor ---------------------------------------------------------------

void SpringAnchor::update(u32 /*elapsed*/) {
    if (const BaseNode* node = AnchorNode.get()) {
        const core::vector3df& at = node->getPosition();
        Anchor = core::vector2df(at.x / kSpringUnitPixels, at.y / kSpringUnitPixels);
    }
}

f32 SpringAnchor::getLength() const {
    if (!Body)
        return RestLength;
    return (Body->Position - Anchor).getLength();
}

core::vector2df SpringAnchor::getForce() const {
    const f32 length = getLength();
    if (!Body || length <= RestLength)
        return zeroVector2d;
    core::vector2df direction = Body->Position - Anchor;
    const f32 squared = direction.dotProduct(direction);
    // A negative rest length lets a zero distance get this far; the test then avoids a division by
    // zero.
    if (squared != 0.f)
        direction *= 1.f / std::sqrt(squared);
    // With the default stiffness and rest length of 30, a resting body 32 units away is pulled
    // back with 30 * 2 = 60. Damping opposes the whole velocity, sideways swing included.
    return direction * (-Stiffness * (length - RestLength)) - Body->Velocity * Damping;
}

// --- SpringBody -----------------------------------------------------------------

SpringBody::~SpringBody() {
    for (SpringAnchor* spring : Springs) {
        // The spring may outlive the body when others hold it, so the link is cut before the
        // reference is dropped.
        spring->Body = nullptr;
        spring->releaseRef();
    }
}

void SpringBody::addSpring(SpringAnchor* spring) {
    if (!spring)
        return;
    spring->grab();
    spring->Body = this;
    // Duplicates are not filtered: a spring added twice pulls twice.
    Springs.push_back(spring);
}

core::vector2df SpringBody::getForce() const {
    core::vector2df force(0.f, Mass * kGravity);
    for (const SpringAnchor* spring : Springs)
        force += spring->getForce();
    return force;
}

void SpringBody::step(u32 elapsed) {
    for (SpringAnchor* spring : Springs)
        spring->update(elapsed);
    if (Fixed) {
        writeNodePosition();
        return;
    }
    const core::vector2df force = getForce();
    if (force.getLength() > kForwardCueForce)
        playForwardCue();
    const f32 dt = static_cast<f32>(elapsed) * kSecondsPerMs;
    Velocity += force * (dt / Mass);
    Position += Velocity * dt;
    writeNodePosition();
}

void SpringBody::writeNodePosition() {
    if (!Node)
        return;
    // The body moves in two dimensions, so the node keeps its own depth.
    const f32 z = Node->getPosition().z;
    Node->setPosition(core::vector3df(Position.x * kSpringUnitPixels, Position.y * kSpringUnitPixels, z));
}

// --- SpringWalls ----------------------------------------------------------------

SpringWalls::SpringWalls(SpringBody* body) : Body(body) {
    if (Body)
        Body->grab();
}

SpringWalls::~SpringWalls() {
    if (Body)
        Body->releaseRef();
}

} // namespace qen
