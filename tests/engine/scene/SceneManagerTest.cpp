/*
 * Drives a scene manager through opening, navigating, posting, drawing and teardown, and checks it
 * by what scenes, receivers and the driver recorded. The fixture puts three small scene files into
 * the in-memory world; a test loads them, calls the manager, then moves time on with run() or
 * advance(), since transitions, posted events and removals finish only on later ticks. Scenes
 * write what they hear into one shared log, which heardOf() filters into "scene:id" strings. The
 * drawing tests add an atlas of two pages and compare recorded draws. The last test uses the
 * device alone, without the fixture.
 */
#include "device/ICursor.h"
#include "device/events/CEventMouseInput.h"
#include "engine/scene/NodeTestSupport.h"
#include "engine/scene/SceneManagerTestSupport.h"
#include "scene/NodeState.h"
#include "scene/SceneServices.h"
#include "scene/events/CEventControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace qen;
using namespace qen::scenetest;

namespace {

using Heard = TestSceneNode::SHeard;

// A receiver that logs the events it is given by name and may post more
// through the manager while it handles one.
class Listener : public IEventHandler {
public:
    // The log is held by reference, so it must be declared before the listener in a test. The
    // manager may be null as long as post() is not called and no replies are set up.
    Listener(SceneManager* manager, std::vector<std::string>& log) : Manager(manager), Log(log) {
        setCategoryMask(EEC_NODE);
    }
    // Replies are posted while the manager is still delivering, which is the case under test.
    // Looking up a name without replies inserts an empty list, so the loop does nothing. Writing
    // to names inside the loop is fine because inserting into a std::map leaves references valid,
    // and replies itself is not touched there.
    bool onEvent(CEvent* event) override {
        auto* named = eventCast<CEventNodeLocaleChanged>(event);
        Log.push_back(names[named]);
        for (const std::string& reply : replies[names[named]]) {
            auto* next = new CEventNodeLocaleChanged();
            // The name has to be stored before the event is posted, as onEvent() can identify an
            // event only by its address. Assigning also overwrites the name of an earlier event
            // that had the same address.
            names[next] = reply;
            Manager->postEvent(this, ERM_DIRECT, next);
            next->releaseRef();
        }
        return true;
    }
    void post(const std::string& name) {
        auto* event = new CEventNodeLocaleChanged();
        names[event] = name;
        Manager->postEvent(this, ERM_DIRECT, event);
        // Drops the creator's reference; from here on only the manager's queue keeps the event
        // alive until it is delivered.
        event->releaseRef();
    }

    // Keyed by address and never dereferenced, so entries may outlast their events.
    std::map<const CEvent*, std::string> names;
    // For the name of a heard event, the names to post in response, in posting order.
    std::map<std::string, std::vector<std::string>> replies;

private:
    SceneManager* Manager;
    std::vector<std::string>& Log;
};

// A cursor that shows nothing and just stores what it is given. Its position is public, so a test
// can place the pointer before the manager asks for it.
class TestCursor : public ICursor {
public:
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    void setPosition(const core::vector2di& p) override { position = p; }
    core::vector2di getPosition() const override { return position; }
    void update() override {}
    void setPointList(const core::array<core::vector2di>& list) override { points = list; }
    const core::array<core::vector2di>& getPointList() const override { return points; }
    void setCursorImage(CSoftwareImage*, s32, s32) override {}

    core::vector2di position;
    core::array<core::vector2di> points;
};

// Joins the googletest fixture to the scene world, so that test bodies can use the manager and the
// loading and timing helpers directly.
class SceneManagerTest : public ::testing::Test, public SceneWorld {
protected:
    void SetUp() override {
        // The log pointer is static and shared by the test scenes, so it has to be set before the
        // first scene is loaded.
        TestSceneNode::log = &heard;
        addFile(L"scenes/A.qscn", sceneFile("A"));
        addFile(L"scenes/B.qscn", sceneFile("B"));
        addFile(L"scenes/C.qscn", sceneFile("C", 40));
    }
    // The vector dies with the fixture while the static pointer lives on, so a scene that hears
    // something later would write into freed memory without this reset.
    void TearDown() override { TestSceneNode::log = nullptr; }

    // The events of the ids a test watches, as "scene:id".
    std::vector<std::string> heardOf(std::initializer_list<u32> ids) const { return scenetest::heardOf(heard, ids); }

