// What an on-road location gives and how it is taken: drops at once, per
// step and progressively, pickups collected by a hover, a click or on their
// own, the craft gnome and the quest items.

#include "game/buildings/GOnRoadLocationNode.h"

#include "core/properties/CProperties.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/level/events/GameEvents.h"
#include "scene/events/CEventNode.h"

#include "game/buildings/OnRoadTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;
using core::refptr;
using test::entries;

// A level that records the game events it hears.
class RecordingLevel : public GGameLevelScene {
public:
    // Notes the two kinds of event and then hands every event to the base level, so the level
    // still reacts as usual and the tests see its real behaviour.
    bool onEvent(CEvent* event) override {
        if (eventCast<GEventOnRoadMaterialsTaken>(event))
            heard.push_back("MaterialsTaken");
        else if (eventCast<GEventResourcesChanged>(event))
            heard.push_back("ResourcesChanged");
        return GGameLevelScene::onEvent(event);
    }
    // Holds the names in the order heard and is never cleared, so a test that compares it checks
    // everything since the level was made.
    std::vector<std::string> heard;
};

// A level of one "OnRoadLocations" layer with pickup configurations for
// gold and the item "Key".
class OnRoadPickupsTest : public testing::Test {
protected:
    // The layer nodes are in the tree before afterLoad runs, because that call binds the level to
    // what it finds there. The configurations follow, and are in place before a test makes its
    // first location.
    OnRoadPickupsTest() {
        BaseNode* scene = test::addNamed(level.get(), "Scene");
        onRoad = test::addNamed(scene, "OnRoadLocations");
        level->afterLoad();
        for (const char* pickup : {"OnRoadGold", "OnRoadFood", "Key"})
            objects->BuildingTemplates[SNameId(pickup)] = refptr<GBuildingConfiguration>(new GBuildingConfiguration());
        configuration->WorkersName = Worker1;
        // Both times are round numbers of milliseconds that the tests reach with hand-made
        // updates: 1000 for the automatic collection and 3000 for a craft.
        global.AutoPickUpTime = 1000;
        global.CraftTime = 3000;
        level->setObjectsConfiguration(objects.get());
        level->setGlobalConfig(&global);
        level->setLevelConfiguration(configuration.get());
    }
    // The level holds a plain pointer to the member global. Members are destroyed in reverse
    // order, so global goes before level, and the pointer has to be cleared while both still
    // exist.
    ~OnRoadPickupsTest() override { level->setGlobalConfig(nullptr); }

    // A location under the layer, read from the properties given.
    test::StateRecordingLocation* location(const char* name, const CProperties& properties = CProperties()) {
        // The new node belongs to the layer, and the pointer returned is only borrowed. The
        // properties are read before the level is set, so the location already has its values when
        // it meets the level.
        auto* made = test::addNamed<test::StateRecordingLocation>(onRoad, name);
        made->readProperties(properties);
        made->setLevel(level.get());
        return made;
    }

    // The amounts of the level's pickups of the kind, in list order.
    std::vector<s32> pickupAmounts(SNameId kind) const {
        // Adds one entry for each pickup in the level without filtering by kind, so the result is
        // only easy to read while a single kind lies on the road.
        std::vector<s32> result;
        for (GObjectNode* pickup : level->getResourcePickups())
            result.push_back(pickup->getResourceAmounts().findOrEmpty(kind));
        return result;
    }

    // A location that drops its store on the road in the actions and
    // containers given.
    test::StateRecordingLocation* spawning(const char* name, s32 dropCount, s32 containerCount, bool spawn = true) {
        // The three state names A, B and C give the location three building steps, which is the
        // divisor behind the shares expected in the tests. A count of -1 is passed where a test
        // sets no number of its own.
        CProperties properties;
        properties.setBool("SpawnResource", spawn);
        properties.setInt("DropCount", dropCount);
        properties.setInt("ContainerCount", containerCount);
        properties.setString("BuildingStateName", "A;B;C");
        return location(name, properties);
    }

