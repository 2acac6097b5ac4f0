/*
 * Tests buttons whose look comes from a template: the button keeps its own text and image and
 * passes them to the "Text" and "Image" parts of the template applied to it. The two templates
 * below cover a full set of parts and a part of the wrong class, and switching between them shows
 * what survives when the parts are replaced. The other tests cover saving and copying, and a back
 * button that leads to the previous scene when clicked. Several checks use exact reference counts,
 * so an extra reference held in a test changes the expected numbers.
 */
#include "engine/controls/ControlsTestSupport.h"

#include "core/properties/CProperties.h"
#include "support/AtlasFrames.h"

#include <gtest/gtest.h>

using namespace qen;
using namespace qen::scenetest;
using namespace qen::controlstest;

namespace {

// "Captioned": a face, a "Text" part and an "Image" part. "Mislabelled": a
// face and a sprite named "Text", which is no text node.
const std::string kTemplates = "<SceneNode Type=\"TemplateCollectionNode\">"
                               "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Captioned\" />"
                               "</Properties>" +
                               hitBox("Face", timedState("Press", 50)) + caretText("Text", "100;40;0") +
                               sprite("Image", "0;0;0", "10;10;0") +
                               "</SceneNode>"
                               "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Mislabelled\" />"
                               "</Properties>" +
                               hitBox("Face", "") + hitBox("Text", "") +
                               "</SceneNode>"
                               "</SceneNode>";

class ButtonNodeTest : public ::testing::Test, public ControlSceneWorld {
protected:
    // The world gets the templates and the function that registers the control classes, so that
    // scenes in these tests can name both.
    ButtonNodeTest() : ControlSceneWorld(kTemplates, &registerControlClasses) {}

    // A null part or one of another class gives a marker text instead of a crash, so the
    // comparison fails with a readable message.
    static core::stringw shown(BaseNode* part) {
        auto* text = dynamic_cast<CaretText*>(part);
        return text ? text->getText() : core::stringw(L"<no part>");
    }
};

TEST_F(ButtonNodeTest, ATextSetBeforeTheTemplateIsShownOnceItIsApplied) {
    // Read from the file before the button belongs to a scene manager.
    open(scene(
        "",
        control(
            "ButtonNode", "Play", "0;0;0", templateName("Captioned") + "<stringw Name=\"Text\" Value=\"Play\" />")));
    auto* button = find<ButtonNode>("Play");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getText(), core::stringw(L"Play"));
    // Checks the part as well as the button: the text arrived while there was no part to show it,
    // so applying the template has to hand it on.
    EXPECT_EQ(shown(button->getTextPart()), core::stringw(L"Play"));

    button->setText(L"Again");
    EXPECT_EQ(shown(button->getTextPart()), core::stringw(L"Again"));
    // The row takes the wide text of any value.
    button->setPropertyByName("Text", core::refptr<IPropertyData>(new CPropertyDataInt(3)));
    EXPECT_EQ(shown(button->getTextPart()), core::stringw(L"3"));
}

TEST_F(ButtonNodeTest, ApplyingATemplateAgainFreesTheOldPartsAndIgnoresOtherClasses) {
    open(scene("", control("ButtonNode", "Play", "0;0;0", templateName("Captioned"))));
    auto* button = find<ButtonNode>("Play");
    button->setText(L"Go");
    core::refptr<BaseNode> oldPart(button->getTextPart());
    ASSERT_NE(oldPart.get(), nullptr);
    // The smart pointer takes over a reference without adding one, as the count of 1 below shows.
    // The test therefore adds its own here, before the template switch lets the part go.
    oldPart->grab();

    button->setTemplateName(SNameId("Mislabelled"));
    EXPECT_EQ(button->getTextPart(), nullptr) << "a \"Text\" that is no text node is not bound";
    EXPECT_EQ(oldPart->getReferenceCount(), 1) << "only the test holds the old template's part";
    EXPECT_EQ(button->getText(), core::stringw(L"Go")) << "the caption outlives the template";

    button->setTemplateName(SNameId("Captioned"));
    // The old part is still held by the test, so its address cannot be reused and different
    // pointers really mean a new part.
    EXPECT_NE(button->getTextPart(), oldPart.get());
    EXPECT_EQ(shown(button->getTextPart()), core::stringw(L"Go"));
}