    // Navigates and waits until both transitions are over: the enter state still plays after 90 ms
    // and is done by 110 ms. The result of navigate() is not checked, so a refused navigation
    // shows up only in the test's later expectations.
    void navigateEntered(SceneNode* from, SceneNode* to) {
        Manager->navigate(from, to);
        run(110);
    }

    // Offers a mouse move to the manager as the device would.
    bool sendMouse() {
        auto* move = new CEventMouseInputMove(5, 5);
        // The result tells whether something took the event. It is false while no scene is open to
        // input, which several tests rely on.
        const bool handled = RouteEvent(Manager, ERM_CHILDREN_FIRST, move);
        move->releaseRef();
        return handled;
    }

    std::vector<Heard> heard;
};

// --- Posted events ---------------------------------------------------------------------------

TEST_F(SceneManagerTest, DeliversPostedEventsInOrderAndPostsDuringDeliveryRightAfter) {
    // Posting "a" and "b" queues two events. Handling "a" posts "a1" and then "a2", and each goes
    // directly behind the event being delivered, so the later one ends up in front: a, a2, a1, b.
    // All four are delivered within one tick.
    std::vector<std::string> log;
    core::refptr<Listener> listener(new Listener(Manager, log));
    listener->replies["a"] = {"a1", "a2"};
    listener->post("a");
    listener->post("b");
    EXPECT_EQ(Manager->getPostedEventCount(), 2u);
    // Posting alone must not call the receiver, even though the mode is ERM_DIRECT.
    EXPECT_TRUE(log.empty());
    advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a2", "a1", "b"}));
    EXPECT_EQ(Manager->getPostedEventCount(), 0u);
}

// Uses a second manager in an inner block so that its end can be observed from outside, while the
// scene and the listener are kept alive by the test's own references.
TEST_F(SceneManagerTest, DroppingTheManagerReleasesWhatItHolds) {
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    const u32 receiversBefore = getDevice()->getReceivers().size();
    std::vector<std::string> log;
    core::refptr<Listener> listener(new Listener(nullptr, log));
    {
        core::refptr<SceneManager> other(new SceneManager());
        other->setScene(a.get());
        // Opening a scene adds one receiver to the device, the scene's scheduler; it has to be
        // gone again after the block.
        EXPECT_EQ(getDevice()->getReceivers().size(), receiversBefore + 1);
        other->postEvent(listener.get(), ERM_DIRECT, core::refptr<CEvent>(new CEventNodeLocaleChanged()).get());
        // One reference is the test's, the other belongs to the waiting event. If it were not
        // given back, the count would stay at 2 below.
        EXPECT_EQ(listener->getReferenceCount(), 2);
    }
    // The waiting event is dropped with the manager, not delivered on the way out.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(listener->getReferenceCount(), 1);
    EXPECT_EQ(getDevice()->getReceivers().size(), receiversBefore);
    EXPECT_EQ(a->getScheduler(), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(SceneManagerTest, AnEventPostedToTheManagerItselfDoesNotKeepItAlive) {
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    const u32 receiversBefore = getDevice()->getReceivers().size();
    {
        core::refptr<SceneManager> other(new SceneManager());
        other->setScene(a.get());
        // As a scene posting to its parent does; the event is still waiting
        // when the manager is let go.
        other->postEvent(other.get(), ERM_DIRECT, core::refptr<CEvent>(new CEventNodeLocaleChanged()).get());
        // The event waits in the queue, yet the count stays at 1, unlike the listener above, which
        // went to 2. A reference to itself would form a cycle: the manager would outlive the block
        // and the scene would keep its parent and scheduler.
        EXPECT_EQ(other->getPostedEventCount(), 1u);
        EXPECT_EQ(other->getReferenceCount(), 1);
    }
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getScheduler(), nullptr);
    EXPECT_EQ(getDevice()->getReceivers().size(), receiversBefore);
}

// --- Opening scenes -------------------------------------------------------------------------------

TEST_F(SceneManagerTest, SetSceneOpensTheSceneAndGivesTheFocusWhenItHasEntered) {
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    ASSERT_TRUE(a);
    ASSERT_TRUE(Manager->setScene(a.get()));

    EXPECT_EQ(a->getParent(), Manager);
    EXPECT_EQ(a->getSceneManager(), Manager);
    EXPECT_EQ(a->getScene(), a.get());
    EXPECT_EQ(Manager->getCurrentScene(), a.get());
    ASSERT_NE(a->getScheduler(), nullptr);
    EXPECT_EQ(a->getScheduler(), Manager->findSceneScheduler(a.get()));
    // The scene's scheduler has to be registered with the device itself, at priority 1000, because
    // that is how ticks reach the scene.
    bool registered = false;
    for (const SEventReceiverPriopityPair& entry : getDevice()->getReceivers())
        registered = registered || (entry.receiver == a->getScheduler() && entry.priority == 1000);
    EXPECT_TRUE(registered);
    // Being attached (42) comes before the two navigation events (45 and 47), so a scene can
    // already reach its manager when it hears of the navigation.
    EXPECT_EQ(heardOf({EET_NODE_ATTACHED_TO_SCENE, EET_SCENE_NAVIGATION, EET_SCENE_NAVIGATION_START}),
              (std::vector<std::string>{"A:42", "A:45", "A:47"}));

    // No input while the enter state plays.
    EXPECT_TRUE(Manager->isInTransition(a.get()));
    EXPECT_FALSE(a->isFocused());
    EXPECT_FALSE(sendMouse());
    EXPECT_TRUE(heardOf({EET_MOUSE_INPUT_MOVE}).empty());

    // After 90 ms the enter state is still playing, after 110 ms it has ended. The two checks
    // enclose the end of the transition without depending on the exact tick.
    run(90);
    EXPECT_TRUE(Manager->isInTransition(a.get()));
    run(20);
    EXPECT_FALSE(Manager->isInTransition(a.get()));
    EXPECT_TRUE(a->isFocused());
    // One more tick gives events that are still waiting in the queue a chance to arrive before the
    // end event (46) is looked for.
    advance(1);
    EXPECT_EQ(heardOf({EET_SCENE_NAVIGATION_END}), (std::vector<std::string>{"A:46"}));
    // The same move that was refused during the transition now reaches the scene.
    sendMouse();
    EXPECT_EQ(heardOf({EET_MOUSE_INPUT_MOVE}), (std::vector<std::string>{"A:26"}));
}

TEST_F(SceneManagerTest, SetSceneReplacesEveryOpenSceneAtTheNextTick) {
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    core::refptr<SceneNode> b = loadScene(L"scenes/B.qscn");
    Manager->setScene(a.get());
    EXPECT_FALSE(Manager->setScene(a.get())) << "a scene in a transition is refused";
    // Without this wait A would still be entering, the state in which the call above was refused.
    // The log is then cleared so that only the replacement is seen.
    run(110);
    heard.clear();

    ASSERT_TRUE(Manager->setScene(b.get()));
    // The scene being left hears both of its events before the new one hears its own.
    EXPECT_EQ(heardOf({EET_SCENE_NAVIGATION, EET_SCENE_NAVIGATION_START}),
              (std::vector<std::string>{"A:45", "A:47", "B:45", "B:47"}));
    // Removal is put off: until the next tick both scenes are children and one is marked as
    // pending. Code that walks the children right after setScene() has to expect the old scene
    // there.
    EXPECT_EQ(Manager->getChildren().size(), 2u);
    EXPECT_EQ(Manager->getPendingRemovalCount(), 1u);
    advance(1);
    ASSERT_EQ(Manager->getChildren().size(), 1u);
    EXPECT_EQ(Manager->getChildren()[0], b.get());
    // The removed scene forgets the scheduler that went with it.
    EXPECT_EQ(a->getScheduler(), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);

    // Null is a valid argument and closes what is open, again at the next tick. It is accepted
    // although B was opened only one step earlier.
    EXPECT_TRUE(Manager->setScene(nullptr));
    advance(1);
    EXPECT_TRUE(Manager->getChildren().empty());
    EXPECT_EQ(Manager->getCurrentScene(), nullptr);
}

// "NavTo" has no content of its own and leads straight to "Idle", so the panel is in "Idle" as
// soon as the scene is open. The chained state must run on the scene's scheduler, or the panel
// would not move at all.
TEST_F(SceneManagerTest, AStateChainedInAnOpenSceneRunsOnTheScenesScheduler) {
    addFile(L"scenes/Chain.qscn",
            "<SceneNode Type=\"TestScene\"><SceneNode Type=\"BaseNode\"><States>"
            "<State Name=\"NavTo\" NextState=\"Idle\"></State>" +
                movingState("Idle", 1000) + "</States></SceneNode></SceneNode>");
    core::refptr<SceneNode> scene = loadScene(L"scenes/Chain.qscn");
    Manager->setScene(scene.get());
    BaseNode* panel = scene->getChildren()[0];
    ASSERT_NE(panel->getCurrentState(), nullptr);
    EXPECT_EQ(panel->getCurrentState()->getNameId(), SNameId("Idle"));
    run(500);
    // 500 ms is half of the 1000 ms movement, so y should be near 5; the margin of 1 allows for
    // tick rounding.
    EXPECT_GT(panel->getPosition().y, 4.f);
    EXPECT_LT(panel->getPosition().y, 6.f);
}

// --- Forward and back -------------------------------------------------------------------------------

TEST_F(SceneManagerTest, NavigateOpensTheNextSceneAndHidesAndPausesTheOneLeft) {
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    core::refptr<SceneNode> b = loadScene(L"scenes/B.qscn");
    openEntered(a.get());
    heard.clear();

    ASSERT_TRUE(Manager->navigate(a.get(), b.get()));
    // Two transitions run at once, A leaving and B entering, and both must end before the count is
    // back at 0.
    EXPECT_EQ(Manager->getTransitionCount(), 2u);
    EXPECT_EQ(b->getBackLink(), a.get());
    EXPECT_EQ(Manager->getCurrentScene(), b.get());
    ASSERT_EQ(Manager->getChildren().size(), 2u);
    // The new scene is appended behind the old one in the child list.
    EXPECT_EQ(Manager->getChildren()[1], b.get());
    EXPECT_FALSE(a->isFocused());
    EXPECT_EQ(heardOf({EET_SCENE_NAVIGATION, EET_SCENE_NAVIGATION_START, EET_NODE_ATTACHED_TO_SCENE}),
              (std::vector<std::string>{"A:45", "A:47", "B:42", "B:45", "B:47"}));
    EXPECT_FALSE(Manager->navigate(a.get(), b.get())) << "the target is in a transition";

    run(110);
    EXPECT_EQ(Manager->getTransitionCount(), 0u);
    EXPECT_TRUE(b->isFocused());
    // Hiding and pausing are checked only after the leave state has ended, as A needs its
    // scheduler to play that state.
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(a->getScheduler()->isEnabled());
    std::vector<std::string> ends = heardOf({EET_SCENE_NAVIGATION_END});
    // Sorted because the test does not fix which of the two transitions ends first.
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::string>{"A:46", "B:46"}));
    EXPECT_EQ(a->getParent(), Manager) << "the left scene stays open behind";
}

