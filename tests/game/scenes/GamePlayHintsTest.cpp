/*
 * Drives `GGamePlayHints` without a gameplay scene, through a host that hands it a small tree of
 * hint nodes. The nodes record the name of every state they are asked to play, so a test calls a
 * show or hide method and then compares the recorded names, positions and owner. The tests of
 * building hints call the static `describeObjectHint` and look at the content it fills in instead.
 * Each test gets its own host and hints, so records, counts and settings start fresh.
 */
#include "game/scenes/GGamePlayHints.h"

#include "game/app/GBuildingConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/buildings/GOnRoadLocationNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GHintNode.h"
#include "nodes/NineGridSpriteNode.h"
#include "nodes/TextNode.h"
#include "scene/ControlNode.h"
#include "scene/NodeState.h"

#include "game/objectives/ObjectivesTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace qen;
using core::refptr;

namespace {

// Notes the own states it is asked to play; the states named at creation
// exist, so that a played one becomes the current state.
template <class Base>
class Recording : public Base {
public:
    // Each state is created with one reference, which is given up once the node has taken the
    // state. Without a list the node has no states of its own, yet still records what it is asked
    // to play.
    explicit Recording(BaseNode* parent, std::initializer_list<const char*> states = {}) : Base(SContentKey(), parent) {
        for (const char* name : states) {
            auto* state = new NodeState(SNameId(name));
            this->addState(state);
            state->releaseRef();
        }
    }
    void setOwnState(SNameId stateId, StateFallback fallback = nullptr, SNameId reportedId = SNameId()) override {
        // The name is noted before the base class acts, so a request counts even when the node has
        // no state of that name.
        Played.push_back(stateId.getName().c_str());
        Base::setOwnState(stateId, fallback, reportedId);
    }
    // Names in the order of the calls. Nothing empties it but the tests, which clear it before a
    // part they want to look at alone.
    std::vector<std::string> Played;
};

// A location whose reachability the test sets.
class TestLocation : public GOnRoadLocationNode {
public:
    using GOnRoadLocationNode::GOnRoadLocationNode;
    using GOnRoadLocationNode::setReachable;
};

// A building whose reachability the test sets.
class TestHintBuilding : public GBuildingNode {
public:
    using GBuildingNode::GBuildingNode;
    using GBuildingNode::setReachable;
};

// Stands in for the gameplay scene with a hint layer of 800 x 600. It has no menu button, goals
// panel or time bar and answers null for them, so the hints have to work without these.
class TestHintHost : public IGamePlayHintHost {
public:
    TestHintHost() : root(new BaseNode()) {
        layer = test::addNamed(root.get(), "HintNode");
        layer->setBounds(core::vector3df(800.f, 600.f, 0.f));
        // The node joins the layer through its parent argument, so the creation reference can be
        // dropped and the raw pointer stays good as long as the tree does. The other recording
        // nodes follow the same pattern.
        gameHint = new Recording<GHintNode>(layer, {"Appear", "Disappear"});
        gameHint->releaseRef();
        personageHint = new Recording<BaseNode>(layer);
        personageHint->releaseRef();
        // This is the frame of 100 x 60 that the side cases of the personage hint are worked out
        // from.
        test::addNamed(personageHint, "RenderRect")->setBounds(core::vector3df(100.f, 60.f, 0.f));
        inventoryHint = new Recording<BaseNode>(layer);
        inventoryHint->releaseRef();
        test::addNamed<NineGridSpriteNode>(inventoryHint, "Bg");
        // The x of 12 is the text's left margin, and the inventory test expects it on both sides
        // of the background.
        test::addNamed<TextNode>(inventoryHint, "Text")->setPosition(core::vector3df(12.f, 0.f, 0.f));
        pauseText = new Recording<BaseNode>(layer, {"Appear", "Disappear"});
        pauseText->releaseRef();
        // Comes after the whole tree is built, so that the absolute transforms cover every node in
        // it.
        root->updateAbsoluteTransform();
        // The level gets the address of `config`, so a test can still change a limit there after
        // the host is made.
        level.Level->setGlobalConfig(&config);
    }

    GHintNode* getGameHint() override { return gameHint; }
    BaseNode* getHintLayer() override { return layer; }
    BaseNode* getPersonageHint() override { return personageHint; }
    BaseNode* getInventoryHint() override { return inventoryHint; }
    ControlNode* getMenuButton() override { return nullptr; }
    GGameLevelScene* getHintLevel() override { return level.Level.get(); }
    GGoalsPanel* getGoalsPanel() override { return nullptr; }
    BaseNode* getPauseText() override { return pauseText; }
    GProgressBarWithCheckpointsNode* getTimeBar() override { return nullptr; }

