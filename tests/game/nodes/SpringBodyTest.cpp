#include "game/nodes/GSpringBody.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "device/CQENDevice.h"
#include "game/app/GameNameConstants.h"
#include "scene/BaseNode.h"

#include "engine/audio/AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qen;
using core::refptr;
using core::vector2df;

namespace {

constexpr f32 kTolerance = 1e-4f;

std::vector<std::string>& cueJournal() {
    static std::vector<std::string> journal;
    return journal;
}

// The "SpiderForward" cue of a scripted sound that never ends by itself.
void registerForwardCue() {
    CSoundManager* sounds = getDevice()->SoundManager.get();
    ASSERT_NE(sounds, nullptr);
    const u32 id = GameNameConstants::SpiderForward.getId();
    sounds->stopCue(id);
    cueJournal().clear();
    if (sounds->findTemplate(id))
        return;
    refptr<CSoundCue> cue(new CSoundCue(id));
    cue->addSound(refptr<test::CScriptedSound>(new test::CScriptedSound("SpiderForward", &cueJournal())).get());
    ASSERT_TRUE(sounds->registerCue(cue.get()));
}

size_t forwardPlays() {
    return static_cast<size_t>(std::count(cueJournal().begin(), cueJournal().end(), "play SpiderForward"));
}

// The craft window's spring: rest length 5, stiffness 25, damping 1.7,
// anchored at the origin.
SpringAnchor* addCraftSpring(SpringBody& body) {
    refptr<SpringAnchor> spring(new SpringAnchor());
    spring->RestLength = 5.f;
    spring->Stiffness = 25.f;
    spring->Damping = 1.7f;
    body.addSpring(spring.get());
    return spring.get();
}

} // namespace