// The second argument of navigateTo() keeps the scene that is left visible, and its scheduler then
// stays enabled too.
TEST_F(SceneManagerTest, NavigateKeepingTheSceneVisibleLeavesItRunning) {
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    core::refptr<SceneNode> b = loadScene(L"scenes/B.qscn");
    openEntered(a.get());
    ASSERT_TRUE(a->navigateTo(b.get(), true));
    run(110);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(a->getScheduler()->isEnabled());
}

// With no scene to leave, only the entering one counts as a transition, and navigate() does not
// make it current. Both scenes finish entering, yet the current scene stays null, so input has no
// target.
TEST_F(SceneManagerTest, NavigateWithoutALeavingSceneAppendsAndKeepsTheCurrentOne) {
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    core::refptr<SceneNode> b = loadScene(L"scenes/B.qscn");
    ASSERT_TRUE(Manager->navigate(nullptr, a.get()));
    EXPECT_EQ(Manager->getChildren().size(), 1u);
    EXPECT_EQ(Manager->getCurrentScene(), nullptr);
    EXPECT_EQ(Manager->getTransitionCount(), 1u);
    ASSERT_TRUE(Manager->navigate(nullptr, b.get()));
    EXPECT_EQ(Manager->getChildren()[1], b.get());
    run(110);
    EXPECT_EQ(Manager->getTransitionCount(), 0u);
    EXPECT_EQ(Manager->getCurrentScene(), nullptr);
    EXPECT_FALSE(sendMouse()) << "input goes nowhere without a current scene";
}

