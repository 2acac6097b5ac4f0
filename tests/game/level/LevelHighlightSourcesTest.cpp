/*
 * Tests which objects of a level light up as sources when a demand cannot be met, in which order
 * and after what delay. The fixture loads a one-road level from text, puts an office on its first
 * cell and places test objects at known cells. A test passes a demand to
 * highlightResourceSources(), reads the names from the highlight queue and, where timing matters,
 * advances the level with update(). Distances along the road decide the order, so each object
 * needs its arrival point before a demand is made. The last test covers what a rebuild of the walk
 * costs does to hover looks and the path hint.
 */
#include "game/level/GGameLevelScene.h"

#include "game/app/GGlobalConfig.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GameNameConstants.h"

#include "game/level/LevelSceneTestSupport.h"
#include "game/level/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;
using namespace test;

const SNameId Key("Key");

// A main office at the first road cell with free workers by kind.
class HighlightOffice : public TestPlaceNode, public IWorkerSource {
public:
    // A kind that is not in the map counts as 0. The map stays empty in these tests, so a demand
    // for a worker is always short of one.
    s32 getFreeWorkerCount(SNameId kind) const override {
        const auto found = free.find(kind.getId());
        return found == free.end() ? 0 : found->second;
    }
    s32 getResidentCount(SNameId) const override { return 0; }
    std::map<u32, s32> free;
};

// The road of four cells of 32 units along the first row of a grid at
// (64, 32); the on-road objects stand at its second and last cells, the
// craft gnome waits in a hidden group and one place stands in the common
// group of the level.
std::string highlightLevel() {
    const std::string onRoad =
        node("BaseNode",
             "OnRoadLocations",
             "",
             node("TestOnRoad", "Near") + node("TestOnRoad", "Far") + node("TestOnRoad", "Dark") +
                 node("TestOnRoad", "Cage") + node("BaseNode", "Later", hidden(), node("TestOnRoad", "Gnome")));
    const std::string buildings =
        node("ControlNode", "Buildings", "", node("BaseNode", "Common", "", node("TestPlace", "Mine")));
    return node(
        "GGameLevelScene", "Level", "", node("BaseNode", "Scene", "", gridWithFirstRowRoad() + onRoad + buildings));
}

class LevelHighlightSourcesTest : public testing::Test, public LevelSceneFixture {
protected:
    void SetUp() override {
        Level = loadLevel(L"highlights.qscn", highlightLevel());
        ASSERT_TRUE(Level);
        // Above the longest queue expected here, which has three entries, so the limit cuts
        // nothing off.
        Global.LimitHighlightObjectCount = 5;
        // Milliseconds of delay for each road cell of extra walk: two cells further means 20 ms
        // later.
        Global.FeedbackFactorForTime = 10;
        Level->setGlobalConfig(&Global);
        Configuration = core::refptr<GLevelConfiguration>(new GLevelConfiguration());
        Configuration->WorkersName = Worker1;
        Configuration->CommonBuildingGroup = SNameId("Common");
        Level->setLevelConfiguration(Configuration.get());
        Office = core::refptr<HighlightOffice>(new HighlightOffice());
        // The road point of the first cell: 64 + 16 across, and 32 + 16 down plus the road's
        // offset of 4. Each further cell adds 32 to x, so the arrivals below at 112, 144 and 176
        // lie in the second, third and fourth cells.
        Office->Arrivals.push_back(core::vector2df(80.f, 52.f));
        Level->setMainOffice(Office.get());
        Level->startLevel();

        // The cast holds because the objects of this level are test nodes based on TestPlaceNode.
        // The map keeps plain pointers that belong to the level.
        for (GObjectNode* object : Level->getAllObjects())
            objects[object->getName().getName().c_str()] = static_cast<TestPlaceNode*>(object);
        objects["Near"]->Arrivals.push_back(core::vector2df(112.f, 52.f));
        objects["Far"]->Arrivals.push_back(core::vector2df(176.f, 52.f));
        objects["Dark"]->Arrivals.push_back(core::vector2df(144.f, 52.f));
        objects["Cage"]->Arrivals.push_back(core::vector2df(144.f, 52.f));
        objects["Mine"]->Arrivals.push_back(core::vector2df(144.f, 52.f));
        objects["Gnome"]->Gnome = true;
        objects["Dark"]->FirstTutorialPending = true;
        objects["Cage"]->HeldKind = Worker1;
        // "Mine", "Cage" and "Gnome" hold no gold, so a demand for gold can reach them only by
        // another rule.
        for (const char* name : {"Near", "Far", "Dark"})
            objects[name]->getResourceAmounts()[Gold] = 5;
    }
    // Office is released before Level, being declared after it, so the level has to let go of it
    // first. Level is null when loading failed, as this runs even then.
    void TearDown() override {
        if (Level)
            Level->setMainOffice(nullptr);
    }

    // Names in stored order; the last one lights up first.
    std::vector<std::string> queued() const {
        std::vector<std::string> names;
        for (const SHighlightQueueEntry& entry : Level->getHighlightQueue())
            names.push_back(entry.Object->getName().getName().c_str());
        return names;
    }

    // Declared before Level and therefore outlives it, as the level is given its address.
    GGlobalConfig Global;
    core::refptr<GGameLevelScene> Level;
    core::refptr<GLevelConfiguration> Configuration;
    core::refptr<HighlightOffice> Office;
    std::map<std::string, TestPlaceNode*> objects;
};

