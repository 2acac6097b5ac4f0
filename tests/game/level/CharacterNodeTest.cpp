/*
 * Exercises a walking character without drawing anything: how a vector becomes one of eight
 * directions, how a path is used up over time, and which states and hooks that sets off. A
 * recording subclass logs what the base class calls on it and decides which directions have
 * animations. The walking tests hand a path to setPath, which places the character and starts the
 * walk, and then drive it with update. The last test instead loads a template, to follow a state
 * down into the body built from it.
 */
#include "game/level/GCharacterNode.h"

#include "core/refptr.h"
#include "game/level/GGameLevelScene.h"
#include "scene/NodeState.h"

#include "game/level/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qen {
namespace {

// Records the hooks and answers the direction animations it is given.
class CTestCharacter : public GCharacterNode {
public:
    // Ignores the state it is asked about, so a test steers directionIndex through the set alone.
    bool hasDirectionAnimation(s32 direction, SNameId) const override { return available.count(direction) > 0; }
    void onWalkStarted() override { hooks += "started;"; }
    void onWalkFinished() override { hooks += "finished;"; }
    // Logs before passing the call on, so a state counts as asked for even when the character has
    // no such state to play.
    void setState(SNameId stateId, StateFallback fallback = nullptr, s32 depth = 1) override {
        played.push_back(stateId.getName().c_str());
        GCharacterNode::setState(stateId, fallback, depth);
    }