TEST_F(SceneManagerTest, NavigateToFromAnotherSceneStartsAtTheCurrentOne) {
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    core::refptr<SceneNode> b = loadScene(L"scenes/B.qscn");
    core::refptr<SceneNode> c = loadScene(L"scenes/C.qscn");
    openEntered(a.get());
    navigateEntered(a.get(), b.get());
    // A is not current, yet the way to C starts at B.
    ASSERT_TRUE(a->navigateTo(c.get()));
    // The link names the scene that was current, not the one navigateTo() was called on, so going
    // back from C leads to B.
    EXPECT_EQ(c->getBackLink(), b.get());
    EXPECT_FALSE(a->navigateTo(nullptr));
}

TEST_F(SceneManagerTest, NavigateBackSkipsScenesAndRemovesTheOneItLeaves) {
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    core::refptr<SceneNode> b = loadScene(L"scenes/B.qscn");
    core::refptr<SceneNode> c = loadScene(L"scenes/C.qscn");
    openEntered(a.get());
    navigateEntered(a.get(), b.get());
    navigateEntered(b.get(), c.get());
    heard.clear();

    // The argument counts the scenes to pass over. The chain here is C to B to A, so 1 skips B and
    // lands on A, while 3 runs off the end and is refused without changing anything.
    EXPECT_FALSE(c->navigateBack(3)) << "the chain is shorter";
    EXPECT_FALSE(Manager->navigateBack(a.get(), c.get())) << "C is not behind A";
    ASSERT_TRUE(c->navigateBack(1));
    EXPECT_EQ(Manager->getCurrentScene(), a.get());
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(a->getScheduler()->isEnabled());
    // C's link now points past B, which is about to be removed.
    EXPECT_EQ(c->getBackLink(), a.get());
    // Going back interleaves the two scenes, the left one first for each event, whereas going
    // forward finishes the left scene's pair before the new scene's.
    EXPECT_EQ(heardOf({EET_SCENE_NAVIGATION, EET_SCENE_NAVIGATION_START}),
              (std::vector<std::string>{"C:45", "A:45", "C:47", "A:47"}));

    // The skipped scene goes at the next tick, the left one once its leave
    // state ("NavBackFrom", 20 ms for C) has finished.
    advance(1);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(c->getParent(), Manager);
    // Leaves ample time for C's leave state and for the removal that follows it.
    run(60);
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(Manager->getChildren().size(), 1u);
    EXPECT_TRUE(a->isFocused());
}

