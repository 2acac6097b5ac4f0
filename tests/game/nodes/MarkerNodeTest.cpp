/*
 * Holds GMarkerNode to its fixed look: 18 x 18 bounds, a pivot in the middle and a child named
 * "Marker" taken from a template. The fixture builds a template collection and hands it to a scene
 * manager; markers made with that manager find their look by name. The tests change a marker, run
 * updateDirty where the frame has to be restored, and look at what came back, what a copy takes
 * over and which properties are listed, written and read.
 */
#include "game/nodes/GMarkerNode.h"

#include "core/properties/CProperties.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"

#include "game/nodes/GameNodesTestSupport.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

using core::refptr;

// "CenterMarker", whose "Marker" starts hidden, and an unrelated "Other".
class MarkerNodeTest : public ::testing::Test {
protected:
    // Both looks have a "Marker" child, so finding one does not tell which look was used; only
    // "OtherOnly" does. The collection is loaded before the manager gets it.
    MarkerNodeTest() : templates(new TemplateCollectionNode()), manager(new SceneManager()) {
        BaseNode* look = test::addNamed(templates.get(), "CenterMarker");
        test::addNamed(look, "Marker")->setVisible(false);
        BaseNode* other = test::addNamed(templates.get(), "Other");
        test::addNamed(other, "Marker");
        test::addNamed(other, "OtherOnly");
        templates->onLoaded();
        manager->setTemplateCollection(templates.get());
    }

    refptr<GMarkerNode> loadedMarker() {
        refptr<GMarkerNode> marker(new GMarkerNode(SContentKey(), nullptr, manager.get()));
        marker->onLoaded();
        return marker;
    }

    refptr<TemplateCollectionNode> templates;
    refptr<SceneManager> manager;
};

} // namespace

TEST_F(MarkerNodeTest, AMarkerIsAHiddenUnhittableEighteenSquareAroundItsCentre) {
    refptr<GMarkerNode> marker = loadedMarker();
    EXPECT_FALSE(marker->isVisible());
    EXPECT_FALSE(marker->canBeHit());
    EXPECT_EQ(marker->getBounds(), core::vector3df(18.f, 18.f, 100.f));
    EXPECT_EQ(marker->getPivotPoint(), core::vector2df(9.f, 9.f));
    ASSERT_NE(marker->getMarker(), nullptr);
    EXPECT_TRUE(marker->getMarker()->isVisible()) << "the marker is shown over the template's choice";

    // Scene files cannot change its frame: the next transform update puts
    // it back, and the marker child back at the centre in its colour.
    marker->setVisible(true);
    marker->setBounds(core::vector3df(50.f, 40.f, 0.f));
    marker->setPivotPoint(core::vector2df(1.f, 2.f));
    marker->setMarkerColor(core::color(0xFF00FF00u));
    marker->getMarker()->setVisible(false);
    // Only x and y return to 9, half of 18; the depth of 2 is kept.
    marker->getMarker()->setPosition(core::vector3df(30.f, 40.f, 2.f));
    marker->updateDirty();
    EXPECT_EQ(marker->getBounds(), core::vector3df(18.f, 18.f, 100.f));
    EXPECT_EQ(marker->getPivotPoint(), core::vector2df(9.f, 9.f));
    EXPECT_TRUE(marker->getMarker()->isVisible());
    EXPECT_EQ(marker->getMarker()->getPosition(), core::vector3df(9.f, 9.f, 2.f));
    EXPECT_EQ(marker->getMarker()->getTintColor().value, 0xFF00FF00u);
    // The node was made visible above, so this miss comes from its being unhittable and not from
    // its being hidden.
    EXPECT_EQ(marker->findHitNode(core::vector2df(0.f, 0.f)), nullptr);

    // Takes effect at once, with no updateDirty in between.
    marker->setMarkerShown(false);
    EXPECT_FALSE(marker->getMarker()->isVisible());
}

TEST_F(MarkerNodeTest, TheTemplateIsAlwaysTheMarkersOwn) {
    refptr<GMarkerNode> marker = loadedMarker();
    // The general setter has no effect on a marker; a different look needs setMarkerTemplateName,
    // as used below.
    marker->setTemplateName(SNameId("Other"));
    EXPECT_EQ(marker->getTemplateName(), SNameId("CenterMarker"));
    ASSERT_NE(marker->getMarker(), nullptr);
    EXPECT_EQ(marker->getMarker()->getParent(), marker->getTemplateRoot());
    EXPECT_EQ(marker->getTemplateRoot()->findChildByName(SNameId("OtherOnly"), 1), nullptr);

    // A copy takes the template name, the colour and the shown flag.
    marker->setMarkerTemplateName(SNameId("Other"));
    marker->setMarkerShown(false);
    marker->setMarkerColor(core::color(0xFF123456u));
    refptr<GMarkerNode> copy(new GMarkerNode(SContentKey(), nullptr, manager.get()));
    // The copy never ran onLoaded: copyValuesFrom alone has to bring in the look and its child.
    copy->copyValuesFrom(marker.get());
    EXPECT_EQ(copy->getMarkerTemplateName(), SNameId("Other"));
    EXPECT_EQ(copy->getTemplateName(), SNameId("Other"));
    EXPECT_NE(copy->getTemplateRoot()->findChildByName(SNameId("OtherOnly"), 1), nullptr);
    EXPECT_FALSE(copy->isMarkerShown());
    ASSERT_NE(copy->getMarker(), nullptr);
    EXPECT_FALSE(copy->getMarker()->isVisible());
    EXPECT_EQ(copy->getMarkerColor().value, 0xFF123456u);
}

TEST_F(MarkerNodeTest, OnlyTheBaseNodesPropertiesAreListedAndWritten) {
    refptr<GMarkerNode> marker = loadedMarker();
    refptr<BaseNode> base(new BaseNode());
    EXPECT_EQ(test::rowNames(*marker), test::rowNames(*base));

    // Both are set first, so that their absence from the output cannot be put down to values
    // nobody touched.
    marker->setEnabled(false);
    marker->setPressMode(EPM_DOWN);
    CProperties out;
    marker->writeProperties(out);
    for (const char* control : {"Enabled", "PressMode", "TemplateName", "WantFocus"})
        EXPECT_LT(out.indexOf(control), 0) << control;
    EXPECT_GE(out.indexOf("Bounds"), 0);

    // The control's properties are still read.
    CProperties file;
    file.setBool("Enabled", false);
    // Reading needs neither a scene manager nor onLoaded.
    refptr<GMarkerNode> read(new GMarkerNode());
    read->readProperties(file);
    EXPECT_FALSE(read->isEnabled());
}
