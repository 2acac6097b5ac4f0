#include "game/objectives/GGoalsPanel.h"

#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "controls/ListNode.h"
#include "game/level/events/GameEvents.h"
#include "game/objectives/GGoalAnimators.h"
#include "nodes/TextNode.h"
#include "scene/NodeState.h"
#include "scene/events/CEventControl.h"

#include "engine/controls/ControlsTestSupport.h"
#include "engine/nodes/FontTestSupport.h"
#include "engine/scene/ControlSceneTestSupport.h"
#include "game/level/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The goals panel over an upper panel of a running scene manager: its line
// template's mark list takes its elements from the templates, and its text
// is measured with a font whose glyphs are 10 wide.

namespace qen {
namespace {

using namespace scenetest;
using namespace controlstest;
using core::refptr;

// An objective whose panel texts and values the test sets.
class PanelObjective : public GObjectiveBase {
public:
    explicit PanelObjective(const char* name) : GObjectiveBase("PanelObjective") { setNameId(SNameId(name)); }

    // Returns false whatever it is given, so these tests report completion by sending the event
    // themselves.
    bool update(bool) override { return false; }
    core::stringw getDescription() const override { return Description; }
    s32 getCurrentValue() const override { return Current; }
    s32 getTargetValue() const override { return Target; }
    core::stringw getProgressText() const override { return Progress; }

    core::stringw Description;
    core::stringw Progress;
    s32 Current = 0;
    s32 Target = 0;
};

// The gameplay screen as the panel sees it: a tutorial window that closes
// after a number of short updates (never, for a negative number).
class PanelHost : public IGoalsPanelHost {
public:
    bool isTutorialWindowOpen() const override { return WindowOpen; }
    void updateScreen(u32 elapsedMs) override {
        // The update is recorded before the count is compared, so a ClosesAfter of 1 closes the
        // window during the first update, and the log shows how long the panel waited.
        Updates.push_back(elapsedMs);
        if (WindowOpen && ClosesAfter >= 0 && static_cast<s32>(Updates.size()) >= ClosesAfter)
            WindowOpen = false;
    }

    bool WindowOpen = false;
    s32 ClosesAfter = -1;
    std::vector<u32> Updates;
};

// Runs while the scene world is built. The XML below names ListNode and TextNode, which are
// registered here in addition to the control classes.
void registerPanelClasses(CNodeFactory& factory) {
    registerControlClasses(factory);
    SceneWorld::registerNode<ListNode>(&factory);
    SceneWorld::registerNode<TextNode>(&factory);
}

std::string plain(const char* name, const char* position, const char* size, const std::string& inside = "") {
    return control("BaseNode", name, position, bounds(size), inside);
}

// A mark of 20 x 20 whose "Face" plays "Passed" or "NotPassed".
const std::string kTemplates =
    "<SceneNode Type=\"TemplateCollectionNode\"><SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" "
    "Value=\"Marks\" /></Properties>" +
    plain("Element",
          "0;0;0",
          "20;20;0",
          plain("Face", "0;0;0", "20;20;0", "<States>" + instantStates({"Passed", "NotPassed"}) + "</States>")) +
    "</SceneNode></SceneNode>";

// The names and sizes here feed the expected numbers in the tests: a line is 40 high before its
// text wraps, and the progress list takes its 20-wide marks from the "Marks" template.
const std::string kGoalTemplate =
    control("ControlNode",
            "GoalTemplate",
            "0;0;0",
            bounds("200;40;0"),
            plain("Bg", "0;0;0", "200;40;0") + plain("Arrow", "0;0;0", "10;10;0") +
                control("TextNode", "Text", "5;5;0", bounds("180;30;0")) +
                plain("Progress",
                      "0;20;0",
                      "200;20;0",
                      control("TextNode", "ProgressText", "0;0;0", bounds("60;20;0")) +
                          control("ListNode",
                                  "ProgressList",
                                  "60;0;0",
                                  templateName("Marks") + bounds("400;20;0") + intProperty("Orientation", 1))));

// Must stay below kGoalTemplate, since strings at namespace scope are initialised in order of
// definition. GoalsNode supplies the panel width of 600, and the width of MinimumGoalWidth
// supplies the least line width of 130.
const std::string kScene = scene(
    "",
    plain("UpperPanel",
          "0;0;0",
          "800;100;0",
          plain("GoalsNode", "700;0;0", "600;40;0", kGoalTemplate + plain("MinimumGoalWidth", "0;0;0", "130;1;0"))));

// Holds the loaded scene, the panel and the objectives for one test. GoogleTest builds a new
// fixture for each test, so no lines or queues carry over.
class GoalsPanelTest : public ::testing::Test, public ControlSceneWorld {
protected:
    GoalsPanelTest() : ControlSceneWorld(kTemplates, &registerPanelClasses), panel(new GGoalsPanel()) {
        open(kScene);
        BaseNode* upper = current->findChildByName(SNameId("UpperPanel"));
        goals = upper->findChildByName(SNameId("GoalsNode"), 1);
        // The font goes on the template before setup, because setup fills the pool from that
        // template and the text widths depend on the font.
        nodeCast<TextNode>(goals->findChildByName(SNameId("Text")))->setFont(font.get());
        panel->setup(upper);
    }