// The back link must not own its target. B lives outside the block and A inside, so once the
// manager has let go of A, the end of the block destroys it and the link has to read as null. An
// owning link would still return A.
TEST_F(SceneManagerTest, ABackLinkForgetsASceneThatIsGone) {
    core::refptr<SceneNode> b = loadScene(L"scenes/B.qscn");
    {
        core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
        openEntered(a.get());
        navigateEntered(a.get(), b.get());
        EXPECT_EQ(b->getBackLink(), a.get());
        // Opening the open scene again keeps it; the other one goes.
        Manager->setScene(b.get());
        advance(1);
        EXPECT_EQ(b->getParent(), Manager);
        EXPECT_EQ(Manager->getChildren().size(), 1u);
    }
    EXPECT_EQ(b->getBackLink(), nullptr);
    // With the link gone there is nowhere to go back to, so the call is refused.
    EXPECT_FALSE(b->navigateBack());
}

TEST_F(SceneManagerTest, NavigatingAwayFromASceneStillEnteringFinishesItsState) {
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    core::refptr<SceneNode> b = loadScene(L"scenes/B.qscn");
    Manager->setScene(a.get());
    run(30);
    // After 30 ms A is still entering. That blocks A as a target but not as the scene to leave,
    // and its unfinished enter state must not keep the transition count above 0.
    ASSERT_TRUE(Manager->navigate(a.get(), b.get()));
    run(110);
    EXPECT_EQ(Manager->getTransitionCount(), 0u);
    EXPECT_TRUE(b->isFocused());
}

// --- Loading scenes ---------------------------------------------------------------------------------

