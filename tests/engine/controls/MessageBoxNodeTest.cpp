/*
 * Checks that a message box opens over a running scene, takes its parts from a named template and
 * hands the index of the pressed button back to that scene. SetUp puts two scene files into the
 * world, loads the templates, enters scene "A" and then empties the event log, so a test sees just
 * what its own box causes. From there a test opens a box with show(), presses parts of it with
 * click() and reads the log through heardOf(). Results are posted and not delivered at once, which
 * is why a tick is run before they are looked for.
 */
#include "controls/MessageBoxNode.h"
#include "controls/ButtonNode.h"
#include "engine/scene/SceneManagerTestSupport.h"
#include "nodes/TextNode.h"
#include "scene/MessageBoxLinks.h"
#include "scene/events/CEventControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qen;
using namespace qen::scenetest;

namespace {

using Heard = TestSceneNode::SHeard;

// Scenes/Templates.qscn names these two node types, so the factory has to know them before SetUp
// loads that file. The box class itself is not registered here; it comes in through the message
// box links.
void registerBoxClasses(CNodeFactory& factory) {
    SceneWorld::registerNode<TextNode>(&factory);
    SceneWorld::registerNode<ButtonNode>(&factory);
}

// A message box of text and button nodes over scene "A", which logs the
// events it hears.
class MessageBoxTest : public ::testing::Test, public SceneWorld {
protected:
    MessageBoxTest() : SceneWorld(&registerBoxClasses) {}

    void SetUp() override {
        // The log is a static pointer shared by the test nodes. It is set before any scene is
        // loaded, so that events of the loading find it.
        TestSceneNode::log = &heard;
        MessageBoxNode::registerMessageBoxLinks();
        addFile(L"scenes/A.qscn", sceneFile("A"));
        // The template holds three parts named "Button", with the control "Close" between the
        // first and the second. Button indices therefore count buttons alone: "Close" takes no
        // index, and the third "Button" is left for a text that show() does not supply.
        addFile(L"scenes/Templates.qscn",
                "<SceneNode Type=\"TemplateCollectionNode\">"
                "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Question\" />"
                "<vector3d Name=\"Bounds\" Value=\"200;100;0\" /></Properties>"
                "<SceneNode Type=\"TextNode\"><Properties><string Name=\"Name\" Value=\"TitleText\" "
                "/></Properties></SceneNode>"
                "<SceneNode Type=\"TextNode\"><Properties><string Name=\"Name\" Value=\"BodyText\" "
                "/></Properties></SceneNode>"
                "<SceneNode Type=\"ButtonNode\"><Properties><string Name=\"Name\" Value=\"Button\" "
                "/></Properties></SceneNode>"
                "<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"Close\" "
                "/></Properties></SceneNode>"
                "<SceneNode Type=\"ButtonNode\"><Properties><string Name=\"Name\" Value=\"Button\" "
                "/></Properties></SceneNode>"
                "<SceneNode Type=\"ButtonNode\"><Properties><string Name=\"Name\" Value=\"Button\" "
                "/></Properties></SceneNode>"
                "</SceneNode></SceneNode>");
        core::refptr<IContent> templates(Contents->getContent(ECT_SCENE_NODE, L"scenes/Templates.qscn", false));
        Manager->setTemplateCollection(dynamic_cast<TemplateCollectionNode*>(templates.get()));
        a = loadScene(L"scenes/A.qscn");
        // These numbers decide where a box must stand. Centred, its 200 x 100 leaves (800 - 200) /
        // 2 = 300 and (600 - 100) / 2 = 250, and the scene's own position is added to that.
        a->setBounds(core::vector3df(800.f, 600.f, 0.f));
        a->setPosition(core::vector3df(10.f, 20.f, 5.f));
        openEntered(a.get());
        // Entering the scene logs events too. Without this the checks that no navigation is heard
        // would find those of the opening.
        heard.clear();
    }

    // Gives two texts to a template of three buttons. The pointer is borrowed: the manager's child
    // list owns the box, so a test that reads the box after it has closed must take a reference
    // first.
    MessageBoxNode* show() {
        core::array<core::stringw> texts;
        texts.push_back(L"Yes");
        texts.push_back(L"No");
        return nodeCast<MessageBoxNode>(a->showMessageBox(SNameId("Question"), texts, L"Title", L"Body"));
    }

    // Sends the click as an event that bubbles up from the control, without any mouse input, so
    // neither position nor hit testing plays a part. The reference from new is given back once the
    // routing is done.
    void click(ControlNode* control) {
        auto* clicked = new CEventControlClicked(control);
        RouteEvent(control, ERM_BUBBLE, clicked);
        clicked->releaseRef();
    }

    // The members are destroyed before the SceneWorld base is, so a node that dies with the world
    // would otherwise still log into a vector that is gone.
    void TearDown() override { TestSceneNode::log = nullptr; }

    // The events of the ids a test watches, as "scene:id".
    std::vector<std::string> heardOf(std::initializer_list<u32> ids) const { return scenetest::heardOf(heard, ids); }

