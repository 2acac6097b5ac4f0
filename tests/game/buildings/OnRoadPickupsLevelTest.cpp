// How the level keeps the resource pickups apart from the other on-road
// objects, and lets the dropped ones measure their walks again.

#include "game/buildings/GOnRoadLocationNode.h"

#include "game/app/GObjectsConfiguration.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;

// The IsPickUp property is written only when asked for, so the false case leaves it out and rests
// on the location's default.
std::string location(const char* name, const char* templateId, bool pickUp) {
    std::string properties = test::templateName(templateId);
    if (pickUp)
        properties += "<bool Name=\"IsPickUp\" Value=\"true\" />";
    return test::node("GOnRoadLocationNode", name, properties);
}

// Keeps the order of the array, so the comparisons below check the order of the objects as well as
// which ones are there.
std::vector<std::string> namesOf(const core::array<GObjectNode*>& objects) {
    std::vector<std::string> result;
    for (const GObjectNode* object : objects)
        result.push_back(test::nameOf(object->getName()));
    return result;
}

class OnRoadPickupsLevelTest : public testing::Test, public test::BuildingLevelFixture {};

// Each location tests one part of the sorting. Gold has both the flag and a resource template,
// FakeGold has the template without the flag, and Key has the flag with a template that is no
// resource, so only Gold leaves the ordinary lists.
TEST_F(OnRoadPickupsLevelTest, ResourcePickupsJoinTheLevelsPickupsInsteadOfItsObjects) {
    const std::string onRoad =
        location("Gold", "OnRoadGold", true) + location("Ruin", "Ruin", false) +
        // Named like a pickup but not one: an ordinary location.
        location("FakeGold", "OnRoadGold", false) + location("Key", "Key", true) +
        test::node(
            "BaseNode", "Later", "", location("LaterStone", "OnRoadStone", true) + location("Well", "Well", false));
    const std::string text =
        test::node("GGameLevelScene",
                   "Level",
                   "",
                   test::node("BaseNode", "Scene", "", test::node("BaseNode", "OnRoadLocations", "", onRoad)));
    core::refptr<GGameLevelScene> level = loadLevel(L"levels/pickups/Level.qscn", text);
    ASSERT_TRUE(level);

    EXPECT_EQ(namesOf(level->getResourcePickups()), (std::vector<std::string>{"Gold"}));
    EXPECT_EQ(namesOf(level->getOnRoadLocations()), (std::vector<std::string>{"Ruin", "FakeGold", "Key"}));
    EXPECT_EQ(namesOf(level->getAllObjects()), (std::vector<std::string>{"Ruin", "FakeGold", "Key", "Well"}));
    // The group node "Later" holds its children back under its own name. LaterStone stays in that
    // group although it is flagged like Gold, and it appears in neither the pickups nor the list
    // of all objects, while Well is in both the group and that list.
    const auto* later = level->getHiddenOnRoadByGroup().find(SNameId("Later"));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(namesOf(later->getValue()), (std::vector<std::string>{"LaterStone", "Well"}));

    // Binding again starts from nothing: the pickup is held once.
    level->afterLoad();
    EXPECT_EQ(namesOf(level->getResourcePickups()), (std::vector<std::string>{"Gold"}));
}

TEST_F(OnRoadPickupsLevelTest, TheObstacleSearchLetsTheDroppedPickupsMeasureTheirWalks) {
    ASSERT_TRUE(openLevel(""));
    Objects->BuildingTemplates[SNameId("OnRoadGold")] =
        core::refptr<GBuildingConfiguration>(new GBuildingConfiguration());
    ASSERT_NE(Mill->createPickup(Gold, 3), nullptr);
    Mill->dropPickup(0);
    ASSERT_EQ(Mill->getDroppedPickups().size(), 1u);
    // The cast is unchecked, so it holds only while the fixture's mill makes its pickups as
    // test::TestPickup.
    auto* pickup = static_cast<test::TestPickup*>(Mill->getDroppedPickups()[0].get());
    // Creating and dropping the pickup may already have measured it, so the checks count from
    // here: one more for the footprint change, then two more for the search.
    const int before = pickup->Measured;
    Level->setFootprintCost(1, nullptr);
    EXPECT_EQ(pickup->Measured, before + 1);
    EXPECT_TRUE(Level->findBlockingObstacle(Mill) == nullptr);
    EXPECT_EQ(pickup->Measured, before + 3) << "the search opens and closes the road";
}

} // namespace
} // namespace qen