TEST_F(ButtonNodeTest, SavesItsTextAfterTheControlsValuesAndCopiesIt) {
    core::refptr<ButtonNode> button(new ButtonNode());
    core::refptr<CProperties> none(new CProperties());
    button->writeProperties(*none);
    // A button with default values writes nothing, so the two rows counted further down come from
    // the two setters alone.
    EXPECT_EQ(none->getCount(), 0u);

    button->setText(L"Quit");
    button->setPressMode(EPM_DOWN);
    core::refptr<CProperties> saved(new CProperties());
    button->writeProperties(*saved);
    ASSERT_EQ(saved->getCount(), 2u);
    // The order of the rows matters: the control's value comes first and the button's text after
    // it.
    EXPECT_EQ(saved->getName(0), core::stringc("PressMode"));
    EXPECT_EQ(saved->getName(1), core::stringc("Text"));

    core::refptr<ButtonNode> loaded(new ButtonNode());
    loaded->readProperties(*saved);
    EXPECT_EQ(loaded->getText(), core::stringw(L"Quit"));
    core::refptr<BaseNode> copy(loaded->cloneNode());
    ASSERT_NE(nodeCast<ButtonNode>(copy.get()), nullptr);
    EXPECT_EQ(nodeCast<ButtonNode>(copy.get())->getText(), core::stringw(L"Quit"));
    EXPECT_EQ(nodeCast<ButtonNode>(copy.get())->getPressMode(), u32(EPM_DOWN));
}

TEST_F(ButtonNodeTest, ABackButtonGoesBackAndItsClickStillReachesTheScene) {
    open(scene("", ""));
    // Keeps the first scene alive while current is pointed at the next one; navigate and the
    // checks on the way back need it.
    core::refptr<SceneNode> first = current;
    current = load(scene("", control("BackButtonNode", "Back", "0;0;0", templateName("Captioned"))));
    Manager->navigate(first.get(), current.get());
    // Gives the change of scene time to finish, since the next line expects the new scene to be
    // the current one.
    run(20);
    ASSERT_EQ(Manager->getCurrentScene(), current.get());
    EXPECT_EQ(current->getBackLink(), first.get());

    // Drops what was heard during the first navigation, so the entries checked below come from the
    // click.
    heard.clear();
    auto* back = find<BackButtonNode>("Back");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->click());
    // Runs for longer than the 50 ms of "Press", so the click can finish before the scene is
    // checked.
    run(100);
    EXPECT_EQ(Manager->getCurrentScene(), first.get());
    const std::vector<std::string> clicks = posted();
    // An entry is the sender's name and the event id. The list is searched, not compared as a
    // whole, because other events may be posted as well.
    EXPECT_NE(std::find(clicks.begin(), clicks.end(), "Back:67"), clicks.end());

    // Outside a scene manager a click leads nowhere.
    core::refptr<BackButtonNode> loose(new BackButtonNode());
    // The click still counts as handled, but nothing stays latched, so the loose button does not
    // wait for a state that no scene would play.
    EXPECT_TRUE(loose->click());
    EXPECT_FALSE(loose->isClickLatched());
}

TEST_F(ButtonNodeTest, TheImageGoesToTheImagePartEvenWhenItIsTheSameAgain) {
    core::refptr<ImageTextureResource> page = test::makeImageTexture(4, 4);
    core::refptr<AtlasTextureResource> star = test::makeFrame(Contents, L"star.png", page.get());
    core::refptr<AtlasTextureResource> moon = test::makeFrame(Contents, L"moon.png", page.get());
    open(scene("", control("ButtonNode", "Play", "0;0;0", templateName("Captioned"))));
    auto* button = find<ButtonNode>("Play");
    SpriteNode* part = button->getImagePart();
    ASSERT_NE(part, nullptr);

    button->setImage(star.get());
    // The part's frame changed behind the button's back (by a state, say).
    part->setAtlasTexture(moon.get());
    // The button already holds this image, so a shortcut that skips equal values would leave the
    // moon on the part. The call has to reach the part even without a change.
    button->setImage(star.get());
    EXPECT_EQ(part->getAtlasTexture(), star.get());
    EXPECT_EQ(star->getReferenceCount(), 4) << "the test, the cache, the button and the part";

    // Set through the row while no part is bound, then shown by the next template.
    button->setTemplateName(SNameId("Mislabelled"));
    EXPECT_EQ(button->getImagePart(), nullptr);
    button->setPropertyByName("Image", PropertyValueTraits<AtlasTextureResource*>::make(moon.get()));
    EXPECT_EQ(button->getImage(), moon.get());
    // Of the four references counted above, the test's and the cache's remain.
    EXPECT_EQ(star->getReferenceCount(), 2) << "the button and the old part let it go";
    button->setTemplateName(SNameId("Captioned"));
    SpriteNode* newPart = button->getImagePart();
    ASSERT_NE(newPart, nullptr);
    // The image was set while no part was bound, so it can only have come from the button when the
    // template was applied.
    EXPECT_EQ(newPart->getAtlasTexture(), moon.get());

    // A value of another class gives no image; the part keeps the face it
    // shows (the template's own, for a button that names none).
    button->setPropertyByName("Image", core::refptr<IPropertyData>(new CPropertyDataInt(1)));
    EXPECT_EQ(button->getImage(), nullptr);
    EXPECT_EQ(newPart->getAtlasTexture(), moon.get());
}

} // namespace
