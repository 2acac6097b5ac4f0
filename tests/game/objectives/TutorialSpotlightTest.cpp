/*
 * Drives a tutorial spotlight, which opens a hole around a target and places a guideline bubble by
 * it, and checks the hole's corners, the states played on it and the bubble. A call to show picks
 * circle or rectangle and either jumps or starts a move; tick then advances the move until it
 * returns false. The fixture ticks by hand, so positions can be checked before, during and after a
 * move. Its spotlight and hole carry their state from one show to the next within a test, which
 * several cases build on.
 */
#include "game/objectives/GTutorialSpotlight.h"

#include "core/threads/CScheduler.h"
#include "nodes/NineGridSpriteNode.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"

#include "game/level/LevelTestSupport.h"
#include "game/objectives/TutorialTestSupport.h"
#include "support/AtlasFrames.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qen;
using core::refptr;
using core::vector2df;

namespace {

// A hole in a scene manager that ticks on its own scheduler, a guideline
// bubble ("Text" 20 units right of its "Bg") and an 800 wide reference
// node, all at the origin.
class SpotlightTest : public ::testing::Test {
protected:
    // The manager gets its scheduler before the nodes are made, because the spotlight finds its
    // scheduler through the hole's manager. The cue is registered so that its plays can be
    // counted.
    SpotlightTest() : manager(new SceneManager()), scheduler(new CScheduler()) {
        manager->setScheduler(scheduler.get());
        parent = refptr<BaseNode>(new BaseNode(SContentKey(), nullptr, manager.get()));
        hole = test::addNamed<test::RecordingHoleNode>(parent.get(), "TutorialHole");
        reference = test::addNamed(parent.get(), "HintNode");
        reference->setBounds(core::vector3df(800.f, 600.f, 0.f));
        guideline = test::addNamed(reference, "Guideline");
        test::addNamed<NineGridSpriteNode>(guideline, "Bg");
        test::addNamed<TextNode>(guideline, "Text")->setPosition(core::vector3df(20.f, 0.f, 0.f));
        spotlight = refptr<GTutorialSpotlight>(new GTutorialSpotlight(hole, guideline, reference));
        test::registerJournalledCue("Tutorial");
    }

    // Shows and lets the move run to its end.
    void showAndArrive(vector2df centre, vector2df size, const wchar_t* guidelineText = L"") {
        // The first false means no border, the zero vector leaves the bubble at its default place
        // under the hole, and the last true asks for a move instead of a jump.
        spotlight->show(centre, size, false, guidelineText, vector2df(), true);
        runMove();
    }
    void runMove() {
        // tick returns false once the move is over. The limit of 100 rounds keeps a move that does
        // not end from hanging the test.
        for (int i = 0; i < 100 && spotlight->tick(GTutorialSpotlight::kTickIntervalMs); ++i) {
        }
    }

    // Members are destroyed in reverse order, so the spotlight goes before the nodes it works on,
    // and those before the scheduler and manager.
    refptr<SceneManager> manager;
    refptr<CScheduler> scheduler;
    refptr<BaseNode> parent;
    // These plain pointers hold no reference; the nodes live in the tree under parent.
    test::RecordingHoleNode* hole = nullptr;
    BaseNode* reference = nullptr;
    BaseNode* guideline = nullptr;
    refptr<GTutorialSpotlight> spotlight;
};

// Compares with a small tolerance, as eased positions carry float rounding.
void expectPoint(const vector2df& actual, f32 x, f32 y) {
    EXPECT_NEAR(actual.x, x, 1e-3f);
    EXPECT_NEAR(actual.y, y, 1e-3f);
}

} // namespace

