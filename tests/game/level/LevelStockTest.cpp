/*
 * Exercises what a level keeps while it runs: stock, office workers, pickups, shown plates, path
 * markers, timed hints and the queue that lights objects up. The stock tests call a level object
 * directly and read the result back, with a small test office supplying the worker counts, while
 * the hint tests load a level from memory and open it in a scene manager. Time moves by hand:
 * update drives the level's own timers and the manager's tick delivers queued events, so each
 * expected moment follows from the numbers. Offices, settings and targets belong to the test and
 * have to be in place before the call that reads them.
 */
#include "game/level/GGameLevelScene.h"

#include "game/app/GameNameConstants.h"
#include "game/level/events/GameEvents.h"
#include "nodes/PolygonNode.h"
#include "scene/SceneManager.h"

#include "game/level/LevelSceneTestSupport.h"
#include "game/level/LevelTestSupport.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;

using test::amounts;

// A main office with counts of free workers and residents by kind.
class CTestHome : public GObjectNode, public IWorkerSource {
public:
    s32 getFreeWorkerCount(SNameId kind) const override { return countOf(free, kind); }
    s32 getResidentCount(SNameId kind) const override { return countOf(residents, kind); }

    // Both maps are keyed by the number behind the name, because countOf looks a kind up by
    // getId(). A test therefore writes free[Worker1.getId()] = 2.
    std::map<u32, s32> free;
    std::map<u32, s32> residents;

private:
    // A kind that was never entered counts as 0, so a test lists just the kinds it cares about.
    // find leaves the map unchanged, which operator[] would not, and the const callers depend on
    // that.
    static s32 countOf(const std::map<u32, s32>& counts, SNameId kind) {
        const auto found = counts.find(kind.getId());
        return found == counts.end() ? 0 : found->second;
    }
};

// A level whose configuration names its worker kinds.
struct SStockLevel {
    // The level's worker kinds come from three places: WorkersName, Player and the InitPersonages
    // list. They are filled in before the level receives the configuration, so a test can ask
    // about them at once.
    SStockLevel() : level(new GGameLevelScene()), configuration(new GLevelConfiguration()) {
        configuration->WorkersName = Worker1;
        configuration->Player = Player1;
        GPersonageCount troll;
        troll.Template = CharacterTroll1;
        configuration->InitPersonages.push_back(troll);
        level->setLevelConfiguration(configuration.get());
    }

    core::refptr<GGameLevelScene> level;
    core::refptr<GLevelConfiguration> configuration;
};

// Gold goes 0 + 10 + 5 - 20 = -5, Food goes from absent to -1, and Stone stays at 2 because the
// spending does not name it. Spending is not capped at what is there, so callers check
// affordability beforehand.
TEST(LevelStockTest, StockChangesAndMayGoNegative) {
    SStockLevel stock;
    GGameLevelScene& level = *stock.level;
    EXPECT_EQ(level.getStockAmount(Gold), 0);
    EXPECT_TRUE(level.hasStockAmount(Gold, 0));
    EXPECT_FALSE(level.hasStockAmount(Gold, 1));

    level.addStock(amounts({{Gold, 10}, {Stone, 2}}));
    level.addStockAmount(Gold, 5);
    EXPECT_TRUE(level.isStockChanged());
    // The flag is cleared between the two changes; otherwise the one left by adding would hide a
    // spendStock that fails to set it.
    level.clearStockChanged();
    level.spendStock(amounts({{Gold, 20}, {Food, 1}}));
    EXPECT_TRUE(level.isStockChanged());
    EXPECT_EQ(level.getStockAmount(Gold), -5);
    EXPECT_EQ(level.getStockAmount(Food), -1);
    // A request for 0 is no free pass: the amount is really compared, and -5 does not cover 0.
    EXPECT_FALSE(level.hasStockAmount(Gold, 0));
    EXPECT_EQ(level.getStockAmount(Stone), 2);
}