    // The list keeps a reference to each objective, so the returned plain pointer stays valid for
    // the whole test. The default target of 0 is for goals without progress marks.
    PanelObjective* objective(const char* name, const wchar_t* description, s32 target = 0, s32 current = 0) {
        refptr<PanelObjective> made(new PanelObjective(name));
        made->Description = description;
        made->Target = target;
        made->Current = current;
        objectives.push_back(made);
        return made.get();
    }
    void show(GObjectiveBase* shown) {
        GEventObjectiveShown* event = new GEventObjectiveShown();
        event->Objective = shown;
        event->ObjectiveName = shown->getNameId();
        // The panel reacts to the event but returns false for it. The release afterwards drops the
        // reference that creation gave this helper.
        EXPECT_FALSE(panel->onEvent(event));
        event->releaseRef();
    }
    void complete(GObjectiveBase* completed) {
        GEventObjectiveCompleted* event = new GEventObjectiveCompleted();
        event->Objective = completed;
        event->ObjectiveName = completed->getNameId();
        EXPECT_FALSE(panel->onEvent(event));
        event->releaseRef();
    }
    // Ticks long enough for every running animation to end.
    void settle() {
        // Ending one animation can start another, for example for a queued line, hence several
        // ticks. The limit of four keeps an animation that never ends from hanging the test. An
        // idle panel gets no tick here, so tests that need one call tick themselves.
        for (int i = 0; i < 4 && panel->getAnimatorCount() > 0; ++i)
            panel->tick(100000);
    }
    BaseNode* lineNode(u32 i) const { return panel->getLines()[i].Node; }
    f32 lineX(u32 i) const { return lineNode(i)->getPosition().x; }
    f32 lineWidth(u32 i) const { return lineNode(i)->getBounds().x; }
    f32 lineHeight(u32 i) const { return lineNode(i)->getBounds().y; }
    // Each line ends where the next begins and the last ends at x = 0.
    void expectRightAligned() const {
        // Walks from the last line to the first, carrying the edge to meet. With widths 180 and
        // 130, the last line is at -130 and ends at 0, and the first is at -310 and ends at -130.
        // The loop form also copes with no lines, as the unsigned index is tested before it is
        // lowered.
        f32 right = 0.f;
        for (u32 i = panel->getLines().size(); i-- > 0;) {
            EXPECT_FLOAT_EQ(lineX(i) + lineWidth(i), right) << "line " << i;
            right = lineX(i);
        }
    }