// The limit itself is out: 100 x 81 differs by 19 and is a circle, 100 x 80 differs by 20 and is a
// rectangle. Which side is longer makes no difference.
TEST_F(SpotlightTest, WidthAndHeightWithinTwentyMakeACircleElseARectangle) {
    struct Case {
        vector2df size;
        s32 shape;
    };
    const Case cases[] = {
        {{100.f, 90.f}, GTutorialSpotlight::ES_CIRCLE},
        {{100.f, 81.f}, GTutorialSpotlight::ES_CIRCLE},
        {{90.f, 100.f}, GTutorialSpotlight::ES_CIRCLE},
        {{100.f, 80.f}, GTutorialSpotlight::ES_RECTANGLE},
        {{100.f, 70.f}, GTutorialSpotlight::ES_RECTANGLE},
    };
    for (const Case& c : cases) {
        // A new spotlight per case, since a change of shape is handled differently from a first
        // show. Guideline and reference may be null.
        refptr<GTutorialSpotlight> fresh(new GTutorialSpotlight(hole, nullptr, nullptr));
        hole->Played.clear();
        fresh->show(vector2df(400.f, 300.f), c.size, false, L"", vector2df(), true);
        EXPECT_EQ(fresh->getShape(), c.shape) << c.size.x << " x " << c.size.y;
        EXPECT_EQ(hole->played("Rect"), c.shape == GTutorialSpotlight::ES_RECTANGLE) << c.size.x << " x " << c.size.y;
    }
}

// A target inside the hole or equal to it takes 600 ms, one that encloses the hole 200 ms, and one
// that does neither 550 ms. "sideways" spans x 500 to 700 and so touches the hole just at its
// right edge.
TEST_F(SpotlightTest, AMoveTakesItsTimeAndCurveByHowTheTargetLiesToTheHole) {
    struct Case {
        const char* name;
        vector2df centre;
        vector2df size;
        s32 duration;
        s32 easing;
    };
    // The hole stands at (300, 200) - (500, 400) before each move.
    const Case cases[] = {
        {"inside", {400.f, 300.f}, {100.f, 100.f}, 600, 5},
        {"equal", {400.f, 300.f}, {200.f, 200.f}, 600, 5},
        {"around", {400.f, 300.f}, {300.f, 300.f}, 200, 4},
        {"sideways", {600.f, 300.f}, {200.f, 200.f}, 550, 6},
    };
    for (const Case& c : cases) {
        // Without a move the hole jumps here at once, which gives each case the same start
        // whatever the last one left behind.
        spotlight->show(vector2df(400.f, 300.f), vector2df(200.f, 200.f), false, L"", vector2df(), false);
        spotlight->show(c.centre, c.size, false, L"", vector2df(), true);
        EXPECT_EQ(spotlight->getScheduler(), scheduler.get()) << c.name;
        EXPECT_EQ(spotlight->getMoveDuration(), c.duration) << c.name;

        const vector2df from(300.f, 200.f);
        const vector2df to(c.centre.x - c.size.x / 2.f, c.centre.y - c.size.y / 2.f);
        // Whole milliseconds: 550 / 3 gives 183. The fraction t below is built from this rounded
        // step, so it matches what tick was given.
        const s32 step = c.duration / 3;
        EXPECT_TRUE(spotlight->tick(static_cast<u32>(step))) << c.name;
        const f32 t = static_cast<f32>(step) / static_cast<f32>(c.duration);
        expectPoint(hole->getHoleTopLeft(),
                    easeByIndex(c.easing, t, from.x, to.x - from.x),
                    easeByIndex(c.easing, t, from.y, to.y - from.y));

        // This overshoots the end by a third of the duration. The move must still stop exactly on
        // the target and report that it is over.
        EXPECT_FALSE(spotlight->tick(static_cast<u32>(c.duration))) << c.name;
        expectPoint(hole->getHoleTopLeft(), to.x, to.y);
        expectPoint(hole->getHoleBottomRight(), to.x + c.size.x, to.y + c.size.y);
    }
}

// The target is given in scene units and the corners are relative to the hole node: subtract its
// position, add its pivot. For x that is 400 - 50 (half the size) - 50 + 10 = 310, and the right
// corner lies 100 further at 410.
TEST_F(SpotlightTest, TheCornersAreInTheHolesOwnUnits) {
    hole->setPosition(core::vector3df(50.f, 20.f, 0.f));
    hole->setPivotPoint(vector2df(10.f, 5.f));
    spotlight->show(vector2df(400.f, 300.f), vector2df(100.f, 100.f), false, L"", vector2df(), false);
    expectPoint(hole->getHoleTopLeft(), 400.f - 50.f - 50.f + 10.f, 300.f - 50.f - 20.f + 5.f);
    expectPoint(hole->getHoleBottomRight(), 410.f, 335.f);
    EXPECT_TRUE(hole->isVisible());
}