TEST(LevelStockTest, InventoryHoldsThePositiveItemsThatAreNoResources) {
    SStockLevel stock;
    GGameLevelScene& level = *stock.level;
    const SNameId berries("Berries");
    const SNameId key("Key");
    // One entry for each reason to be kept or left out: Gold is a basic resource, Workers has its
    // own exclusion, key is at 0 and the troll is a worker kind. That leaves berries alone, or
    // berries and the troll when worker kinds are asked for.
    level.addStock(amounts({{Gold, 3}, {Workers, 2}, {berries, 4}, {key, 0}, {CharacterTroll1, 1}}));
    const GResourceAmounts items = level.getInventoryItems(false);
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(items.findOrEmpty(berries), 4);
    const GResourceAmounts withWorkers = level.getInventoryItems(true);
    EXPECT_EQ(withWorkers.size(), 2u);
    EXPECT_EQ(withWorkers.findOrEmpty(CharacterTroll1), 1);

    for (SNameId basic : {Food, Gold, Materials, Stone})
        EXPECT_TRUE(GGameLevelScene::isBasicResource(basic));
    // Workers is no basic resource, yet both inventory lists above leave it out, so
    // isBasicResource alone does not decide what the inventory shows.
    EXPECT_FALSE(GGameLevelScene::isBasicResource(Workers));
    for (SNameId kind : {Worker1, Player1, CharacterTroll1})
        EXPECT_TRUE(level.isWorkerKind(kind));
    // This character appears nowhere in the configuration. Being a worker kind depends on the
    // level's settings, not on the name being that of a character.
    EXPECT_FALSE(level.isWorkerKind(CharacterWizard1));
}

struct SAffordCase {
    const char* name;
    bool withHome;
    GResourceAmounts demand;
    bool affordable;
};

TEST(LevelStockTest, AffordabilityCountsStockAndTheFreeWorkersAtHome) {
    SStockLevel stock;
    GGameLevelScene& level = *stock.level;
    level.addStock(amounts({{Gold, 10}, {Stone, 2}}));
    core::refptr<CTestHome> home(new CTestHome());
    home->free[Worker1.getId()] = 2;
    // The level holds 10 Gold and 2 Stone, and the office has 2 free Worker1. Worker entries are
    // measured against the office and the others against the stock. Without an office the worker
    // entries are passed over, so 30 workers are affordable, but 11 Gold against 10 still fails.
    const SAffordCase cases[] = {
        {"empty demand", true, amounts({}), true},
        {"covered stock", true, amounts({{Gold, 10}, {Stone, 2}}), true},
        {"short of stone", true, amounts({{Gold, 1}, {Stone, 3}}), false},
        {"absent resource", true, amounts({{Food, 1}}), false},
        {"free workers", true, amounts({{Worker1, 2}}), true},
        {"too few workers", true, amounts({{Worker1, 3}}), false},
        {"workers without a home", false, amounts({{Worker1, 30}}), true},
        {"stock without a home", false, amounts({{Worker1, 30}, {Gold, 11}}), false},
    };
    for (const SAffordCase& c : cases) {
        SCOPED_TRACE(c.name);
        level.setMainOffice(c.withHome ? home.get() : nullptr);
        EXPECT_EQ(level.canAfford(c.demand), c.affordable);
    }
    level.setMainOffice(home.get());
    EXPECT_TRUE(level.hasFreeWorkers(Worker1, 2));
    EXPECT_FALSE(level.hasFreeWorkers(Worker1, 3));
    // This was the office's last counted reference, so the level must be watching it without
    // holding it. If the level held one, the office would live on and getMainOffice would still
    // return it.
    home = nullptr; // the office goes: the level has none
    EXPECT_EQ(level.getMainOffice(), nullptr);
    // Even a need of 0 workers fails without an office. canAfford differs here, as it lets worker
    // entries through when there is no office.
    EXPECT_FALSE(level.hasFreeWorkers(Worker1, 0));
}

struct SWorkCase {
    const char* name;
    s32 freeWorkers, freeTrolls, residentTrolls, gold;
    bool tutorialOnly;
    bool canStart;
};