    std::vector<Heard> heard;
    core::refptr<SceneNode> a;
};

TEST_F(MessageBoxTest, OpensCentredOverTheSceneWithItsTemplateAndTexts) {
    MessageBoxNode* box = show();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), Manager);
    // Index 0 is the scene that was open already; the box comes behind it in the list and replaces
    // nothing.
    EXPECT_EQ(Manager->getChildren()[1], box);
    EXPECT_EQ(box->getBounds(), core::vector3df(200.f, 100.f, 0.f));
    // 10 + 300, 20 + 250, and the depth of the scene unchanged.
    EXPECT_EQ(box->getPosition(), core::vector3df(310.f, 270.f, 5.f));
    EXPECT_EQ(box->getBackLink(), a.get());
    EXPECT_EQ(Manager->getCurrentScene(), box);

    ASSERT_NE(box->getTitlePart(), nullptr);
    ASSERT_NE(box->getBodyPart(), nullptr);
    EXPECT_EQ(box->getTitlePart()->getText(), core::stringw(L"Title"));
    EXPECT_EQ(box->getBodyPart()->getText(), core::stringw(L"Body"));
    ASSERT_EQ(box->getButtonCount(), 3u);
    EXPECT_EQ(box->getButton(0)->getText(), core::stringw(L"Yes"));
    EXPECT_EQ(box->getButton(1)->getText(), core::stringw(L"No"));
    // Only "Yes" and "No" were passed. A button beyond the given texts stays part of the box and
    // shows an empty text.
    EXPECT_EQ(box->getButton(2)->getText(), core::stringw(L""));

    // The scene behind keeps running and showing; it hears no navigation.
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(a->getScheduler()->isEnabled());
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(heardOf({EET_SCENE_NAVIGATION, EET_SCENE_NAVIGATION_START}).empty());
    // The template's parts have no "NavTo" state, so the box has entered at
    // once and holds the focus.
    EXPECT_EQ(Manager->getTransitionCount(), 0u);
    EXPECT_TRUE(box->isFocused());
    advance(1);
    EXPECT_EQ(box->getReferenceCount(), 1) << "the manager's children hold the box";
}

TEST_F(MessageBoxTest, AButtonClosesTheBoxAndItsIndexReachesTheSceneBehind) {
    MessageBoxNode* box = show();
    run(20);
    core::refptr<MessageBoxNode> held(box);
    // Gives held a reference of its own. The manager lets go of the box during the tick below, and
    // the test still reads its parent after that.
    box->grab();

    // A control of the template that is not one of its buttons does not close it.
    ControlNode* close = nodeCast<ControlNode>(box->getTemplateRoot()->findChildByName(SNameId("Close"), 1));
    ASSERT_NE(close, nullptr);
    click(close);
    EXPECT_EQ(Manager->getTransitionCount(), 0u);

    click(box->getButton(1));
    EXPECT_EQ(box->getResult(), 1);
    // The scene behind is current again as soon as the click has been routed, while the box
    // remains a child of the manager until the next tick.
    EXPECT_EQ(Manager->getCurrentScene(), a.get());
    // Only the box's leave state plays, and without a "NavBackFrom" in its
    // template it has finished at once; the result is posted to the scene
    // behind, and the box goes at the next tick.
    EXPECT_EQ(Manager->getTransitionCount(), 0u);
    EXPECT_TRUE(heardOf({EET_SCENE_NAVIGATION, EET_SCENE_NAVIGATION_START}).empty());
    EXPECT_EQ(box->getParent(), Manager);
    advance(1);
    ASSERT_EQ(heardOf({EET_SCENE_MESSAGE_BOX_RESULT}).size(), 1u);
    // The assertion above has found exactly one such event, so the search cannot end at
    // heard.end() and the result may be dereferenced.
    const auto result = std::find_if(
        heard.begin(), heard.end(), [](const Heard& h) { return h.typeId == EET_SCENE_MESSAGE_BOX_RESULT; });
    EXPECT_EQ(result->scene, "A");
    EXPECT_EQ(result->result, 1);
    EXPECT_EQ(box->getParent(), nullptr);
    // No enter half: the scene behind is neither given the focus nor sent
    // the mouse position.
    EXPECT_FALSE(a->isFocused());
}

TEST_F(MessageBoxTest, AMissingTemplateOpensNothing) {
    core::array<core::stringw> none;
    EXPECT_EQ(a->showMessageBox(SNameId("Nothing"), none, L"", L""), nullptr);
    // Here the template exists but there is no scene to open the box over, which also yields null.
    EXPECT_EQ(Manager->showMessageBox(nullptr, SNameId("Question"), none, L"", L""), nullptr);
    EXPECT_EQ(Manager->getChildren().size(), 1u);
}

TEST_F(MessageBoxTest, WithoutARegisteredBoxClassNothingOpens) {
    // The links are shared state that outlives this test, so they are kept and put back at the
    // end. The checks in between are EXPECTs, which do not leave the function, so the restoring
    // line is reached even when one of them fails.
    const SMessageBoxLinks registered = getMessageBoxLinks();
    setMessageBoxLinks(SMessageBoxLinks());
    core::array<core::stringw> none;
    EXPECT_EQ(a->showMessageBox(SNameId("Question"), none, L"", L""), nullptr);
    EXPECT_EQ(Manager->getChildren().size(), 1u);
    EXPECT_EQ(Manager->getCurrentScene(), a.get());
    setMessageBoxLinks(registered);
}

} // namespace
