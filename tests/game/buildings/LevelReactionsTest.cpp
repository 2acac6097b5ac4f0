/*
 * Sends game events to a level and checks what it changes: the offices and places of a stage, the
 * stock, the history, conditions of buildings, modifiers and pauses. SetUp makes the records and
 * builds the tree, and most tests then call prepareFirstStage and often startStage, in that order,
 * before they send the event under test. Events travel through send, whose result tells whether
 * the level took the event (true) or let it go on (false). The nodes record the states they are
 * asked to play, so a test can compare the whole sequence and not just the last look.
 */
#include "core/CEngineServices.h"
#include "core/events/RouteEvent.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CProperties.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GameNameConstants.h"
#include "game/app/events/GEventBuildingRequest.h"
#include "game/buildings/GGameTaskCamp.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/buildings/GOnRoadLocationNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "nodes/PolygonNode.h"
#include "scene/NodeState.h"
#include "scene/SceneManager.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The level's reactions to its stages, groups, objectives, finished work
// and requests, on a level of real buildings built in the test: a common
// group, two stage groups with their main offices, and on-road objects, one
// of them in a group revealed later.

namespace qen {
namespace {

using namespace GameNameConstants;
using test::addNamed;
using test::nameOf;
using test::StateLog;

// A node of the class that records the states it plays ("name@depth").
template <class Base>
class StateRecording : public Base {
public:
    explicit StateRecording(const SContentKey& key = SContentKey(), BaseNode* parent = nullptr) : Base(key, parent) {}

    // The entry is made before the base class acts, so a request is recorded even when the node
    // has no such state. The offices rely on this: they are given no states, yet "Place@2" shows
    // up in their logs.
    void setState(SNameId stateId, StateFallback fallback, s32 depth) override {
        States.push_back(nameOf(stateId) + "@" + std::to_string(depth));
        Base::setState(stateId, fallback, depth);
    }
    StateLog States;
};

// A building that keeps the reachability the test gives it and records the
// resource piles it is handed.
class ReactionBuilding : public StateRecording<GBuildingNode> {
public:
    using StateRecording::StateRecording;

    // Puts the test's value in place of a computed one. Changing ReachableInTest alone has no
    // effect until this is called.
    void updateReachability() override { setReachable(ReachableInTest); }
    // Creates nothing itself. The returned value tells the level whether the pile was taken, and a
    // refused pile is removed again.
    bool spawnRandomResource(GBuildingNode* pickup, f32 fraction) override {
        Piles.push_back(pickup);
        PileFraction = fraction;
        return TakesPiles;
    }

    bool ReachableInTest = true;
    bool TakesPiles = true;
    // Plain pointers that keep nothing alive: after a refused pile only the number of entries may
    // be used, not the node.
    std::vector<GBuildingNode*> Piles;
    f32 PileFraction = -1.f;
};

// bindDisplay is made public here because the fixture calls it itself once the office is
// configured.
class ReactionOffice : public StateRecording<GMajorOfficeNode> {
public:
    using GMajorOfficeNode::bindDisplay;
    using StateRecording::StateRecording;
};

using ReactionLocation = StateRecording<GOnRoadLocationNode>;

// The "Scene" node, recording the states it enters itself.
class ReactionScene : public BaseNode {
public:
    explicit ReactionScene(const SContentKey& key = SContentKey(), BaseNode* parent = nullptr)
        : BaseNode(key, parent) {}
    // Only the states the scene enters itself are recorded, which is how the tests see the scene
    // switch to the stage's name.
    void setOwnState(SNameId stateId, StateFallback fallback, SNameId reportedId) override {
        OwnStates.push_back(nameOf(stateId));
        BaseNode::setOwnState(stateId, fallback, reportedId);
    }
    StateLog OwnStates;
};

// Counts the events of one type offered to the node it listens at.
class GameEventCounter : public IEventHandler {
public:
    explicit GameEventCounter(u32 type) : Type(type) {}
    // Returns false, so the node it listens at still gets the event.
    bool onEvent(CEvent* event) override {
        Count += event->getTypeId() == Type ? 1 : 0;
        return false;
    }
    u32 Type;
    int Count = 0;
};

// The level's objective as far as the level reads it.
class StageGroupsObjective : public ILevelObjective {
public:
    void activate() override {}
    bool update(bool) override {
        ++Updates;
        return true;
    }
    // The count follows Groups, so a test that adds or removes a group changes the number of
    // stages with it.
    u32 getStageCount() const override { return Groups.size(); }
    core::array<SNameId> getStageBuildingsGroups() const override { return Groups; }
    const core::array<s32>& getStageTimes() const override { return Times; }
    s32 getTotalTimeSeconds() const override { return 0; }

    // Changing this list is not enough: the test must pass the objective to setLevelObjective
    // again before the level's list of stage offices follows.
    core::array<SNameId> Groups;
    core::array<s32> Times;
    int Updates = 0;
};

// The node holds its own reference after addState, so the one from creation is released here;
// otherwise the state would never be freed.
void addState(BaseNode* node, const char* name) {
    NodeState* state = new NodeState(SNameId(name));
    node->addState(state);
    state->releaseRef();
}

// The level matters to the tests: 0, as for the shed, means not built yet, which keeps a place
// from breaking or burning.
core::refptr<GBuildingConfiguration> configuration(const char* name, GBuildingKind kind, s32 level) {
    core::refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
    record->Name = SNameId(name);
    record->Kind = kind;
    record->Level = level;
    return record;
}

// Takes over the event and releases it on return, so the caller must not touch it afterwards. A
// test that needs to read an event later, such as the building query, holds it in its own refptr
// and calls handleEvent directly.
template <class E>
bool send(GGameLevelScene* level, E* event) {
    core::refptr<E> held(event);
    return RouteEvent(level, ERM_BUBBLE, event);
}

class LevelReactionsTest : public testing::Test {
protected:
    // The templates have to be there before buildLevel, which looks up each building's record by
    // its template name. The objective is only made, not given to the level, so that a test can
    // change its groups first.
    void SetUp() override {
        Objects = core::refptr<GObjectsConfiguration>(new GObjectsConfiguration());
        for (const auto& record : {configuration("BuildingPlace", GBK_OTHER, 0),
                                   configuration("House", GBK_PRODUCE, 1),
                                   configuration("Shed", GBK_PRODUCE, 0),
                                   configuration("Tower", GBK_OTHER, 1),
                                   configuration("Office", GBK_MAJOR_OFFICE, 1),
                                   configuration("Rock", GBK_ON_ROAD, 1)})
            Objects->BuildingTemplates[record->Name] = record;
        core::refptr<GWorkerDescription> worker(new GWorkerDescription());
        Objects->WorkerDescriptions[Worker1] = worker;
        Configuration = core::refptr<GLevelConfiguration>(new GLevelConfiguration());
        Configuration->WorkersName = Worker1;
        Configuration->WorkersCount = 3;
        // The places of this group take part in each stage: the well stays in the active places
        // when the second stage replaces the first.
        Configuration->CommonBuildingGroup = SNameId("Common");
        buildLevel();
        Objective = core::refptr<StageGroupsObjective>(new StageGroupsObjective());
        Objective->Groups.push_back(SNameId("Stage1"));
        Objective->Groups.push_back(SNameId("Stage2"));
    }