TEST(LevelStockTest, WorkStartsWithCostsCoveredOrWaivedByResidentsAndWorkersFree) {
    // The work costs 5 gold and one troll and needs two Worker1 (or, failing
    // them, two trolls).
    const SWorkCase cases[] = {
        {"everything there", 2, 1, 0, 5, false, true},
        {"short of gold", 2, 1, 0, 4, false, false},
        {"no troll to pay", 2, 0, 0, 5, false, false},
        {"resident trolls waive the troll", 2, 0, 1, 5, false, true},
        {"the workers must still be free", 1, 0, 1, 5, false, false},
        {"trolls stand in for the workers", 0, 2, 0, 5, false, true},
        {"tutorial only", 2, 1, 0, 5, true, false},
    };
    // Two checks are at work, costs and hands. With no Worker1 and 2 free trolls, the cost of one
    // troll is met (2 >= 1) and the same two also fill the two places (2 >= 2); the needs are not
    // added up to 3. A resident troll waives the troll cost but does not fill a place, so 1 free
    // Worker1 is still too few.
    for (const SWorkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh level for each case keeps the gold of one case from adding to the next.
        SStockLevel stock;
        stock.level->addStockAmount(Gold, c.gold);
        core::refptr<CTestHome> home(new CTestHome());
        home->free[Worker1.getId()] = c.freeWorkers;
        home->free[CharacterTroll1.getId()] = c.freeTrolls;
        home->residents[CharacterTroll1.getId()] = c.residentTrolls;
        stock.level->setMainOffice(home.get());
        SWorkDemand work;
        work.Costs = amounts({{Gold, 5}, {CharacterTroll1, 1}});
        work.Workers = 2;
        work.WorkerKind = Worker1;
        work.Personages.push_back(CharacterTroll1);
        work.OnlyShowTutorial = c.tutorialOnly;
        EXPECT_EQ(stock.level->canStartWork(work), c.canStart);
        // Taking the office away must refuse even those cases that could start a moment ago, so
        // the office is checked apart from the costs.
        stock.level->setMainOffice(nullptr);
        EXPECT_FALSE(stock.level->canStartWork(work)); // no home, no work
    }
}

// Counts the game events of one id offered to the node it listens at.
class CEventCounter : public IEventHandler {
public:
    explicit CEventCounter(u32 id) : Id(id) {}
    // The counter just watches. It returns false for its own id as well as for others, so it never
    // reports an event as handled.
    bool onEvent(CEvent* event) override {
        if (event->getTypeId() == Id) {
            ++count;
            // Events of another class fail the cast and leave last as it was, so one counter class
            // serves both event ids.
            if (auto* changed = eventCast<GEventInventoryChanged>(event))
                last = changed->Amounts;
        }
        return false;
    }
    u32 Id;
    int count = 0;
    // Holds the amounts of the latest event, replaced each time and not summed: after 3 and then
    // -2 it reads -2, not 1.
    GResourceAmounts last;
};

TEST(LevelStockTest, StockChangesAreQueuedToTheParentAndTheRefreshToTheChildren) {
    test::SOpenScene open;
    auto* level = test::addNamed<GGameLevelScene>(open.scene.get(), "Level");
    BaseNode* child = test::addNamed(level, "Child");
    core::refptr<CEventCounter> inventory(new CEventCounter(GET_INVENTORY_CHANGED));
    core::refptr<CEventCounter> refresh(new CEventCounter(GET_RESOURCES_CHANGED));
    core::refptr<CEventCounter> parentRefresh(new CEventCounter(GET_RESOURCES_CHANGED));
    open.scene->addPreHandler(inventory.get());
    open.scene->addPreHandler(parentRefresh.get());
    child->addPreHandler(refresh.get());

    // The stock is empty, so it drops to -3 while the event carries 3. Both counters are still at
    // 0 until the manager's tick, which shows that the events are queued and not sent from inside
    // the call.
    level->spendStock(amounts({{Gold, 3}}));
    EXPECT_EQ(inventory->count, 0);
    EXPECT_EQ(refresh->count, 0);
    open.manager->tick(0);
    EXPECT_EQ(inventory->count, 1);
    EXPECT_EQ(inventory->last.findOrEmpty(Gold), 3); // spent amounts as positive numbers
    EXPECT_EQ(refresh->count, 1);
    EXPECT_EQ(parentRefresh->count, 1);

    // The event repeats the amount given to the call, whichever way the stock moves: spending 3
    // reports 3 and adding -2 reports -2. A receiver cannot read the direction from the sign
    // alone.
    level->addStockAmount(Gold, -2);
    open.manager->tick(0);
    EXPECT_EQ(inventory->last.findOrEmpty(Gold), -2);
    // The counters are declared after the scene and are therefore released before it. Taking them
    // off first leaves no node listing a counter that the test has let go.
    open.scene->removePreHandler(inventory.get());
    open.scene->removePreHandler(parentRefresh.get());
    child->removePreHandler(refresh.get());
}

