/*
 * Checks the on-road location at three levels: its properties read from and written to XML, the
 * values it draws from a configuration, and the work states it passes through as updates and
 * events reach it. Property text goes through readLocation, and where a configuration is needed
 * onRoadRecord supplies the costs, counts and produce that the location's own values replace or
 * fall back to. The state tests usually set a work state by hand and then call update with chosen
 * times, so one transition can be checked without playing the ones before it. Order matters there:
 * a configuration is set after the properties are read, and a worker is announced as incoming
 * before it arrives.
 */
#include "game/buildings/GOnRoadLocationNode.h"

#include "core/properties/CProperties.h"
#include "engine/core/properties/PropertyXmlHelpers.h"
#include "game/app/GameNameConstants.h"
#include "game/buildings/IWorkerDispatcher.h"
#include "game/level/events/GameEvents.h"
#include "scene/CNodeFactory.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;
using core::refptr;
using test::entries;

// The properties element of a scene file holding the entries given.
std::string propertiesXml(const std::string& entries) { return "<Properties>\n" + entries + "</Properties>\n"; }

// Takes the same route as a scene file: the text is parsed into a property set, and the location
// reads itself from that set. A failed parse is reported with EXPECT, because the ASSERT macros
// return without a value and cannot be used in a function that returns one. The test then carries
// on with whatever was read.
refptr<GOnRoadLocationNode> readLocation(const std::string& entryXml) {
    proptest::XmlInput input(propertiesXml(entryXml));
    input.toElement();
    refptr<CProperties> properties(new CProperties());
    EXPECT_TRUE(properties->readXml(input.reader()));
    refptr<GOnRoadLocationNode> location(new GOnRoadLocationNode());
    location->readProperties(*properties);
    return location;
}

// What the location writes, as the text of a properties element.
std::wstring writtenXml(const GOnRoadLocationNode& location) {
    // The location writes into an empty property set, so the text holds nothing but what this
    // location chose to write. That makes two texts comparable as a whole.
    refptr<CProperties> properties(new CProperties());
    location.writeProperties(*properties);
    proptest::XmlOutput output;
    properties->writeXml(output.writer());
    return output.text();
}

// Keeps the order and any duplicates, so tests can check the sequence of steps and repeated quest
// items as well as which names are present.
std::vector<std::string> names(const core::array<SNameId>& ids) {
    std::vector<std::string> result;
    for (SNameId id : ids)
        result.push_back(test::nameOf(id));
    return result;
}

// Builds a new record on every call, so a test may change its copy without affecting another. The
// numbers are picked apart on purpose: building costs 4 Materials while producing gives 5, so a
// test that mixes up costs and store fails. Likewise the container count of 2 and the drop count
// of 3 differ from the 1 used without a configuration.
refptr<GBuildingConfiguration> onRoadRecord() {
    refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
    record->Kind = GBK_ON_ROAD;
    record->Name = SNameId("Ruin");
    record->Build.Costs = test::amounts({{Materials, 4}, {Gold, 2}});
    record->Build.Workers = 3;
    record->Produce.Costs = test::amounts({{Materials, 5}});
    record->ContainerCount = 2;
    record->DropCount = 3;
    return record;
}

TEST(OnRoadLocationNode, IdentityAndFactoryRegistration) {
    refptr<GOnRoadLocationNode> location(new GOnRoadLocationNode());
    EXPECT_EQ(location->getTypeId(), 2063u);
    EXPECT_EQ(location->getClassName(), core::stringw(L"GOnRoadLocationNode"));
    // The type check also answers for ids other than the location's own, which lets code that asks
    // for a more general kind of node accept it.
    EXPECT_TRUE(location->isOfType(2062));
    EXPECT_TRUE(location->isOfType(2057));
    EXPECT_EQ(location->getCondition(), GBC_FOREIGN);
    // A location that has read no properties already has one step to work through, so the list
    // does not start out empty.
    EXPECT_EQ(names(location->getPendingSteps()), std::vector<std::string>{"Building"});

    CNodeFactory factory;
    registerBuildingNodeClasses(factory);
    // The class is looked up by the name that getClassName reports. Should the two drift apart, or
    // the registration be dropped, the cast below yields null.
    refptr<BaseNode> made(factory.createNode(L"GOnRoadLocationNode", SContentKey()));
    EXPECT_NE(nodeCast<GOnRoadLocationNode>(made.get()), nullptr);
}

TEST(OnRoadLocationNode, FreshLocationWritesNoneOfItsKeys) {
    refptr<GOnRoadLocationNode> location(new GOnRoadLocationNode());
    refptr<CProperties> written(new CProperties());
    location->writeProperties(*written);
    refptr<CProperties> base(new CProperties());
    // The qualified call bypasses the override and writes only what the base class writes. Both
    // sets come from the same object, so equal counts mean the location added no keys of its own
    // for values still at their defaults.
    location->GBuildingNode::writeProperties(*base);
    EXPECT_EQ(written->getCount(), base->getCount());
}