TEST_F(SceneManagerTest, NavigateToFileLoadsTheSceneRelativeToTheContentFolder) {
    addFile(L"scenes/NotAScene.qscn", "<SceneNode Type=\"BaseNode\"></SceneNode>");
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    openEntered(a.get());
    // Makes the folder of A.qscn the base for relative names, so "B.qscn" resolves to
    // "scenes/B.qscn". It stays in force until popFolder() is called.
    Contents->pushFolder(L"scenes/A.qscn");
    // A file whose root is no scene, a missing file and an empty name each give null, and the
    // child count stays at 1, so a failed load leaves the open scene as it was.
    EXPECT_EQ(a->navigateToFile(L"NotAScene.qscn"), nullptr);
    EXPECT_EQ(a->navigateToFile(L"Missing.qscn"), nullptr);
    EXPECT_EQ(a->navigateToFile(L""), nullptr);
    EXPECT_EQ(Manager->getChildren().size(), 1u);
    // A borrowed pointer: the only reference is the manager's, so it is valid only while the scene
    // stays open.
    SceneNode* b = a->navigateToFile(L"B.qscn");
    Contents->popFolder();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getName(), SNameId("B"));
    EXPECT_EQ(b->getParent(), Manager);
    EXPECT_EQ(b->getReferenceCount(), 1) << "the manager holds the loaded scene";
}

// --- Input, focus and the pointer ---------------------------------------------------------------

TEST_F(SceneManagerTest, AnEnteredSceneHearsThePointerWhereTheCursorIs) {
    auto* cursor = new TestCursor();
    // The position is set and the cursor installed before the scene opens, because the manager
    // sends the move on its own once the scene has entered; the test sends none.
    cursor->position = core::vector2di(12, 34);
    getDevice()->CursorControl = cursor;
    core::refptr<SceneNode> a = loadScene(L"scenes/A.qscn");
    openEntered(a.get());
    advance(1);
    // The device is also used outside this test, so it must not keep this cursor.
    getDevice()->CursorControl = nullptr;
    EXPECT_EQ(heardOf({EET_MOUSE_INPUT_MOVE}), (std::vector<std::string>{"A:26"}));
}

// --- Drawing ----------------------------------------------------------------------------------------

class SceneRenderTest : public SceneManagerTest {
protected:
    void SetUp() override {
        // Runs first because it connects the event log and adds the basic files.
        SceneManagerTest::SetUp();
        addFile(L"atlases/red.png", test::makePngFile(8, 8, [](u32, u32) { return 0xFFFF0000u; }));
        addFile(L"atlases/blue.png", test::makePngFile(8, 8, [](u32, u32) { return 0xFF0000FFu; }));
        // Frame "r" covers the whole red page and "b" the whole blue one, so the texture of a draw
        // tells which frame it came from.
        addFile(L"atlases/ui.xml",
                "<AtlasTextureCollection><a f=\"red.png\"/><a f=\"blue.png\"/>"
                "<t n=\"r\" i=\"0\" r=\"0,0,8,8\"/><t n=\"b\" i=\"1\" r=\"0,0,8,8\"/></AtlasTextureCollection>");
        std::string quads;
        // name, frame, depth: two runs of equal depth with mixed pages.
        const char* const items[][3] = {
            {"q1", "b", "2"}, {"q2", "r", "1"}, {"q3", "b", "1"}, {"q4", "r", "2"}, {"q5", "r", "1"}};
        for (const auto& item : items)
            quads += std::string("<SceneNode Type=\"TestQuad\"><Properties><string Name=\"Name\" Value=\"") + item[0] +
                     "\" /><string Name=\"Frame\" Value=\"" + item[1] +
                     "\" /><vector3d Name=\"Position\" Value=\"0;0;" + item[2] + "\" /></Properties></SceneNode>";
        // The atlas path is relative to the scene's own folder, hence the step up out of "scenes".
        // Listing it under Uses makes the frames available to the quads.
        addFile(L"scenes/Drawn.qscn",
                "<SceneNode Type=\"TestScene\"><Uses><AtlasTextureCollection Value=\"../atlases/ui.xml\" /></Uses>" +
                    quads + "</SceneNode>");
        scene = loadScene(L"scenes/Drawn.qscn");
        // A fatal failure in SetUp() makes googletest skip the test body, so the tests may use the
        // scene without checking it.
        ASSERT_TRUE(scene);
        Manager->setScene(scene.get());
        // Drops anything recorded while loading and opening, so that the tests count only their
        // own frames.
        Driver->clearRecordedDraws();
    }

