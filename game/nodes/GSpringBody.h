#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Array.h"
#include "core/math/Vector2d.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class BaseNode;
class SpringBody;

// The spring model works in its own units: one unit is 10 pixels of node
// space, and steps come in milliseconds.
inline constexpr f32 kSpringUnitPixels = 10.f;

inline const core::vector2df zeroVector2d(0.f, 0.f);

// A thread between a fixed anchor point and a body. It pulls only while it
// is stretched beyond its rest length, with damping on the body's velocity;
// a slack thread neither pulls nor damps.
class SpringAnchor : public CRefCounted {
public:
    static constexpr f32 kDefaultStiffness = 30.f;
    static constexpr f32 kDefaultDamping = 2.f;
    static constexpr f32 kDefaultRestLength = 30.f;

    SpringAnchor() = default;
    SpringAnchor(const SpringAnchor&) = delete;
    SpringAnchor& operator=(const SpringAnchor&) = delete;
    ~SpringAnchor() override = default;

    // With an anchor node, the anchor follows the node's position.
    virtual void update(u32 elapsed);

    // The distance from the anchor to the body; the rest length without a
    // body.
    f32 getLength() const;
    // The force on the body: zero while slack or without a body.
    core::vector2df getForce() const;

    f32 Stiffness = kDefaultStiffness;
    f32 Damping = kDefaultDamping;
    f32 RestLength = kDefaultRestLength;
    core::vector2df Anchor = zeroVector2d;
    // Set by SpringBody::addSpring; not held.
    SpringBody* Body = nullptr;
    NodeWatchPtr<BaseNode> AnchorNode;
};

// A point mass under gravity (y grows downward) hanging on its springs,
// integrated by semi-implicit Euler. A fixed body is held by its owner: it
// has no dynamics and only writes its position to its node.
class SpringBody : public CRefCounted {
public:
    static constexpr f32 kDefaultMass = 5.f;
    static constexpr f32 kGravity = 9.81f;
    // A free step under a larger force plays the "SpiderForward" cue.
    static constexpr f32 kForwardCueForce = 100.f;

    SpringBody() = default;
    SpringBody(const SpringBody&) = delete;
    SpringBody& operator=(const SpringBody&) = delete;
    ~SpringBody() override;

    // Takes a reference to the spring and ties it to this body; null is
    // ignored.
    void addSpring(SpringAnchor* spring);
    const core::array<SpringAnchor*>& getSprings() const { return Springs; }

    // One step of `elapsed` ms, however long: there is no sub-stepping.
    virtual void step(u32 elapsed);
    // Gravity plus the pull of every spring.
    core::vector2df getForce() const;

    f32 Mass = kDefaultMass;
    core::vector2df Position = zeroVector2d;
    // Units per second.
    core::vector2df Velocity = zeroVector2d;
    bool Fixed = false;
    // The node whose x and y the body drives; not held.
    BaseNode* Node = nullptr;

private:
    void writeNodePosition();

    core::array<SpringAnchor*> Springs;
};

// The walls that would keep the body out. The craft window makes the set
// without walls and adds none, so collide leaves the body as it is; no
// caller adds walls yet.
class SpringWalls : public CRefCounted {
public:
    struct SSegment {
        core::vector2df From;
        core::vector2df To;
    };

    // Holds one reference to the body.
    explicit SpringWalls(SpringBody* body);
    SpringWalls(const SpringWalls&) = delete;
    SpringWalls& operator=(const SpringWalls&) = delete;
    ~SpringWalls() override;

    virtual void collide() {}

    SpringBody* getBody() const { return Body; }
    const core::array<SSegment>& getWalls() const { return Walls; }

private:
    SpringBody* Body = nullptr;
    core::array<SSegment> Walls;
};

} // namespace qen