    // Image, page and font each need the one before, so their declaration order matters.
    refptr<ImageTextureResource> image = test::makeImageTexture(512, 32);
    refptr<AtlasTextureResource> page = test::makeFrame(nullptr, L"page.png", image.get());
    refptr<test::CTestFont> font = test::makeRowFont(page.get());
    refptr<GGoalsPanel> panel;
    // A plain pointer to a node of the loaded scene, which owns it.
    BaseNode* goals = nullptr;
    std::vector<refptr<PanelObjective>> objectives;
};

TEST_F(GoalsPanelTest, SetupFillsThePoolFromTheHiddenTemplateAndReadsTheMeasures) {
    EXPECT_EQ(panel->getPoolSize(), GGoalsPanel::kPoolSize);
    EXPECT_FALSE(goals->findChildByName(SNameId("GoalTemplate"), 1)->isVisible());
    EXPECT_FLOAT_EQ(panel->getPanelWidth(), 600.f);
    EXPECT_FLOAT_EQ(panel->getMinimumGoalWidth(), 130.f);
    EXPECT_EQ(panel->getFirstGoalObjectiveId(), GGoalsPanel::kNoObjective);
}

TEST_F(GoalsPanelTest, LinesEnterFromTheRightAndPushTheOthersLeft) {
    show(objective("First", L"abcdefghijklmno"));
    ASSERT_EQ(panel->getLines().size(), 1u);
    // 15 glyphs of 10 plus the extra 30.
    EXPECT_FLOAT_EQ(panel->getLines()[0].SingleLineWidth, 180.f);
    // A new line starts with its left edge at x = 0, just past the right end of the row, and
    // slides left by its own width.
    EXPECT_FLOAT_EQ(lineX(0), 0.f);
    EXPECT_TRUE(lineNode(0)->isVisible());
    settle();
    EXPECT_FLOAT_EQ(lineX(0), -180.f);

    show(objective("Second", L"ab"));
    ASSERT_EQ(panel->getLines().size(), 2u);
    EXPECT_FLOAT_EQ(lineX(1), 0.f);
    settle();
    // Two glyphs need 20 + 30 = 50, which is raised to the minimum of 130. The first line is
    // pushed by the same amount, from -180 to -310.
    EXPECT_FLOAT_EQ(lineWidth(1), 130.f);
    EXPECT_FLOAT_EQ(lineX(1), -130.f);
    EXPECT_FLOAT_EQ(lineX(0), -310.f);
    EXPECT_EQ(panel->getFirstGoalObjectiveId(), SNameId("First").getId());
    EXPECT_EQ(panel->getPoolSize(), GGoalsPanel::kPoolSize - 2);
}

TEST_F(GoalsPanelTest, QueuedObjectivesGetOneLinePerIdleTick) {
    show(objective("First", L"ab"));
    // A short tick leaves the first line still moving, so the next two objectives have to wait in
    // the queue.
    panel->tick(1);
    ASSERT_TRUE(panel->isAnimating());
    show(objective("Second", L"cd"));
    show(objective("Third", L"ef"));
    EXPECT_EQ(panel->getLines().size(), 1u);
    EXPECT_EQ(panel->getAddQueueSize(), 2u);

    // This tick is long enough to end the move and also takes one objective from the queue,
    // leaving the other for a later tick.
    panel->tick(100000);
    EXPECT_EQ(panel->getLines().size(), 2u);
    EXPECT_EQ(panel->getAddQueueSize(), 1u);
    settle();
    EXPECT_EQ(panel->getLines().size(), 3u);
    settle();
    expectRightAligned();
}

TEST_F(GoalsPanelTest, AnObjectiveShownTwiceKeepsOneLine) {
    PanelObjective* once = objective("Once", L"ab");
    show(once);
    panel->tick(1);
    // Shown again while its line is still entering. The empty queue at the end proves that the
    // repeat was dropped and not merely postponed.
    show(once);
    settle();
    panel->tick(1);
    EXPECT_EQ(panel->getLines().size(), 1u);
    EXPECT_EQ(panel->getAddQueueSize(), 0u);
}

TEST_F(GoalsPanelTest, LinesShareThePanelByTheFittingRules) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> descriptions;
        s32 target;
        f32 height;
        std::vector<f32> widths; // empty: only the sum is checked
        f32 widthSum;
    };
    // Widths follow from 10 per glyph plus 30. Texts of 2, 15 and 20 letters give 50, raised to
    // 130, then 180 and 230, together 540 of the 600 available. Ten marks give 10 * 20 + 30 = 230.
    // The long text needs at least 24 * 10 + 30 = 270 for its letters alone, so three of them
    // exceed 600 and get 200 each.
    const Case cases[] = {
        // Short texts: each its single-line width, at least the minimum.
        {"one line", {L"ab", L"abcdefghijklmno", L"abcdefghijklmnopqrst"}, 0, 40.f, {130.f, 180.f, 230.f}, 540.f},
        // Ten marks of 20: the progress width wins over the short text.
        {"progress width", {L"ab"}, 10, 40.f, {230.f}, 230.f},
        // Too long for one line: equal wrapped widths share the panel.
        {"two lines equal",
         {L"aaaa bbbb cccc dddd eeee ffff", L"aaaa bbbb cccc dddd eeee ffff", L"aaaa bbbb cccc dddd eeee ffff"},
         0,
         70.f,
         {200.f, 200.f, 200.f},
         600.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel per row keeps earlier lines out of the counts. Storing it in the fixture's
        // member makes the helpers work on it.
        refptr<GGoalsPanel> fresh(new GGoalsPanel());
        panel = fresh;
        panel->setup(current->findChildByName(SNameId("UpperPanel")));
        int k = 0;
        for (const wchar_t* description : c.descriptions) {
            // Numbered names keep equal texts apart; an objective shown twice under one name would
            // keep a single line. Each line settles before the next, so the widths are fitted
            // again from a resting row.
            show(objective(("Goal" + std::to_string(k++)).c_str(), description, c.target));
            settle();
            panel->tick(1);
        }
        settle();
        ASSERT_EQ(panel->getLines().size(), c.descriptions.size());
        f32 sum = 0.f;
        for (u32 i = 0; i < panel->getLines().size(); ++i) {
            EXPECT_FLOAT_EQ(lineHeight(i), c.height) << "line " << i;
            if (!c.widths.empty()) {
                EXPECT_FLOAT_EQ(lineWidth(i), c.widths[i]) << "line " << i;
            }
            sum += lineWidth(i);
        }
        // A tolerance is used because the widths are added up as floats.
        EXPECT_NEAR(sum, c.widthSum, 0.01f);
        expectRightAligned();
    }
}

TEST_F(GoalsPanelTest, AShortLineAmongLongOnesKeepsTheMinimumWidth) {
    show(objective("Long1", L"aaaa bbbb cccc dddd eeee ffff"));
    settle();
    panel->tick(1);
    show(objective("Long2", L"aaaa bbbb cccc dddd eeee ffff"));
    settle();
    panel->tick(1);
    show(objective("Short", L"ab"));
    settle();
    ASSERT_EQ(panel->getLines().size(), 3u);
    // The short text needs just 50, so its line is held at 130 and marked as clamped. The two long
    // lines share the remaining 470 and wrap, which raises their height from 40 to 70.
    EXPECT_FLOAT_EQ(lineWidth(2), 130.f);
    EXPECT_TRUE(panel->getLines()[2].Clamped);
    EXPECT_NEAR(lineWidth(0) + lineWidth(1) + lineWidth(2), 600.f, 0.01f);
    EXPECT_FLOAT_EQ(lineHeight(0), 70.f);
    expectRightAligned();
}

TEST_F(GoalsPanelTest, MarksFillFromTheRight) {
    // One of three steps is done, so three marks appear and the last item is the one that shows
    // "Passed".
    PanelObjective* goal = objective("Marked", L"ab", 3, 1);
    goal->Progress = L"1/3";
    show(goal);
    settle();
    auto* list = nodeCast<ListNode>(lineNode(0)->findChildByName(SNameId("ProgressList"), 3));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItemsCount(), 3u);
    std::vector<std::string> states;
    for (s32 i = 0; i < 3; ++i) {
        // Items are translated to element indices first, because the list addresses its nodes by
        // element.
        BaseNode* element = list->getElementNode(list->itemToElementIndex(i));
        ASSERT_NE(element, nullptr);
        const NodeState* state = element->findChildByName(SNameId("Face"), 1)->getCurrentState();
        // A face without a state becomes readable text in the comparison instead of a null access.
        states.push_back(state ? state->getNameId().getName().c_str() : "<none>");
    }
    EXPECT_EQ(states, (std::vector<std::string>{"NotPassed", "NotPassed", "Passed"}));
    auto* progress = nodeCast<TextNode>(lineNode(0)->findChildByName(SNameId("ProgressText"), 3));
    EXPECT_EQ(progress->getText(), core::stringw(L"1/3"));
    // Three marks of 20 plus the extra 30.
    EXPECT_FLOAT_EQ(panel->getLines()[0].ProgressWidth, 90.f);
}

