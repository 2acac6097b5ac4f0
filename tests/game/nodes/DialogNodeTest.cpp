/*
 * Checks which child nodes a dialog takes as its parts, how it copes when some are absent, and
 * where clicks on it end up. The first two tests build the node tree by hand through makeDialog or
 * leave it empty, then call the getters and switches directly. The click test instead loads a
 * scene from templates, so that hit testing and event delivery run on real positions, and reads
 * the posted events afterwards.
 */
#include "game/nodes/GDialogNode.h"

#include "engine/controls/ControlsTestSupport.h"
#include "game/nodes/GameNodesTestSupport.h"

#include <gtest/gtest.h>

using namespace qen;
using namespace qen::scenetest;
using namespace qen::controlstest;

namespace {

// A dialog with the parts it binds; each flag leaves one out or misplaces it.
struct SDialogShape {
    // The case table fills these flags by position, so their order matters. Without the hint
    // window the other three have no effect, since the text and the skip button are created inside
    // it.
    bool hintWindow = true;
    bool textIsText = true;
    bool skipIsButton = true;
    bool textNested = false;
};

core::refptr<GDialogNode> makeDialog(const SDialogShape& shape) {
    core::refptr<GDialogNode> dialog(new GDialogNode());
    test::addNamed(dialog.get(), "Darkening");
    test::addNamed(dialog.get(), "VARNO");
    test::addNamed(dialog.get(), "Character");
    if (shape.hintWindow) {
        BaseNode* window = test::addNamed(dialog.get(), "HintWindow");
        test::addNamed(window, "Bg");
        // The extra panel makes the text a grandchild of the window, which puts it out of reach of
        // a lookup that goes one level deep.
        BaseNode* textParent = shape.textNested ? test::addNamed(window, "Panel") : window;
        if (shape.textIsText)
            test::addNamed<TextNode>(textParent, "Text");
        else
            test::addNamed(textParent, "Text");
        // Both branches use the same name, so only the node's kind can decide whether it is bound.
        if (shape.skipIsButton)
            test::addNamed<ButtonNode>(window, "SkipTutorialButton");
        else
            test::addNamed<ControlNode>(window, "SkipTutorialButton");
    }
    // Called last, when all children are in place, so that the parts to be bound already exist.
    dialog->onLoaded();
    return dialog;
}

} // namespace

TEST(DialogNode, BindsItsPartsOneLevelDeepAndOnlyOfTheirKinds) {
    struct SCase {
        const char* what;
        SDialogShape shape;
        bool window, text, skip;
    };
    // Each row gives the shape and then whether the window, the text and the skip button should be
    // found. In the last row the text has the right kind but sits too deep, while the skip button
    // is still a direct child and is found.
    const SCase cases[] = {
        {"every part", {}, true, true, true},
        {"no hint window", {false, true, true, false}, false, false, false},
        {"a text that is no text node", {true, false, true, false}, true, false, true},
        {"a skip button that is no button", {true, true, false, false}, true, true, false},
        {"a text inside a panel", {true, true, true, true}, true, false, true},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.what);
        core::refptr<GDialogNode> dialog = makeDialog(row.shape);
        EXPECT_NE(dialog->getDarkening(), nullptr);
        EXPECT_NE(dialog->getHero(), nullptr);
        EXPECT_NE(dialog->getCharacter(), nullptr);
        EXPECT_EQ(dialog->getHintWindow() != nullptr, row.window);
        // The background lives inside the hint window, so the two are present or absent together.
        EXPECT_EQ(dialog->getBackground() != nullptr, row.window);
        EXPECT_EQ(dialog->getText() != nullptr, row.text);
        EXPECT_EQ(dialog->getSkipButton() != nullptr, row.skip);
        // The switches over a missing part do nothing.
        dialog->setSkipButtonEnabled(false);
        dialog->setSkipButtonVisible(false);
        dialog->setSkipButtonText(L"Skip");
        // The getter returns null in the other rows, so the results are read only where a button
        // was bound.
        if (row.skip) {
            EXPECT_FALSE(dialog->getSkipButton()->isEnabled());
            EXPECT_FALSE(dialog->getSkipButton()->isVisible());
            EXPECT_EQ(dialog->getSkipButton()->getText(), core::stringw(L"Skip"));
        }
        dialog->setDarkeningVisible(false);
        EXPECT_FALSE(dialog->getDarkening()->isVisible());
    }
}