TEST(LevelStockTest, TheMainOfficeTakesTheStartingResources) {
    SStockLevel stock;
    core::refptr<CTestHome> office(new CTestHome());
    office->setLevel(stock.level.get());
    // The office has to be in place before the configuration is set again below, since the
    // starting resources are handed out in that call. The first setting, in the SStockLevel
    // constructor, had neither an office nor any starting resources.
    stock.level->setMainOffice(office.get());
    stock.configuration->InitResources = amounts({{Gold, 30}, {Worker1, 2}});
    stock.level->setLevelConfiguration(stock.configuration.get());
    EXPECT_EQ(stock.level->getStockAmount(Gold), 30);
    EXPECT_EQ(stock.level->getStockAmount(Worker1), 2);
    EXPECT_EQ(office->getResourceAmounts().findOrEmpty(Gold), 30);
    // find returns a null pointer for a missing entry, which sets "never stored" apart from
    // "stored as 0". The two workers are counted in the level's stock alone.
    EXPECT_EQ(office->getResourceAmounts().find(Worker1), nullptr); // worker kinds stay out of stores
}

TEST(LevelStockTest, AGroupsHistoryAndCraftedItemsGoTogether) {
    core::refptr<GGameLevelScene> level(new GGameLevelScene());
    GHistoryRecord built;
    built.BuildingType = SNameId("House");
    built.Place = SNameId("Mill");
    GHistoryRecord taken;
    taken.Action = EHA_TAKE_ON_ROAD_MATERIALS;
    taken.Amount = 7;
    level->addHistoryRecord(built);
    level->addHistoryRecord(taken);
    level->addCraftedItem(SNameId("Key"), 1);
    // A repeated item adds to its entry, 1 + 2 = 3, whereas history records are appended in call
    // order, which is why the record with amount 7 is found at index 1.
    level->addCraftedItem(SNameId("Key"), 2);
    ASSERT_EQ(level->getHistory().size(), 2u);
    EXPECT_EQ(level->getHistory()[1].Amount, 7);
    EXPECT_EQ(level->getCraftedItems().findOrEmpty(SNameId("Key")), 3);
    level->clearGroupHistory();
    EXPECT_TRUE(level->getHistory().empty());
    EXPECT_EQ(level->getCraftedItems().size(), 0u);
}

TEST(LevelStockTest, PickupsAreHeldWhileListed) {
    core::refptr<GGameLevelScene> level(new GGameLevelScene());
    core::refptr<GObjectNode> first(new GObjectNode());
    core::refptr<GObjectNode> second(new GObjectNode());
    level->addOnRoadResource(nullptr);
    level->addOnRoadResource(first.get());
    level->addOnRoadResource(second.get());
    // One reference is the test's own and one is the list's. Removal must give back exactly the
    // list's one, bringing the count to 1.
    EXPECT_EQ(first->getReferenceCount(), 2);
    level->removeOnRoadResource(first.get());
    EXPECT_EQ(first->getReferenceCount(), 1);
    ASSERT_EQ(level->getResourcePickups().size(), 1u);
    EXPECT_EQ(level->getResourcePickups()[0], second.get());
    // The count must stay at 1 here. Releasing a pickup that is not listed would drop the test's
    // own reference and destroy the object while first still points at it.
    level->removeOnRoadResource(first.get()); // not listed: nothing
    level->removeOnRoadResource(nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1);
}

// A building whose plate takes itself off the level's list when hidden.
class CTestPlate : public IProducePlateHolder {
public:
    explicit CTestPlate(GGameLevelScene* owner) : level(owner) {}
    void hideProducePlate(bool atOnce) override {
        hidden = true;
        hiddenAtOnce = atOnce;
        // This call comes back into the level while addShownPlate is still hiding the plate, so
        // the level's list shrinks in the middle of that call. Code that walks the list there has
        // to allow for it.
        level->removeShownPlate(this);
    }
    GGameLevelScene* level;
    bool hidden = false;
    // Starts as true so that a false afterwards proves the level passed false, and not that the
    // field was left untouched.
    bool hiddenAtOnce = true;
};

