/*
 * Exercises the stagecoach node through its two kinds of visit: an arrival, which creates
 * characters in the level, and a relocation, which moves residents from one office to the next.
 * Steps inside a visit advance only through update calls, and a visit ends when a
 * GEventDilizhansLeave reaches the node. The first fixture places stagecoaches by hand and reads
 * the outcome from office doubles, the marker layer and level flags. The second lets
 * spawnStagecoach choose target, source and kind of visit from the stage group and stage index.
 */
#include "game/level/GDilizhansNode.h"

#include "core/events/RouteEvent.h"
#include "core/refptr.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GLevelConfiguration.h"
#include "game/level/GWorkerNode.h"
#include "game/level/events/GameEvents.h"
#include "scene/SceneManager.h"

#include "game/level/LevelSceneTestSupport.h"
#include "game/level/LevelTestSupport.h"
#include "game/level/WorkerSiteDouble.h"

#include <gtest/gtest.h>

#include <string>

namespace qen {
namespace {

using namespace test;

const SNameId kPlayer("Player1");
const SNameId kTroll("CharacterTroll1");
const SNameId kWizard("CharacterWizard1");

class DilizhansNodeTest : public testing::Test, public LevelSceneFixture {
protected:
    // The scene is put under the manager before the office is added. The assertions return from
    // here on failure, so the members below them can still be null afterwards.
    void SetUp() override {
        level =
            loadLevel(L"levels/level1/Level.qscn",
                      node("GGameLevelScene", "Level", "", node("BaseNode", "Scene", "", node("GWGridNode", "WGrid"))));
        ASSERT_TRUE(level);
        ASSERT_TRUE(level->getSecondMarkerLayer());
        manager = core::refptr<SceneManager>(new SceneManager());
        manager->setScene(level.get());
        level->setGlobalConfig(&config);
        office = addNamed<TestOffice>(level->getSceneNode(), "Office");
        level->setMainOffice(office);
    }

    // The level goes at the manager's next tick, with the events it posted
    // (each holds the level) delivered.
    void TearDown() override {
        // Null when an assertion in SetUp failed before the manager was created.
        if (manager) {
            manager->setScene(nullptr);
            manager->tick(0);
        }
    }

    // Gives the level one character of each listed kind. An empty list still installs a
    // configuration, just one without InitPersonages. The order of the list is kept in
    // InitPersonages but does not decide who appears first: the case "both" lists the troll before
    // the wizard and expects the wizard first.
    void startLevelWith(std::initializer_list<SNameId> personages) {
        core::refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
        for (SNameId kind : personages) {
            GPersonageCount personage;
            personage.Template = kind;
            personage.Count = 1;
            configuration->InitPersonages.push_back(personage);
        }
        level->setLevelConfiguration(configuration.get());
    }

    // The coach becomes a direct child of the level, beside the scene node rather than inside it.
    // Being a child does not replace setLevel, which is called separately.
    GDilizhansNode* addStagecoach() {
        auto* coach = addNamed<GDilizhansNode>(level.get(), "Stagecoach");
        coach->setLevel(level.get());
        return coach;
    }

    // The kinds of the characters that appeared, in order.
    std::string spawned() const {
        std::string kinds;
        // Children that are not workers are skipped. Each name is closed by a semicolon, so two
        // characters give "Player1;CharacterWizard1;" and an empty string means that nobody
        // appeared.
        for (BaseNode* child : level->getSecondMarkerLayer()->getChildren())
            if (const auto* worker = nodeCast<GWorkerNode>(child))
                kinds += std::string(worker->getWorkerKind().getName().c_str()) + ";";
        return kinds;
    }

    // Calls the handler directly, without routing through the tree, so only this coach sees the
    // event. The result is true for the event that ends the visit and false for a later one.
    bool leave(GDilizhansNode* coach) {
        core::refptr<GEventDilizhansLeave> event(new GEventDilizhansLeave());
        return coach->handleEvent(event.get());
    }