    refptr<RecordingLevel> level{new RecordingLevel()};
    refptr<GObjectsConfiguration> objects{new GObjectsConfiguration()};
    refptr<GLevelConfiguration> configuration{new GLevelConfiguration()};
    GGlobalConfig global;
    BaseNode* onRoad = nullptr;
};

// The share is the whole-number quotient and the last container also takes the remainder: 10 over
// 3 gives 3, 3 and 4. With 2 units for 4 containers the quotient would be 0, so two pickups of 1
// are expected instead of empty ones. No containers or no amount gives no pickup.
TEST_F(OnRoadPickupsTest, AnAmountIsSpreadOverItsContainersTheLastTakingTheRest) {
    struct SCase {
        s32 containers;
        s32 amount;
        std::vector<s32> pickups;
    };
    const SCase cases[] = {
        {3, 10, {3, 3, 4}},
        {1, 7, {7}},
        {4, 2, {1, 1}}, // the first containers would hold nothing
        {0, 5, {}},
        {2, 0, {}},
    };
    for (const SCase& c : cases) {
        // Packs both numbers into one for the failure message: 310 stands for three containers and
        // an amount of 10.
        SCOPED_TRACE(c.containers * 100 + c.amount);
        test::StateRecordingLocation* ruin = location("Ruin");
        ruin->createDrops(Gold, c.containers, c.amount, 0);
        EXPECT_EQ(pickupAmounts(Gold), c.pickups);
        // The next case compares the whole list, so the road is emptied first. The first pickup is
        // taken each time because the list shrinks with every removal, and the loop ends only
        // because of that.
        while (!level->getResourcePickups().empty())
            level->removeOnRoadResource(level->getResourcePickups()[0]);
    }
    location("Ruin")->createDrops(SNameId(), 2, 5, 0);
    EXPECT_TRUE(level->getResourcePickups().empty()) << "no kind, no drop";
}

TEST_F(OnRoadPickupsTest, EachStepDropsItsShareAndTheCompletionTheRest) {
    // The step takes 7 / 3 = 2 gold from the store and spreads it over two containers as 1 and 1,
    // which leaves 5. The completion then drops all 5, as 2 and 3.
    test::StateRecordingLocation* ruin = spawning("Ruin", -1, 2);
    ruin->getResourceAmounts()[Gold] = 7;
    ruin->dropResources(true); // three steps pending: 7 / 3
    EXPECT_EQ(pickupAmounts(Gold), (std::vector<s32>{1, 1}));
    EXPECT_EQ(ruin->getResourceAmounts().findOrEmpty(Gold), 5);
    ruin->dropResources(false);
    EXPECT_EQ(pickupAmounts(Gold), (std::vector<s32>{1, 1, 2, 3}));
    EXPECT_EQ(ruin->getResourceAmounts().findOrEmpty(Gold), 0);

    // Several kinds drop one pickup each; a kind of less than the steps
    // drops one at a time.
    test::StateRecordingLocation* store = spawning("Store", -1, 2);
    // Gold gives 7 / 3 = 2 and leaves 5. Food would give 2 / 3 = 0, so it is raised to 1 and
    // leaves 1. With one pickup for each kind, the four already lying there become six.
    store->getResourceAmounts() = test::amounts({{Gold, 7}, {Food, 2}});
    store->dropResources(true);
    EXPECT_EQ(store->getResourceAmounts().findOrEmpty(Gold), 5);
    EXPECT_EQ(store->getResourceAmounts().findOrEmpty(Food), 1);
    EXPECT_EQ(level->getResourcePickups().size(), 6u);

    // A configuration without containers still drops what leaves the store.
    refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
    // The configuration says 0 containers and the location itself only -1, yet the 4 food must not
    // vanish: they end up together in a single pickup.
    record->ContainerCount = 0;
    test::StateRecordingLocation* bare = spawning("Bare", -1, -1);
    bare->setConfiguration(record.get());
    bare->getResourceAmounts()[Food] = 4;
    bare->dropResources(false);
    EXPECT_EQ(bare->getResourceAmounts().findOrEmpty(Food), 0);
    EXPECT_EQ(level->getResourcePickups().size(), 7u);
    // New pickups join at the end of the list, so index 6 is the seventh, the one just dropped.
    EXPECT_EQ(level->getResourcePickups()[6]->getResourceAmounts().findOrEmpty(Food), 4);
}