TEST(LevelStockTest, TheFourthPlateHidesTheOldest) {
    core::refptr<GGameLevelScene> level(new GGameLevelScene());
    GGlobalConfig global;
    global.LimitShownPlatesCount = 3;
    level->setGlobalConfig(&global);
    CTestPlate plates[] = {
        CTestPlate(level.get()), CTestPlate(level.get()), CTestPlate(level.get()), CTestPlate(level.get())};
    // The first three plates fill the limit of 3. The fourth pushes out plates[0], leaving 1, 2
    // and 3 in the order they were added.
    for (CTestPlate& plate : plates)
        level->addShownPlate(&plate);
    // A plate listed twice would count as a fifth and hide plates[1], which the checks below rule
    // out.
    level->addShownPlate(&plates[3]); // listed already
    level->addShownPlate(nullptr);
    EXPECT_TRUE(plates[0].hidden);
    EXPECT_FALSE(plates[0].hiddenAtOnce);
    EXPECT_FALSE(plates[1].hidden);
    EXPECT_EQ(level->getShownPlates().size(), 3u);
    EXPECT_EQ(level->getShownPlates()[0], &plates[1]);
    level->removeShownPlate(&plates[2]);
    EXPECT_EQ(level->getShownPlates().size(), 2u);
    level->removeShownPlate(nullptr);
}

// A level open in a scene manager whose templates hold "PathPoint" and
// whose "MicroTutorial" holds two hints.
class LevelHintsTest : public testing::Test, public test::LevelSceneFixture {
protected:
    void SetUp() override {
        Templates = core::refptr<TemplateCollectionNode>(new TemplateCollectionNode());
        test::addNamed(Templates.get(), "PathPoint");
        Templates->onLoaded();
        Level = loadLevel(L"hints.qscn",
                          test::node("GGameLevelScene",
                                     "Level",
                                     "",
                                     test::node("BaseNode",
                                                "Scene",
                                                "",
                                                test::node("BaseNode",
                                                           "MicroTutorial",
                                                           "",
                                                           test::node("GMultipleHolesNode", "HintA") +
                                                               test::node("GMultipleHolesNode", "HintB")))));
        ASSERT_TRUE(Level);
        Manager = core::refptr<SceneManager>(new SceneManager());
        // The manager has the templates before it gets the scene, so that "PathPoint" can be found
        // once the level is open.
        Manager->setTemplateCollection(Templates.get());
        Manager->setScene(Level.get());
        Global.DistanceImpendingPointPath = 10.f;
        Global.MicroTutorialHideTime = 100;
        // The level keeps the address and not a copy, so a test may change a value in Global later
        // and the level sees it without another call.
        Level->setGlobalConfig(&Global);
    }
    // GoogleTest runs TearDown even when the ASSERT in SetUp has failed, and at that point Manager
    // has not been made yet, hence the check.
    void TearDown() override {
        if (Manager)
            Manager->setScene(nullptr);
    }

    std::vector<BaseNode*> visibleMarkers() const {
        std::vector<BaseNode*> markers;
        for (BaseNode* marker : Level->getMarkerLayer()->getChildren())
            if (marker->isVisible())
                markers.push_back(marker);
        return markers;
    }

    // Declared first and so destroyed last: the references to the level below are gone before the
    // settings it points at.
    GGlobalConfig Global;
    core::refptr<TemplateCollectionNode> Templates;
    core::refptr<GGameLevelScene> Level;
    core::refptr<SceneManager> Manager;
};

TEST_F(LevelHintsTest, PathMarkersAreLaidAlongTheCurveAtTheirSpacing) {
    GPointPath points;
    points.push_back(core::vector2df(50.f, 20.f)); // the target end first
    points.push_back(core::vector2df(0.f, 20.f));
    Level->showPathMarkers(points, SNameId("Active"), core::array<PolygonNode*>(), true);
    // A reference to the level's own array, so it follows later calls. That is why the size is
    // copied into before ahead of the second showPathMarkers.
    const core::array<core::vector2df>& laid = Level->getMarkerPoints();
    ASSERT_GE(laid.size(), 4u);
    // Taken from the last given point on, then stored back to front.
    EXPECT_EQ(laid.getLast(), core::vector2df(0.f, 20.f));
    EXPECT_NEAR(laid[laid.size() - 2].x, 10.f, 0.1f);
    const std::vector<BaseNode*> markers = visibleMarkers();
    ASSERT_EQ(markers.size(), laid.size());
    EXPECT_EQ(Level->getMarkerLayer()->getChildren().size(), laid.size() + 1); // one spare
    // The expected depth is x * 0.0001 + y + 100, which gives 120 for the marker at (0, 20). A
    // marker lower on the screen gets a larger z, and x merely separates markers of equal y.
    EXPECT_FLOAT_EQ(markers.back()->getPosition().z, 0.f * 0.0001f + 20.f + 100.f);

    Level->hidePathHint();
    // Adding more without a reset keeps the earlier points.
    const u32 before = laid.size();
    Level->showPathMarkers(points, SNameId("Active"), core::array<PolygonNode*>(), false);
    EXPECT_EQ(Level->getMarkerPoints().size(), 2 * before);
}