// The queue is processed from its end: the nearest object lights first, at
// once, the farther one by its extra walk.
TEST_F(LevelHighlightSourcesTest, SourcesOfAMissingResourceLightUpNearestFirst) {
    GResourceAmounts demand;
    demand[Gold] = 3;
    Level->highlightResourceSources(demand);
    ASSERT_EQ(queued(), (std::vector<std::string>{"Far", "Near"})) << "a first tutorial still to run stays dark";
    // The step counts road cells beyond the nearest source: "Near" is one cell from the office and
    // "Far" three, which gives 0 and 3 - 1 = 2.
    EXPECT_EQ(Level->getHighlightQueue()[1].Step, 0);
    EXPECT_EQ(Level->getHighlightQueue()[0].Step, 2) << "two road cells beyond the nearest";
    EXPECT_TRUE(Level->isHighlightActive());

    // "Near" has no delay and lights in the first tick; "Far" is due after 2 * 10 = 20 ms and
    // comes with the second.
    Level->update(20);
    EXPECT_EQ(objects["Near"]->Popups, std::vector<bool>{false});
    EXPECT_TRUE(objects["Far"]->Popups.empty());
    Level->update(20);
    EXPECT_EQ(objects["Far"]->Popups, std::vector<bool>{false}) << "after its two cells times ten ms";
    EXPECT_FALSE(Level->isHighlightActive());
}

TEST_F(LevelHighlightSourcesTest, WhatLightsUpFollowsWhatIsMissing) {
    struct SCase {
        const char* name;
        std::map<std::string, s32> stock;
        std::map<std::string, s32> demand;
        std::vector<std::string> queue;
    };
    const std::vector<SCase> cases = {
        {"affordable, no worker missing", {{"Gold", 9}}, {{"Gold", 3}}, {}},
        {"a missing worker kind", {{"Gold", 9}}, {{"Gold", 3}, {"Worker1", 1}}, {"Cage"}},
        {"a resource nobody holds", {}, {{"Stone", 3}}, {}},
        {"a collected item the gnome crafts", {}, {{"Key", 1}}, {"Gnome"}},
    };
    core::array<SNameId> collected;
    collected.push_back(Key);
    // Makes the key a collected item, which the gnome case needs.
    Level->setGroupNames(collected);
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.name);
        for (const auto& entry : row.stock) {
            const SNameId id(entry.first.c_str());
            // Adds the difference, so the stock ends at the row's amount whatever an earlier row
            // left: with 9 gold already there the second row adds 0.
            Level->addStockAmount(id, entry.second - Level->getStockAmount(id));
        }
        GResourceAmounts demand;
        for (const auto& entry : row.demand)
            demand[SNameId(entry.first.c_str())] = entry.second;
        Level->highlightResourceSources(demand);
        EXPECT_EQ(queued(), row.queue);
        // An empty queue clears what this row lit, so the next row starts with nothing queued.
        Level->startHighlightQueue(core::array<SHighlightQueueEntry>(), false);
    }
    // One entry after four rows shows that the other demands did not reach the gnome.
    ASSERT_EQ(objects["Gnome"]->CraftItems.size(), 1u);
    EXPECT_EQ(objects["Gnome"]->CraftItems[0], Key);
}

// Reachable candidates play their highlight states; when some of them can
// be worked now, only those light up. Broken places count once their
// repair gives what is missing.
TEST_F(LevelHighlightSourcesTest, WorkableSourcesCrowdOutTheOthers) {
    // The mine holds no gold itself and counts through its repair. Standing in the third cell, it
    // is queued between the other two.
    objects["Mine"]->RepairSupplies = true;
    GResourceAmounts demand;
    demand[Gold] = 3;
    Level->highlightResourceSources(demand);
    EXPECT_EQ(queued(), (std::vector<std::string>{"Far", "Mine", "Near"}));

    // One source that can be worked now is enough to drop the other two from the queue.
    objects["Far"]->WorkAffordable = true;
    Level->highlightResourceSources(demand);
    EXPECT_EQ(queued(), std::vector<std::string>{"Far"});

    // "Far" is still affordable, but out of reach it no longer crowds out the others.
    objects["Far"]->Reachable = false;
    objects["Near"]->Reachable = false;
    objects["Mine"]->Reachable = false;
    Level->highlightResourceSources(demand);
    EXPECT_EQ(queued(), (std::vector<std::string>{"Far", "Mine", "Near"}))
        << "with nothing reachable every candidate lights up without its states";
}

TEST_F(LevelHighlightSourcesTest, RebuildingTheWalkCostsRefreshesTheHoverLooksOfThePlaces) {
    const int before = objects["Mine"]->HoverRefreshes;
    Level->rebuildWalkCosts();
    EXPECT_EQ(objects["Mine"]->HoverRefreshes, before + 1);
    // An invisible place is passed over, so the count stays where the first rebuild left it.
    objects["Mine"]->setVisible(false);
    Level->rebuildWalkCosts();
    EXPECT_EQ(objects["Mine"]->HoverRefreshes, before + 1);

    Level->setPathHintShown(true);
    Level->setHoveredObject(objects["Near"]);
    objects["Mine"]->setVisible(true);
    Level->rebuildWalkCosts();
    EXPECT_FALSE(Level->isPathHintShown()) << "a hovered object takes the path hint away";
}

} // namespace
} // namespace qen