TEST(OnRoadLocationNode, WritesGoldenXmlUnderTheFileKeysAndReadsItBack) {
    // These values all differ from a fresh location's, and two are easy to lose: a BuildMaterials
    // of 0 is a real override, not an absent one, and HideUnreachableAfterBuild is on unless a
    // file turns it off. Both must therefore show up in the output.
    const std::string entries = "<int Name=\"BuildMaterials\" Value=\"0\" />\n"
                                "<stringw Name=\"BuildQuest\" Value=\"Key;Key\" />\n"
                                "<int Name=\"LockTimeOnAppear\" Value=\"500\" />\n"
                                "<bool Name=\"HideUnreachableAfterBuild\" Value=\"false\" />\n"
                                "<bool Name=\"IsPickUp\" Value=\"true\" />\n"
                                "<bool Name=\"IsAltAnimAndDropValue\" Value=\"true\" />\n";
    refptr<GOnRoadLocationNode> location = readLocation(entries);
    EXPECT_TRUE(location->isPickUp());
    EXPECT_TRUE(location->isAltAnimAndDropValue());
    EXPECT_FALSE(location->hidesUnreachableAfterBuild());
    EXPECT_EQ(location->getLockTimeOnAppear(), 500);

    const std::wstring golden = writtenXml(*location);
    // The writer ends lines with a carriage return and indents the entries.
    const std::wstring expected(L"<Properties>\r"
                                L"\t<int Name=\"BuildMaterials\" Value=\"0\" />\r"
                                L"\t<stringw Name=\"BuildQuest\" Value=\"Key;Key\" />\r"
                                L"\t<int Name=\"LockTimeOnAppear\" Value=\"500\" />\r"
                                L"\t<bool Name=\"HideUnreachableAfterBuild\" Value=\"false\" />\r"
                                L"\t<bool Name=\"IsPickUp\" Value=\"true\" />\r"
                                L"\t<bool Name=\"IsAltAnimAndDropValue\" Value=\"true\" />\r"
                                L"</Properties>\r");
    EXPECT_EQ(golden, expected);
    // The opening quote is part of the search text, so the valid key IsPickUp does not match.
    // Without it the check would fail on correct output.
    EXPECT_EQ(golden.find(L"\"PickUp\""), std::wstring::npos) << "the table's row names stay out of files";

    // The second pass hands the property set straight to a new location without going through
    // text. A location that reads its own output must write the same text again.
    refptr<CProperties> saved(new CProperties());
    location->writeProperties(*saved);
    refptr<GOnRoadLocationNode> reread(new GOnRoadLocationNode());
    reread->readProperties(*saved);
    EXPECT_EQ(writtenXml(*reread), golden);
    EXPECT_EQ(reread->getLockTimeOnAppear(), 500);
    // A quest item listed twice stays in the list twice, since the number of repeats is the amount
    // needed.
    EXPECT_EQ(names(reread->getBuildQuestItems()), (std::vector<std::string>{"Key", "Key"}));
}

// Every value that differs from a fresh location's survives a save and a
// load, including those next to the ones left out.
TEST(OnRoadLocationNode, SaveAndLoadKeepsEveryValue) {
    struct SCase {
        const char* key;
        const char* entry;
    };
    // Several rows sit next to values that could be taken for "not set": a lock time of 1 beside
    // the default 0, a character time of 0, and a negative build time. Rules that skip values on
    // saving must still keep these.
    const SCase cases[] = {
        {"LockTimeOnAppear", "<int Name=\"LockTimeOnAppear\" Value=\"500\" />\n"},
        {"LockTimeOnAppear", "<int Name=\"LockTimeOnAppear\" Value=\"1\" />\n"},
        {"QuestCharacterTime", "<int Name=\"QuestCharacterTime\" Value=\"0\" />\n"},
        {"DifferentBuildTime", "<int Name=\"DifferentBuildTime\" Value=\"-5\" />\n"},
        {"DropCount", "<int Name=\"DropCount\" Value=\"4\" />\n"},
        {"WorkStatePostfix", "<string Name=\"WorkStatePostfix\" Value=\"Dig\" />\n"},
        {"DisplayName", "<stringw Name=\"DisplayName\" Value=\"Old well\" />\n"},
        {"InfiniteMode", "<bool Name=\"InfiniteMode\" Value=\"true\" />\n"},
    };
    for (const SCase& row : cases) {
        refptr<GOnRoadLocationNode> first = readLocation(row.entry);
        const std::wstring saved = writtenXml(*first);
        // Without this check the round trip could pass for the wrong reason: a value dropped by
        // the first save would be missing from both texts, and they would still be equal.
        EXPECT_NE(saved.find(core::stringw(row.key).c_str()), std::wstring::npos) << row.entry;
        refptr<GOnRoadLocationNode> second(new GOnRoadLocationNode());
        refptr<CProperties> properties(new CProperties());
        first->writeProperties(*properties);
        second->readProperties(*properties);
        EXPECT_EQ(writtenXml(*second), saved) << row.entry;
    }
}

TEST(OnRoadLocationNode, StepsAreQueuedSoTheFirstListedRunsFirst) {
    struct SCase {
        const char* entry;
        std::vector<std::string> steps;
        const char* stored;
    };
    // The pending steps are held in reverse, with the next one at the back: "A; B ;C" gives C, B,
    // A, and A runs first. Spaces around a name are trimmed in the steps but kept in the stored
    // text, so saving does not alter what was read. An empty value counts as no value and gives
    // the default step.
    const std::vector<SCase> cases = {
        {"<string Name=\"BuildingStateName\" Value=\"A; B ;C\" />\n", {"C", "B", "A"}, "A; B ;C"},
        {"<string Name=\"BuildingStateName\" Value=\"\" />\n", {"Building"}, "Building"},
        {"", {"Building"}, "Building"},
    };
    for (const SCase& row : cases) {
        refptr<GOnRoadLocationNode> location = readLocation(row.entry);
        EXPECT_EQ(names(location->getPendingSteps()), row.steps) << row.entry;
        EXPECT_EQ(std::string(location->getBuildingStateName().c_str()), row.stored);
    }
    // The state shown after building follows the same rule: an empty entry in the file yields the
    // default name instead of an empty state.
    refptr<GOnRoadLocationNode> built = readLocation("<string Name=\"BuiltStateName\" Value=\"\" />\n");
    EXPECT_EQ(std::string(built->getBuiltStateName().c_str()), "Built");
}

TEST(OnRoadLocationNode, HeldWorkersAndQuestItemsJoinTheStore) {
    refptr<GOnRoadLocationNode> location = readLocation("<stringw Name=\"Workers\" Value=\"Worker1;Worker1\" />\n"
                                                        "<stringw Name=\"Quest\" Value=\"Key\" />\n");
    EXPECT_EQ(names(location->getHeldWorkerKinds()), (std::vector<std::string>{"Worker1", "Worker1"}));
    // Each listed worker adds one to the store under its kind, so the two Worker1 entries become
    // an amount of 2 while the list itself keeps both. Quest items are counted into the same
    // store.
    EXPECT_EQ(entries(location->getResourceAmounts()), (std::map<std::string, s32>{{"Key", 1}, {"Worker1", 2}}));
    EXPECT_TRUE(location->needsWorkerKind(Worker1));
    EXPECT_FALSE(location->needsWorkerKind(Gold));
}

