/*
 * Checks the game object node: its resource store, its link to a level, the node that gives its
 * screen rectangle, and the templates it clones for its look and parts. The store is filled
 * directly or through addResources, which consults the level's configuration, so that path needs
 * setLevel first. The template tests load a collection and open a scene on it before the object
 * asks for a template by name.
 */
#include "game/level/GObjectNode.h"

#include "core/properties/CProperties.h"
#include "core/refptr.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "nodes/PolygonNode.h"

#include "game/level/LevelTestSupport.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using namespace GameNameConstants;

using test::amounts;

TEST(ObjectNodeTest, StoreCountsOnlyPositiveEntriesAndKeepsEmptiedOnes) {
    core::refptr<GObjectNode> object(new GObjectNode());
    EXPECT_TRUE(object->isResourceStoreEmpty());
    // getResourceAmounts returns the store itself, so this assignment replaces its contents. The
    // Food entry of 0 is stored but adds nothing to the total, 5 + 3 = 8, or to the two kinds
    // counted.
    object->getResourceAmounts() = amounts({{Gold, 5}, {Stone, 3}, {Food, 0}});
    EXPECT_EQ(object->getResourceTotal(), 8);
    EXPECT_EQ(object->getResourceKindCount(), 2);
    EXPECT_FALSE(object->isResourceStoreEmpty());

    GResourceAmounts office = amounts({{Gold, 10}});
    EXPECT_TRUE(object->moveResourcesTo(office));
    EXPECT_EQ(office[Gold], 15);
    EXPECT_EQ(office[Stone], 3);
    // Moving sets the entries to 0 and does not erase them, so the size stays 3 while the store
    // counts as empty. Use isResourceStoreEmpty and not the size to tell whether anything is left.
    EXPECT_EQ(object->getResourceAmounts().size(), 3u);
    EXPECT_TRUE(object->isResourceStoreEmpty());
    EXPECT_EQ(object->getResourceKindCount(), 0);
    EXPECT_EQ(object->getResourceTotal(), 0);
}