TEST_F(GoalsPanelTest, ACompletedObjectiveLeavesUpwardsAndItsLineReturnsToThePool) {
    PanelObjective* first = objective("First", L"abcdefghijklmno");
    PanelObjective* second = objective("Second", L"ab");
    show(first);
    settle();
    panel->tick(1);
    show(second);
    settle();
    // Remembered before completion, because the line leaves the panel's list at once and can no
    // longer be reached by index.
    BaseNode* leaving = lineNode(1);

    complete(second);
    EXPECT_EQ(panel->getLines().size(), 1u);
    // While it moves out, the line no longer takes hits. Afterwards it rests at y = -80, the first
    // line has moved back from -310 to -180, and one of the two borrowed lines is in the pool
    // again.
    EXPECT_FALSE(leaving->canBeHit());
    settle();
    EXPECT_FLOAT_EQ(leaving->getPosition().y, -80.f);
    EXPECT_FLOAT_EQ(lineX(0), -180.f);
    EXPECT_EQ(panel->getPoolSize(), GGoalsPanel::kPoolSize - 1);
}

TEST_F(GoalsPanelTest, TheFirstPhantomObjectiveNeverQueuesARemoval) {
    PanelObjective* phantom = objective("FirstPhantomObjective", L"ab");
    complete(phantom);
    EXPECT_EQ(panel->getRemovalQueueSize(), 0u);
}