    std::set<s32> available{0, 1, 2, 3, 4, 5, 6, 7};
    std::string hooks;
    std::vector<std::string> played;
};

// Keeps the points in the order given. Whether the first one is the start or the destination is
// decided by the second argument of setPath: false for start first, true for destination first.
core::array<core::vector2df> path(std::initializer_list<core::vector2df> points) {
    core::array<core::vector2df> result;
    for (const core::vector2df& point : points)
        result.push_back(point);
    return result;
}

TEST(CharacterNodeTest, DirectionsFollowTheEightSectors) {
    core::refptr<CTestCharacter> character(new CTestCharacter());
    struct SCase {
        core::vector2df v;
        s32 direction;
    };
    // y grows downwards, so a negative y is up and the index climbs counter-clockwise in steps of
    // 45 degrees. The vector (1, 0.1) lies about 5.7 degrees below right, at 354.3, and has to
    // wrap round to 0 instead of giving an index of 8. The zero vector has no angle and yields 0.
    const SCase cases[] = {
        {{1.f, 0.f}, 0},
        {{1.f, -1.f}, 1},
        {{0.f, -1.f}, 2},
        {{-1.f, -1.f}, 3},
        {{-1.f, 0.f}, 4},
        {{-1.f, 1.f}, 5},
        {{0.f, 1.f}, 6},
        {{1.f, 1.f}, 7},
        {{1.f, 0.1f}, 0},
        {{0.f, 0.f}, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(character->directionIndex(c.v, SNameId()), c.direction) << c.v.x << "," << c.v.y;
}

TEST(CharacterNodeTest, UnavailableDirectionsGiveTheNearerNeighbour) {
    core::refptr<CTestCharacter> character(new CTestCharacter());
    struct SCase {
        std::set<s32> available;
        core::vector2df v;
        s32 direction;
    };
    // Straight down is 270 degrees, 90 from left at 180 and 90 from the second right at 360, so
    // with those two the tie goes to the earlier one, 4. An empty set leaves nothing to choose and
    // gives -1.
    const SCase cases[] = {
        // Up lacking: 80 degrees lies nearer RightUp (45) than LeftUp (135).
        {{0, 1, 3, 4, 5, 6, 7}, {0.17365f, -0.98481f}, 1},
        // 100 degrees: nearer LeftUp.
        {{0, 1, 3, 4, 5, 6, 7}, {-0.17365f, -0.98481f}, 3},
        // Exactly between the two: the earlier one stays.
        {{0, 1, 3, 4, 5, 6, 7}, {0.f, -1.f}, 1},
        // Only left and right: 350 degrees is right (the second right, 360).
        {{0, 4}, {0.98481f, 0.17365f}, 0},
        {{0, 4}, {0.f, 1.f}, 4},
        {{}, {1.f, 0.f}, -1},
    };
    for (const SCase& c : cases) {
        character->available = c.available;
        EXPECT_EQ(character->directionIndex(c.v, SNameId()), c.direction) << c.v.x << "," << c.v.y;
    }
}

TEST(CharacterNodeTest, PassesSeveralSegmentsInOneTickAndStopsOnTheDestination) {
    core::refptr<CTestCharacter> character(new CTestCharacter());
    character->useMoveAnimations();
    // The height of 50 enters the depth checked below: x times 0.0001 plus y plus height, at the
    // start 0 + 100 + 50 = 150.
    character->setBounds(core::vector3df(10.f, 50.f, 0.f));
    character->setSpeed(100);
    // In walking order: right 10, up 10, right 10, then down 30.
    ASSERT_TRUE(
        character->setPath(path({{0.f, 100.f}, {10.f, 100.f}, {10.f, 90.f}, {20.f, 90.f}, {20.f, 120.f}}), false));
    EXPECT_EQ(character->hooks, "started;");
    EXPECT_EQ(character->getPosition(), core::vector3df(0.f, 100.f, 150.f));
    // The first turn is played by setPath itself, before any time has passed.
    EXPECT_EQ(character->played, (std::vector<std::string>{"MoveRight"}));

    // 250 ms at 100 units per second: 25 units, into the third segment.
    character->update(250);
    // The first two segments use up 20 units and the last 5 lead from x 10 to 15. The turns passed
    // on the way are still played, although one tick covers them.
    EXPECT_FLOAT_EQ(character->getPosition().x, 15.f);
    EXPECT_FLOAT_EQ(character->getPosition().y, 90.f);
    EXPECT_EQ(character->played, (std::vector<std::string>{"MoveRight", "MoveUp", "MoveRight"}));

    // Far more than what is left: exactly on the destination, standing.
    character->update(5000);
    // 35 units were left, or 350 ms of walking, and the rest of the tick is dropped. The
    // comparison is exact, so no rounding gathered from the steps may remain in the final
    // position.
    EXPECT_EQ(character->getPosition(), core::vector3df(20.f, 120.f, 20.f * 0.0001f + 120.f + 50.f));
    EXPECT_EQ(character->played.back(), "Stand");
    EXPECT_EQ(character->hooks, "started;finished;");
    EXPECT_FALSE(character->isWalking());
}

TEST(CharacterNodeTest, TurningTwiceTheSameWayPlaysOnceUntilANewPath) {
    core::refptr<CTestCharacter> character(new CTestCharacter());
    character->useMoveAnimations();
    // The second segment goes the same way: no new turn.
    ASSERT_TRUE(character->setPath(path({{0.f, 0.f}, {100.f, 0.f}, {200.f, 0.f}}), false));
    character->update(50);
    character->update(50);
    EXPECT_EQ(character->played, (std::vector<std::string>{"MoveRight"}));
    // A new path forgets the direction last played, so the same MoveRight is asked for again.
    ASSERT_TRUE(character->setPath(path({{0.f, 0.f}, {10.f, 0.f}}), false));
    EXPECT_EQ(character->played, (std::vector<std::string>{"MoveRight", "MoveRight"}));
}

TEST(CharacterNodeTest, ShortPathsRunBothHooksAndDoNotMove) {
    core::refptr<CTestCharacter> character(new CTestCharacter());
    character->setPosition(core::vector3df(7.f, 8.f, 0.f));
    // One point makes no segment. The call reports false, yet both hooks run, so whoever waits for
    // the end of a walk still hears of it.
    EXPECT_FALSE(character->setPath(path({{100.f, 100.f}}), true));
    EXPECT_EQ(character->hooks, "started;finished;");
    EXPECT_EQ(character->getPosition(), core::vector3df(7.f, 8.f, 0.f));
}

TEST(CharacterNodeTest, DepthGrowsDownAndToTheRight) {
    core::refptr<CTestCharacter> character(new CTestCharacter());
    character->setBounds(core::vector3df(10.f, 50.f, 0.f));
    // Destination first, as the level's paths run.
    ASSERT_TRUE(character->setPath(path({{300.f, 200.f}, {100.f, 200.f}}), true));
    // The start is the last point of the list: 100 * 0.0001 + 200 + 50 = 250.01.
    EXPECT_FLOAT_EQ(character->getPosition().z, 250.01f);
    core::refptr<CTestCharacter> right(new CTestCharacter());
    right->setBounds(core::vector3df(10.f, 50.f, 0.f));
    // One unit to the right adds 0.0001, which a float of this size can still tell apart.
    ASSERT_TRUE(right->setPath(path({{300.f, 200.f}, {101.f, 200.f}}), true));
    EXPECT_GT(right->getPosition().z, character->getPosition().z);
}

TEST(CharacterNodeTest, TinyScaledStepsFallBackToTheUnscaledTime) {
    core::refptr<GGameLevelScene> level(new GGameLevelScene());
    core::refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
    // The factor scales each tick before it becomes distance. Without the fallback for a result of
    // zero, a run of short ticks would never move the character.
    configuration->ModifierValues.WorkerDeliveryTimeM = 0.1f;
    level->setLevelConfiguration(configuration.get());
    core::refptr<CTestCharacter> character(new CTestCharacter());
    character->setLevel(level.get());
    character->setSpeed(1000);
    ASSERT_TRUE(character->setPath(path({{0.f, 0.f}, {1000.f, 0.f}}), false));
    character->update(5); // 0.5 ms scaled truncates to 0: 5 ms are walked
    EXPECT_FLOAT_EQ(character->getPosition().x, 5.f);
    character->update(100); // 10 ms scaled
    EXPECT_FLOAT_EQ(character->getPosition().x, 15.f);
}

TEST(CharacterNodeTest, StatesReachTheBodyOfTheTemplate) {
    core::refptr<TemplateCollectionNode> templates(new TemplateCollectionNode());
    BaseNode* look = test::addNamed(templates.get(), "Walker");
    BaseNode* body = test::addNamed(look, "Body");
    body->setBounds(core::vector3df(30.f, 60.f, 0.f));
    templates->onLoaded();
    test::SOpenScene open(templates.get());
    auto* character = test::addNamed<GCharacterNode>(open.scene.get(), "Character");
    character->setTemplateName(SNameId("Walker"));
    ASSERT_NE(character->getBody(), nullptr);
    NodeState* stand = new NodeState(SNameId("Stand"));
    character->getBody()->addState(stand);
    // The node keeps its own reference, so the one that came with new is given up here.
    stand->releaseRef();
    character->setPosition(core::vector3df(5.f, 6.f, 0.f));
    // The character was given no bounds of its own: the 30 x 60 come from the body and are laid at
    // 5, 6.
    EXPECT_EQ(character->getWalkBounds(), core::rectf(5.f, 6.f, 35.f, 66.f));
    character->stop();
    ASSERT_NE(character->getBody()->getCurrentState(), nullptr);
    // The state was asked of the character, so finding it on the body shows that it was passed
    // down.
    EXPECT_EQ(character->getBody()->getCurrentState()->getNameId(), SNameId("Stand"));
}

} // namespace
} // namespace qen