    // The level's tree, bound and configured (which takes the re-entry
    // from the active profile).
    void buildLevel() {
        // Calling this again replaces the whole level and sets all the node pointers below anew; a
        // pointer copied from the earlier tree must not be used any more.
        Level = core::refptr<GGameLevelScene>(new GGameLevelScene());
        Scene = addNamed<ReactionScene>(Level.get(), "Scene");
        addState(Scene, "S1");
        addState(Scene, "S2");
        BaseNode* buildings = addNamed<ControlNode>(Scene, "Buildings");
        BaseNode* common = addNamed(buildings, "Common");
        Well = place(common, "Well", "House");
        BaseNode* first = addNamed(buildings, "Stage1");
        Office1 = office(first, "Office1");
        Mill = place(first, "Mill", "House");
        Bakery = place(first, "Bakery", "House");
        Barn = place(first, "Barn", "House");
        Shed = place(first, "Shed", "Shed");
        Tower = place(first, "Tower", "Tower");
        BaseNode* second = addNamed(buildings, "Stage2");
        Office2 = office(second, "Office2");
        Farm = place(second, "Farm", "House");

        OnRoad = addNamed(Scene, "OnRoadLocations");
        Rock = location(OnRoad, "Rock");
        // A group inside the on-road locations starts hidden together with its content, until
        // revealGroups or an event names it.
        BaseNode* later = addNamed(OnRoad, "Later");
        Crate = location(later, "Crate");
        Sign = addNamed(later, "Sign");

        Level->afterLoad();
        Level->setObjectsConfiguration(Objects.get());
        Level->setLevelConfiguration(Configuration.get());
        // The cast is used without a check, so an object added to the tree that is not a
        // GBuildingNode would crash here. The sign is a plain node and does not appear among the
        // objects.
        for (GObjectNode* object : Level->getAllObjects()) {
            auto* building = dynamic_cast<GBuildingNode*>(object);
            building->setConfiguration(Objects->findBuildingTemplate(building->getTemplateName()));
            building->setCondition(GBC_NORMAL);
        }
        Office1->bindDisplay();
        Office2->bindDisplay();
    }

    // Sets only the name of the template; buildLevel assigns the record itself after loading.
    ReactionBuilding* place(BaseNode* group, const char* name, const char* type) {
        auto* building = addNamed<ReactionBuilding>(group, name);
        building->setTemplateName(SNameId(type));
        return building;
    }
    ReactionOffice* office(BaseNode* group, const char* name) {
        auto* node = addNamed<ReactionOffice>(group, name);
        node->setTemplateName(SNameId("Office"));
        addNamed(node, "CharacterContainer");
        return node;
    }
    // Both locations use the template "Rock", so the crate also shows up in the history with the
    // building type Rock.
    ReactionLocation* location(BaseNode* parent, const char* name) {
        auto* node = addNamed<ReactionLocation>(parent, name);
        node->setTemplateName(SNameId("Rock"));
        return node;
    }

    // The first stage prepared (the level is not re-entered: its
    // stagecoach brings the characters).
    void prepareFirstStage(bool expanding = true, bool compress = true) {
        // Setting the objective makes the offices play their packed-up state. Skipping it when it
        // is already set keeps that from being recorded twice.
        if (Level->getLevelObjective() != Objective.get())
            Level->setLevelObjective(Objective.get());
        Level->startLevel();
        auto* prepared = new GEventStagePrepared();
        prepared->StageName = SNameId("S1");
        prepared->BuildingsGroup = SNameId("Stage1");
        prepared->FirstStage = true;
        prepared->ExpandingMajorOffice = expanding;
        prepared->CompressMajorOffice = compress;
        EXPECT_FALSE(send(Level.get(), prepared));
    }
    // Index 0 means "S1" and any other index "S2". The amounts are passed on as a pointer, so they
    // must live until the call returns; null means the stage brings none.
    void startStage(s32 index, const GResourceAmounts* init = nullptr, SNameId craftGnome = SNameId()) {
        auto* started = new GEventStageStarted();
        started->StageName = SNameId(index == 0 ? "S1" : "S2");
        started->StageIndex = index;
        started->TimeLimitMs = 60000;
        started->InitResources = init;
        started->CraftGnome = craftGnome;
        EXPECT_FALSE(send(Level.get(), started));
    }

    // A missing object is written as "null", so that a gap in a list can be compared like any
    // name.
    static std::vector<std::string> names(const core::array<GObjectNode*>& objects) {
        std::vector<std::string> result;
        for (const GObjectNode* object : objects)
            result.push_back(object ? nameOf(object->getName()) : std::string("null"));
        return result;
    }