    // Owns the tree; the raw node pointers below point into it.
    refptr<BaseNode> root;
    BaseNode* layer = nullptr;
    Recording<GHintNode>* gameHint = nullptr;
    Recording<BaseNode>* personageHint = nullptr;
    Recording<BaseNode>* inventoryHint = nullptr;
    Recording<BaseNode>* pauseText = nullptr;
    test::ObjectivesLevel level;
    GGlobalConfig config;
};

class GamePlayHintsTest : public ::testing::Test {
protected:
    // Declared before `hints`, which is built on it and so must also be destroyed first.
    TestHintHost host;
    GGamePlayHints hints{host};
};

} // namespace

TEST_F(GamePlayHintsTest, TheGameHintAppearsOnceAndDisappearsOnlyWhenSeen) {
    hints.showGameHint();
    hints.showGameHint();
    EXPECT_EQ(host.gameHint->Played, std::vector<std::string>{"Appear"});

    host.gameHint->Played.clear();
    // A full alpha makes the hint count as seen, so hiding it plays "Disappear". The second hide
    // adds nothing.
    host.gameHint->setTintColor(core::color(0xFFFFFFFFu));
    hints.hideGameHint();
    hints.hideGameHint();
    EXPECT_EQ(host.gameHint->Played, std::vector<std::string>{"Disappear"});

    // A hint that cannot be seen yet just forgets its state, so that the
    // next show plays it again.
    host.gameHint->Played.clear();
    hints.showGameHint();
    // With an alpha of zero the hide plays no state and clears the current one. That is why the
    // list at the end holds two "Appear" and no "Disappear" between them.
    host.gameHint->setTintColor(core::color(0x00FFFFFFu));
    hints.hideGameHint();
    EXPECT_EQ(host.gameHint->getCurrentState(), nullptr);
    hints.showGameHint();
    const std::vector<std::string> expected{"Appear", "Appear"};
    EXPECT_EQ(host.gameHint->Played, expected);
}

// Each row puts the location where one side lacks room. At x 10 its centre is 30, and a frame 100
// wide around it would start at -20, so the hint opens to the right. At x 770 the centre is 790
// and the frame would end at 840, past 800, so it opens to the left. At y 30 a frame 60 high would
// start at -30, so it opens downwards.
TEST_F(GamePlayHintsTest, ThePersonageHintOpensTowardsTheSideWithRoom) {
    // Without a main office the hint would not show at all, whatever the location.
    refptr<GMajorOfficeNode> office(new GMajorOfficeNode());
    host.level.Level->setMainOffice(office.get());
    struct Case {
        const char* name;
        core::vector3df at;
        const char* side;
        core::vector3df position;
    };
    // A 40 x 40 location; the hint's frame is 100 x 60, the layer 800 wide.
    const Case cases[] = {
        {"room above", {400.f, 300.f, 0.f}, "Up", {420.f, 300.f, 0.f}},
        {"at the left edge", {10.f, 300.f, 0.f}, "Right", {30.f, 320.f, 0.f}},
        {"at the right edge", {770.f, 300.f, 0.f}, "Left", {770.f, 320.f, 0.f}},
        {"no room above", {400.f, 30.f, 0.f}, "Down", {420.f, 70.f, 0.f}},
    };
    for (const Case& c : cases) {
        refptr<TestLocation> location(new TestLocation(SContentKey(), host.root.get()));
        location->setReachable(true);
        location->setBounds(core::vector3df(40.f, 40.f, 0.f));
        location->setPosition(c.at);
        location->updateAbsoluteTransform();
        // Drops the states of the row before, so that the last two names belong to this row.
        host.personageHint->Played.clear();
        hints.showPersonageHint(location.get(), SNameId());
        // The side and then "Appear" are the last two states. The check has to stop the test,
        // since with fewer names the unsigned index `size() - 2` would wrap round.
        ASSERT_GE(host.personageHint->Played.size(), 2u) << c.name;
        EXPECT_EQ(host.personageHint->Played[host.personageHint->Played.size() - 2], c.side) << c.name;
        EXPECT_EQ(host.personageHint->Played.back(), "Appear") << c.name;
        EXPECT_EQ(host.personageHint->getPosition(), c.position) << c.name;
        EXPECT_TRUE(host.personageHint->canBeHit()) << c.name;
        EXPECT_EQ(hints.getPersonageHintOwner(), location.get()) << c.name;

        // The argument is the object the hint may stay open for: the owner itself leaves it alone,
        // while null closes it and makes it deaf to hits.
        hints.hidePersonageHint(location.get());
        EXPECT_EQ(hints.getPersonageHintOwner(), location.get()) << "its own location keeps it open";
        hints.hidePersonageHint(nullptr);
        EXPECT_EQ(hints.getPersonageHintOwner(), nullptr);
        EXPECT_FALSE(host.personageHint->canBeHit());
        EXPECT_EQ(host.personageHint->Played.back(), "Disappear") << c.name;
        // The root also holds the location, so it is taken out before the next row adds its own.
        location->getParent()->removeChild(location.get());
    }
}