TEST_F(GoalsPanelTest, APanelWhoseNodesWentAwayForgetsItsLines) {
    show(objective("First", L"ab"));
    panel->tick(1);
    show(objective("Second", L"cd"));
    // At this point one line is moving and one objective is queued, so both kinds of pending work
    // meet the missing node. Removal may destroy the node, so the goals pointer is not used after
    // this.
    goals->getParent()->removeChild(goals);
    panel->tick(100000);
    show(objective("Third", L"ef"));
    EXPECT_TRUE(panel->getLines().empty());
    EXPECT_EQ(panel->getPoolSize(), 0u);
    EXPECT_EQ(panel->getAnimatorCount(), 0u);
}

// The goal lines of a panel over a level with a micro tutorial for the
// objective "Build".
class GoalsPanelTutorialTest : public GoalsPanelTest {
protected:
    GoalsPanelTutorialTest() : level(new GGameLevelScene()) {
        BaseNode* sceneLayer = test::addNamed(level.get(), "Scene");
        BaseNode* tutorials = test::addNamed(sceneLayer, "MicroTutorial");
        // The hint carries the same name as the objective shown below, which ties the line to its
        // tutorial.
        hint = test::addNamed(tutorials, "Build");
        level->afterLoad();
        panel->setHost(&host);
        panel->setLevelScene(level.get());
        show(objective("Build", L"ab"));
        settle();
    }
    // The host is a member of this class and is destroyed before the panel in the base class, so
    // the panel has to drop its pointer first.
    ~GoalsPanelTutorialTest() override { panel->setHost(nullptr); }

    template <class Event>
    void send(BaseNode* node) {
        Event* event = new Event(static_cast<ControlNode*>(node));
        EXPECT_FALSE(panel->onEvent(event));
        event->releaseRef();
    }

    PanelHost host;
    refptr<GGameLevelScene> level;
    BaseNode* hint = nullptr;
};

TEST_F(GoalsPanelTutorialTest, AClickShowsTheMicroTutorialAtOnce) {
    send<CEventControlClicked>(lineNode(0));
    EXPECT_EQ(level->getShownMicroTutorial(), hint);
    // No recorded updates means that the panel did not wait, as no window was open.
    EXPECT_TRUE(host.Updates.empty());
}