TEST_F(OnRoadPickupsTest, AProgressiveDropSharesTheStepsAmountOverTheWorksActions) {
    // Beginning takes 27 / 3 = 9 out of the store in one go and keeps it as the amount left to
    // drop. Each release then pays out of those 9, first 4 and then 5, and a third release finds
    // nothing and adds no pickup.
    test::StateRecordingLocation* ruin = spawning("Ruin", 3, 2);
    ruin->getResourceAmounts()[Gold] = 27; // 9 for each of the three steps
    ASSERT_TRUE(ruin->beginProgressiveDrops());
    EXPECT_EQ(ruin->getResourceAmounts().findOrEmpty(Gold), 18) << "the step's share leaves the store at once";
    EXPECT_EQ(ruin->getDropAmountLeft(), 9);
    ruin->releaseProduce();
    EXPECT_EQ(pickupAmounts(Gold), (std::vector<s32>{4}));
    EXPECT_EQ(ruin->getDropAmountLeft(), 5);
    ruin->releaseProduce(); // the last container takes the rest
    EXPECT_EQ(pickupAmounts(Gold), (std::vector<s32>{4, 5}));
    EXPECT_EQ(ruin->getDropAmountLeft(), 0);
    ruin->releaseProduce();
    EXPECT_EQ(pickupAmounts(Gold), (std::vector<s32>{4, 5}));

    struct SCase {
        const char* what;
        bool spawn;
        s32 dropCount;
        GResourceAmounts store;
    };
    // Each case breaks one condition and keeps the others, so a failure points at the condition
    // named in its text.
    const SCase refused[] = {
        {"not dropped on the road", false, 3, test::amounts({{Gold, 9}})},
        {"a single action", true, 1, test::amounts({{Gold, 9}})},
        {"two kinds", true, 3, test::amounts({{Gold, 9}, {Food, 2}})},
        {"a single unit", true, 3, test::amounts({{Gold, 1}})},
    };
    for (const SCase& c : refused) {
        test::StateRecordingLocation* other = spawning("Other", c.dropCount, 2, c.spawn);
        other->getResourceAmounts() = c.store;
        EXPECT_FALSE(other->beginProgressiveDrops()) << c.what;
        // A refusal must leave the store as it was, because the amount would otherwise have left
        // the location without lying on the road.
        EXPECT_EQ(entries(other->getResourceAmounts()), entries(c.store)) << c.what;
    }
}

TEST_F(OnRoadPickupsTest, HoverAndClickCollectIntoTheStockAndTheEmptiedPickupFinishes) {
    test::StateRecordingLocation* ruin = location("Ruin");
    ruin->createDrops(Gold, 1, 6, 0);
    ASSERT_EQ(level->getResourcePickups().size(), 1u);
    // The list holds plain object nodes, so the pickup is cast to a location, and the cast is
    // checked before the collecting methods are used.
    auto* gold = nodeCast<GOnRoadLocationNode>(level->getResourcePickups()[0]);
    ASSERT_NE(gold, nullptr);
    EXPECT_TRUE(gold->isResourcePickup());
    EXPECT_FALSE(gold->collectByClick()) << "resource pickups are taken by the pointer passing";
    ASSERT_TRUE(gold->collectByHover());
    EXPECT_EQ(level->getStockAmount(Gold), 6);
    EXPECT_EQ(gold->getLastTakenAmount(), 6);
    EXPECT_EQ(gold->getWorkState(), GORW_COMPLETING);
    EXPECT_FALSE(gold->collectByHover()) << "nothing is left";
    // Taking the last unit only starts the completing state, and one update is needed to reach the
    // done state.
    gold->update(50);
    EXPECT_EQ(gold->getWorkState(), GORW_DONE);
    // The whole log is compared, so collecting by hover must report the taken materials once and
    // must not also send the event for changed resources. The collection without a pointer does
    // the opposite.
    EXPECT_EQ(level->heard, std::vector<std::string>{"MaterialsTaken"});

    CProperties pickUp;
    pickUp.setBool("IsPickUp", true);
    // The item Key is no resource, so its pickup answers the other way round from gold: the hover
    // is refused and the click takes it.
    test::StateRecordingLocation* key = location("Chest", pickUp);
    key->getResourceAmounts()[SNameId("Key")] = 1;
    EXPECT_FALSE(key->collectByHover());
    ASSERT_TRUE(key->collectByClick());
    EXPECT_EQ(level->getStockAmount(SNameId("Key")), 1);
    EXPECT_EQ(key->getWorkState(), GORW_COMPLETING);
    EXPECT_FALSE(key->collectByClick()) << "only an available pickup is taken";

    CProperties spawned;
    spawned.setBool("IsPickUp", true);
    spawned.setBool("SpawnResource", true);
    // The same flag as the chest's, but SpawnResource wins over it, so the click is refused
    // although the store holds food.
    test::StateRecordingLocation* dropper = location("Dropper", spawned);
    dropper->getResourceAmounts()[Food] = 1;
    EXPECT_FALSE(dropper->collectByClick()) << "its store is dropped on the road instead";
}