TEST(OnRoadLocationNode, ConfigurationFillsTheStoreFromOverridesOrProduce) {
    struct SCase {
        const char* entry;
        std::map<std::string, s32> store;
    };
    // Overrides work per resource. With no entry the produce of 5 Materials is used; an override
    // of 0 removes Materials from a store that had none yet; an override for Gold adds 7 although
    // the configuration produces no Gold, and leaves the 5 Materials alone.
    const std::vector<SCase> cases = {
        {"", {{"Materials", 5}}},
        {"<int Name=\"Materials\" Value=\"0\" />\n", {}},
        {"<int Name=\"Gold\" Value=\"7\" />\n", {{"Gold", 7}, {"Materials", 5}}},
    };
    for (const SCase& row : cases) {
        refptr<GOnRoadLocationNode> location = readLocation(row.entry);
        location->setConfiguration(onRoadRecord().get());
        EXPECT_EQ(entries(location->getResourceAmounts()), row.store) << row.entry;
        // The initial amounts must match the store at this point, because an infinite location
        // refills itself from them when it respawns.
        EXPECT_EQ(entries(location->getInitialResources()), row.store) << row.entry;
    }
    // An entry already in the store drops to 0 rather than going.
    refptr<GOnRoadLocationNode> emptied = readLocation("<int Name=\"Materials\" Value=\"0\" />\n");
    emptied->getResourceAmounts()[Materials] = 9;
    emptied->setConfiguration(onRoadRecord().get());
    EXPECT_EQ(entries(emptied->getResourceAmounts()), (std::map<std::string, s32>{{"Materials", 0}}));
}

TEST(OnRoadLocationNode, CostOverridesReplaceTheConfiguration) {
    struct SCase {
        const char* entries;
        std::map<std::string, s32> costs;
    };
    // Costs begin with the configuration's 4 Materials and 2 Gold, and each override replaces or
    // adds one kind. An override of 0 stays in the result as a zero entry, while -1 means no
    // override and leaves the 4. Repeated quest names add up, so "Key;Key;Rope" costs 2 Key and 1
    // Rope. Naming a worker kind adds the workers to the costs as well.
    const std::vector<SCase> cases = {
        {"", {{"Gold", 2}, {"Materials", 4}}},
        {"<int Name=\"BuildMaterials\" Value=\"0\" />\n", {{"Gold", 2}, {"Materials", 0}}},
        {"<int Name=\"BuildMaterials\" Value=\"-1\" />\n<int Name=\"BuildFood\" Value=\"3\" />\n",
         {{"Food", 3}, {"Gold", 2}, {"Materials", 4}}},
        {"<stringw Name=\"BuildQuest\" Value=\"Key;Key;Rope\" />\n",
         {{"Gold", 2}, {"Key", 2}, {"Materials", 4}, {"Rope", 1}}},
        {"<stringw Name=\"BuildWorkerName\" Value=\"Worker2\" />\n<int Name=\"BuildWorkers\" Value=\"2\" />\n",
         {{"Gold", 2}, {"Materials", 4}, {"Worker2", 2}}},
        // A kind without a count of its own costs the configuration's workers.
        {"<stringw Name=\"BuildWorkerName\" Value=\"Worker2\" />\n", {{"Gold", 2}, {"Materials", 4}, {"Worker2", 3}}},
    };
    for (const SCase& row : cases) {
        refptr<GOnRoadLocationNode> location = readLocation(row.entries);
        location->setConfiguration(onRoadRecord().get());
        EXPECT_EQ(entries(location->buildCosts()), row.costs) << row.entries;
    }

    refptr<GOnRoadLocationNode> free = readLocation("<int Name=\"BuildMaterials\" Value=\"0\" />\n"
                                                    "<int Name=\"BuildGold\" Value=\"0\" />\n");
    free->setConfiguration(onRoadRecord().get());
    // The overridden costs still have entries, both of them 0, so whether a location is free has
    // to be judged by the amounts and not by the map being empty.
    EXPECT_FALSE(free->hasPositiveBuildCost());
}