// Each half leaves out just one condition: first the location is reachable and the office missing,
// then the office is there and the location out of reach.
TEST_F(GamePlayHintsTest, ThePersonageHintNeedsAReachableLocationAndAMainOffice) {
    refptr<TestLocation> location(new TestLocation(SContentKey(), host.root.get()));
    location->setReachable(true);
    hints.showPersonageHint(location.get(), SNameId());
    EXPECT_TRUE(host.personageHint->Played.empty()) << "no main office";
    refptr<GMajorOfficeNode> office(new GMajorOfficeNode());
    host.level.Level->setMainOffice(office.get());
    location->setReachable(false);
    hints.showPersonageHint(location.get(), SNameId());
    EXPECT_TRUE(host.personageHint->Played.empty()) << "unreachable";
}

// The character cannot be derived from the button's name by a pattern, as "PersonageHintVarno"
// leads to "Player1". An unknown button gives an empty id.
TEST_F(GamePlayHintsTest, PersonageButtonsNameTheStoryCharacters) {
    EXPECT_EQ(GGamePlayHints::characterOfButton(SNameId("PersonageHintTroll")), SNameId("CharacterTroll1"));
    EXPECT_EQ(GGamePlayHints::characterOfButton(SNameId("PersonageHintVarno")), SNameId("Player1"));
    EXPECT_EQ(GGamePlayHints::characterOfButton(SNameId("PersonageHintWizard")), SNameId("CharacterWizard1"));
    EXPECT_TRUE(GGamePlayHints::characterOfButton(SNameId("Other")).isEmpty());
}

TEST_F(GamePlayHintsTest, TheInventoryHintSitsRightOfItsSlotAndFitsItsText) {
    hints.showInventoryHint(L"Plank", core::vector3df(100.f, 200.f, 4.f), core::vector3df(50.f, 40.f, 0.f));
    // The x is the slot's 100 plus its width of 50, the y lies 10 below the slot's top, and the
    // slot's depth of 4 is kept.
    EXPECT_EQ(host.inventoryHint->getPosition(), core::vector3df(150.f, 210.f, 4.f));
    auto* text = nodeCast<TextNode>(host.inventoryHint->findChildByName(SNameId("Text"), 1));
    EXPECT_EQ(text->getText(), core::stringw(L"Plank"));
    // No font lays no glyphs out: the margins alone.
    EXPECT_EQ(host.inventoryHint->findChildByName(SNameId("Bg"), 1)->getBounds().x, 24.f);
    // This node was made without states, so the record shows the request alone.
    EXPECT_EQ(host.inventoryHint->Played, std::vector<std::string>{"Appear"});
}

// With a limit of 2 the count goes 1, 2, and the third misclick passes the limit and sets it to 0,
// not to 1. The fourth brings it back to 1, so that the explicit reset has something to clear.
TEST_F(GamePlayHintsTest, MisclicksPastTheLimitStartTheCountAgain) {
    host.config.MicroTutorialMisclickLimit = 2;
    hints.countMisclick();
    hints.countMisclick();
    EXPECT_EQ(hints.getMisclicks(), 2);
    hints.countMisclick();
    EXPECT_EQ(hints.getMisclicks(), 0);
    hints.countMisclick();
    hints.resetMisclicks();
    EXPECT_EQ(hints.getMisclicks(), 0);
}

// The second call with the same value must not play the state again, so three calls leave two
// names.
TEST_F(GamePlayHintsTest, ThePauseTextShowsWhileTheTimeStandsStill) {
    hints.updatePauseIndicators(true);
    hints.updatePauseIndicators(true);
    hints.updatePauseIndicators(false);
    const std::vector<std::string> expected{"Appear", "Disappear"};
    EXPECT_EQ(host.pauseText->Played, expected);
}