TEST_F(LevelHintsTest, MarkersUnderABorderStayHidden) {
    auto* border = test::addNamed<PolygonNode>(Level->getSceneNode(), "Border");
    core::array<core::vector2df> square;
    square.push_back(core::vector2df(25.f, 0.f));
    square.push_back(core::vector2df(60.f, 0.f));
    square.push_back(core::vector2df(60.f, 40.f));
    square.push_back(core::vector2df(25.f, 40.f));
    border->setVertices(square);
    // The border does its masking although it is hidden, and the last check makes sure that the
    // call leaves it hidden.
    border->setVisible(false);
    core::array<PolygonNode*> borders;
    borders.push_back(border);
    GPointPath points;
    points.push_back(core::vector2df(50.f, 20.f));
    points.push_back(core::vector2df(0.f, 20.f));
    // The path runs at y = 20 through the square from x = 25 to 60. With a spacing of 10 the
    // markers near x = 0, 10 and 20 stay in view and those further right are hidden, though their
    // points remain in getMarkerPoints.
    Level->showPathMarkers(points, SNameId("Active"), borders, true);
    // Only the markers left of the border show.
    const std::vector<BaseNode*> markers = visibleMarkers();
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(markers.empty());
    for (BaseNode* marker : markers)
        EXPECT_LT(marker->getPosition().x, 25.f);
    EXPECT_LT(markers.size(), Level->getMarkerPoints().size());
    EXPECT_FALSE(border->isVisible()); // hidden again
}

TEST_F(LevelHintsTest, AMarkerSpacingTooSmallToEndIsRefused) {
    // A spacing of 0 or less never reaches the end of the path, and 0.001 over a length of 50
    // would mean some 50000 markers.
    for (f32 spacing : {0.f, -5.f, 0.001f}) {
        SCOPED_TRACE(spacing);
        // A new recorder for each spacing, so a message from an earlier round cannot satisfy this
        // one.
        test::LogRecorder log;
        Global.DistanceImpendingPointPath = spacing;
        GPointPath points;
        points.push_back(core::vector2df(50.f, 20.f));
        points.push_back(core::vector2df(0.f, 20.f));
        Level->showPathMarkers(points, SNameId("Active"), core::array<PolygonNode*>(), true);
        EXPECT_TRUE(Level->getMarkerPoints().empty());
        EXPECT_TRUE(log.has("spacing"));
    }
}

TEST_F(LevelHintsTest, MicroTutorialsShowAfterTheirDelayAndHideAfterTheirTime) {
    Level->showMicroTutorial(SNameId("HintA"), 50);
    EXPECT_EQ(Level->getShownMicroTutorial(), nullptr);
    EXPECT_EQ(Level->getTutorialDelay(), 50);
    Level->update(20);
    Level->update(20);
    EXPECT_EQ(Level->getShownMicroTutorial(), nullptr);
    // The first two updates use up 40 of the 50, and this one passes the rest. The whole 20 then
    // also comes off the display time, 100 - 20 = 80, not just the part beyond the delay.
    Level->update(20);
    ASSERT_NE(Level->getShownMicroTutorial(), nullptr);
    EXPECT_EQ(Level->getShownMicroTutorial()->getName(), SNameId("HintA"));
    // The display time already counts down in the tick that showed it.
    EXPECT_EQ(Level->getTutorialTimeLeft(), 80);

    // A non-forced hide while the hint is displayed does nothing.
    Level->hideMicroTutorial(false);
    EXPECT_NE(Level->getShownMicroTutorial(), nullptr);
    // Showing it again only restarts its display time.
    Level->update(40);
    // 80 - 40 = 40 was left before this call. With a delay of 0 the hint is handled at once,
    // without waiting for an update.
    Level->showMicroTutorial(SNameId("HintA"), 0);
    EXPECT_EQ(Level->getTutorialTimeLeft(), 100);
    // Another hint replaces it.
    Level->showMicroTutorial(SNameId("HintB"), 0);
    EXPECT_EQ(Level->getShownMicroTutorial()->getName(), SNameId("HintB"));
    // The display time runs out: hidden without force.
    for (int i = 0; i < 5; ++i)
        Level->update(20);
    // Five steps of 20 use up exactly 100, so the hint goes when its time reaches 0 and not one
    // update later.
    EXPECT_EQ(Level->getShownMicroTutorial(), nullptr);
    EXPECT_EQ(Level->getTutorialTimeLeft(), 0);

    Level->showMicroTutorial(SNameId("HintB"), 0);
    Level->hideMicroTutorial(true);
    EXPECT_EQ(Level->getShownMicroTutorial(), nullptr);
    // The forced hide above has cleared the display first, so an unknown name is seen to show
    // nothing at all.
    Level->showMicroTutorial(SNameId("NoSuchHint"), 0);
    EXPECT_EQ(Level->getShownMicroTutorial(), nullptr);
}

} // namespace
} // namespace qen