TEST_F(SpotlightTest, ChangingBetweenCircleAndRectangleJumpsWithoutAMove) {
    showAndArrive(vector2df(400.f, 300.f), vector2df(100.f, 100.f));
    hole->Played.clear();
    // 200 x 80 is a rectangle, so although a move is asked for, the corners stand at their final
    // place without a single tick.
    spotlight->show(vector2df(200.f, 200.f), vector2df(200.f, 80.f), false, L"", vector2df(), true);
    EXPECT_EQ(spotlight->getShape(), GTutorialSpotlight::ES_RECTANGLE);
    expectPoint(hole->getHoleTopLeft(), 100.f, 160.f);
    expectPoint(hole->getHoleBottomRight(), 300.f, 240.f);
    // The order matters: border and shape are set first, then the hole is hidden and shown again
    // with its new look.
    const std::vector<std::string> expected{"NoBorder", "Rect", "Hide", "Show"};
    EXPECT_EQ(hole->Played, expected);

    hole->Played.clear();
    spotlight->show(vector2df(400.f, 300.f), vector2df(100.f, 100.f), true, L"", vector2df(), true);
    expectPoint(hole->getHoleTopLeft(), 350.f, 250.f);
    EXPECT_TRUE(hole->played("Border"));
    EXPECT_TRUE(hole->played("Hide"));
}

// The hole's current image is the lower bound. A circle of 40 on the 32 image needs the 64 one,
// 100 needs 128, and 300 exceeds them all and gets the largest. A circle of 20 on the 32 image, or
// 40 on the 64 one, plays no circle state, which the cases note as an empty name.
TEST_F(SpotlightTest, ACircleGrowsToTheFirstImageAtLeastAsLargeAndNeverShrinks) {
    refptr<ImageTextureResource> image = test::makeImageTexture(64, 64);
    refptr<ImageTextureResource> large = test::makeImageTexture(128, 128);
    refptr<ImageTextureResource> huge = test::makeImageTexture(256, 256);
    // Half of the 64 pixel image in each direction, hence 32.
    refptr<AtlasTextureResource> small =
        test::makeFrame(nullptr, L"small.png", image.get(), core::rectf(0.f, 0.f, 0.5f, 0.5f));
    refptr<AtlasTextureResource> medium = test::makeFrame(nullptr, L"medium.png", image.get());
    refptr<AtlasTextureResource> big = test::makeFrame(nullptr, L"big.png", large.get());
    refptr<AtlasTextureResource> gigant = test::makeFrame(nullptr, L"gigant.png", huge.get());
    ASSERT_EQ(small->getFullSize().Width, 32.f);
    hole->Frames = {{"CircleSmall", small.get()},
                    {"CircleMedium", medium.get()},
                    {"CircleBig", big.get()},
                    {"CircleGigant", gigant.get()}};

    struct Case {
        AtlasTextureResource* shown;
        f32 size;
        const char* lastCircle;
    };
    // Images of 32, 64, 128 and 256 pixels.
    const Case cases[] = {
        {small.get(), 40.f, "CircleMedium"},
        {small.get(), 100.f, "CircleBig"},
        {small.get(), 300.f, "CircleGigant"},
        {small.get(), 20.f, ""},
        {medium.get(), 40.f, ""},
        {big.get(), 200.f, "CircleGigant"},
    };
    for (const Case& c : cases) {
        // Sets the starting image directly, so the result does not depend on the size reached in
        // the case before.
        hole->setAtlasTexture(c.shown);
        hole->Played.clear();
        spotlight->show(vector2df(400.f, 300.f), vector2df(c.size, c.size), false, L"", vector2df(), false);
        std::string lastCircle;
        // Other states such as the border ones are recorded too, so just names starting with
        // "Circle" count, and the last of them is the one left showing.
        for (const std::string& state : hole->Played)
            if (state.rfind("Circle", 0) == 0)
                lastCircle = state;
        EXPECT_EQ(lastCircle, c.lastCircle) << c.size;
    }
}