    // The depths and pages of the recorded draws, one "z:page:quads" each.
    std::vector<std::string> draws() {
        // A quad has four vertices, so 8 vertices count as 2 quads. The depth is that of the first
        // vertex only; when a draw joins quads of different depths, the others do not show.
        std::vector<std::string> out;
        for (const SRecordedDraw& draw : Driver->getRecordedDraws()) {
            const IVideoTexture* texture = draw.material.textureLayers[0].texture;
            out.push_back(std::to_string(static_cast<int>(draw.vertices[0].z)) + ":" +
                          (texture == pageOf("r")   ? "red"
                           : texture == pageOf("b") ? "blue"
                                                    : "?") +
                          ":" + std::to_string(draw.vertexCount / 4));
        }
        return out;
    }

    // Gives the texture behind a frame name from what is already cached, or null if the frame is
    // not there or is of another type.
    IVideoTexture* pageOf(const wchar_t* frame) {
        auto* atlas =
            dynamic_cast<AtlasTextureResource*>(Contents->findCached(ECT_ATLAS_TEXTURE, SContentKey(Contents, frame)));
        return atlas ? atlas->getImageTexture()->getTexture() : nullptr;
    }
    // The temporary wide string lives until the end of the full expression, so its pointer stays
    // valid during the call.
    IVideoTexture* pageOf(const char* frame) { return pageOf(core::stringw(frame).c_str()); }

    core::refptr<SceneNode> scene;
};

TEST_F(SceneRenderTest, DrawsByDepthThenTextureInOneCallPerRun) {
    // The pages must exist and differ, or the labels made by draws() could not tell them apart.
    ASSERT_NE(pageOf("r"), nullptr);
    ASSERT_NE(pageOf("r"), pageOf("b"));
    Manager->render(Driver);
    std::vector<std::string> expected;
    // Within a depth, by texture: which page comes first depends on the
    // textures' addresses.
    const bool redFirst = pageOf("r") < pageOf("b");
    // Depth 1 holds q2 and q5 (red) and q3 (blue); depth 2 holds q4 (red) and q1 (blue). That
    // gives a red draw of 2 quads and three draws of 1.
    for (const char* z : {"1", "2"}) {
        const std::string red = std::string(z) + ":red:" + (z[0] == '1' ? "2" : "1");
        const std::string blue = std::string(z) + ":blue:1";
        expected.push_back(redFirst ? red : blue);
        expected.push_back(redFirst ? blue : red);
    }
    EXPECT_EQ(draws(), expected);

    // Nothing is kept between frames.
    Driver->clearRecordedDraws();
    Manager->render(Driver);
    EXPECT_EQ(draws(), expected);
    // Rendering without a driver has to be tolerated; nothing is checked beyond the call
    // returning.
    Manager->render(nullptr);

    // A quad queued before the frame is drawn ahead of it, not dropped.
    Driver->clearRecordedDraws();
    SVideoMaterial loose;
    const core::vector2df corners[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    Driver->getQuadBatch()->addQuad(&loose, corners, 0.f, corners, core::color(0xFFFFFFFFu));
    Manager->render(Driver);
    // The loose material has no texture, so its page reads "?", and its depth is 0.
    std::vector<std::string> withLoose = {"0:?:1"};
    withLoose.insert(withLoose.end(), expected.begin(), expected.end());
    EXPECT_EQ(draws(), withLoose);
}

// The quads stay in file order: q1 blue, q2 red, q3 blue, q4 red, q5 red. Only q4 and q5 are
// neighbours on one page, so they form one draw of 2, labelled with q4's depth 2 although q5 lies
// at 1.
TEST_F(SceneRenderTest, WithoutDepthSortingItemsAreDrawnAsCollected) {
    Manager->setDepthSorting(false);
    Manager->render(Driver);
    // Neighbours of one page still share a draw, whatever their depths.
    EXPECT_EQ(draws(), (std::vector<std::string>{"2:blue:1", "1:red:1", "1:blue:1", "2:red:2"}));
}

TEST_F(SceneRenderTest, HiddenScenesAndClippedSubtreesDrawThroughTheDriver) {
    scene->setVisible(false);
    Manager->render(Driver);
    EXPECT_TRUE(draws().empty());
    scene->setVisible(true);

    // A clipped node draws its subtree itself, inside its rectangle, and
    // puts the driver's clipping back.
    auto* clipper = new BaseNode(SContentKey(), scene.get());
    clipper->setChildrenClipped(true);
    clipper->setBounds(core::vector3df(50.f, 40.f, 0.f));
    clipper->setPosition(core::vector3df(10.f, 20.f, 0.f));
    // The parent holds the node from here on, so the raw pointer stays usable while the scene
    // keeps it as a child. The same goes for the inner quad.
    clipper->releaseRef();
    auto* inner = new TestQuadNode(SContentKey(Contents, L"inner"), clipper);
    inner->Frame = "r";
    // This quad is built by hand, not read from a file, so its frame name has to be resolved
    // explicitly.
    inner->resolveFrame();
    inner->releaseRef();
    Manager->render(Driver);
    EXPECT_TRUE(inner->clippedAtRender);
    // The position (10, 20) plus the bounds (50, 40) gives the far corner (60, 60).
    EXPECT_EQ(inner->clipAtRender, core::recti(10, 20, 60, 60));
    EXPECT_FALSE(Driver->isClipRectEnabled());
    const std::vector<std::string> drawn = draws();
    // The four draws of the scene plus one for the clipped quad, which is not merged with the red
    // quads of the scene.
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0], "0:red:1") << "the clipped subtree comes first, at depth 0";
}