// The expected costs join the materials of the work with its workers, counted under the worker's
// name. A broken building thus asks for 3 "Materials" and 2 "Worker1", and a foreign one for a
// worker alone.
TEST_F(GamePlayHintsTest, ABuildingsHintShowsTheWorkItCanDoNow) {
    refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
    record->Name = SNameId("Garden1");
    record->Level = 1;
    record->BuildWorkerName = SNameId("Worker1");
    record->Repair.Costs[SNameId("Materials")] = 3;
    record->Repair.Workers = 2;
    record->PutOutFire.Costs[SNameId("Food")] = 1;
    record->PutOutFire.Workers = 3;
    record->Capture.Workers = 1;
    refptr<GBuildingConfiguration> next(new GBuildingConfiguration());
    next->Name = SNameId("Garden2");
    next->Level = 2;
    // The upgrade's price stands in the next level's record, not in the current one. `next` is
    // given no worker name here, and its 2 workers are still expected under "Worker1", the name
    // `record` carries.
    next->Build.Costs[SNameId("Food")] = 2;
    next->Build.Workers = 2;

    struct Case {
        const char* name;
        GBuildingCondition condition;
        bool reachable;
        bool withNext;
        bool items;
        std::map<std::string, s32> costs;
        const wchar_t* text;
        bool arrow;
    };
    const Case cases[] = {
        {"broken", GBC_BROKEN, true, false, true, {{"Materials", 3}, {"Worker1", 2}}, L"Repair", false},
        {"on fire", GBC_ON_FIRE, true, false, true, {{"Food", 1}, {"Worker1", 3}}, L"PutOutFire", true},
        {"foreign", GBC_FOREIGN, true, false, true, {{"Worker1", 1}}, L"Capture", false},
        {"with an upgrade", GBC_NORMAL, true, true, true, {{"Food", 2}, {"Worker1", 2}}, L"Build", false},
        {"nothing to do", GBC_NORMAL, true, false, false, {}, L"", true},
        {"out of reach", GBC_BROKEN, false, false, true, {{"Materials", 3}, {"Worker1", 2}}, L"Repair", true},
    };
    for (const Case& c : cases) {
        // `record` is shared by all rows, so the name is set or emptied on every pass. `next` is
        // registered each time, which leaves this name alone to decide whether there is an
        // upgrade.
        record->NextLevelName = c.withNext ? next->Name : SNameId();
        refptr<GObjectsConfiguration> objects(new GObjectsConfiguration());
        objects->BuildingTemplates[next->Name] = next;
        host.level.Level->setObjectsConfiguration(objects.get());
        refptr<TestHintBuilding> building(new TestHintBuilding());
        building->setLevel(host.level.Level.get());
        building->setConfiguration(record.get());
        building->setCondition(c.condition);
        building->setReachable(c.reachable);

        SObjectHintContent content;
        // A building with nothing to do still has a hint, so the call succeeds for every row;
        // `Items` tells whether there is work to list.
        ASSERT_TRUE(GGamePlayHints::describeObjectHint(*building, nullptr, content)) << c.name;
        EXPECT_EQ(content.Items, c.items) << c.name;
        std::map<std::string, s32> costs;
        // Copied into a standard map, so that the whole set of costs is compared at once and an
        // extra entry fails too.
        for (auto it = content.Costs.getConstIterator(); !it.atEnd(); ++it)
            costs[it->getKey().getName().c_str()] = it->getValue();
        EXPECT_EQ(costs, c.costs) << c.name;
        // Without items the text is not compared, so the empty text in the "nothing to do" row is
        // only a filler.
        if (c.items) {
            EXPECT_EQ(content.Text, core::stringw(c.text)) << c.name;
        }
        EXPECT_EQ(content.Arrow, c.arrow) << c.name;
    }
}

// The building gets neither a level nor a configuration, so being busy has to be enough for the
// answer. The failed description must also keep `showObjectHint` from playing a state on the game
// hint.
TEST_F(GamePlayHintsTest, ABusyBuildingHasNoHint) {
    refptr<TestHintBuilding> building(new TestHintBuilding());
    SObjectHintContent content;
    building->setCondition(GBC_BUSY);
    EXPECT_FALSE(GGamePlayHints::describeObjectHint(*building, nullptr, content));
    hints.showObjectHint(building.get(), false);
    EXPECT_TRUE(host.gameHint->Played.empty());
}