TEST_F(GoalsPanelTutorialTest, AClickWaitsTwoShortUpdatesForATutorialWindow) {
    struct Case {
        const char* name;
        s32 closesAfter;
        size_t updates;
        bool shown;
    };
    const Case cases[] = {
        {"closes after one update", 1, 1, true},
        {"closes after two updates", 2, 2, true},
        {"stays open", -1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the hint from the row before; otherwise the row whose window stays open would
        // still find it shown.
        level->hideMicroTutorial(true);
        // Assigns into the existing object, so the pointer held by the panel stays valid while the
        // log and settings start afresh.
        host = PanelHost();
        host.WindowOpen = true;
        host.ClosesAfter = c.closesAfter;
        send<CEventControlClicked>(lineNode(0));
        EXPECT_EQ(host.Updates.size(), c.updates);
        // The parentheses build a vector of that many ones, so two updates must read {1, 1}: each
        // wait is a single millisecond.
        EXPECT_EQ(host.Updates, std::vector<u32>(c.updates, 1u));
        EXPECT_EQ(level->getShownMicroTutorial() == hint, c.shown);
    }
}

TEST_F(GoalsPanelTutorialTest, HoverShowsTheTutorialAfterTheShowTimeUnlessAWindowIsOpen) {
    host.WindowOpen = true;
    send<CEventControlHoverIn>(lineNode(0));
    EXPECT_EQ(level->getTutorialDelay(), 0);

    host.WindowOpen = false;
    send<CEventControlHoverIn>(lineNode(0));
    // Hovering sets the delay without showing the hint yet, and leaving the line puts the delay
    // back to 0.
    EXPECT_EQ(level->getTutorialDelay(), GGlobalConfig().MicroTutorialShowTime);
    EXPECT_EQ(level->getShownMicroTutorial(), nullptr);

    send<CEventControlHoverOut>(lineNode(0));
    EXPECT_EQ(level->getTutorialDelay(), 0);
}

TEST_F(GoalsPanelTutorialTest, OtherNodesAndAMissingLevelShowNothing) {
    BaseNode* other = goals->findChildByName(SNameId("MinimumGoalWidth"), 1);
    send<CEventControlClicked>(other);
    EXPECT_EQ(level->getShownMicroTutorial(), nullptr);
    // The same line shows its hint in the click test, so the missing level is what stops it here.
    panel->setLevelScene(nullptr);
    send<CEventControlClicked>(lineNode(0));
    EXPECT_EQ(level->getShownMicroTutorial(), nullptr);
}

// --- Animators ------------------------------------------------------------------------

TEST(GoalAnimators, AZeroDurationEndsAtTheEndOnTheFirstTick) {
    refptr<BaseNode> node(new BaseNode());
    node->setPosition(core::vector3df(10.f, 20.f, 1.f));
    node->setBounds(core::vector3df(100.f, 40.f, 0.f));
    test::addNamed(node.get(), "Bg")->setBounds(core::vector3df(100.f, 40.f, 0.f));
    struct Case {
        const char* name;
        core::vector2df delta;
        u32 tick;
        bool running;
    };
    // Duration is distance divided by speed. A zero move therefore lasts no time and must end even
    // on a 0 ms tick, while a move of 40 has time left after such a tick.
    const Case cases[] = {
        {"zero move, 0 ms tick", {0.f, 0.f}, 0, false},
        {"zero move, later tick", {0.f, 0.f}, 16, false},
        {"real move, 0 ms tick", {40.f, 0.f}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one node, so each starts from the same position again.
        node->setPosition(core::vector3df(10.f, 20.f, 1.f));
        GGoalMoveAnimator move(node.get(), c.delta, GGoalMoveAnimator::EK_FAST);
        EXPECT_EQ(move.tick(c.tick), c.running);
        if (!c.running) {
            EXPECT_EQ(node->getPosition(), core::vector3df(10.f + c.delta.x, 20.f + c.delta.y, 1.f));
        }
    }
    GGoalResizeAnimator same(node.get(), 100.f, 40.f);
    EXPECT_FALSE(same.tick(0));
    EXPECT_EQ(node->getBounds(), core::vector3df(100.f, 40.f, 0.f));
}

TEST(GoalAnimators, MergesFollowTheLatestTarget) {
    refptr<BaseNode> node(new BaseNode());
    node->setBounds(core::vector3df(100.f, 40.f, 0.f));
    test::addNamed(node.get(), "Bg");
    GGoalResizeAnimator resize(node.get(), 200.f, 40.f);
    EXPECT_TRUE(resize.tick(100));
    // Measured from the size reached so far, the merge still heads for 150.
    GGoalResizeAnimator later(node.get(), 150.f, 70.f);
    // The resize keeps running towards the newer size, so it ends at 150 x 70 and the earlier
    // target of 200 is dropped.
    EXPECT_TRUE(resize.mergeResize(later));
    while (resize.tick(1000)) {
    }
    EXPECT_EQ(node->getBounds(), core::vector3df(150.f, 70.f, 0.f));

    GGoalMoveAnimator move(node.get(), core::vector2df(-100.f, 0.f), GGoalMoveAnimator::EK_FAST);
    EXPECT_TRUE(
        move.mergeMove(GGoalMoveAnimator(node.get(), core::vector2df(-50.f, 10.f), GGoalMoveAnimator::EK_FAST)));
    // Moves add up, unlike resizes: (-100, 0) and (-50, 10) become (-150, 10), and the duration is
    // computed from the length of that sum.
    EXPECT_FLOAT_EQ(move.getDuration(), core::vector2df(-150.f, 10.f).getLength() / GGoalMoveAnimator::kFastSpeed);
    refptr<BaseNode> other(new BaseNode());
    // A move of another node is refused, and the final position shows that its 5 units were not
    // added.
    EXPECT_FALSE(move.mergeMove(GGoalMoveAnimator(other.get(), core::vector2df(5.f, 0.f), GGoalMoveAnimator::EK_FAST)));
    while (move.tick(1000)) {
    }
    EXPECT_EQ(node->getPosition(), core::vector3df(-150.f, 10.f, 0.f));
}

} // namespace
} // namespace qen