TEST_F(SceneRenderTest, AManagerInsideAnotherGraphIsOneItemThatDrawsItsScenes) {
    core::refptr<SceneManager> outer(new SceneManager());
    outer->addChild(Manager);
    Manager->setPosition(core::vector3df(0.f, 0.f, 7.f));
    RenderList items;
    Manager->collectRenderItems(items);
    // A nested manager does not hand its scenes' quads to the outer list. It adds itself as one
    // item at its own depth, 7, and draws its scenes when that item's turn comes.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].node, Manager);
    EXPECT_EQ(items[0].z, 7.f);
    outer->render(Driver);
    EXPECT_EQ(draws().size(), 4u);

    // Events the outer manager sends to all its nodes stop here.
    Manager->setSceneManager(outer.get(), nullptr);
    heard.clear();
    auto* locale = new CEventNodeLocaleChanged();
    // False means that nothing below took the event, and the empty log confirms that the scene was
    // not even offered it.
    EXPECT_FALSE(Manager->forwardToChildren(ERM_TUNNEL, locale));
    locale->releaseRef();
    EXPECT_TRUE(heardOf({EET_NODE_LOCALE_CHANGED}).empty());
    // The outer manager is local to this test while the fixture's manager lives on, so both ties
    // to it are undone before it goes.
    Manager->setSceneManager(nullptr, nullptr);
    outer->removeChild(Manager);

    // Events from below go on up to the graph that holds the manager.
    test::OfferLog log;
    // The holder records each event offered to it; exactly one entry shows that the event went up
    // once.
    core::refptr<test::RecordingNode> holder = test::makeRoot("holder", &log);
    holder->addChild(Manager);
    auto* up = new CEventNodeLocaleChanged();
    Manager->forwardToParent(ERM_BUBBLE, up);
    up->releaseRef();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].typeId, static_cast<u32>(EET_NODE_LOCALE_CHANGED));
    holder->removeChild(Manager);
}

// --- The device -------------------------------------------------------------------------------------

TEST(SceneServices, TheDeviceMakesSceneManagersOnceTheSceneLibraryRegistered) {
    // Installs the creator that the device calls, so that the device itself needs no knowledge of
    // the scene classes.
    registerSceneServices();
    core::refptr<SceneManager> made(getDevice()->createSceneManager());
    ASSERT_NE(made.get(), nullptr);
    // The caller owns the single reference to the new manager, which starts without a parent and
    // without a content manager in its key.
    EXPECT_EQ(made->getReferenceCount(), 1);
    EXPECT_EQ(made->getParent(), nullptr);
    EXPECT_EQ(made->getContentKey().manager, nullptr);
    EXPECT_EQ(made->getTypeId(), 24u);
    EXPECT_TRUE(made->isOfType(0));
    EXPECT_FALSE(made->isOfType(7));
    EXPECT_FALSE(made->isDepthSorting());
    // The creator is static and would otherwise stay set for later tests. Without one,
    // createSceneManager() returns null.
    CQENDevice::setSceneManagerCreator(nullptr);
    EXPECT_EQ(getDevice()->createSceneManager(), nullptr);
}

} // namespace