TEST(ObjectNodeTest, CanSupplyAnyAnswersForOneCoveredEntry) {
    core::refptr<GObjectNode> object(new GObjectNode());
    object->getResourceAmounts() = amounts({{Gold, 5}});
    struct SCase {
        GResourceAmounts demand;
        bool supplied;
    };
    // The store holds 5 Gold. An empty demand has no entry that could be covered, so the answer is
    // false, whereas a level's canAfford says true to an empty demand.
    const SCase cases[] = {
        {amounts({}), false},
        {amounts({{Gold, 5}}), true},
        {amounts({{Gold, 6}}), false},
        {amounts({{Gold, 6}, {Stone, 1}}), false},
        // An absent entry holds 0, which covers a demand of 0.
        {amounts({{Stone, 0}}), true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(object->canSupplyAny(c.demand), c.supplied);
}

TEST(ObjectNodeTest, AddResourcesSkipsWorkerKindsAndNeedsALevel) {
    core::refptr<GObjectNode> object(new GObjectNode());
    object->addResources(amounts({{Gold, 4}}));
    EXPECT_EQ(object->getResourceAmounts().size(), 0u); // no level

    core::refptr<GGameLevelScene> level(new GGameLevelScene());
    core::refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
    configuration->WorkersName = Worker1;
    configuration->Player = Player1;
    GPersonageCount troll;
    troll.Template = CharacterTroll1;
    configuration->InitPersonages.push_back(troll);
    level->setLevelConfiguration(configuration.get());
    // The object reaches the configuration through its level, and addResources needs it to tell
    // worker kinds from goods. Of the four entries below only Gold is stored, and the second call
    // brings it to 4 + 1 = 5.
    object->setLevel(level.get());
    EXPECT_EQ(object->getLevelConfiguration(), configuration.get());

    object->addResources(amounts({{Gold, 4}, {Worker1, 2}, {Player1, 1}, {CharacterTroll1, 1}}));
    object->addResources(amounts({{Gold, 1}}));
    EXPECT_EQ(object->getResourceAmounts().size(), 1u);
    EXPECT_EQ(object->getResourceAmounts()[Gold], 5);

    object->setLevel(nullptr); // changes nothing
    EXPECT_EQ(object->getLevel(), level.get());
}

TEST(ObjectNodeTest, RenderRectangleIsFoundToTheGrandchildren) {
    struct SCase {
        const char* name;
        const char* childName;
        const char* grandchildName;
        const char* greatGrandchildName;
        const char* bound; // nullptr: the object itself
    };
    // The name outranks the depth: a "RenderRect" among the grandchildren beats a "Bg" that is a
    // direct child, and "Bg" beats "bg" in the same way. A third level down is not searched, so
    // the last case falls back to the object itself, reported as a null node.
    const SCase cases[] = {
        {"RenderRect before Bg", "Bg", "RenderRect", nullptr, "RenderRect"},
        {"Bg before bg", "bg", "Bg", nullptr, "Bg"},
        {"too deep", "Group", "Inner", "RenderRect", nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        core::refptr<GObjectNode> object(new GObjectNode());
        BaseNode* child = test::addNamed(object.get(), c.childName);
        BaseNode* grandchild = test::addNamed(child, c.grandchildName);
        if (c.greatGrandchildName)
            test::addNamed(grandchild, c.greatGrandchildName);
        // The tree is complete before this call, since the binding searches the nodes that are
        // there at that moment.
        object->bindRenderRect();
        BaseNode* bound = object->getRenderRectNode();
        if (!c.bound)
            EXPECT_EQ(bound, nullptr);
        else
            ASSERT_TRUE(bound && bound->getName() == SNameId(c.bound));
    }
}

TEST(ObjectNodeTest, ScreenRectangleTakesTheOwnBoundsThroughTheRenderNode) {
    core::refptr<BaseNode> root(new BaseNode());
    auto* object = test::addNamed<GObjectNode>(root.get(), "Object");
    object->setPosition(core::vector3df(100.f, 50.f, 0.f));
    object->setBounds(core::vector3df(40.f, 20.f, 0.f));
    BaseNode* rect = test::addNamed(object, "RenderRect");
    rect->setPosition(core::vector3df(5.f, 6.f, 0.f));
    rect->setScale(core::vector3df(2.f, 2.f, 1.f));
    rect->setBounds(core::vector3df(1.f, 1.f, 0.f));
    object->bindRenderRect();
    // The corner is 100 + 5 = 105 and 50 + 6 = 56. The size is the object's own 40 x 20 scaled by
    // the render node's 2, so the far corner is 185, 96. The render node's own bounds of 1 x 1
    // play no part; they would end at 107, 58.
    const core::rectf& screen = object->getScreenRect();
    EXPECT_FLOAT_EQ(screen.x1, 105.f);
    EXPECT_FLOAT_EQ(screen.y1, 56.f);
    EXPECT_FLOAT_EQ(screen.x2, 185.f);
    EXPECT_FLOAT_EQ(screen.y2, 96.f);
}

TEST(ObjectNodeTest, ChildTemplateIsClonedOnceAndReused) {
    core::refptr<TemplateCollectionNode> templates(new TemplateCollectionNode());
    test::addNamed(templates.get(), "Look");
    test::addNamed(templates.get(), "Icon");
    templates->onLoaded();
    test::SOpenScene open(templates.get());
    auto* object = test::addNamed<GObjectNode>(open.scene.get(), "Object");
    object->setTemplateName(SNameId("Look"));
    ASSERT_NE(object->getTemplateRoot(), nullptr);

    NodeWatchPtr<BaseNode> icon;
    object->instantiateChildTemplate(icon, SNameId("Icon"));
    ASSERT_TRUE(icon);
    BaseNode* first = icon.get();
    EXPECT_EQ(first->getParent(), object);
    EXPECT_TRUE(first->isPartNode()); // left out when the scene is written
    // The watch pointer still refers to the living clone, so the call keeps it and makes no second
    // one.
    object->instantiateChildTemplate(icon, SNameId("Icon"));
    EXPECT_EQ(icon.get(), first);
    // The icon is the one child here, although the object also has a template root for its look,
    // so that root is not found among the children.
    EXPECT_EQ(object->getChildren().size(), 1u);

    NodeWatchPtr<BaseNode> missing;
    // An unknown template leaves the watch pointer empty, so callers have to test it before use.
    object->instantiateChildTemplate(missing, SNameId("NoSuchTemplate"));
    EXPECT_FALSE(missing);
}

TEST(ObjectNodeTest, HoverGlowBorderComesFromTheLastHoverGlowControlOfTheLook) {
    core::refptr<TemplateCollectionNode> templates(new TemplateCollectionNode());
    BaseNode* look = test::addNamed(templates.get(), "Look");
    // The four controls share the node name "Glow" and differ only in their template name.
    // "Shadow01" lies between the glows and a bare "HoverGlow" comes last, and neither may take
    // the place of "HoverGlow02".
    for (const char* glowTemplate : {"HoverGlow01", "Shadow01", "HoverGlow02", "HoverGlow"}) {
        auto* glow = test::addNamed<ControlNode>(look, "Glow");
        CProperties properties;
        properties.setString("TemplateName", glowTemplate);
        glow->readProperties(properties);
    }
    BaseNode* first = test::addNamed(templates.get(), "HoverGlow01");
    test::addNamed<PolygonNode>(first, "Border");
    BaseNode* second = test::addNamed(templates.get(), "HoverGlow02");
    // The width of 7 marks this border, so the check below can tell which template the result came
    // from.
    test::addNamed<PolygonNode>(second, "Border")->setBounds(core::vector3df(7.f, 7.f, 0.f));
    templates->onLoaded();
    test::SOpenScene open(templates.get());
    auto* object = test::addNamed<GObjectNode>(open.scene.get(), "Object");
    EXPECT_EQ(GGameLevelScene::findHoverGlowBorder(object), nullptr); // no look yet
    object->setTemplateName(SNameId("Look"));
    PolygonNode* border = GGameLevelScene::findHoverGlowBorder(object);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->getBounds().x, 7.f); // from "HoverGlow02", the last of the kind
    EXPECT_EQ(GGameLevelScene::findHoverGlowBorder(nullptr), nullptr);
}

TEST(ObjectNodeTest, CopyTakesTheStore) {
    core::refptr<GObjectNode> source(new GObjectNode());
    source->getResourceAmounts() = amounts({{Food, 2}});
    core::refptr<BaseNode> copy(source->cloneNode());
    // cloneNode returns a base pointer, and the cast shows that the copy is still a game object
    // and not a plain node.
    GObjectNode* object = nodeCast<GObjectNode>(copy.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getResourceAmounts()[Food], 2);
    EXPECT_TRUE(object->isOfType(6));
    EXPECT_EQ(object->getTypeId(), 2057u);
}

} // namespace
} // namespace qen
