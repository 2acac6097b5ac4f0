#include "engine/scene/ControlSceneTestSupport.h"

#include <gtest/gtest.h>

using namespace qen;
using namespace qen::scenetest;

namespace {

// "Plain": a face whose "Press" plays for 50 ms. "Slow": a face whose
// "Press" plays for 80 ms. "Empty": nothing. "Drawn": a quad "Back".
// "Faced": a face with instant "Normal" and "Focus" states.
const std::string kTemplates = "<SceneNode Type=\"TemplateCollectionNode\">"
                               "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Plain\" />"
                               "<vector3d Name=\"Bounds\" Value=\"100;40;0\" /></Properties>" +
                               hitBox("Face", timedState("Press", 50)) +
                               "</SceneNode>"
                               "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Slow\" />"
                               "</Properties>" +
                               hitBox("Face", timedState("Press", 80)) +
                               "</SceneNode>"
                               "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Empty\" />"
                               "</Properties></SceneNode>"
                               "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Drawn\" />"
                               "</Properties><SceneNode Type=\"TestQuad\"><Properties><string Name=\"Name\" "
                               "Value=\"Back\" /></Properties></SceneNode></SceneNode>"
                               "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Faced\" />"
                               "</Properties>" +
                               hitBox("Face", instantStates({"Normal", "Focus"})) +
                               "</SceneNode>"
                               "</SceneNode>";

// Button at (10, 10) and Other at (10, 100), both "Plain"; the scene's
// focus starts on Other.
const std::string kTwoButtons = scene("<string Name=\"DefaultFocusObjectName\" Value=\"Other\" />",
                                      control("ControlNode", "Button", "10;10;0", templateName("Plain")) +
                                          control("ControlNode", "Other", "10;100;0", templateName("Plain")));

class ControlInteraction : public ::testing::Test, public ControlSceneWorld {
protected:
    ControlInteraction() : ControlSceneWorld(kTemplates) {}
};

// --- Press modes ------------------------------------------------------------------------------

TEST_F(ControlInteraction, EachPressModeGivesItsEventOrder) {
    struct SCase {
        const char* label;
        u32 mode;
        bool upOver;
        // Milliseconds between button down and up: the "Press" state takes 50.
        u32 held;
        std::vector<std::string> expected;
    };
    // The pointer enters the button first: the scene, then the button take
    // the hover. Pressing moves the focus from Other to the button.
    const std::vector<std::string> hover = {"Menu:57", "Button:57"};
    auto after = [&hover](std::initializer_list<const char*> more) {
        std::vector<std::string> all = hover;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const SCase cases[] = {
        {"release, up over",
         EPM_RELEASE,
         true,
         0,
         after({"Button:53", "Other:63", "Button:61", "Button:65", "Button:67"})},
        {"release, up elsewhere", EPM_RELEASE, false, 0, after({"Button:53", "Other:63", "Button:61", "Button:55"})},
        {"down, up over", EPM_DOWN, true, 0, after({"Button:53", "Other:63", "Button:61", "Button:65", "Button:67"})},
        {"down, up elsewhere",
         EPM_DOWN,
         false,
         0,
         after({"Button:53", "Other:63", "Button:61", "Button:65", "Button:67"})},
        {"up, up over", EPM_UP, true, 0, after({"Button:53", "Other:63", "Button:61", "Button:65", "Button:67"})},
        {"up, up elsewhere", EPM_UP, false, 0, hover},
        // The second click is refused while the first one's "Press" plays;
        // the press it took is kept.
        {"both, up over at once",
         EPM_DOWN_AND_UP,
         true,
         0,
         after({"Button:53", "Other:63", "Button:61", "Button:65", "Button:53", "Button:67"})},
        {"both, up over later",
         EPM_DOWN_AND_UP,
         true,
         100,
         after(
             {"Button:53", "Other:63", "Button:61", "Button:65", "Button:67", "Button:53", "Button:65", "Button:67"})},
        {"both, up elsewhere",
         EPM_DOWN_AND_UP,
         false,
         0,
         after({"Button:53", "Other:63", "Button:61", "Button:65", "Button:67"})},
    };
    for (const SCase& c : cases) {
        open(kTwoButtons);
        ControlNode* button = find("Button");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(find("Other")->isFocused()) << c.label;
        button->setPressMode(c.mode);

        EXPECT_TRUE(move(50, 30)) << c.label;
        advance(1);
        EXPECT_EQ(down(50, 30), true) << c.label << ": every mode takes a button down over it";
        run(c.held);
        up(c.upOver ? 50 : 500, c.upOver ? 30 : 500);
        run(100);
        EXPECT_EQ(posted(), c.expected) << c.label;
        EXPECT_FALSE(button->isClickLatched()) << c.label;
    }
}

TEST_F(ControlInteraction, TheClickWaitsForThePressStateOfTheTemplateAndTheChildren) {
    // The button's own child plays "Press" for 50 ms, its template's face
    // for 80: the click completes when both have finished.
    open(scene(
        "",
        control("ControlNode", "Button", "10;10;0", templateName("Slow"), hitBox("Glow", timedState("Press", 50)))));
    ControlNode* button = find("Button");
    button->setPressMode(EPM_DOWN);
    down(50, 30);
    run(60);
    EXPECT_TRUE(button->isClickLatched()) << "the template root still plays";
    // The only control of the scene had the focus already.
    EXPECT_EQ(posted(), (std::vector<std::string>{"Button:53", "Button:65"}));
    run(40);
    EXPECT_FALSE(button->isClickLatched());
    EXPECT_EQ(posted().back(), "Button:67");
}

TEST_F(ControlInteraction, AMissingTemplateLeavesTheControlClickable) {
    // An unknown name empties the template root: nothing plays "Press", so
    // the click completes at once instead of waiting forever.
    open(scene("",
               control("ControlNode", "Lost", "0;0;0", templateName("Missing")) +
                   control("ControlNode", "Blank", "0;0;0", templateName("Empty"))));
    for (const char* name : {"Lost", "Blank"}) {
        ControlNode* lost = find(name);
        ASSERT_NE(lost->getTemplateRoot(), nullptr) << name;
        EXPECT_TRUE(lost->getTemplateRoot()->getChildren().empty()) << name;
        EXPECT_TRUE(lost->click()) << name;
        EXPECT_FALSE(lost->isClickLatched()) << name;
    }
}

TEST_F(ControlInteraction, AnAppliedTemplateShowsTheLookAndFollowsTheSceneManager) {
    open(scene("", control("ControlNode", "Box", "0;0;0", templateName("Faced"))));
    ControlNode* box = find("Box");
    // Applied again: a new copy of the face, which is shown the control's
    // look at once.
    box->setTemplateName(SNameId("Faced"));
    BaseNode* root = box->getTemplateRoot();
    ASSERT_NE(root, nullptr);
    auto* face = dynamic_cast<TestHitBox*>(root->findChildByName(SNameId("Face")));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->started, std::vector<std::string>{"Focus"});

    EXPECT_EQ(root->getSceneManager(), Manager);
    box->setSceneManager(nullptr, nullptr);
    EXPECT_EQ(root->getSceneManager(), nullptr);
}

// --- Hover, focus and keys ------------------------------------------------------------------

TEST_F(ControlInteraction, OnlyOnePathHoldsTheHover) {
    // Two panels with a button each; the pointer goes from the first
    // panel's button to the second's, which the move reaches first.
    const std::string panel = templateName("Empty") + "<vector3d Name=\"Bounds\" Value=\"200;200;0\" />";
    open(scene("",
               control("ControlNode",
                       "Left",
                       "0;0;0",
                       panel,
                       control("ControlNode", "LeftButton", "10;10;0", templateName("Plain"))) +
                   control("ControlNode",
                           "Right",
                           "300;0;0",
                           panel,
                           control("ControlNode", "RightButton", "10;10;0", templateName("Plain")))));
    ControlNode* left = find("Left");
    ControlNode* leftButton = find("LeftButton");
    ControlNode* rightButton = find("RightButton");
    EXPECT_TRUE(move(50, 30));
    EXPECT_TRUE(leftButton->isHovered());
    EXPECT_TRUE(left->isHovered());
    EXPECT_TRUE(current->isHovered());

    EXPECT_TRUE(move(350, 30));
    EXPECT_TRUE(rightButton->isHovered());
    EXPECT_TRUE(find("Right")->isHovered());
    EXPECT_FALSE(left->isHovered());
    EXPECT_FALSE(leftButton->isHovered()) << "the hover left the whole first panel";
    advance(1);
    // The new path takes the hover (routed at once) before it posts.
    EXPECT_EQ(posted(),
              (std::vector<std::string>{
                  "Menu:57", "Left:57", "LeftButton:57", "Left:59", "LeftButton:59", "Right:57", "RightButton:57"}));

    // Off every control: the move is not handled and everyone drops it.
    EXPECT_FALSE(move(900, 900));
    EXPECT_FALSE(rightButton->isHovered());
    EXPECT_FALSE(current->isHovered());
}

TEST_F(ControlInteraction, ArrowKeysMoveTheFocusToNamedSiblingsThatWantIt) {
    // A focused, Right names Shy (which wants no focus), Down names C.
    const std::string nav = templateName("Plain") + "<string Name=\"NavRightObjectName\" Value=\"Shy\" />"
                                                    "<string Name=\"NavDownObjectName\" Value=\"C\" />"
                                                    "<string Name=\"NavUpObjectName\" Value=\"Nobody\" />";
    open(scene("<string Name=\"DefaultFocusObjectName\" Value=\"A\" />",
               control("ControlNode", "A", "0;0;0", nav) +
                   control("ControlNode",
                           "Shy",
                           "200;0;0",
                           templateName("Plain") + "<bool Name=\"WantFocus\" Value=\"false\" />") +
                   control("ControlNode", "C", "0;100;0", templateName("Plain"))));
    ControlNode* a = find("A");
    ASSERT_TRUE(a->isFocused());
    EXPECT_EQ(current->getFocusedChild(), a);

    struct SCase {
        u32 keyCode;
        bool handled;
        const char* focused;
    };
    const SCase cases[] = {
        {ECK_RIGHT, false, "A"}, // the target refuses the focus
        {ECK_UP, false, "A"},    // no child of that name
        {ECK_LEFT, false, "A"},  // no name for the direction
        {ECK_HOME, false, "A"},  // not a navigation key
        {ECK_DOWN, true, "C"},
        {ECK_DOWN, false, "C"}, // C names nothing below it
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(key(c.keyCode), c.handled) << c.keyCode;
        EXPECT_EQ(current->getFocusedChild(), find(c.focused)) << c.keyCode;
        EXPECT_TRUE(find(c.focused)->isFocused()) << c.keyCode;
    }
    EXPECT_FALSE(a->isFocused());
    EXPECT_FALSE(find("Shy")->isFocused());
}

TEST_F(ControlInteraction, ADisabledContainerKeepsInputFromItsSubtree) {
    const std::string panel = templateName("Empty") + "<bool Name=\"Enabled\" Value=\"false\" />";
    open(scene("",
               control("ControlNode",
                       "Panel",
                       "0;0;0",
                       panel,
                       control("ControlNode",
                               "Inner",
                               "10;10;0",
                               templateName("Plain") + "<int Name=\"PressMode\" Value=\"1\" />"))));
    ControlNode* inner = find("Inner");
    ASSERT_TRUE(inner->isFocused()) << "the focus is no input: it reaches the default child";
    move(50, 30);
    down(50, 30);
    up(50, 30);
    run(100);
    EXPECT_FALSE(inner->isHovered());
    EXPECT_FALSE(inner->isClickLatched());
    auto innerPosted = [this] {
        std::vector<std::string> own;
        for (const std::string& entry : posted())
            if (entry.rfind("Inner:", 0) == 0)
                own.push_back(entry);
        return own;
    };
    EXPECT_TRUE(innerPosted().empty());

    // Enabled again, the same button down clicks the inner button.
    find("Panel")->setEnabled(true);
    EXPECT_TRUE(down(50, 30));
    run(100);
    EXPECT_EQ(innerPosted(), (std::vector<std::string>{"Inner:53", "Inner:65", "Inner:67"}));
}

// --- Visual states ------------------------------------------------------------------------------

TEST_F(ControlInteraction, VisualStatesFallBackAlongTheTableOrFinishAtOnce) {
    struct SCase {
        std::initializer_list<const char*> states; // what the child has
        const char* requested;
        const char* played; // nullptr: none, reported finished at once
    };
    const SCase cases[] = {
        {{"Normal"}, "FocusDisable", "Normal"}, // FocusDisable -> NormalDisable -> Normal
        {{"Normal", "NormalDisable"}, "FocusDisable", "NormalDisable"},
        {{"Normal"}, "FocusKillHover", "Normal"}, // FocusKillHover -> Focus -> Normal
        {{"Focus", "Normal"}, "FocusKillHover", "Focus"},
        {{"Normal"}, "Press", "Normal"},
        {{"Normal"}, "FocusHover", nullptr}, // FocusHover -> NormalHover, which has no fallback
        {{"NormalHover"}, "FocusHover", "NormalHover"},
    };
    for (const SCase& c : cases) {
        const std::string label = c.requested;
        open(scene("", control("ControlNode", "Box", "0;0;0", "", hitBox("Face", instantStates(c.states)))));
        ControlNode* box = find("Box");
        auto* face = dynamic_cast<TestHitBox*>(box->findChildByName(SNameId("Face")));
        ASSERT_NE(face, nullptr);
        face->started.clear();
        box->setState(SNameId(c.requested), &ControlNode::fallbackState, 1);
        EXPECT_EQ(face->started, c.played ? std::vector<std::string>{c.played} : std::vector<std::string>()) << label;
        // Played or not, the request is over: its counter has run out.
        EXPECT_EQ(box->getStateChildCounter(SNameId(c.requested)), 0) << label;
    }
}

// --- Drawing ---------------------------------------------------------------------------------------

TEST_F(ControlInteraction, AClippedControlDrawsItsTemplateAndChildrenInsideItsBounds) {
    const std::string front = "<SceneNode Type=\"TestQuad\"><Properties><string Name=\"Name\" Value=\"Front\" />"
                              "</Properties></SceneNode>";
    open(scene("", control("ControlNode", "Box", "20;30;0", templateName("Drawn"), front)));
    ControlNode* box = find("Box");
    box->setBounds(core::vector3df(60.f, 50.f, 0.f));
    auto* back = dynamic_cast<TestQuadNode*>(box->getTemplateRoot()->findChildByName(SNameId("Back")));
    auto* frontQuad = dynamic_cast<TestQuadNode*>(box->findChildByName(SNameId("Front")));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(frontQuad, nullptr);

    // Unclipped, the template's look comes before the children.
    RenderList items;
    box->collectRenderItems(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].node, back);
    EXPECT_EQ(items[1].node, frontQuad);

    box->setChildrenClipped(true);
    items.clear();
    box->collectRenderItems(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].node, box);
    Manager->render(Driver);
    for (TestQuadNode* quad : {back, frontQuad}) {
        EXPECT_TRUE(quad->clippedAtRender) << quad->getName().getName().c_str();
        EXPECT_EQ(quad->clipAtRender, core::recti(20, 30, 80, 80)) << quad->getName().getName().c_str();
    }
    EXPECT_FALSE(Driver->isClipRectEnabled());
}

} // namespace