TEST_F(OnRoadPickupsTest, AResourcePickupIsCollectedOnItsOwnWhenTheLevelAllowsIt) {
    location("Ruin")->createDrops(Food, 1, 3, 0);
    auto* food = nodeCast<GOnRoadLocationNode>(level->getResourcePickups()[0]);
    ASSERT_NE(food, nullptr);
    // The state is set by hand, so the updates below meet a pickup that can be taken.
    food->setWorkState(GORW_AVAILABLE);
    configuration->ModifierValues.CanAutoPickUpM = false;
    // 2000 ms is twice the time needed, so only the level's modifier can hold the pickup back.
    // This time is not saved up either: after the modifier changes, another 1000 ms still do not
    // collect it.
    food->update(2000);
    EXPECT_EQ(food->getWorkState(), GORW_AVAILABLE) << "the level does not allow it";

    configuration->ModifierValues.CanAutoPickUpM = true;
    food->update(600);
    food->update(400);
    EXPECT_EQ(food->getWorkState(), GORW_AVAILABLE) << "the wait must exceed the time";
    // The wait stood at 600 + 400 = 1000, equal to the limit, and this single millisecond takes it
    // past. The pickup goes straight to done within the same update.
    food->update(1);
    EXPECT_EQ(food->getWorkState(), GORW_DONE);
    EXPECT_EQ(level->getStockAmount(Food), 3);
    EXPECT_TRUE(food->isResourceStoreEmpty());
    EXPECT_EQ(level->heard, std::vector<std::string>{"ResourcesChanged"}) << "no finished work is reported";
}

TEST_F(OnRoadPickupsTest, AResourcePickupLeavesTheLevelWhenItsRemoveDelayEnds) {
    location("Ruin")->createDrops(Gold, 1, 2, 0);
    auto* gold = nodeCast<GOnRoadLocationNode>(level->getResourcePickups()[0]);
    ASSERT_NE(gold, nullptr);
    BaseNode* delay = test::addNamed(gold, "RemoveDelay");
    // Both events come from the same delay node and differ only in the id they carry, so the first
    // shows that the pickup compares the id before it leaves the level.
    refptr<CEventNodeChildStateFinished> other(new CEventNodeChildStateFinished(delay, SNameId("Other").getId()));
    gold->handleEvent(other.get());
    EXPECT_EQ(level->getResourcePickups().size(), 1u);
    refptr<CEventNodeChildStateFinished> ended(new CEventNodeChildStateFinished(delay, SNameId("RemoveDelay").getId()));
    gold->handleEvent(ended.get());
    EXPECT_TRUE(level->getResourcePickups().empty());
}