TEST(OnRoadLocationNode, WorkersAndCountsFallBackToTheConfiguration) {
    refptr<GOnRoadLocationNode> plain(new GOnRoadLocationNode());
    // Without a configuration and without values of its own, the location answers 1 for both
    // counts, so callers need no special case for a missing configuration.
    EXPECT_EQ(plain->containerCount(), 1);
    EXPECT_EQ(plain->dropCount(), 1);
    plain->setConfiguration(onRoadRecord().get());
    EXPECT_EQ(plain->buildWorkers(), 3);
    EXPECT_EQ(plain->containerCount(), 2);
    EXPECT_EQ(plain->dropCount(), 3);

    refptr<GOnRoadLocationNode> tuned = readLocation("<stringw Name=\"BuildWorkerName\" Value=\"Worker2\" />\n"
                                                     "<int Name=\"BuildWorkers\" Value=\"2\" />\n"
                                                     "<int Name=\"ContainerCount\" Value=\"6\" />\n"
                                                     "<int Name=\"DropCount\" Value=\"4\" />\n");
    tuned->setConfiguration(onRoadRecord().get());
    EXPECT_EQ(tuned->workerTemplateId(), SNameId("Worker2"));
    EXPECT_EQ(tuned->buildWorkers(), 2);
    EXPECT_EQ(tuned->containerCount(), 6);
    EXPECT_EQ(tuned->dropCount(), 4);
    // The costs of the work in hand include the workers themselves, here 2 of the kind named in
    // the file, next to the material costs taken from the configuration.
    EXPECT_EQ(entries(tuned->currentWorkCosts()),
              (std::map<std::string, s32>{{"Gold", 2}, {"Materials", 4}, {"Worker2", 2}}));

    // A personage decides the counts, unless the configuration lists none for it.
    refptr<GBuildingConfiguration> record = onRoadRecord();
    // One entry carries both an ordinary and an alternative drop count and animation. Which pair
    // applies is decided later by a flag on the location, not by the entry.
    GPersonageBuildEntry hero;
    hero.PersonageName = Player1;
    hero.DropCount = 7;
    hero.DropCountAlt = 9;
    hero.AnimationName = "Swing";
    hero.AnimationNameAlt = "Kick";
    record->PersonagesBuild.push_back(hero);
    // The configuration is set again after the entry was added to this new record; the location
    // was using a different record until now.
    tuned->setConfiguration(record.get());
    tuned->setAssignedPersonage(Player1);
    // With a personage assigned the work is done by that one figure, so the location's own worker
    // count of 2 no longer applies. In the same way the entry's drop count of 7 goes ahead of the
    // location's own 4.
    EXPECT_EQ(tuned->buildWorkers(), 1);
    EXPECT_EQ(tuned->dropCount(), 7);
    EXPECT_EQ(std::string(tuned->workerWorkStates().c_str()), "Swing");
    tuned->setAltAnimAndDropValue(true);
    EXPECT_EQ(tuned->dropCount(), 9);
    EXPECT_EQ(std::string(tuned->workerWorkStates().c_str()), "Kick");
    // This personage has no entry in the configuration, so the drop count falls back to the
    // location's own 4. It is neither the 9 of the other personage nor the configuration's 3.
    tuned->setAssignedPersonage(CharacterTroll1);
    EXPECT_EQ(tuned->dropCount(), 4);
}

TEST(OnRoadLocationNode, CopyTakesThePropertiesAndTheirLists) {
    refptr<GOnRoadLocationNode> source = readLocation("<stringw Name=\"Workers\" Value=\"Worker1\" />\n"
                                                      "<stringw Name=\"BuildQuest\" Value=\"Key\" />\n"
                                                      "<bool Name=\"IsPickUp\" Value=\"true\" />\n"
                                                      "<int Name=\"LockTimeOnAppear\" Value=\"500\" />\n"
                                                      "<string Name=\"BuildingStateName\" Value=\"A;B\" />\n");
    refptr<BaseNode> clone(source->cloneNode());
    auto* copy = nodeCast<GOnRoadLocationNode>(clone.get());
    // Stops the test here on a wrong type, since the lines that follow use the pointer.
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isPickUp());
    EXPECT_EQ(copy->getLockTimeOnAppear(), 500);
    EXPECT_EQ(names(copy->getHeldWorkerKinds()), std::vector<std::string>{"Worker1"});
    EXPECT_EQ(names(copy->getBuildQuestItems()), std::vector<std::string>{"Key"});
    EXPECT_EQ(std::string(copy->getBuildingStateName().c_str()), "A;B");
    // Comparing the full text also covers written properties that have no check of their own
    // above, so a property that is saved but forgotten in copying shows up here if the source sets
    // it.
    EXPECT_EQ(writtenXml(*copy), writtenXml(*source));
}

TEST(OnRoadLocationNode, QueriesOfTheLevel) {
    refptr<GOnRoadLocationNode> gold(new GOnRoadLocationNode());
    gold->setName(SNameId("OnRoadGold"));
    // Two conditions must hold together for a resource pickup: the pick-up flag and a fitting
    // name. The name alone fails here, and the flag alone fails once the location is renamed to
    // Ruin.
    EXPECT_FALSE(gold->isResourcePickup());
    gold->setPickUp(true);
    EXPECT_TRUE(gold->isResourcePickup());
    gold->setName(SNameId("Ruin"));
    EXPECT_FALSE(gold->isResourcePickup());

    refptr<GOnRoadLocationNode> tutorial =
        readLocation("<stringw Name=\"CommonTutorialFileName\" Value=\"t.xml\" />\n");
    // A common tutorial counts as pending only if the caller asks for common tutorials to be
    // included, which is what the argument decides.
    EXPECT_FALSE(tutorial->hasPendingTutorial(false));
    EXPECT_TRUE(tutorial->hasPendingTutorial(true));

    refptr<GOnRoadLocationNode> steps = readLocation("<string Name=\"BuildingStateName\" Value=\"A;B;C\" />\n");
    steps->getResourceAmounts() = test::amounts({{Gold, 7}, {Food, 2}, {Stone, 0}});
    // The store is shared out over three steps in whole numbers. Gold gives 7 / 3 = 2. Food would
    // give 2 / 3 = 0 and is raised to 1, so a small amount still yields something per step. Stone
    // has an amount of 0 and is left out.
    EXPECT_EQ(entries(steps->resourcesPerState()), (std::map<std::string, s32>{{"Food", 1}, {"Gold", 2}}));
}

} // namespace
} // namespace qen