    // Declared before level and manager and therefore destroyed after them; the level is given its
    // address in SetUp.
    GGlobalConfig config;
    core::refptr<GGameLevelScene> level;
    core::refptr<SceneManager> manager;
    TestOffice* office = nullptr;
};

// The player appears inside startArrival itself, and each further character takes one step of 800
// ms. A missing wizard costs no step: with only a troll configured, the troll appears at 800 ms,
// not at 1600.
TEST_F(DilizhansNodeTest, FirstVisitBringsThePlayerThenTheWizardThenTheTroll) {
    struct SCase {
        const char* name;
        // The list only refers to its elements, which live as long as the cases array initialized
        // in place below. An SCase must not be kept beyond it.
        std::initializer_list<SNameId> personages;
        // Who has appeared at 0, 800 and 1600 ms.
        const char* atStart;
        const char* afterOneStep;
        const char* afterTwoSteps;
        // The timer reads -1 when no step is left, which holds in all three cases by 1600 ms.
        s32 timerAfterTwoSteps;
    };
    const SCase cases[] = {
        {"neither", {}, "Player1;", "Player1;", "Player1;", -1},
        {"both",
         {kTroll, kWizard},
         "Player1;",
         "Player1;CharacterWizard1;",
         "Player1;CharacterWizard1;CharacterTroll1;",
         -1},
        {"troll only", {kTroll}, "Player1;", "Player1;CharacterTroll1;", "Player1;CharacterTroll1;", -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The level is shared by the cases, so characters of the previous one would otherwise show
        // up in spawned().
        level->getSecondMarkerLayer()->removeAllChildren();
        startLevelWith(c.personages);
        GDilizhansNode* coach = addStagecoach();
        coach->startArrival(office, core::vector3df(10.f, 20.f, 0.f));
        EXPECT_TRUE(office->StageActive);
        EXPECT_EQ(spawned(), c.atStart);
        // Stops 1 ms short of the step; the next update(1) completes 800 and brings the next
        // character.
        coach->update(799);
        EXPECT_EQ(spawned(), c.atStart);
        coach->update(1);
        EXPECT_EQ(spawned(), c.afterOneStep);
        coach->update(800);
        EXPECT_EQ(spawned(), c.afterTwoSteps);
        EXPECT_EQ(coach->getStepTimer(), c.timerAfterTwoSteps);
        level->removeChild(coach);
    }
}

// With no extra characters configured, the player alone arrives and is entered in the target
// office's residents.
TEST_F(DilizhansNodeTest, ArrivingCharactersBecomeResidentsAndRideAtStagecoachSpeed) {
    startLevelWith({});
    GDilizhansNode* coach = addStagecoach();
    coach->startArrival(office, core::vector3df(10.f, 20.f, 0.f));
    // Fatal on failure, because the next line indexes the first resident.
    ASSERT_EQ(office->Residents.size(), 1u);
    GWorkerNode* player = office->Residents[0];
    EXPECT_EQ(player->getWorkerKind(), kPlayer);
    EXPECT_EQ(player->getTemplateName(), kPlayer);
    EXPECT_FALSE(player->canBeHit());
    EXPECT_EQ(player->getHome(), office);
    EXPECT_EQ(player->getTarget(), office);
    EXPECT_TRUE(player->isDirect());
    EXPECT_EQ(player->getSpeed(), 250);
    EXPECT_TRUE(player->hasSavedDescription());
}

// A relocation mixes two conditions: the wizard follows the player after 150 ms, but the troll
// waits for the wizard's departure, however much time passes. The moves are recorded by the office
// being left, not by the one being reached.
TEST_F(DilizhansNodeTest, RelocationHandsTheTrollOverOnlyAfterTheWizardLeft) {
    auto* next = addNamed<TestOffice>(level->getSceneNode(), "NextOffice");
    office->ResidentKinds = {kPlayer, kWizard, kTroll};
    GDilizhansNode* coach = addStagecoach();
    // The target comes first, the office being left second.
    coach->startRelocation(next, office);
    EXPECT_TRUE(next->StageActive);
    EXPECT_EQ(office->Moves, "Player1;");
    coach->update(149);
    EXPECT_EQ(office->Moves, "Player1;");
    coach->update(1);
    EXPECT_EQ(office->Moves, "Player1;CharacterWizard1;");
    // More than three times the 150 ms step, so elapsed time alone cannot be what releases the
    // troll.
    coach->update(500); // the wizard has not left yet
    EXPECT_EQ(office->Moves, "Player1;CharacterWizard1;");
    // From here the double names the wizard as departed, and the next update hands the troll over,
    // even though it adds only 20 ms.
    office->DepartedTemplate = kWizard;
    coach->update(20);
    EXPECT_EQ(office->Moves, "Player1;CharacterWizard1;CharacterTroll1;");
    EXPECT_EQ(coach->getStepTimer(), -1);
    EXPECT_EQ(spawned(), ""); // nobody new appears
}

// The end of a visit has exactly one of three outcomes. A target that is no office ends the level,
// but only in the last stage; an office still to be expanded gets an expanding task; everything
// else announces the stage as ready. Only the level's end leaves the game paused.
TEST_F(DilizhansNodeTest, TheVisitEndsOnceWithTheStageReadyTheExpansionOrTheLevelsEnd) {
    struct SCase {
        const char* name;
        bool targetIsOffice;
        bool lastStage;
        bool expanding;
        bool expanded;
        int readyEvents;
        int expandingTasks;
        bool levelEnded;
        bool pausedAfter;
    };
    const SCase cases[] = {
        {"stage ready", true, false, false, false, 1, 0, false, false},
        {"expansion", true, false, true, false, 0, 1, false, false},
        // The office grew already: no task, so the stage is ready at once.
        {"expanded already", true, false, true, true, 1, 0, false, false},
        {"final departure", false, true, false, false, 0, 0, true, true},
        // A place that is no office before the last stage.
        {"no office", false, false, false, false, 1, 0, false, false},
        {"last stage at an office", true, true, false, false, 1, 0, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorkSite* target = c.targetIsOffice ? addNamed<TestOffice>(level->getSceneNode(), "Target")
                                                : addNamed<TestWorkSite>(level->getSceneNode(), "DestinationPoint");
        // Null for a plain work site, whose count of expanding tasks is then taken as 0 below.
        auto* targetOffice = dynamic_cast<TestOffice*>(target);
        if (targetOffice)
            targetOffice->Expanded = c.expanded;
        level->setStageCount(2);
        // With two stages, index 1 is the last one and index 0 is not.
        level->setStageIndex(c.lastStage ? 1 : 0);
        level->setExpandingOffice(c.expanding);
        // The level outlives each case, so the flags that a visit's end may change are set back
        // before the next one.
        level->setFinalDepartureDone(false);
        level->setPaused(true);
        GDilizhansNode* coach = addStagecoach();
        coach->startRelocation(target, office);
        EXPECT_TRUE(leave(coach));
        EXPECT_EQ(target->StageReadyEvents, c.readyEvents);
        EXPECT_EQ(targetOffice ? targetOffice->ExpandingTasks : 0, c.expandingTasks);
        EXPECT_EQ(level->isFinalDepartureDone(), c.levelEnded);
        EXPECT_EQ(level->isPaused(), c.pausedAfter);
        // A later arrival of the hero ends nothing more.
        EXPECT_FALSE(leave(coach));
        // The same numbers as after the first event: a count of 1 must stay 1, not become 2.
        EXPECT_EQ(target->StageReadyEvents, c.readyEvents);
        EXPECT_EQ(targetOffice ? targetOffice->ExpandingTasks : 0, c.expandingTasks);
        // The next case adds a coach and possibly a target under the same names, so both leave the
        // tree first.
        level->removeChild(coach);
        level->getSceneNode()->removeChild(target);
    }
}

// Both stagecoaches stay in the level, so the second routed event reaches the first one too. Its
// visit has already ended, which is why the old office's count stays at 1 while the new office
// gets its own announcement.
TEST_F(DilizhansNodeTest, ATwoStageLevelPlaysThroughWithTheOldStagecoachStillListening) {
    startLevelWith({});
    level->setStageCount(2);
    level->setStageIndex(0);
    level->setPaused(true);
    GDilizhansNode* first = addStagecoach();
    first->startArrival(office, core::vector3df());
    core::refptr<GEventDilizhansLeave> event(new GEventDilizhansLeave());
    // Tunnelling starts at the level and goes down to its children, which is how the coaches
    // receive it here, unlike in leave().
    RouteEvent(level.get(), ERM_TUNNEL, event.get());
    EXPECT_EQ(office->StageReadyEvents, 1);
    EXPECT_FALSE(level->isPaused());

    auto* next = addNamed<TestOffice>(level->getSceneNode(), "NextOffice");
    // This is the last of two stages, yet the target is an office, so the stage becomes ready and
    // the level does not end.
    level->setStageIndex(1);
    level->setPaused(true);
    GDilizhansNode* second = addStagecoach();
    second->startRelocation(next, office);
    RouteEvent(level.get(), ERM_TUNNEL, event.get());
    EXPECT_EQ(office->StageReadyEvents, 1);
    EXPECT_EQ(next->StageReadyEvents, 1);
    EXPECT_FALSE(level->isPaused());
    EXPECT_TRUE(first->isVisitEnded());
    EXPECT_TRUE(second->isVisitEnded());
}

// Counts the stage-ready announcements that bubble up to it.
class StageReadyRecorder : public BaseNode {
public:
    bool handleEvent(CEvent* event) override {
        if (event->getTypeId() == GET_STAGE_READY)
            ++readyEvents;
        // Counting does not consume the event; the base class still decides the result.
        return BaseNode::handleEvent(event);
    }
    int readyEvents = 0;
};

class SpawnStagecoachTest : public DilizhansNodeTest {
protected:
    // Stage1 and Stage2 hold an office each (Stage1's with a source point
    // 5 units right and below), Stage3 only a plain place.
    void SetUp() override {
        DilizhansNodeTest::SetUp();
        BaseNode* buildings = addNamed(level->getSceneNode(), "Buildings");
        first = addNamed<TestOffice>(addNamed(buildings, "Stage1"), "Office1");
        first->setPosition(core::vector3df(100.f, 50.f, 0.f));
        addNamed(first, "SourcePoint")->setPosition(core::vector3df(5.f, 5.f, 0.f));
        second = addNamed<TestOffice>(addNamed(buildings, "Stage2"), "Office2");
        addNamed<TestWorkSite>(addNamed(buildings, "Stage3"), "Shed");
        level->afterLoad();
        // Replaces the office set by the base fixture, so relocations in these tests start from
        // Office1.
        level->setMainOffice(first);
        startLevelWith({});
    }

    // Looks only at the level's direct children, which is where spawnStagecoach puts the coach.
    int stagecoachCount() const {
        int count = 0;
        for (BaseNode* child : level->getChildren())
            count += nodeCast<GDilizhansNode>(child) ? 1 : 0;
        return count;
    }

    TestOffice* first = nullptr;
    TestOffice* second = nullptr;
};

TEST_F(SpawnStagecoachTest, EachStageGetsOneStagecoachAndTheOldOneGoes) {
    // From index -1 the spawn is an arrival that creates a resident; from index 0, further down,
    // it is a relocation with the first office as source.
    level->setStageIndex(-1);
    level->spawnStagecoach(SNameId("Stage1"));
    auto* coach = dynamic_cast<GDilizhansNode*>(level->getStagecoach());
    ASSERT_TRUE(coach);
    EXPECT_EQ(coach->getParent(), level.get());
    EXPECT_TRUE(level->isStagecoachStarted());
    EXPECT_EQ(coach->getTarget(), first);
    EXPECT_EQ(first->ReachabilityUpdates, 1);
    ASSERT_EQ(first->Residents.size(), 1u);
    // The character starts at the source point, whose position is relative to its office: 100 + 5
    // = 105 and 50 + 5 = 55.
    EXPECT_FLOAT_EQ(first->Residents[0]->getPosition().x, 105.f);
    EXPECT_FLOAT_EQ(first->Residents[0]->getPosition().y, 55.f);
    EXPECT_TRUE(leave(coach));
    EXPECT_FALSE(level->isStagecoachStarted());

    // The office of the next stage takes over the running office's look.
    core::refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
    first->Configuration = record.get();
    first->setTemplateName(SNameId("OfficeLook"));
    level->setStageIndex(0);
    level->spawnStagecoach(SNameId("Stage2"));
    EXPECT_EQ(second->Configuration, record.get());
    EXPECT_EQ(second->getTemplateName(), SNameId("OfficeLook"));
    EXPECT_EQ(second->ConvertedWorld, level->getSceneNode());
    auto* next = dynamic_cast<GDilizhansNode*>(level->getStagecoach());
    ASSERT_TRUE(next);
    // The first coach left the level when its successor was spawned; two would be counted
    // otherwise.
    EXPECT_EQ(stagecoachCount(), 1);
    EXPECT_EQ(next->getSource(), first);
    EXPECT_EQ(next->getTarget(), second);
    level->update(20); // ticks the new one only
    // The new timer started from 0 and received the single tick of 20 ms.
    EXPECT_EQ(next->getStepTimer(), 20);
}

// Stage3 exists but holds no office, and Stage9 does not exist at all. Both skip the visit: the
// stage is announced as ready at once and the pause is lifted.
TEST_F(SpawnStagecoachTest, AStageGroupWithoutAnOfficeStartsWithoutAStagecoach) {
    core::refptr<StageReadyRecorder> recorder(new StageReadyRecorder());
    // The announcement bubbles upwards from the level, so the recorder has to be its parent to
    // hear it.
    recorder->addChild(level.get());
    level->setPaused(true);
    for (const char* group : {"Stage3", "Stage9"}) {
        SCOPED_TRACE(group);
        level->spawnStagecoach(SNameId(group));
        EXPECT_EQ(level->getStagecoach(), nullptr);
        EXPECT_EQ(stagecoachCount(), 0);
        EXPECT_FALSE(level->isPaused());
        EXPECT_FALSE(level->isStagecoachStarted());
    }
    EXPECT_EQ(recorder->readyEvents, 2);
    // The recorder goes when the test returns, while the level is still needed by TearDown, so
    // they are separated first.
    recorder->removeChild(level.get());
}

// A default-constructed id asks for the final departure. Without a destination point the level's
// end is reached immediately and no coach is made; with one, a coach sets off from the main office
// and the flag stays false while the visit runs.
TEST_F(SpawnStagecoachTest, TheFinalDepartureGoesToTheDestinationPointIfThereIsOne) {
    level->setStageIndex(1);
    level->spawnStagecoach(SNameId());
    EXPECT_TRUE(level->isFinalDepartureDone());
    EXPECT_EQ(level->getStagecoach(), nullptr);

    // The first spawn set this flag, so it is cleared to show that the second one leaves it alone.
    level->setFinalDepartureDone(false);
    auto* destination = addNamed<TestWorkSite>(level->getBuildingsNode(), "DestinationPoint");
    level->afterLoad();
    level->spawnStagecoach(SNameId());
    auto* coach = dynamic_cast<GDilizhansNode*>(level->getStagecoach());
    ASSERT_TRUE(coach);
    EXPECT_EQ(coach->getTarget(), destination);
    EXPECT_EQ(coach->getSource(), first);
    EXPECT_FALSE(level->isFinalDepartureDone());
}

} // namespace
} // namespace qen