TEST_F(OnRoadPickupsTest, ACraftOfThreeItemsEndsWithOnePickupAfterTheCraftTime) {
    test::StateRecordingLocation* gnome = location("CraftGnome");
    gnome->startCraft(SNameId("Key"), 3);
    EXPECT_TRUE(gnome->isCrafting());
    EXPECT_EQ(gnome->states, test::StateLog{"Craft"});
    // The request comes in the middle of the craft and is dropped. It is not kept for later
    // either: the state played at the end is Idle, not Ready.
    gnome->setCraftState(SNameId("Ready"), false);
    EXPECT_EQ(gnome->getCraftState(), SNameId("Craft")) << "a running craft keeps its look";
    // 61 updates make 3050 ms, already past the craft time of 3000, and the craft still runs. The
    // next one, at 3100 ms, ends it. The check depends on the number of updates as well as on
    // their sum, so a change in how a tick is counted shows here.
    for (int tick = 0; tick < 61; ++tick)
        gnome->update(50);
    EXPECT_TRUE(gnome->isCrafting());
    EXPECT_TRUE(level->getResourcePickups().empty());
    gnome->update(50);
    EXPECT_FALSE(gnome->isCrafting());
    EXPECT_EQ(gnome->states.back(), "Idle") << "played although Craft was the craft state";
    ASSERT_EQ(level->getResourcePickups().size(), 1u);
    // The three items lie in one pickup with an amount of 3, not in three pickups.
    EXPECT_EQ(entries(level->getResourcePickups()[0]->getResourceAmounts()), (std::map<std::string, s32>{{"Key", 3}}));
    auto* item = nodeCast<GOnRoadLocationNode>(level->getResourcePickups()[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getWorkState(), GORW_LOCKED) << "an item appears where it lands instead of jumping";
    EXPECT_TRUE(item->isPickUp());
    gnome->setCraftState(SNameId("Ready"), false);
    EXPECT_EQ(gnome->states.back(), "Ready");
    gnome->setCraftState(SNameId("Ready"), false);
    // The three are Craft, Idle and Ready, so the second request for Ready added nothing.
    EXPECT_EQ(gnome->states.size(), 3u) << "the current state is not played again";
}

TEST_F(OnRoadPickupsTest, QuestItemsComeFromTheStockAndTheAffordableCostsArePaid) {
    CProperties properties;
    // The key is listed twice, and each listing needs a key of its own. The call returns true only
    // when the last one has been brought, so a false result can still mean that something was
    // delivered.
    properties.setStringW("BuildQuest", L"Key;Key");
    properties.setInt("BuildMaterials", 3);
    properties.setInt("BuildGold", 9);
    test::StateRecordingLocation* gate = location("Gate", properties);
    const SNameId key("Key");
    EXPECT_FALSE(gate->deliverQuestItem(key)) << "no key in the stock";
    EXPECT_EQ(gate->getBuildQuestItems().size(), 2u);
    // One delivery call does two things: it takes the key and pays the costs the stock can bear. A
    // cost is paid only when it is below the amount held, so 3 of 5 materials go and 2 stay, while
    // 9 of 9 gold are left alone.
    level->addStock(test::amounts({{key, 1}, {Materials, 5}, {Gold, 9}}));
    EXPECT_FALSE(gate->deliverQuestItem(key));
    EXPECT_EQ(gate->getBuildQuestItems().size(), 1u) << "one key brings one of the two";
    EXPECT_EQ(level->getStockAmount(key), 0);
    EXPECT_EQ(level->getStockAmount(Materials), 2) << "3 is below the 5 held";
    EXPECT_EQ(level->getStockAmount(Gold), 9) << "9 is not below the 9 held";
    // The paid cost is set to zero, so a later delivery does not charge the materials again.
    EXPECT_EQ(entries(gate->buildCosts()).at("Materials"), 0);
    level->addStockAmount(key, 1);
    EXPECT_TRUE(gate->deliverQuestItem(key));

    // Workers brought as quest items stay in the stock.
    CProperties workers;
    workers.setStringW("BuildQuest", L"Worker1;Worker1");
    test::StateRecordingLocation* camp = location("Camp", workers);
    // Since a worker is not used up, the one held here covers both listings in a single call,
    // where the key needed two.
    level->addStockAmount(Worker1, 1);
    EXPECT_TRUE(camp->deliverQuestItem(Worker1));
    EXPECT_EQ(level->getStockAmount(Worker1), 1);
    EXPECT_FALSE(camp->deliverQuestItem(Worker1)) << "nothing is listed any more";
}

} // namespace
} // namespace qen