namespace qen {
namespace {

// A location that records the states played on it and can be made
// reachable.
class RecordingLocation : public GOnRoadLocationNode {
public:
    // The id is logged before the base class handles it, so the log shows what was asked for, even
    // if the node has no state of that name.
    void setState(SNameId stateId, StateFallback fallback, s32 depth) override {
        states.push_back(test::nameOf(stateId));
        GOnRoadLocationNode::setState(stateId, fallback, depth);
    }
    void makeReachable() { setReachable(true); }
    test::StateLog states;
};

TEST(OnRoadLocationNode, ALockedLocationUnlocksOnceItsLockTimeHasPassed) {
    refptr<RecordingLocation> location(new RecordingLocation());
    location->setLockTimeOnAppear(500);
    location->makeReachable();
    location->setWorkState(GORW_LOCKED);
    // 300 and 200 add up to exactly 500, which does not yet exceed the lock time. The one further
    // unit brings the clock to 501 and opens the lock.
    location->update(300);
    location->update(200);
    EXPECT_EQ(location->getWorkState(), GORW_LOCKED) << "the lock holds until its time is exceeded";
    location->update(1);
    EXPECT_EQ(location->getWorkState(), GORW_AVAILABLE);
    EXPECT_EQ(location->states, test::StateLog{"FirstOnRoad"});

    // Unlocking has already made the location first on the road, so setting the flag to true again
    // plays nothing. Only the change to false adds an entry to the log.
    location->setFirstOnRoad(true);
    location->setFirstOnRoad(false);
    EXPECT_EQ(location->states, (test::StateLog{"FirstOnRoad", "FirstOnRoadOff"})) << "only changes are played";

    // A stage that is not active holds the clock.
    location->setWorkState(GORW_LOCKED);
    location->setStageActive(false);
    // The time passed is far beyond the lock time of 500, so only the inactive stage can be
    // keeping the location locked.
    location->update(10000);
    EXPECT_EQ(location->getWorkState(), GORW_LOCKED);
}

TEST(OnRoadLocationNode, AFinishedLocationWaitsThenFadesOut) {
    // Declared before the level, and so destroyed after it, because the level is given the address
    // of this local.
    GGlobalConfig global;
    global.TimeToHideAfterBuilt = 100;
    global.HidingAfterBuiltTime = 400;
    refptr<GGameLevelScene> level(new GGameLevelScene());
    level->setGlobalConfig(&global);
    refptr<GOnRoadLocationNode> location(new GOnRoadLocationNode());
    location->setLevel(level.get());
    location->setConfiguration(onRoadRecord().get());
    location->setWorkState(GORW_DONE);

    struct SStep {
        u32 elapsed;
        u32 alpha;
    };
    // The first two updates use up the wait of 100 without exceeding it, and the third starts the
    // fade. From then on each alpha reflects the fade time gathered by earlier updates, not the
    // current one: 50 of 400 gives 255 * 350 / 400 = 223, then 100 gives 191, 200 gives 127, 300
    // gives 63 and 400 gives 0. Fractions are cut off.
    const SStep steps[] = {{50, 255}, {50, 255}, {50, 255}, {50, 223}, {100, 191}, {100, 127}, {100, 63}, {100, 0}};
    for (const SStep& step : steps) {
        location->update(step.elapsed);
        EXPECT_EQ(location->getTintColor().getAlpha(), step.alpha) << "after " << step.elapsed;
    }
    EXPECT_TRUE(location->isHideDone());
    location->setLevel(nullptr);

    // A configuration that keeps finished objects never fades them.
    refptr<GBuildingConfiguration> keep = onRoadRecord();
    // onRoadRecord leaves this flag at its default, and the location above faded with that
    // default, so it has to be switched off explicitly.
    keep->HideAfterBuilt = false;
    refptr<GOnRoadLocationNode> kept(new GOnRoadLocationNode());
    kept->setConfiguration(keep.get());
    kept->setWorkState(GORW_DONE);
    kept->update(5000);
    EXPECT_EQ(kept->getTintColor().getAlpha(), 255u);
    EXPECT_FALSE(kept->isHideDone());
}

TEST(OnRoadLocationNode, MissingActionStatesFallBackToTheRoundBefore) {
    // Within the first round a missing state falls back to the number before it. In later rounds
    // it falls back to the same number one round earlier. Followed repeatedly, Action3_1 leads to
    // Action2_1 and then to Action1_1.
    const std::pair<const char*, const char*> cases[] = {
        {"Action1_2", "Action1_1"},
        {"Action1_4", "Action1_3"},
        {"Action2_1", "Action1_1"},
        {"Action2_4", "Action1_4"},
        {"Action3_1", "Action2_1"},
        {"Action3_4", "Action2_4"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(GOnRoadLocationNode::actionStateFallback(SNameId(row.first)), SNameId(row.second)) << row.first;
    // The chain must end somewhere: the first state of the first round has no substitute, and the
    // empty name says so. Names outside this pattern are left to the base class's rule, as the
    // next check shows.
    EXPECT_TRUE(GOnRoadLocationNode::actionStateFallback(SNameId("Action1_1")).isEmpty());
    EXPECT_EQ(GOnRoadLocationNode::actionStateFallback(SNameId("Hover")), ControlNode::fallbackState(SNameId("Hover")));
}

TEST(OnRoadLocationNode, AppearingPlaysItsLooksAndLocksAnAvailableLocation) {
    refptr<RecordingLocation> location(new RecordingLocation());
    location->setName(SNameId("Ruin"));
    location->appear();
    // Stops before the indexing below if the count is wrong. The order of the log matters too: the
    // look is set first, then the appearing is played, then the activation.
    ASSERT_EQ(location->states.size(), 3u);
    const std::string look = location->states[0];
    // The look is the location's name with a number from 1 to 3. Any of the three is accepted,
    // since the test does not control which one is chosen.
    EXPECT_TRUE(look == "Ruin1" || look == "Ruin2" || look == "Ruin3") << look;
    EXPECT_EQ(location->states[1], "Appear");
    EXPECT_EQ(location->states[2], "Activate");
    EXPECT_EQ(location->getWorkState(), GORW_LOCKED);
    location->update(1);
    EXPECT_EQ(location->getWorkState(), GORW_AVAILABLE) << "a lock time of 0 ends with the first tick";

    // Only an available location is locked by appearing. One that is already done must keep its
    // state, or it would become workable again after the lock ran out.
    location->setWorkState(GORW_DONE);
    location->appear();
    EXPECT_EQ(location->getWorkState(), GORW_DONE);
}

TEST(OnRoadLocationNode, ActivationWaitsUntilItsDelayHasRunOut) {
    refptr<RecordingLocation> location(new RecordingLocation());
    location->setCanBeHit(false);
    location->scheduleActivation(100);
    // Two updates of 60 already pass the delay of 100, yet the activation is still pending. It
    // happens in the first update that finds the delay used up by earlier ones, so even an update
    // of 1 is enough to trigger it.
    location->update(60);
    location->update(60);
    EXPECT_TRUE(location->isActivationPending());
    EXPECT_FALSE(location->canBeHit());
    location->update(1);
    EXPECT_FALSE(location->isActivationPending());
    EXPECT_TRUE(location->canBeHit());
    EXPECT_EQ(location->states, test::StateLog{"Activate"});
}

TEST(OnRoadLocationNode, EachStepEndsItsWorkAndTheLastCompletesTheLocation) {
    refptr<GOnRoadLocationNode> location = readLocation("<string Name=\"BuildingStateName\" Value=\"A;B;C\" />\n");
    // The steps that remain after the first and second round. Steps are taken from the back, so A
    // goes first and leaves C, B, and then B goes and leaves C.
    const std::vector<std::vector<std::string>> left = {{"C", "B"}, {"C"}};
    for (const std::vector<std::string>& steps : left) {
        location->setWorkState(GORW_STEP_FINISHED);
        location->update(10);
        EXPECT_EQ(location->getWorkState(), GORW_AVAILABLE) << "each step needs its own click";
        EXPECT_EQ(names(location->getPendingSteps()), steps);
        // The departure clock is set anew after each finished step, not just after the last one.
        EXPECT_EQ(location->getDepartureClock(), GOnRoadLocationNode::kDepartureClockAfterWork);
    }
    // Removing the last step leaves nothing to wait for, so the same state now leads on to
    // completion instead of back to available.
    location->setWorkState(GORW_STEP_FINISHED);
    location->update(10);
    EXPECT_EQ(location->getWorkState(), GORW_COMPLETING);
    EXPECT_TRUE(location->getPendingSteps().empty());
}

TEST(OnRoadLocationNode, AnInfiniteLocationRespawnsWithItsInitialStoreAndSteps) {
    refptr<GOnRoadLocationNode> location = readLocation("<bool Name=\"InfiniteMode\" Value=\"true\" />\n"
                                                        "<string Name=\"BuildingStateName\" Value=\"A;B\" />\n");
    refptr<GBuildingConfiguration> record = onRoadRecord();
    record->RewindTime = 1000;
    location->setConfiguration(record.get());
    // Two rounds, one for each of the steps A and B, bring the location to its end through the
    // regular path.
    for (int step = 0; step < 2; ++step) {
        location->setWorkState(GORW_STEP_FINISHED);
        location->update(10);
    }
    EXPECT_EQ(location->getWorkState(), GORW_COMPLETING);
    EXPECT_TRUE(location->getPendingSteps().empty());
    // The store is emptied and the location hidden by hand, so that the checks after the respawn
    // prove both were restored and not merely left as they were.
    location->getResourceAmounts().clear();
    location->setVisible(false);
    location->setWorkState(GORW_AWAITING_RESPAWN);
    // The respawn comes as soon as the full 1000 is reached: 999 is too early and one more is
    // enough. This differs from the lock time, which has to be exceeded.
    location->update(999);
    EXPECT_EQ(location->getWorkState(), GORW_AWAITING_RESPAWN);
    location->update(1);
    EXPECT_EQ(location->getWorkState(), GORW_AVAILABLE);
    // The store returns to the initial 5 Materials, and the steps are rebuilt from the stored
    // state names, again with the first one to run at the back.
    EXPECT_EQ(entries(location->getResourceAmounts()), (std::map<std::string, s32>{{"Materials", 5}}));
    EXPECT_EQ(names(location->getPendingSteps()), (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(location->isVisible());
    EXPECT_EQ(location->getCondition(), GBC_NORMAL);
}

// A level that keeps the resources of every finished location it hears of.
class TakenLevel : public GGameLevelScene {
public:
    bool onEvent(CEvent* event) override {
        if (auto* taken = eventCast<GEventOnRoadMaterialsTaken>(event)) {
            locations.push_back(taken->Location);
            // The amounts are turned into a separate map while the event is being handled, so
            // later changes to the location's resources cannot alter what was recorded.
            resources.push_back(entries(taken->Resources));
            return true;
        }
        // Other events keep their normal handling in the level, so the recording does not change
        // how the rest behaves.
        return GGameLevelScene::onEvent(event);
    }
    std::vector<GOnRoadLocationNode*> locations;
    std::vector<std::map<std::string, s32>> resources;
};

TEST(OnRoadLocationNode, CompletingFinishesTheLocationAndTellsTheLevel) {
    refptr<TakenLevel> level(new TakenLevel());
    refptr<RecordingLocation> location(new RecordingLocation());
    location->setLevel(level.get());
    // The property is set by hand because readLocation creates a plain location, while this test
    // needs the one that records its states.
    CProperties properties;
    properties.setString("BuiltStateName", "Cleared");
    location->readProperties(properties);
    // The event carries these reported resources and not the current store, because workers may
    // already have carried the store away by the time the location is finished.
    location->setReportedResources(test::amounts({{Gold, 3}}));
    location->setWorkState(GORW_COMPLETING);
    location->update(10);
    EXPECT_EQ(location->getWorkState(), GORW_DONE);
    EXPECT_EQ(location->getCondition(), GBC_NORMAL);
    EXPECT_FALSE(location->isEnabled());
    EXPECT_FALSE(location->canBeHit());
    // Searches the whole log, since finishing may play other states as well and the position of
    // this one is not part of the rule.
    EXPECT_NE(std::find(location->states.begin(), location->states.end(), "Cleared"), location->states.end());
    ASSERT_EQ(level->locations.size(), 1u);
    EXPECT_EQ(level->locations[0], location.get());
    EXPECT_EQ(level->resources[0], (std::map<std::string, s32>{{"Gold", 3}}));

    // Finishing without notice, as a managed location is, tells nobody.
    refptr<RecordingLocation> managed(new RecordingLocation());
    managed->setLevel(level.get());
    managed->complete(false);
    EXPECT_EQ(managed->getWorkState(), GORW_DONE);
    // The level still knows of just the one location from the first half, so the argument false
    // suppressed the event while the state changed as usual.
    EXPECT_EQ(level->locations.size(), 1u);
    managed->setLevel(nullptr);
    location->setLevel(nullptr);
}

TEST(OnRoadLocationNode, AnInfiniteLocationStaysEnabledWhileItWaitsToRespawn) {
    refptr<GOnRoadLocationNode> location = readLocation("<bool Name=\"InfiniteMode\" Value=\"true\" />\n");
    location->setWorkState(GORW_COMPLETING);
    location->update(10);
    EXPECT_EQ(location->getWorkState(), GORW_AWAITING_RESPAWN);
    // A location that finishes for good is disabled and can no longer be hit. One that will come
    // back keeps both abilities while it waits.
    EXPECT_TRUE(location->isEnabled());
    EXPECT_TRUE(location->canBeHit());
}

TEST(OnRoadLocationNode, ATutorialLedWorkRunsItsTimeOnlyWithoutTutorialFiles) {
    refptr<GOnRoadLocationNode> location(new GOnRoadLocationNode());
    location->setWorkDuration(100);
    location->setWorkState(GORW_TUTORIAL_WORK_STARTED);
    // The 50 of this update is spent on leaving the start state and is not counted as work.
    // Otherwise the next 100 would bring the total to 150 and end the work of 100 too early. As it
    // is, 100 does not exceed the duration and 101 does.
    location->update(50);
    EXPECT_EQ(location->getWorkState(), GORW_TUTORIAL_WORKING) << "the start lasts one update";
    location->update(100);
    EXPECT_EQ(location->getWorkState(), GORW_TUTORIAL_WORKING);
    location->update(1);
    EXPECT_EQ(location->getWorkState(), GORW_TUTORIAL_WORK_DONE);
    location->update(1);
    EXPECT_EQ(location->getWorkState(), GORW_COMPLETING);

    refptr<GOnRoadLocationNode> led = readLocation("<stringw Name=\"TutorialFileName\" Value=\"t.xml\" />\n");
    led->setWorkState(GORW_TUTORIAL_WORKING);
    led->update(100000);
    EXPECT_EQ(led->getWorkState(), GORW_TUTORIAL_WORKING) << "only the tutorial's end moves it on";
    refptr<GEventTutorialFinished> finished(new GEventTutorialFinished());
    // The location reacts but returns false, so the event is not used up and others waiting for
    // the end of the tutorial can still receive it.
    EXPECT_FALSE(led->handleEvent(finished.get())) << "the event travels on";
    EXPECT_EQ(led->getWorkState(), GORW_TUTORIAL_WORK_DONE);
}

TEST(OnRoadLocationNode, AfterATutorialLedWorkTheLocationFinishesOrWaitsForTheRealWork) {
    struct SCase {
        const char* entries;
        bool costs;
        s32 state;
    };
    const char* first = "<stringw Name=\"FirstTutorialFileName\" Value=\"a.xml\" />\n";
    const char* second = "<stringw Name=\"TutorialFileName\" Value=\"b.xml\" />\n";
    // What follows depends on which tutorial led the work and on whether anything is left to pay.
    // Only a first tutorial combined with real costs sends the location back to available; the
    // other combinations go on to completion.
    const std::vector<SCase> cases = {
        {first, true, GORW_AVAILABLE},   // the free first work leaves the real one
        {first, false, GORW_COMPLETING}, // nothing to pay: the first work was all
        {second, true, GORW_COMPLETING},
        {"", true, GORW_COMPLETING},
    };
    for (const SCase& row : cases) {
        refptr<GOnRoadLocationNode> location = readLocation(row.entries);
        // Without a configuration the location has no build costs, which is how the second row
        // gets its case of nothing to pay.
        if (row.costs)
            location->setConfiguration(onRoadRecord().get());
        location->setWorkState(GORW_TUTORIAL_WORK_DONE);
        location->update(10);
        EXPECT_EQ(location->getWorkState(), row.state) << row.entries << row.costs;
    }
}

TEST(OnRoadLocationNode, TheFirstTutorialsWorkerKindIsPutBackForTheRealWork) {
    refptr<GOnRoadLocationNode> location = readLocation("<stringw Name=\"FirstTutorialFileName\" Value=\"a.xml\" "
                                                        "/>\n<stringw Name=\"BuildWorkerName\" Value=\"Player1\" />\n");
    location->setConfiguration(onRoadRecord().get());
    // While the first tutorial runs, the build kind is the tutorial's Player1 and the kind for the
    // real work is kept aside.
    location->setSavedWorkerKind(Worker1);
    location->setWorkState(GORW_TUTORIAL_WORKING);
    refptr<GEventTutorialFinished> finished(new GEventTutorialFinished());
    location->handleEvent(finished.get());
    // The end of the tutorial exchanges the two kinds instead of overwriting one. The update that
    // follows then clears the saved kind and must not exchange them again, or the real work would
    // ask for the tutorial's figure.
    EXPECT_EQ(location->getBuildWorkerKind(), Worker1);
    EXPECT_EQ(location->getSavedWorkerKind(), Player1);
    location->update(10);
    EXPECT_EQ(location->getWorkState(), GORW_AVAILABLE);
    EXPECT_TRUE(location->isFirstTutorialShown());
    EXPECT_EQ(location->getBuildWorkerKind(), Worker1);
    EXPECT_TRUE(location->getSavedWorkerKind().isEmpty());
    EXPECT_FALSE(location->hasPendingTutorial(false));
}

TEST(OnRoadLocationNode, ArrivingWorkersTakeTheStoreUnlessItStaysOnTheRoad) {
    struct SCase {
        const char* entries;
        s32 state;
        bool carries;
    };
    // The store stays put in two cases: when the location spawns its resources on the road, and
    // when the first tutorial leads the work, because the real work is still to come. A later
    // tutorial does not hold it back, and its workers take everything.
    const std::vector<SCase> cases = {
        {"", GORW_AWAITING_WORKERS, true},
        {"<bool Name=\"SpawnResource\" Value=\"true\" />\n", GORW_AWAITING_WORKERS, false},
        {"<stringw Name=\"FirstTutorialFileName\" Value=\"a.xml\" />\n", GORW_TUTORIAL_AWAITING_WORKERS, false},
        {"<stringw Name=\"TutorialFileName\" Value=\"b.xml\" />\n", GORW_TUTORIAL_AWAITING_WORKERS, true},
    };
    for (const SCase& row : cases) {
        test::StateLog log;
        refptr<test::TestWorker> worker(new test::TestWorker(Worker1, &log));
        // The worker arrives carrying something, to show that its load is dropped on arrival. The
        // Food is gone afterwards whether or not the worker picks up the store.
        worker->getResourceAmounts()[Food] = 1;
        refptr<GOnRoadLocationNode> location = readLocation(row.entries);
        location->setConfiguration(onRoadRecord().get());
        location->setWorkState(static_cast<GOnRoadWorkState>(row.state));
        // A worker must be announced before it arrives. Without this call it would be treated like
        // the stranger further down, and no resources would move.
        location->addIncomingWorker(worker.get());
        location->onWorkerArrived(worker.get());
        EXPECT_FALSE(worker->isDispatched()) << row.entries;
        const std::map<std::string, s32> store{{"Materials", 5}};
        const std::map<std::string, s32> none;
        EXPECT_EQ(entries(worker->getResourceAmounts()), row.carries ? store : none) << row.entries;
        EXPECT_EQ(entries(location->getResourceAmounts()), row.carries ? none : store) << row.entries;
        // Parts the location from its worker before both go out of scope at the end of this round.
        location->releaseWorkers(false);
    }

    // A worker that was not sent here takes nothing.
    test::StateLog log;
    refptr<test::TestWorker> stranger(new test::TestWorker(Worker1, &log));
    refptr<GOnRoadLocationNode> location(new GOnRoadLocationNode());
    location->setConfiguration(onRoadRecord().get());
    location->onWorkerArrived(stranger.get());
    EXPECT_TRUE(stranger->getResourceAmounts().empty());
    EXPECT_EQ(entries(location->getResourceAmounts()), (std::map<std::string, s32>{{"Materials", 5}}));
}

TEST(OnRoadLocationNode, ATutorialLedWorkStartsOnceItsWorkersArePresent) {
    test::StateLog log;
    refptr<test::TestWorker> worker(new test::TestWorker(Worker1, &log));
    refptr<GOnRoadLocationNode> location = readLocation("<stringw Name=\"BuildWorkerName\" Value=\"Worker1\" />\n");
    // The number of workers is set directly, since no office sends any in this test. It is the
    // count the location waits for before it starts.
    location->setRequiredWorkerCount(1);
    location->setWorkState(GORW_TUTORIAL_AWAITING_WORKERS);
    location->update(10);
    EXPECT_EQ(location->getWorkState(), GORW_TUTORIAL_AWAITING_WORKERS);
    location->addIncomingWorker(worker.get());
    location->onWorkerArrived(worker.get());
    location->update(10);
    EXPECT_EQ(location->getWorkState(), GORW_TUTORIAL_WORK_STARTED);
    // The worker is told to play its work animation once, at the moment the work starts.
    EXPECT_EQ(worker->WorkAnimations, 1);
    location->releaseWorkers(false);
}

// A main office that records what it is asked to send, and sends it
// when it may.
class AskedOffice : public GObjectNode, public IWorkerDispatcher {
public:
    bool dispatchWorkers(GBuildingNode*, const GResourceAmounts& demand, s32 count, bool, bool) override {
        // The request is recorded before the answer is given, so refused requests are counted
        // along with granted ones.
        demands.push_back(entries(demand));
        counts.push_back(count);
        return sends;
    }
    bool sends = true;
    std::vector<std::map<std::string, s32>> demands;
    std::vector<s32> counts;
};

TEST(OnRoadLocationNode, ARequestedWorkAsksTheOfficeForWorkersLoadedWithTheCosts) {
    refptr<GGameLevelScene> level(new GGameLevelScene());
    refptr<AskedOffice> office(new AskedOffice());
    level->setMainOffice(office.get());
    refptr<RecordingLocation> location(new RecordingLocation());
    location->setLevel(level.get());
    location->setConfiguration(onRoadRecord().get());

    // Reachability is tested before the office is asked, so an unreachable location leaves no
    // trace in the office's records.
    EXPECT_FALSE(location->requestWork()) << "an unreachable location is not worked";
    EXPECT_TRUE(office->counts.empty());

    location->makeReachable();
    office->sends = false;
    EXPECT_FALSE(location->requestWork());
    EXPECT_EQ(location->getWorkState(), GORW_AVAILABLE) << "a refused dispatch changes nothing";

    office->sends = true;
    EXPECT_TRUE(location->requestWork());
    EXPECT_EQ(location->getWorkState(), GORW_AWAITING_WORKERS);
    // Two entries of 3 workers: the refused request and the granted one. The request made while
    // unreachable is not among them.
    EXPECT_EQ(office->counts, (std::vector<s32>{3, 3}));
    // The demand is the build costs, which the workers bring along. The reported resources checked
    // next are the location's own store of 5 Materials, which is what will be announced as taken.
    EXPECT_EQ(office->demands.back(), (std::map<std::string, s32>{{"Gold", 2}, {"Materials", 4}}));
    EXPECT_EQ(entries(location->getReportedResources()), (std::map<std::string, s32>{{"Materials", 5}}));
    // The granted request has moved the location on to awaiting workers, so a second click cannot
    // send another group. The unchanged count below shows that the office was not even asked.
    EXPECT_FALSE(location->requestWork()) << "only an available location takes a request";
    EXPECT_EQ(office->counts.size(), 2u);
    // Undoes both links made at the start, location to level and level to office, before the three
    // objects are released.
    location->setLevel(nullptr);
    level->setMainOffice(nullptr);
}

} // namespace
} // namespace qen