TEST(SpringAnchor, PullsOnlyWhenStretchedBeyondItsRestLength) {
    struct Case {
        const char* name;
        vector2df position;
        vector2df velocity;
        vector2df force;
    };
    const Case cases[] = {
        // At or below the rest length the thread gives nothing, not even
        // damping.
        {"at rest length", {0.f, 5.f}, {0.f, 3.f}, {0.f, 0.f}},
        {"slack", {3.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}},
        // -k (L - r) u - c v: 2 units too long, moving down at 1 unit/s.
        {"stretched below", {0.f, 7.f}, {0.f, 1.f}, {0.f, -51.7f}},
        // Damping acts on the whole velocity, not only along the thread.
        {"stretched sideways", {-6.f, 0.f}, {0.f, 2.f}, {25.f, -3.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refptr<SpringBody> body(new SpringBody());
        SpringAnchor* spring = addCraftSpring(*body);
        body->Position = c.position;
        body->Velocity = c.velocity;
        const vector2df force = spring->getForce();
        EXPECT_NEAR(force.x, c.force.x, kTolerance);
        EXPECT_NEAR(force.y, c.force.y, kTolerance);
    }
}

TEST(SpringAnchor, WithoutABodyItIsAtRestLengthAndPullsNothing) {
    refptr<SpringAnchor> spring(new SpringAnchor());
    EXPECT_EQ(spring->getLength(), SpringAnchor::kDefaultRestLength);
    EXPECT_EQ(spring->getForce(), zeroVector2d);
}

TEST(SpringAnchor, FollowsItsAnchorNodeInUnitsUntilTheNodeGoes) {
    refptr<SpringAnchor> spring(new SpringAnchor());
    {
        refptr<BaseNode> node(new BaseNode());
        node->setPosition(core::vector3df(30.f, -40.f, 2.f));
        spring->AnchorNode = node.get();
        spring->update(10);
        EXPECT_EQ(spring->Anchor, vector2df(3.f, -4.f));
    }
    // The watched node is gone: the anchor stays where it was.
    EXPECT_EQ(spring->AnchorNode.get(), nullptr);
    spring->update(10);
    EXPECT_EQ(spring->Anchor, vector2df(3.f, -4.f));
}

TEST(SpringBody, HoldsOneReferenceToEachSpringAndLetsGoWhenDestroyed) {
    refptr<SpringAnchor> spring(new SpringAnchor());
    {
        refptr<SpringBody> body(new SpringBody());
        body->addSpring(spring.get());
        body->addSpring(nullptr);
        EXPECT_EQ(spring->getReferenceCount(), 2);
        EXPECT_EQ(spring->Body, body.get());
        EXPECT_EQ(body->getSprings().size(), 1u);
    }
    EXPECT_EQ(spring->getReferenceCount(), 1);
    EXPECT_EQ(spring->Body, nullptr);
}

TEST(SpringBody, AFreeStepIsSemiImplicitEulerAndDrivesTheNode) {
    refptr<SpringBody> body(new SpringBody());
    addCraftSpring(*body);
    refptr<BaseNode> spider(new BaseNode());
    spider->setPosition(core::vector3df(0.f, 0.f, 7.f));
    body->Node = spider.get();
    // Exactly at the rest length only gravity acts, and the body falls.
    body->Position = vector2df(0.f, 5.f);
    body->step(10);
    EXPECT_NEAR(body->Velocity.y, 0.0981f, kTolerance);
    EXPECT_NEAR(body->Position.y, 5.f + 0.0981f * 0.01f, kTolerance);
    EXPECT_EQ(body->Velocity.x, 0.f);
    EXPECT_NEAR(spider->getPosition().y, 10.f * body->Position.y, kTolerance);
    EXPECT_EQ(spider->getPosition().z, 7.f);
}

TEST(SpringBody, ALongStepIsTakenAsOne) {
    refptr<SpringBody> body(new SpringBody());
    body->step(1000);
    EXPECT_NEAR(body->Velocity.y, 9.81f, kTolerance);
    // The position moves with the new velocity.
    EXPECT_NEAR(body->Position.y, 9.81f, kTolerance);
}

TEST(SpringBody, AZeroStepOrAFixedBodyOnlyWritesTheNodePosition) {
    struct Case {
        const char* name;
        bool fixed;
        u32 elapsed;
    };
    for (const Case& c : {Case{"zero step", false, 0u}, Case{"fixed", true, 50u}}) {
        SCOPED_TRACE(c.name);
        refptr<SpringBody> body(new SpringBody());
        addCraftSpring(*body);
        refptr<BaseNode> spider(new BaseNode());
        body->Node = spider.get();
        body->Fixed = c.fixed;
        body->Position = vector2df(2.f, 9.f);
        body->Velocity = vector2df(1.f, -1.f);
        body->step(c.elapsed);
        EXPECT_EQ(body->Position, vector2df(2.f, 9.f));
        // A fixed body keeps its velocity; the owner zeroes it.
        EXPECT_EQ(body->Velocity, vector2df(1.f, -1.f));
        EXPECT_EQ(spider->getPosition(), core::vector3df(20.f, 90.f, 0.f));
    }
}

TEST(SpringBody, SettlesWhereTheThreadCarriesTheWeight) {
    refptr<SpringBody> body(new SpringBody());
    SpringAnchor* spring = addCraftSpring(*body);
    // The thread damps only while stretched, and lightly: two minutes.
    for (int i = 0; i < 12000; ++i)
        body->step(10);
    // k (L - r) = m g: L = 5 + 49.05 / 25.
    EXPECT_NEAR(spring->getLength(), 6.962f, 1e-3f);
    EXPECT_NEAR(body->Position.x, 0.f, kTolerance);
    EXPECT_NEAR(body->Velocity.getLength(), 0.f, 1e-3f);
}

TEST(SpringBody, AStrongPullPlaysTheForwardCueOnceWhilePlaying) {
    registerForwardCue();
    refptr<SpringBody> body(new SpringBody());
    addCraftSpring(*body);
    // At rest the force is far below the threshold.
    body->Position = vector2df(0.f, 6.962f);
    body->step(10);
    EXPECT_EQ(forwardPlays(), 0u);
    // Let go 4.1 units below the resting point: 25 * 6.062 - 49.05 > 100.
    body->Position = vector2df(0.f, 6.962f + 4.1f);
    body->Velocity = zeroVector2d;
    body->step(10);
    EXPECT_EQ(forwardPlays(), 1u);
    // The cue is still playing: no second instance.
    body->Position = vector2df(0.f, 6.962f + 4.1f);
    body->Velocity = zeroVector2d;
    body->step(10);
    EXPECT_EQ(forwardPlays(), 1u);
    getDevice()->SoundManager->stopCue(GameNameConstants::SpiderForward.getId());
}

TEST(SpringWalls, HoldsTheBodyAndLeavesItWhereItIsWithoutWalls) {
    refptr<SpringBody> body(new SpringBody());
    body->Position = vector2df(1.f, 2.f);
    {
        refptr<SpringWalls> walls(new SpringWalls(body.get()));
        EXPECT_EQ(body->getReferenceCount(), 2);
        walls->collide();
        EXPECT_TRUE(walls->getWalls().empty());
    }
    EXPECT_EQ(body->getReferenceCount(), 1);
    EXPECT_EQ(body->Position, vector2df(1.f, 2.f));
}