namespace qen {
namespace {

// Notes the order in which the queue lights its objects up.
class CTestHighlight : public IHighlightTarget {
public:
    CTestHighlight(std::vector<std::string>& log, const char* name, bool able) : Log(log), Name(name), Able(able) {}
    bool isHighlightAble() const override { return Able; }
    void showHighlightPopup(bool able) override { Log.push_back(std::string(Name) + (able ? "+" : "-")); }

    std::vector<std::string>& Log;
    const char* Name;
    bool Able;
};

TEST(LevelHighlightTest, NearestLightsFirstAndTheOthersByTheirExtraWalk) {
    core::refptr<GGameLevelScene> level(new GGameLevelScene());
    GGlobalConfig global;
    global.LimitHighlightObjectCount = 3;
    global.FeedbackFactorForTime = 100;
    level->setGlobalConfig(&global);
    std::vector<std::string> lit;
    const char* names[] = {"A", "B", "C", "D"};
    const s32 steps[] = {12, 5, 8, 20};
    // The queue entries hold plain pointers, so these two vectors must keep the objects and
    // targets alive while the queue runs. Growing a vector moves the smart pointers but not what
    // they point at, so the entries stay valid.
    std::vector<core::refptr<GObjectNode>> objects;
    std::vector<std::unique_ptr<CTestHighlight>> targets;
    core::array<SHighlightQueueEntry> entries;
    for (int i = 0; i < 4; ++i) {
        objects.emplace_back(new GObjectNode());
        targets.emplace_back(new CTestHighlight(lit, names[i], i != 2));
        entries.push_back({objects.back().get(), targets.back().get(), steps[i]});
    }
    // Sorted by steps the objects are B 5, C 8, A 12 and D 20. The limit of 3 drops D, and taking
    // off B's 5 leaves 0, 3 and 7. The queue stores them farthest first, so the next one to light
    // is at the end.
    level->startHighlightQueue(entries, true);
    ASSERT_TRUE(level->isHighlightActive());
    // D, the farthest, is beyond the limit; the steps count from B.
    ASSERT_EQ(level->getHighlightQueue().size(), 3u);
    EXPECT_EQ(level->getHighlightQueue()[0].Step, 7);
    EXPECT_EQ(level->getHighlightQueue()[1].Step, 3);
    EXPECT_EQ(level->getHighlightQueue()[2].Step, 0);

    std::vector<s32> litAt;
    // The bound of 1000 ends the loop should the queue never finish.
    for (s32 t = 20; t <= 1000 && level->isHighlightActive(); t += 20) {
        const size_t before = lit.size();
        level->update(20);
        if (lit.size() != before)
            litAt.push_back(t);
    }
    EXPECT_EQ(lit, (std::vector<std::string>{"B+", "C-", "A+"}));
    // Each extra step costs 100: C is due at 3 * 100 = 300 and A at 7 * 100 = 700, both reached
    // exactly by steps of 20. B is due at 0 and lights in the first update. C is not able, yet it
    // keeps its turn and is told so with "-".
    EXPECT_EQ(litAt, (std::vector<s32>{20, 300, 700}));
    EXPECT_FALSE(level->isHighlightActive());

    // A paused level holds the queue.
    level->startHighlightQueue(entries, false);
    level->setPaused(true);
    // Unpaused, the same first update lit B in the run above, so three entries left means that the
    // pause stopped it.
    level->update(20);
    EXPECT_EQ(level->getHighlightQueue().size(), 3u);
    // Starting with no entries replaces the waiting queue, which makes it a way to cancel one.
    level->startHighlightQueue(core::array<SHighlightQueueEntry>(), false);
    EXPECT_FALSE(level->isHighlightActive());
}

} // namespace
} // namespace qen