// The bubble is centred on the hole, 400 - 40 / 2 = 380, with its top at the lower edge, 300 + 50
// = 350. A position of (0, 0) means none was given; (100, 120) centres it on x 100, so it starts
// at 80. At 790 it would reach 810, past the 800 wide reference, and is held at 760; at 5 it would
// start at -15 and is held at 0.
TEST_F(SpotlightTest, TheGuidelineSitsUnderTheHoleInsideTheReferenceNode) {
    struct Case {
        const char* name;
        vector2df centre;
        vector2df guidelinePosition;
        f32 x;
        f32 y;
    };
    // The bubble is 40 wide (its text 20 in from both sides, no glyphs).
    const Case cases[] = {
        {"under the lower edge", {400.f, 300.f}, {0.f, 0.f}, 380.f, 350.f},
        {"at its own position", {400.f, 300.f}, {100.f, 120.f}, 80.f, 120.f},
        {"held off the right edge", {790.f, 300.f}, {0.f, 0.f}, 760.f, 350.f},
        {"held off the left edge", {5.f, 300.f}, {0.f, 0.f}, 0.f, 350.f},
    };
    for (const Case& c : cases) {
        spotlight->show(c.centre, vector2df(100.f, 100.f), false, L"Look", c.guidelinePosition, true);
        // The bubble already has its final place here but stays hidden until the hole arrives,
        // even if the case before left it visible.
        EXPECT_FALSE(guideline->isVisible()) << c.name;
        EXPECT_NEAR(guideline->getPosition().x, c.x, 1e-3f) << c.name;
        EXPECT_NEAR(guideline->getPosition().y, c.y, 1e-3f) << c.name;
        EXPECT_EQ(guideline->findChildByName(SNameId("Bg"), 1)->getBounds().x, 40.f) << c.name;
        runMove();
        EXPECT_TRUE(guideline->isVisible()) << c.name;
    }
}

// With no text nothing is left pending, so arriving shows the hole alone.
TEST_F(SpotlightTest, AnEmptyGuidelineTextLeavesTheBubbleHidden) {
    showAndArrive(vector2df(400.f, 300.f), vector2df(100.f, 100.f), L"");
    EXPECT_FALSE(spotlight->isGuidelinePending());
    EXPECT_FALSE(guideline->isVisible());
    EXPECT_TRUE(hole->isVisible());
}

TEST_F(SpotlightTest, HidingClosesTheHoleAndTheNextMoveStartsFromTheOrigin) {
    showAndArrive(vector2df(400.f, 300.f), vector2df(100.f, 100.f), L"Look");
    // Hiding also resets both corners to zero, so the old hole is not the start of the next move.
    spotlight->setVisible(false);
    EXPECT_FALSE(hole->isVisible());
    EXPECT_FALSE(guideline->isVisible());
    expectPoint(hole->getHoleTopLeft(), 0.f, 0.f);
    expectPoint(hole->getHoleBottomRight(), 0.f, 0.f);

    // No tick follows, so the corners still stand at the origin with the move already set up.
    spotlight->show(vector2df(400.f, 300.f), vector2df(100.f, 100.f), false, L"", vector2df(), true);
    // A closed hole at (0, 0) lies off the target: the sideways move.
    EXPECT_EQ(spotlight->getMoveDuration(), GTutorialSpotlight::kShiftMs);
    expectPoint(hole->getHoleTopLeft(), 0.f, 0.f);
}

TEST_F(SpotlightTest, EveryShowPlaysTheTutorialCueAlsoWithoutAMove) {
    showAndArrive(vector2df(400.f, 300.f), vector2df(100.f, 100.f));
    spotlight->show(vector2df(400.f, 300.f), vector2df(100.f, 100.f), false, L"", vector2df(), true);
    // One play per show: the ticks of the first move add none, and showing the same target again
    // still counts.
    EXPECT_EQ(test::plays("Tutorial"), 2u);
}

TEST_F(SpotlightTest, AHoleOutsideAnySceneManagerDoesNotMove) {
    refptr<test::RecordingHoleNode> loose(new test::RecordingHoleNode());
    // Corners unlike any the target would give, so a write to them would be noticed.
    loose->setHoleTopLeft(vector2df(1.f, 2.f));
    loose->setHoleBottomRight(vector2df(3.f, 4.f));
    refptr<GTutorialSpotlight> detached(new GTutorialSpotlight(loose.get(), nullptr, nullptr));
    // Without a manager there is no scheduler to run a move, so the corners stay as they were, but
    // the hole is still made visible.
    detached->show(vector2df(400.f, 300.f), vector2df(100.f, 100.f), false, L"", vector2df(), true);
    expectPoint(loose->getHoleTopLeft(), 1.f, 2.f);
    expectPoint(loose->getHoleBottomRight(), 3.f, 4.f);
    EXPECT_TRUE(loose->isVisible());
    EXPECT_EQ(detached->getScheduler(), nullptr);
}
