/*
 * Builds a craft window from scene markup and checks what its lists really show once their
 * elements have been made from templates. The string helpers compose two texts, one with the
 * templates and one with the scene, which the fixture feeds to the scene world before it looks up
 * the window. The test then names the allowed items by an event, opens the window with the level,
 * lets the manager run and render, and reads counts, icon states and placement back from the
 * element nodes.
 */
#include "game/level/GCraftWindowNode.h"

#include "controls/ListNode.h"
#include "game/level/events/GameEvents.h"
#include "scene/NodeState.h"

#include "engine/controls/ControlsTestSupport.h"
#include "engine/scene/ControlSceneTestSupport.h"
#include "game/level/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The craft window's lists inside a running scene manager, whose templates
// give the lists their elements.

namespace qen {
namespace {

using namespace scenetest;
using namespace controlstest;
using core::refptr;

const SNameId Wood("Wood");
const SNameId Stone("Stone");
const SNameId Gold("Gold");
const SNameId Amulet("Amulet");
const SNameId Ring("Ring");

// The scene text refers to its nodes by class name, so the list and the window have to be known to
// the factory along with the ordinary controls.
void registerCraftClasses(CNodeFactory& factory) {
    registerControlClasses(factory);
    SceneWorld::registerNode<ListNode>(&factory);
    SceneWorld::registerNode<GCraftWindowNode>(&factory);
}

// A bare node at the origin. Whatever is passed as inside follows the bounds in the markup, so it
// may hold child nodes as well as a block of states.
std::string plain(const char* name, const char* size, const std::string& inside = "") {
    return control("BaseNode", name, "0;0;0", bounds(size), inside);
}

// A template needs only a name by which others refer to it; sizes belong to the nodes inside.
// Templates nest this way: the "Item" of "Collect" is itself filled from "ItemFace".
std::string templ(const char* name, const std::string& inside) {
    return std::string("<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"") + name +
           "\" /></Properties>" + inside + "</SceneNode>";
}

// "Collect": elements of 100 x 100 whose "Item" (60 x 60) shows a 40 x 40
// "Bg". "Ingredients": elements of 100 x 30 whose first child shows a 30 x
// 30 "Icon" over a 20 x 20 "Bg" and the count "Text".
const std::string kTemplates =
    "<SceneNode Type=\"TemplateCollectionNode\">" + templ("ItemFace", plain("Bg", "40;40;0")) +
    templ("Collect",
          plain("Element",
                "100;100;0",
                control("ControlNode", "Item", "0;0;0", bounds("60;60;0") + templateName("ItemFace")))) +
    templ("IngredientFace",
          plain("Icon",
                "30;30;0",
                plain("Bg", "20;20;0") + "<States>" + timedState("NormalState", 60000) + timedState("Shortage", 60000) +
                    "</States>") +
              caretText("Text", "60;20;0")) +
    templ("Ingredients",
          plain("Element",
                "100;30;0",
                control("ControlNode", "Row", "0;0;0", bounds("100;30;0") + templateName("IngredientFace")))) +
    "</SceneNode>";

// The template id names what each element of the list is made from, so it has to match a name in
// kTemplates.
std::string list(const char* name, const char* templateId, const char* size) {
    return control("ListNode", name, "0;0;0", templateName(templateId) + bounds(size));
}

// The sizes leave room for what the test shows: two items of 100 take 200 of the 400 in width, and
// two ingredients of 30 take 60 of the 90 in height.
const std::string kScene = scene(
    "",
    control("GCraftWindowNode",
            "CraftWindow",
            "0;0;0",
            "",
            plain("CollectContainer",
                  "0;0;0",
                  list("CollectList", "Collect", "400;100;0") + list("CollectButtonsList", "Collect", "400;100;0")) +
                plain("RecipeContainer",
                      "0;0;0",
                      control("ControlNode", "ButtonClose", "0;0;0") + list("Recipe0", "Ingredients", "100;90;0") +
                          list("Recipe1", "Ingredients", "100;90;0"))));

class CraftWindowLists : public ::testing::Test, public ControlSceneWorld {
protected:
    CraftWindowLists() : ControlSceneWorld(kTemplates, &registerCraftClasses), level(new GGameLevelScene()) {
        refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
        GCollectedItemConfig amulet;
        amulet.Items.push_back({Wood, 2});
        amulet.Items.push_back({Stone, 1});
        configuration->CollectedItems[Amulet] = amulet;
        GCollectedItemConfig ring;
        ring.Items.push_back({Gold, 5});
        configuration->CollectedItems[Ring] = ring;
        level->setLevelConfiguration(configuration.get());
        // Enough Wood for the Amulet, no Stone at all and too little Gold for the Ring, so both a
        // met and an unmet need appear within one recipe.
        level->addStock(test::amounts({{Wood, 3}, {Gold, 2}}));
        open(kScene);
        window = find<GCraftWindowNode>("CraftWindow");
    }

    // Ingredient j of recipe list k: its count text and its icon's pivot.
    BaseNode* ingredient(u32 k, s32 j) const {
        ListNode* recipe = window->getRecipeLists()[k].get();
        BaseNode* element = recipe->getElementNode(j);
        // The first child of the element is the "Row" control, whose template instance holds the
        // icon and the text. A row without an element gives null.
        return element && !element->getChildren().empty() ? element->getChildren()[0] : nullptr;
    }
    std::string iconState(u32 k, s32 j) const {
        auto* row = nodeCast<ControlNode>(ingredient(k, j));
        const BaseNode* icon =
            row && row->getTemplateRoot() ? row->getTemplateRoot()->findChildByName(SNameId("Icon"), 1) : nullptr;
        const NodeState* state = icon ? icon->getCurrentState() : nullptr;
        return state ? state->getNameId().getName().c_str() : "<none>";
    }
    std::string countText(u32 k, s32 j) const {
        auto* row = nodeCast<ControlNode>(ingredient(k, j));
        const TextNode* text = row && row->getTemplateRoot()
                                   ? nodeCast<TextNode>(row->getTemplateRoot()->findChildByName(SNameId("Text"), 1))
                                   : nullptr;
        if (!text)
            return "<none>";
        // Narrows character by character, which is enough for digits and a slash.
        const std::wstring wide(text->getText().c_str());
        return std::string(wide.begin(), wide.end());
    }

    // Members are destroyed before base classes, so the level is released while the scene with its
    // window still stands.
    refptr<GGameLevelScene> level;
    GCraftWindowNode* window = nullptr;
};

TEST_F(CraftWindowLists, EachRecipeShowsItsIngredientsAgainstTheStock) {
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->getRecipeLists().size(), 2u);
    refptr<GEventObjectiveGroupStarted> started(new GEventObjectiveGroupStarted());
    started->CollectedItems = L"Amulet;Ring";
    // The items have to be allowed before opening, since a window without recipes stays closed.
    window->onEvent(started.get());
    window->open(level.get());
    ASSERT_TRUE(window->isOpen());
    run(20);
    Manager->render(Driver);

    // Row 0 is the Amulet: 2 of 2 Wood, none of 1 Stone; row 1 the Ring.
    EXPECT_EQ(window->getRecipeLists()[0]->getItemsCount(), 2u);
    // The stock holds 3 Wood, but the count shown is capped at the 2 that are needed.
    EXPECT_EQ(countText(0, 0), "2/2");
    EXPECT_EQ(countText(0, 1), "0/1");
    EXPECT_EQ(window->getRecipeLists()[1]->getItemsCount(), 1u);
    EXPECT_EQ(countText(1, 0), "2/5");
    // Each ingredient shows whether the stock holds it.
    EXPECT_EQ(iconState(0, 0), "NormalState");
    EXPECT_EQ(iconState(0, 1), "Shortage");
    // Having some is not enough: 2 of 5 Gold is still a shortage.
    EXPECT_EQ(iconState(1, 0), "Shortage");

    // The item sits centred on its 40 x 40 "Bg": (60 - 40) / 2 = 10.
    BaseNode* element = window->getCollectList()->getElementNode(0);
    ASSERT_NE(element, nullptr);
    BaseNode* item = element->findChildByName(SNameId("Item"), 1);
    ASSERT_NE(item, nullptr);
    // The shift is carried by the pivot, so it is negative for an item moved right and down.
    EXPECT_EQ(item->getPivotPoint(), core::vector2df(-10.f, -10.f));
}

} // namespace
} // namespace qen