TEST(DialogNode, AnEmptyDialogBindsNothingAndAClonePointsAtItsOwnParts) {
    core::refptr<GDialogNode> empty(new GDialogNode());
    empty->onLoaded();
    EXPECT_EQ(empty->getDarkening(), nullptr);
    EXPECT_EQ(empty->getSkipButton(), nullptr);
    empty->setDarkeningVisible(true);
    empty->setSkipButtonText(L"x");

    core::refptr<GDialogNode> dialog = makeDialog({});
    // This reference keeps the clone alive, while the pointer from nodeCast below only looks at
    // it.
    core::refptr<BaseNode> copy(dialog->cloneNode());
    auto* clone = nodeCast<GDialogNode>(copy.get());
    ASSERT_NE(clone, nullptr);
    // Needed before the comparison below, because a null text would also differ from the
    // original's and let the test pass.
    ASSERT_NE(clone->getText(), nullptr);
    EXPECT_NE(clone->getText(), dialog->getText());
    // Had the clone kept the original's links, this parent would be the first dialog.
    EXPECT_EQ(clone->getHintWindow()->getParent(), clone);

    // A part taken away and destroyed leaves its link null, not dangling.
    dialog->getHintWindow()->removeChild(dialog->getSkipButton());
    // The test holds no reference of its own to the button, so nothing here keeps it alive after
    // the removal.
    EXPECT_EQ(dialog->getSkipButton(), nullptr);
    dialog->setSkipButtonEnabled(false);
}

namespace {

// "Window": a 400 x 300 face. "Skip": a 100 x 40 face.
const std::string kTemplates =
    "<SceneNode Type=\"TemplateCollectionNode\">"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Window\" /></Properties>" +
    box("Face", "0;0;0", "400;300;0") +
    "</SceneNode>"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Skip\" /></Properties>" +
    box("Face", "0;0;0", "100;40;0") +
    "</SceneNode>"
    "</SceneNode>";

void registerClasses(CNodeFactory& factory) {
    registerControlClasses(factory);
    // Added to the control classes so that the scene text can create a node of type GDialogNode.
    SceneWorld::registerNode<GDialogNode>(&factory);
}

class DialogClickTest : public ::testing::Test, public ControlSceneWorld {
protected:
    DialogClickTest() : ControlSceneWorld(kTemplates, &registerClasses) {}
};

} // namespace

TEST_F(DialogClickTest, TheWindowSwallowsItsOwnClickButPassesTheSkipButtonsOn) {
    // The skip button sits at (300, 250) inside the window.
    open(scene("",
               control("GDialogNode",
                       "Dialog",
                       "0;0;0",
                       templateName("Window"),
                       control("ControlNode",
                               "HintWindow",
                               "200;200;0",
                               "",
                               control("ButtonNode", "SkipTutorialButton", "100;50;0", templateName("Skip"))))));
    auto* dialog = find<GDialogNode>("Dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getSkipButton(), nullptr);

    // The button covers x 300 to 400 and y 250 to 290, and the window's 400 x 300 face lies under
    // the same point. The click therefore hits both, and the button's event must still get
    // through.
    click(320, 260);
    const std::vector<std::string> events = posted();
    EXPECT_NE(std::find(events.begin(), events.end(), "SkipTutorialButton:67"), events.end())
        << "the scene must hear the skip button's click; heard " << ::testing::PrintToString(events);
    // This point is inside the window's face but far from the button, so only the window can take
    // the click.
    click(20, 20);
    for (const std::string& entry : posted())
        EXPECT_NE(entry, "Dialog:67");
}