    core::refptr<GObjectsConfiguration> Objects;
    core::refptr<GLevelConfiguration> Configuration;
    core::refptr<GGameLevelScene> Level;
    core::refptr<StageGroupsObjective> Objective;
    // The tree owns the nodes; these pointers are good only as long as Level holds the tree they
    // came from.
    ReactionScene* Scene = nullptr;
    ReactionBuilding* Well = nullptr;
    ReactionOffice* Office1 = nullptr;
    ReactionBuilding* Mill = nullptr;
    ReactionBuilding* Bakery = nullptr;
    ReactionBuilding* Barn = nullptr;
    ReactionBuilding* Shed = nullptr;
    ReactionBuilding* Tower = nullptr;
    ReactionOffice* Office2 = nullptr;
    ReactionBuilding* Farm = nullptr;
    BaseNode* OnRoad = nullptr;
    ReactionLocation* Rock = nullptr;
    ReactionLocation* Crate = nullptr;
    BaseNode* Sign = nullptr;
};

// --- Stages -----------------------------------------------------------------------------

TEST_F(LevelReactionsTest, TheObjectiveGivesEachStageItsOfficeWaitingPackedUp) {
    Level->setLevelObjective(Objective.get());
    EXPECT_EQ(names(Level->getStageOffices()), (std::vector<std::string>{"Office1", "Office2"}));
    EXPECT_EQ(Office1->States, (StateLog{"Place@2"}));
    EXPECT_EQ(Office2->States, (StateLog{"Place@2"}));
    EXPECT_FALSE(Office1->isExpanded());
    // The first stage's office becomes the main office as soon as the objective is set, before a
    // stage is prepared.
    EXPECT_EQ(Level->getMainOffice(), Office1);
    // A stage group without an office holds a null place in the list.
    Objective->Groups.push_back(SNameId("Common"));
    Level->setLevelObjective(Objective.get());
    EXPECT_EQ(names(Level->getStageOffices()), (std::vector<std::string>{"Office1", "Office2", "null"}));
}

TEST_F(LevelReactionsTest, APreparedStageTakesItsPlacesAndOfficeAndWaitsForTheStagecoachInItsState) {
    prepareFirstStage();
    EXPECT_TRUE(Level->isStageRunning());
    // The common group comes first, then the stage's own group in the order of the tree. The
    // second stage's places and the on-road objects are not among them.
    EXPECT_EQ(names(Level->getActivePlaces()),
              (std::vector<std::string>{"Well", "Office1", "Mill", "Bakery", "Barn", "Shed", "Tower"}));
    EXPECT_EQ(Level->getMainOffice(), Office1);
    // The three come from WorkersCount in the configuration.
    EXPECT_EQ(Office1->residentCount(Worker1), 3);
    // The stage expands its office: it stays packed up for the stagecoach.
    EXPECT_EQ(Office1->States.back(), "Place@2");
    EXPECT_FALSE(Office1->isExpanded());
    EXPECT_TRUE(Level->isStagecoachStarted());
    // The stage is running but held: the level stays paused and not ready while the stagecoach is
    // on its way.
    EXPECT_TRUE(Level->isPaused());
    EXPECT_FALSE(Level->isStageReady());
    EXPECT_EQ(Scene->OwnStates, (StateLog{"S1"}));

    startStage(0);
    // The rock needs a state of this name, or the request to enter it before the stage starts
    // could not be seen.
    addState(Rock, "Ready");
    auto* next = new GEventStagePrepared();
    next->StageName = SNameId("S2");
    next->BuildingsGroup = SNameId("Stage2");
    next->ExpandingMajorOffice = false;
    // The named on-road objects take the state before the stage starts.
    next->PreStartLocations.push_back(SNameId("Rock"));
    next->PreStartState = SNameId("Ready");
    send(Level.get(), next);
    ASSERT_NE(Rock->getCurrentState(), nullptr);
    EXPECT_EQ(Rock->getCurrentState(), Rock->findState(SNameId("Ready")));
    EXPECT_EQ(Level->getMainOffice(), Office2);
    // The next office gets as many main workers as the last one had.
    EXPECT_EQ(Office2->residentCount(Worker1), 3);
    // This stage does not expand its office, so it stands unpacked at once instead of waiting in
    // "Place".
    EXPECT_EQ(Office2->States.back(), "Normal@2");
    EXPECT_TRUE(Office2->isExpanded());
    // The places of the stage before leave it and cannot be hit.
    EXPECT_FALSE(Mill->isStageActive());
    EXPECT_FALSE(Mill->canBeHit());
    EXPECT_EQ(names(Level->getActivePlaces()), (std::vector<std::string>{"Well", "Office2", "Farm"}));
}

TEST_F(LevelReactionsTest, AStartedStageSetsTheStockFromItsStartingAmountsAndMakesThePlacesHittable) {
    // Three different cases for the starting amounts below: gold is replaced, stone is set to 0,
    // and food is not mentioned.
    Level->addStock(test::amounts({{Gold, 50}, {Stone, 7}, {Food, 2}}));
    prepareFirstStage();
    EXPECT_FALSE(Mill->canBeHit());
    // The amulet is held by an object of the level and is also configured as a collected item. The
    // ring is only configured and held by nobody, so the stage ends up with one recipe.
    Rock->getResourceAmounts()[SNameId("Amulet")] = 1;
    Configuration->CollectedItems[SNameId("Amulet")] = GCollectedItemConfig();
    Configuration->CollectedItems[SNameId("Ring")] = GCollectedItemConfig();
    const GResourceAmounts init = test::amounts({{Gold, 10}, {Stone, 0}});
    // Set beforehand to show that starting a stage clears it.
    Level->setStageCompletedFlag(true);
    startStage(0, &init, SNameId("Rock"));

    // Set, not added; an amount of 0 empties the resource; others stay.
    EXPECT_EQ(Level->getStockAmount(Gold), 10);
    EXPECT_EQ(Level->getStockAmount(Stone), 0);
    EXPECT_EQ(Level->getStockAmount(Food), 2);
    EXPECT_TRUE(Mill->canBeHit());
    EXPECT_EQ(Level->getStageIndex(), 0);
    EXPECT_FALSE(Level->isStageCompleted());
    // The name given with the stage is resolved to the node on the road.
    EXPECT_EQ(Level->getCraftGnome(), Rock);
    ASSERT_EQ(Level->getStageRecipes().size(), 1u);
    EXPECT_EQ(Level->getStageRecipes()[0], SNameId("Amulet"));
}

TEST_F(LevelReactionsTest, TheLastStagesUserObjectiveCompressesTheOfficeOrLeavesAtOnce) {
    prepareFirstStage(true, true);
    startStage(0);
    auto* done = new GEventObjectiveCompleted();
    done->ObjectiveName = SNameId("UserStageCompleteObjective");
    send(Level.get(), done);
    EXPECT_TRUE(Level->isClockStopped());
    // The compressing task tells the level at once.
    EXPECT_EQ(Office1->getCondition(), GBC_BUSY);
    ASSERT_NE(Office1->getRunningTask(), nullptr);
    EXPECT_EQ(Office1->getRunningTask()->className(), core::stringw(L"GGameTaskCompressing"));
    // Finishing begins while the office is still busy compressing, but the final departure has to
    // wait.
    EXPECT_TRUE(Level->isStageFinishing());
    EXPECT_FALSE(Level->isFinalDepartureDone());

    // A last stage that does not compress its office leaves for the
    // destination at once; without one the departure is over.
    Objective->Groups.erase(1);
    Level->setLevelObjective(Objective.get());
    // With the second group gone, the stage with index 0 is the last one.
    auto* again = new GEventStagePrepared();
    again->StageName = SNameId("S1");
    again->BuildingsGroup = SNameId("Stage1");
    again->CompressMajorOffice = false;
    send(Level.get(), again);
    startStage(0);
    auto* last = new GEventObjectiveCompleted();
    last->ObjectiveName = SNameId("UserStageCompleteObjective");
    send(Level.get(), last);
    EXPECT_TRUE(Level->isStageFinishing());
    EXPECT_TRUE(Level->isFinalDepartureDone());
    // Both completions carry the same name and both are kept, also across the stage that was
    // prepared between them.
    EXPECT_EQ(Level->getCompletedObjectives().size(), 2u);
}

TEST_F(LevelReactionsTest, TheStageCompleteGroupLocksTheOfficeAndSendsThePlacesHome) {
    prepareFirstStage();
    startStage(0);
    // Every place is made active first, so the inactive ones further down can only result from the
    // group event.
    for (GObjectNode* place : Level->getActivePlaces())
        walkSiteOf(place)->setStageActive(true);
    auto* group = new GEventObjectiveGroupStarted();
    group->GroupName = SNameId("Final");
    group->StageCompleteTutorialGroup = true;
    send(Level.get(), group);
    EXPECT_TRUE(Office1->isClickLock());
    EXPECT_TRUE(Office1->isCharacterJoy());
    // The office is the one place that stays active, but it is locked against clicks and cannot be
    // hit either.
    EXPECT_TRUE(Office1->isStageActive());
    EXPECT_FALSE(Mill->isStageActive());
    EXPECT_FALSE(Mill->canBeHit());
    EXPECT_FALSE(Office1->canBeHit());

    // Puts a record into the history so that completing the group has something to clear.
    Level->addHistoryRecord(GHistoryRecord{EHA_BUILD, SNameId("House"), SNameId("Mill"), 0});
    auto* completed = new GEventObjectiveGroupCompleted();
    send(Level.get(), completed);
    EXPECT_TRUE(Level->getHistory().empty());
    EXPECT_FALSE(Level->isFinalTutorialGroup());
}

TEST_F(LevelReactionsTest, AReenteredLevelSkipsTheFirstVisitAndUnpacksItsOfficeAtOnce) {
    CProfileService* profiles = getDevice()->ProfileService.get();
    ASSERT_NE(profiles, nullptr);
    // A new profile is added at the end of the list, so the last index is the one to activate.
    profiles->addProfile(L"ReactionsTester");
    ASSERT_TRUE(profiles->setActiveProfile(profiles->getProfileCount() - 1));
    // Must be set before buildLevel, because the level reads the flag from the active profile when
    // it is configured.
    profiles->getActiveProfile()->setBool("IsLevelLastScene", true);
    buildLevel();
    ASSERT_TRUE(Level->isReentered());

    // The starting characters and the player come at once.
    Configuration->InitPersonages.push_back(GPersonageCount{SNameId("CharacterTroll1"), 1});
    Configuration->Player = SNameId("Player1");
    Level->setLevelObjective(Objective.get());
    EXPECT_EQ(Office1->residentCount(SNameId("CharacterTroll1")), 1);
    EXPECT_EQ(Office1->residentCount(SNameId("Player1")), 1);
    // The same call first packs the office up and then unpacks it, without waiting for a stage.
    EXPECT_EQ(Office1->States, (StateLog{"Place@2", "Normal@1"}));
    EXPECT_TRUE(Office1->isExpanded());
    // Even with an expanding office the stage is ready at once: no pause and no stagecoach, unlike
    // on a first visit.
    prepareFirstStage(true, true);
    EXPECT_TRUE(Level->isStageReady());
    EXPECT_FALSE(Level->isPaused());
    EXPECT_FALSE(Level->isStagecoachStarted());
    EXPECT_EQ(Office1->States.back(), "Normal@2");
    EXPECT_TRUE(Office1->isExpanded());
    // Removes the profile again, so that levels built by later tests do not count as re-entered.
    profiles->deleteProfile(profiles->getProfileCount() - 1);
}

// The limit is 1000 ms. The elapsed times are multiples of the 20 ms step, so 1020 is the smallest
// time past it.
struct SStageResultCase {
    const char* Name;
    s32 ElapsedMs;
    bool ClockOn;
    bool WithoutTime;
    bool InTime;
};

TEST_F(LevelReactionsTest, ACompletedStageRecordsWhetherItWasFinishedInTime) {
    const SStageResultCase cases[] = {
        {"at the limit", 1000, true, false, true},
        {"late", 1020, true, false, false},
        {"late without the level clock", 1020, false, false, true},
        {"a stage without time", 5000, true, true, true},
    };
    for (const SStageResultCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // With the level clock off, or for a stage without time, going over the limit does not
        // count as late.
        Configuration->IsClockOn = test.ClockOn;
        auto* started = new GEventStageStarted();
        started->StageIndex = 0;
        started->TimeLimitMs = 1000;
        started->WithoutTime = test.WithoutTime;
        send(Level.get(), started);
        Level->setClockStopped(false);
        // 1000 ms make 50 updates and end exactly at the limit, which is still in time; 1020 make
        // 51 and are late.
        for (s32 elapsed = 0; elapsed < test.ElapsedMs; elapsed += 20)
            Level->update(20);
        auto* completed = new GEventStageCompleted();
        completed->TimeLimitMs = 1000;
        send(Level.get(), completed);
        EXPECT_FALSE(Level->isStageRunning());
        ASSERT_FALSE(Level->getStageResults().empty());
        // Results are appended from case to case, so only the last entry belongs to this one.
        EXPECT_EQ(Level->getStageResults()[Level->getStageResults().size() - 1], test.InTime);
        // The next stage's clock starts from nothing.
        send(Level.get(), new GEventStagePrepared());
    }
}

TEST_F(LevelReactionsTest, ACompletedObjectivePlaysBuiltHidesAndReveals) {
    prepareFirstStage();
    auto* done = new GEventObjectiveCompleted();
    // One event asks for everything at once. The rock is shown and is to be built and hidden; the
    // crate is still in a hidden group that the same event reveals.
    done->ObjectiveName = SNameId("Clear");
    done->OnRoadsForBuiltState = "Rock; Crate";
    done->BuiltToHistory = true;
    done->AppearGroup = L"Later";
    done->ObjectsToHide = L"Rock";
    EXPECT_FALSE(send(Level.get(), done));
    // Both play their built look; only the shown one counts as built.
    EXPECT_EQ(Rock->States.front(), "Built@1");
    EXPECT_EQ(Crate->States.front(), "Built@1");
    // Only the rock is recorded, so the built states are played before the group is revealed and
    // before the rock is hidden.
    ASSERT_EQ(Level->getHistory().size(), 1u);
    EXPECT_EQ(Level->getHistory()[0].Place, SNameId("Rock"));
    EXPECT_FALSE(Rock->isVisible());
    EXPECT_TRUE(Crate->isVisible());
    EXPECT_TRUE(Level->hasCompletedObjective(SNameId("Clear")));
}

TEST_F(LevelReactionsTest, TheStageCompleteGroupAndThePromptSetWhichPlacesTakePart) {
    prepareFirstStage();
    startStage(0);
    auto* group = new GEventObjectiveGroupStarted();
    group->StageCompleteTutorialGroup = true;
    send(Level.get(), group);
    EXPECT_FALSE(Mill->isStageActive());
    // Dismissing the prompt brings every place of the stage back.
    EXPECT_TRUE(send(Level.get(), new GEventPressClickDismissed()));
    // The dismissal is taken by the level, while the change of objectives below is let through;
    // both still change which places are active.
    EXPECT_TRUE(Mill->isStageActive());
    // While the group runs, each change of the objectives sends them home
    // again.
    EXPECT_FALSE(send(Level.get(), new GEventObjectivesChanged()));
    EXPECT_FALSE(Mill->isStageActive());
    EXPECT_TRUE(Office1->isStageActive());
}

TEST_F(LevelReactionsTest, TheEndOfStageModifiersHoldWhileTheCompletedStagesLastGroupRuns) {
    GGlobalConfig global;
    global.endStageModifiers.push_back(core::refptr<GLevelModifier>(GLevelModifier::create(L"GoldM")));
    // The value of GoldM is 1 by default, so 3 shows that the modifier is applied.
    global.endStageModifiers[0]->setValue(3.f);
    Level->setGlobalConfig(&global);
    prepareFirstStage();
    startStage(0);
    auto* group = new GEventObjectiveGroupStarted();
    group->StageCompleteTutorialGroup = true;
    send(Level.get(), group);
    const SLevelModifierValues& values = Configuration->ModifierValues;
    // The running group alone is not enough; the stage must be completed as well.
    EXPECT_FLOAT_EQ(values.GoldM, 1.f);

    // The level's children hear that the next stage was asked for.
    GameEventCounter heard(GET_NEXT_STAGE_REQUESTED);
    Mill->addPreHandler(&heard);
    // Applies the modifiers at once and passes the request for the next stage down to the
    // children, which is why a handler at the mill hears it.
    Level->setStageCompleted(true);
    Mill->removePreHandler(&heard);
    EXPECT_EQ(heard.Count, 1);
    EXPECT_TRUE(Level->isStageCompleted());
    EXPECT_FLOAT_EQ(values.GoldM, 3.f);
    // Once the stage finishes they no longer apply.
    Level->setStageFinishing(true);
    // The values are computed anew here, and the finishing flag now keeps the end-of-stage
    // modifiers out.
    Level->applyLevelModifiers();
    EXPECT_FLOAT_EQ(values.GoldM, 1.f);
    // The configuration is local to this test and the level outlives it, so the level is detached
    // from it first.
    Level->setGlobalConfig(nullptr);
}

// --- Finished work ------------------------------------------------------------------------

TEST_F(LevelReactionsTest, FinishedWorkGoesIntoTheHistoryAndRestartsTheRunningTime) {
    prepareFirstStage();
    // Any value but 0 will do: it shows that finished work starts the running time again.
    Mill->setRunningTime(50000);
    auto* built = new GEventBuildingCompleted();
    built->Place = Mill;
    EXPECT_FALSE(send(Level.get(), built));
    EXPECT_EQ(Mill->getRunningTime(), 0);

    Bakery->setCondition(GBC_BROKEN);
    Bakery->setRunningTime(50000);
    auto* repaired = new GEventBuildingRepaired();
    repaired->Place = Bakery;
    send(Level.get(), repaired);
    EXPECT_EQ(Bakery->getCondition(), GBC_NORMAL);
    EXPECT_EQ(Bakery->getRunningTime(), 0);

    auto* out = new GEventFirePutOut();
    out->Place = Barn;
    send(Level.get(), out);

    // Materials and gold each get a record with their amount, the stone gets none, and a last
    // record marks the rock itself as done.
    auto* taken = new GEventOnRoadMaterialsTaken();
    taken->Place = Rock;
    taken->Resources = test::amounts({{Materials, 5}, {Gold, 3}, {Stone, 4}});
    EXPECT_FALSE(send(Level.get(), taken));
    // Work that names no building is taken and changes nothing.
    EXPECT_TRUE(send(Level.get(), new GEventBuildingCompleted()));
    // The mill is a building but not an on-road location, so the event is taken without a record.
    auto* notOnRoad = new GEventOnRoadMaterialsTaken();
    notOnRoad->Place = Mill;
    EXPECT_TRUE(send(Level.get(), notOnRoad));

    std::vector<std::string> history;
    // Each line reads action, building type, place, amount: "3 Rock Rock 5" is the rock's 5
    // materials.
    for (const GHistoryRecord& record : Level->getHistory())
        history.push_back(std::to_string(record.Action) + " " + nameOf(record.BuildingType) + " " +
                          nameOf(record.Place) + " " + std::to_string(record.Amount));
    EXPECT_EQ(history,
              (std::vector<std::string>{"0 House Mill 0",
                                        "1 House Bakery 0",
                                        "2 House Barn 0",
                                        "3 Rock Rock 5",
                                        "4 Rock Rock 3",
                                        "0 Rock Rock 0"}));
    EXPECT_TRUE(Level->isStockChanged());
}

TEST_F(LevelReactionsTest, TakenWorkRevealsItsGroupAndCompletesTheObjectItManages) {
    // The rock is told to reveal the group that holds the crate, to manage the crate, and to lock
    // its road until the rock's own work is taken.
    CProperties properties;
    properties.setStringW("AppearGroupName", L"Later");
    properties.setStringW("ManagedOnRoad", L"Crate");
    properties.setBool("LockRoadForManaged", true);
    Rock->readProperties(properties);
    // Properties without a name must leave the node's name alone, since the managed object and the
    // history are matched by name.
    ASSERT_EQ(Rock->getName(), SNameId("Rock"));
    prepareFirstStage();
    // The stage locks the road the rock manages.
    Crate->setEnabled(true);
    startStage(0);
    // The crate was enabled just before, so it is the start of the stage that disabled it.
    EXPECT_FALSE(Crate->isEnabled());

    auto* taken = new GEventOnRoadMaterialsTaken();
    taken->Place = Rock;
    send(Level.get(), taken);
    EXPECT_TRUE(Crate->isVisible());
    EXPECT_EQ(Crate->getWorkState(), GORW_DONE);
    // Completed, and enabled again because the rock locked its road.
    EXPECT_TRUE(Crate->isEnabled());
    std::vector<std::string> places;
    for (const GHistoryRecord& record : Level->getHistory())
        places.push_back(nameOf(record.Place));
    // The rock's work is recorded, then the managed crate reports its own.
    EXPECT_EQ(places, (std::vector<std::string>{"Rock", "Crate"}));
}

// --- Hiding, revealing and smoke ---------------------------------------------------------------

TEST_F(LevelReactionsTest, HiddenObjectsDisappearAndAGroupIsRevealedOnce) {
    // Having this state decides how an object is hidden: with it the object plays its leaving and
    // is only disabled, without it the object vanishes at once, as the crate does below.
    addState(Rock, "Disappear");
    // A name that matches no object is skipped, just like the unknown group further down.
    Level->hideObjects("Rock; Nobody");
    // It plays its disappearing and stays visible for it.
    EXPECT_TRUE(Rock->isVisible());
    EXPECT_FALSE(Rock->isEnabled());

    EXPECT_FALSE(Crate->isVisible());
    EXPECT_FALSE(Sign->isVisible());
    Level->revealGroups("Later;Nowhere");
    EXPECT_TRUE(Crate->isVisible());
    EXPECT_TRUE(Crate->isEnabled());
    EXPECT_TRUE(Sign->isVisible());
    // A plain node of the group is shown again but cannot be hit.
    EXPECT_FALSE(Sign->canBeHit());
    EXPECT_EQ(names(Level->getOnRoadLocations()), (std::vector<std::string>{"Rock", "Crate"}));
    // The group keeps its entry, but the list in it is now empty. That is why a second reveal
    // leaves the crate hidden and does not list it twice.
    EXPECT_EQ(Level->getHiddenOnRoadByGroup().find(SNameId("Later"))->getValue().size(), 0u);

    // Without a state to disappear with, the object is hidden at once.
    Level->hideObjects("Crate");
    EXPECT_FALSE(Crate->isVisible());
    EXPECT_FALSE(Crate->isEnabled());
    // Hidden by hand, to show that the second reveal does not bring back the group's plain nodes
    // either.
    Sign->setVisible(false);
    Level->revealGroups("Later");
    EXPECT_FALSE(Crate->isVisible());
    EXPECT_FALSE(Sign->isVisible());
    EXPECT_EQ(Level->getOnRoadLocations().size(), 2u);
}

TEST_F(LevelReactionsTest, ARevealedPickupJoinsThePickupsUntilTheNextStageClearsThem) {
    // The template and the pick-up flag together put the crate into the resource pickups instead
    // of the on-road locations.
    Crate->setTemplateName(SNameId("OnRoadGold"));
    Crate->setPickUp(true);
    // Taken now, because starting the stage removes the crate from the tree and its pointer may no
    // longer be used after that.
    BaseNode* group = Crate->getParent();
    Level->revealGroups("Later");
    EXPECT_EQ(names(Level->getOnRoadLocations()), (std::vector<std::string>{"Rock"}));
    EXPECT_EQ(names(Level->getResourcePickups()), (std::vector<std::string>{"Crate"}));
    const u32 before = group->getChildren().size();
    startStage(0);
    EXPECT_TRUE(Level->getResourcePickups().empty());
    EXPECT_EQ(group->getChildren().size(), before - 1);
}

TEST_F(LevelReactionsTest, AnObjectUnderAnotherObjectsSmokeCannotBeHitUntilTheSmokeIsDone) {
    prepareFirstStage();
    // The mill's centre (110, 110) lies in the smoke the rock puts over
    // (90..130, 90..130); the bakery's (210, 110) does not.
    Mill->setPosition(core::vector3df(100.f, 100.f, 0.f));
    Mill->setBounds(core::vector3df(20.f, 20.f, 0.f));
    Bakery->setPosition(core::vector3df(200.f, 100.f, 0.f));
    Bakery->setBounds(core::vector3df(20.f, 20.f, 0.f));
    Rock->setPosition(core::vector3df(90.f, 90.f, 0.f));
    auto* smoke = addNamed<PolygonNode>(Rock, "Smoke");
    core::array<core::vector2df> square;
    for (const core::vector2df& corner : {core::vector2df(0.f, 0.f),
                                          core::vector2df(40.f, 0.f),
                                          core::vector2df(40.f, 40.f),
                                          core::vector2df(0.f, 40.f)})
        square.push_back(corner);
    smoke->setVertices(square);
    // The positions were changed by hand, so the absolute ones are brought up to date before the
    // smoke is compared with the centres of the buildings.
    Level->updateAbsoluteTransform();

    Level->updateHittability();
    EXPECT_FALSE(Mill->canBeHit());
    EXPECT_TRUE(Bakery->canBeHit());
    // An object is not blocked by its own smoke.
    EXPECT_TRUE(Rock->canBeHit());

    // Finished work ends the smoke's effect, though the smoke node is still in the tree.
    Rock->setWorkState(GORW_DONE);
    Level->updateHittability();
    EXPECT_TRUE(Mill->canBeHit());
}

// --- Requests ---------------------------------------------------------------------------------

struct SBreakCase {
    const char* Name;
    u32 Seed;
    bool Fire;
    // An empty list does not restrict the choice. When both lists are filled a building must match
    // both, and the candidates keep the level's order: asked for "Bakery", "Mill", the level still
    // lists the mill first.
    std::vector<const char*> Types;
    std::vector<const char*> Places;
    // The candidates in the order the level lists them.
    std::vector<const char*> Candidates;
};

TEST_F(LevelReactionsTest, BreaksAndFiresPickOneStandingProductionBuildingOfTheStageBySeed) {
    prepareFirstStage();
    Well->setCondition(GBC_FOREIGN);
    // All of them get enough running time, so a building that is passed over is passed over for
    // another reason.
    Mill->setRunningTime(10000);
    Bakery->setRunningTime(10000);
    Barn->setRunningTime(10000);
    Shed->setRunningTime(10000);
    Tower->setRunningTime(10000);
    Farm->setRunningTime(10000);
    Well->setRunningTime(10000);
    const std::vector<ReactionBuilding*> all{Well, Mill, Bakery, Barn, Shed, Tower, Farm};

    // Never: the foreign well, the unbuilt shed, the tower that produces
    // nothing, and the farm of the stage to come.
    const SBreakCase cases[] = {
        {"any", 1, false, {}, {}, {"Mill", "Bakery", "Barn"}},
        {"any on fire", 7, true, {}, {}, {"Mill", "Bakery", "Barn"}},
        {"another seed", 12345, false, {}, {}, {"Mill", "Bakery", "Barn"}},
        {"by place", 3, true, {}, {"Barn", "Farm", "Well"}, {"Barn"}},
        {"by type", 5, false, {"House"}, {"Bakery", "Mill"}, {"Mill", "Bakery"}},
        {"no match", 9, false, {"Tower"}, {}, {}},
    };
    CRandomGenerator* random = CEngineServices::instance()->getRandomGenerator();
    for (const SBreakCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // The case before left one building broken or on fire, which would no longer be a
        // candidate.
        for (ReactionBuilding* building : all)
            building->setCondition(building == Well ? GBC_FOREIGN : GBC_NORMAL);
        random->seed(test.Seed);
        // A copy taken after seeding and before the request: it yields the same next number
        // without using it up. The prediction holds only while the level draws exactly one number
        // for its choice.
        CRandomGenerator predicted = *random;
        // Both branches are cast to the common base, because the two event types differ and the
        // conditional needs one type.
        auto* request = test.Fire ? static_cast<GEventBuildingRequest*>(new GEventFireBuildingRequest())
                                  : static_cast<GEventBuildingRequest*>(new GEventBreakBuildingRequest());
        for (const char* type : test.Types)
            request->BuildingTypes.push_back(SNameId(type));
        for (const char* name : test.Places)
            request->PlaceNames.push_back(SNameId(name));
        EXPECT_TRUE(send(Level.get(), request));

        std::vector<std::string> changed;
        for (ReactionBuilding* building : all)
            if (building->getCondition() != (building == Well ? GBC_FOREIGN : GBC_NORMAL))
                changed.push_back(nameOf(building->getName()) + " " + std::to_string(building->getCondition()));
        if (test.Candidates.empty()) {
            EXPECT_TRUE(changed.empty());
            continue;
        }
        // The drawn number modulo the count of candidates gives the index; with three candidates a
        // draw of 7 would pick index 1, the bakery.
        const u32 index = predicted.nextMWC() % test.Candidates.size();
        // The number behind the name is the condition, 3 for a fire and 2 for a break. Comparing
        // the whole list also proves that no second building changed.
        EXPECT_EQ(changed, (std::vector<std::string>{std::string(test.Candidates[index]) + (test.Fire ? " 3" : " 2")}));
    }

    // The running time must exceed 9999 ms.
    for (ReactionBuilding* building : all)
        building->setCondition(building == Well ? GBC_FOREIGN : GBC_NORMAL);
    // Lowers just the three buildings that could be chosen so far, so no candidate remains.
    Mill->setRunningTime(9999);
    Bakery->setRunningTime(9999);
    Barn->setRunningTime(9999);
    EXPECT_TRUE(send(Level.get(), new GEventBreakBuildingRequest()));
    for (ReactionBuilding* building : {Mill, Bakery, Barn})
        EXPECT_EQ(building->getCondition(), GBC_NORMAL);
}

TEST_F(LevelReactionsTest, BreaksAndFiresWaitForTheirModifierSwitches) {
    prepareFirstStage();
    // The mill gets enough running time to be chosen, so only the switch can keep it normal.
    Mill->setRunningTime(20000);
    for (ReactionBuilding* building : {Bakery, Barn})
        building->setRunningTime(0);
    // A modifier request with the value 0 turns the switch off before the break or the fire is
    // asked for. Both events are taken by the level even when nothing happens.
    auto request = [this](const char* modifier, bool fire) {
        auto* off = new GEventLevelModifierRequest();
        off->Modifier = SNameId(modifier);
        off->Value = 0.f;
        EXPECT_TRUE(send(Level.get(), off));
        return send(Level.get(),
                    fire ? static_cast<CEvent*>(new GEventFireBuildingRequest())
                         : static_cast<CEvent*>(new GEventBreakBuildingRequest()));
    };
    EXPECT_TRUE(request("CanBuildingsBroke", false));
    EXPECT_EQ(Mill->getCondition(), GBC_NORMAL);
    EXPECT_TRUE(request("CanBuildingsFire", true));
    EXPECT_EQ(Mill->getCondition(), GBC_NORMAL);
}

TEST_F(LevelReactionsTest, ModifierRequestsAreRecomputedWithTheStandingBuildingsModifiers) {
    prepareFirstStage();
    core::refptr<GLevelModifierList> mill(new GLevelModifierList());
    mill->Modifiers.push_back(core::refptr<GLevelModifier>(GLevelModifier::create(L"BuildTimeM")));
    mill->Modifiers[0]->setValue(3.f);
    // The mill gets a record of its own; adding the modifier to the shared "House" template would
    // have applied it to the bakery, the barn and the others too.
    core::refptr<GBuildingConfiguration> record = configuration("House", GBK_PRODUCE, 1);
    record->LevelModifiers = mill;
    Mill->setConfiguration(record.get());
    SLevelModifierValues& values = Configuration->ModifierValues;

    auto request = [this](const char* modifier, f32 value) {
        auto* event = new GEventLevelModifierRequest();
        event->Modifier = SNameId(modifier);
        event->Value = value;
        return send(Level.get(), event);
    };
    // Written directly, without a request behind it, so it is lost when the values are computed
    // again.
    values.GoldM = 5.f;
    // No modifier of that name: nothing is added, but the values are
    // recomputed from their defaults.
    EXPECT_TRUE(request("NoSuchModifier", 2.f));
    EXPECT_TRUE(Level->getModifierRequests().getModifiers().empty());
    EXPECT_FLOAT_EQ(values.GoldM, 1.f);
    EXPECT_FLOAT_EQ(values.BuildTimeM, 3.f);

    EXPECT_TRUE(request("BuildTimeM", 2.f));
    // The request and the building multiply: 2 x 3 = 6.
    EXPECT_FLOAT_EQ(values.BuildTimeM, 6.f);
    // A second request of the kind replaces the first.
    EXPECT_TRUE(request("BuildTimeM", 0.5f));
    // 0.5 x 3 = 1.5; had the first request stayed, the result would be 3.
    EXPECT_FLOAT_EQ(values.BuildTimeM, 1.5f);
    // A busy mill contributes nothing.
    Mill->setCondition(GBC_BUSY);
    EXPECT_TRUE(request("GoldM", 2.f));
    // Only the request's 0.5 is left, and it still holds beside the new request for gold.
    EXPECT_FLOAT_EQ(values.BuildTimeM, 0.5f);
    EXPECT_FLOAT_EQ(values.GoldM, 2.f);

    // Switching fire off puts out the burning buildings of the stage.
    Bakery->setCondition(GBC_ON_FIRE);
    Farm->setCondition(GBC_ON_FIRE);
    Barn->setCondition(GBC_BROKEN);
    EXPECT_TRUE(request("CanBuildingsFire", 0.f));
    // The fire ends in the normal condition here, not in the broken one that fire fighting leaves.
    // The farm belongs to the other stage and goes on burning, and the broken barn is not touched.
    EXPECT_EQ(Bakery->getCondition(), GBC_NORMAL);
    EXPECT_EQ(Barn->getCondition(), GBC_BROKEN);
    EXPECT_EQ(Farm->getCondition(), GBC_ON_FIRE);
}

TEST_F(LevelReactionsTest, AResourcePileGoesToAReachableIdleProductionBuilding) {
    prepareFirstStage();
    // Leaves the mill as the one possible receiver: the shed is not built and the tower produces
    // nothing.
    for (ReactionBuilding* building : {Bakery, Barn, Well})
        building->ReachableInTest = false;
    Level->rebuildWalkCosts();
    // Carries the flags set above over into the buildings, since the level looks at the stored
    // reachability.
    for (GObjectNode* place : Level->getActivePlaces())
        walkSiteOf(place)->updateReachability();
    GResourceRanges ranges;
    ranges[Gold] = SIntRange{2, 4};
    ranges[Stone] = SIntRange{1, 1};
    // The first argument names the template of the pile, the ranges give the amount of each
    // resource.
    auto pile = [this, &ranges]() {
        auto* request = new GEventResourcesRequest(SNameId("Rock"), ranges, SFloatRange{1.f, 2.f});
        return send(Level.get(), request);
    };
    EXPECT_TRUE(pile());
    ASSERT_EQ(Mill->Piles.size(), 1u);
    EXPECT_FLOAT_EQ(Mill->PileFraction, 0.5f);
    GBuildingNode* made = Mill->Piles[0];
    // The pile is a new node among the on-road locations, with the record of its template and the
    // level already set when the building receives it.
    EXPECT_EQ(made->getParent(), OnRoad);
    EXPECT_EQ(made->getTemplateName(), SNameId("Rock"));
    EXPECT_EQ(made->getConfiguration(), Objects->findBuildingTemplate(SNameId("Rock")));
    EXPECT_EQ(made->getLevel(), Level.get());
    const s32 gold = made->getResourceAmounts()[Gold];
    // Both ends of a range can be drawn, so {2, 4} gives 2, 3 or 4, and {1, 1} is always 1.
    EXPECT_GE(gold, 2);
    EXPECT_LE(gold, 4);
    EXPECT_EQ(made->getResourceAmounts()[Stone], 1);

    // A pile the building does not take is not left behind.
    Mill->TakesPiles = false;
    const u32 children = OnRoad->getChildren().size();
    EXPECT_TRUE(pile());
    // The building was asked a second time, but its refusal leaves the number of children as it
    // was.
    EXPECT_EQ(Mill->Piles.size(), 2u);
    EXPECT_EQ(OnRoad->getChildren().size(), children);
    // Nobody reachable and idle: nothing.
    Mill->setCondition(GBC_BROKEN);
    EXPECT_TRUE(pile());
    EXPECT_EQ(Mill->Piles.size(), 2u);
}

TEST_F(LevelReactionsTest, PauseAndTimeStopRequestsHoldTheLevelAndItsScheduler) {
    // The level gets its scheduler by being the scene of a manager.
    core::refptr<SceneManager> manager(new SceneManager());
    manager->setScene(Level.get());
    CScheduler* scheduler = Level->SceneNode::getScheduler();
    ASSERT_NE(scheduler, nullptr);

    core::refptr<GEventPauseRequest> pause(new GEventPauseRequest());
    pause->Pause = true;
    // The level lets the request go on to the windows above it.
    EXPECT_FALSE(Level->handleEvent(pause.get()));
    EXPECT_TRUE(Level->isPaused());
    EXPECT_TRUE(Level->isModalPause());
    EXPECT_FALSE(scheduler->isEnabled());
    // While a window pauses the level, nothing else enables the scheduler.
    Level->setSchedulerEnabled(true);
    EXPECT_FALSE(scheduler->isEnabled());

    // A request made without further settings has Pause false and so ends the pause; the time stop
    // below works the same way.
    send(Level.get(), new GEventPauseRequest());
    EXPECT_FALSE(Level->isPaused());
    EXPECT_FALSE(Level->isModalPause());
    EXPECT_TRUE(scheduler->isEnabled());

    core::refptr<GEventTimeStopRequest> stop(new GEventTimeStopRequest());
    stop->Stop = true;
    EXPECT_FALSE(Level->handleEvent(stop.get()));
    EXPECT_TRUE(Level->isTimeStopRequested());
    send(Level.get(), new GEventTimeStopRequest());
    EXPECT_FALSE(Level->isTimeStopRequested());
    // The manager is local while the level belongs to the fixture, so the two are separated before
    // the manager goes away.
    manager->setScene(nullptr);
}

TEST_F(LevelReactionsTest, TheBuildingQueryAsksTheWorkingPlacesTypes) {
    prepareFirstStage();
    core::refptr<GEventBuildingExistsQuery> query(new GEventBuildingExistsQuery());
    query->BuildingTypes.push_back(SNameId("Tower"));
    EXPECT_TRUE(Level->handleEvent(query.get()));
    EXPECT_TRUE(query->Answer);
    // "Rock" exists in the level, but only as an on-road object, which is not one of the working
    // places. The query is used again with Answer still true, so the level has to write the false
    // itself.
    query->BuildingTypes[0] = SNameId("Rock");
    EXPECT_TRUE(Level->handleEvent(query.get()));
    EXPECT_FALSE(query->Answer);
}

} // namespace
} // namespace qen
