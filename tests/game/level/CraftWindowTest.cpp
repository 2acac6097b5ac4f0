/*
 * Tests the craft window's rules on nodes put together by hand, without a scene manager. One
 * fixture builds a level with a gnome and a stock, and a hud that owns the window. Tests send
 * objective events to allow items, open the window with the level, and then choose rows, click,
 * drag or tick. Outcomes are read from the window and the stock, and from recording subclasses
 * that log states, game events, gnome orders, sounds and drawn lines. The spider is simulated in
 * units of ten pixels, which the expected numbers of the body and its thread rely on.
 */
#include "game/level/GCraftWindowNode.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "controls/ListNode.h"
#include "controls/events/CEventList.h"
#include "device/CQENDevice.h"
#include "device/events/CEventMouseInput.h"
#include "game/app/GameNameConstants.h"
#include "game/level/ICraftGnome.h"
#include "game/level/events/GameEvents.h"
#include "game/nodes/GSpringBody.h"
#include "nodes/TextNode.h"
#include "scene/CNodeFactory.h"
#include "scene/events/CEventControl.h"

#include "engine/audio/AudioFixtures.h"
#include "game/level/LevelSceneTestSupport.h"
#include "game/level/LevelTestSupport.h"
#include "support/MemoryVideoDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qen {
namespace {

using core::refptr;
using core::vector2df;
using test::amounts;

const SNameId Wood("Wood");
const SNameId Stone("Stone");
const SNameId Gold("Gold");
const SNameId Amulet("Amulet");
const SNameId Ring("Ring");

std::string nameOf(SNameId id) { return id.getName().c_str(); }

// Notes the states a node is asked to play as its own.
template <class Base>
class StateRecorder : public Base {
public:
    using Base::Base;
    // Logs before the base class acts, so a state is noted whether or not the node has it.
    void setOwnState(SNameId stateId, StateFallback fallback, SNameId reportedId) override {
        ownStates.push_back(nameOf(stateId));
        Base::setOwnState(stateId, fallback, reportedId);
    }
    std::vector<std::string> ownStates;
};

// Notes the game events that reach it.
template <class Base>
class EventRecorder : public Base {
public:
    using Base::Base;
    // Game events are noted and then passed on, so the level still reacts to a pause request as it
    // normally would. A pause request lands in both logs: its type id in events and its flag in
    // pauses.
    bool handleEvent(CEvent* event) override {
        if (event->isOfType(EET_GAME)) {
            events.push_back(event->getTypeId());
            if (const auto* pause = eventCast<GEventPauseRequest>(event))
                pauses.push_back(pause->Pause);
        }
        return Base::handleEvent(event);
    }
    std::vector<u32> events;
    std::vector<bool> pauses;
};

// Plays the gnome's part towards the window. It keeps a real resource store, which the window
// fills, but merely writes down the orders it gets.
class TestCraftGnome : public test::TestOnRoadNode, public ICraftGnome {
public:
    using TestOnRoadNode::TestOnRoadNode;
    void takeResources(const GResourceAmounts& taken) override {
        for (auto it = taken.getConstIterator(); !it.atEnd(); ++it)
            getResourceAmounts()[it->getKey()] -= it->getValue();
    }
    void setCraftState(SNameId state, bool force) override {
        // The states pile up as a history, while the force flag is that of the latest call.
        craftStates.push_back(nameOf(state));
        forced = force;
    }
    // Replaces the earlier list, so an empty one shows that the gnome was told nothing can be
    // crafted.
    void setItemsReadyForCrafting(const core::array<SNameId>& items) override { ready = items; }
    void startCraft(SNameId item, s32 amount) override { crafts.push_back({item, amount}); }

    std::vector<std::string> craftStates;
    bool forced = false;
    core::array<SNameId> ready;
    std::vector<GItemAmount> crafts;
};

using RecordingLevel = EventRecorder<GGameLevelScene>;
using RecordingWindow = StateRecorder<GCraftWindowNode>;
using RecordingHud = EventRecorder<StateRecorder<BaseNode>>;

// Registered cues stay with the device's sound manager from one test to the next, and their sounds
// keep a pointer to this journal. A static outlives the single test, so that pointer stays valid.
std::vector<std::string>& cueJournal() {
    static std::vector<std::string> journal;
    return journal;
}

// The cue of a scripted sound that plays until stopped, not playing, and
// the journal emptied.
void registerCue(const SNameId& id) {
    CSoundManager* sounds = getDevice()->SoundManager.get();
    ASSERT_NE(sounds, nullptr);
    // Stopping comes before clearing, so an entry that the stop might write does not leak into the
    // new test.
    sounds->stopCue(id.getId());
    cueJournal().clear();
    // An earlier test may have registered the cue already. It is then used again, since it writes
    // to the same journal.
    if (sounds->findTemplate(id.getId()))
        return;
    refptr<CSoundCue> cue(new CSoundCue(id.getId()));
    cue->addSound(refptr<test::CScriptedSound>(new test::CScriptedSound(nameOf(id), &cueJournal())).get());
    ASSERT_TRUE(sounds->registerCue(cue.get()));
}

// Counts starts alone, by the "play" entries that carry this cue's name.
size_t plays(const SNameId& id) {
    return static_cast<size_t>(std::count(cueJournal().begin(), cueJournal().end(), "play " + nameOf(id)));
}

class LineRecordingDriver : public test::CMemoryVideoDriver {
public:
    struct SLine {
        core::vector2di from;
        core::vector2di to;
        core::color color;
    };
    // Keeps the line instead of drawing it, so ends and colour can be compared exactly.
    void drawLine2D(const core::vector2di& from, const core::vector2di& to, core::color color) override {
        lines.push_back({from, to, color});
    }
    std::vector<SLine> lines;
};

// A level with its craft gnome "Gnome" among the places, two recipes
// (an Amulet of 2 Wood and 1 Stone worth 2, a Ring of 5 Gold) and a stock
// that pays for the Amulet only; and a window under a hud, bound to its
// lists, its close button and its spider hanging 70 pixels below the link
// point.
struct SCraftFixture {
    SCraftFixture() : level(new RecordingLevel()), hud(new RecordingHud()) {
        // The hud takes part in game events, which is where the window's own notices are looked
        // for.
        hud->addCategories(EEC_GAME);
        BaseNode* scene = test::addNamed(level.get(), "Scene");
        BaseNode* buildings = test::addNamed(scene, "Buildings");
        // The gnome hangs below "Scene" and "Buildings" before the level's afterLoad runs, and the
        // level is told its name afterwards.
        gnome = test::addNamed<TestCraftGnome>(buildings, "Gnome");
        level->afterLoad();
        refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
        GCollectedItemConfig amulet;
        amulet.Items.push_back({Wood, 2});
        amulet.Items.push_back({Stone, 1});
        amulet.Value = 2;
        configuration->CollectedItems[Amulet] = amulet;
        GCollectedItemConfig ring;
        // No value is set for the Ring, and a test below finds it counted as 1.
        ring.Items.push_back({Gold, 5});
        configuration->CollectedItems[Ring] = ring;
        level->setLevelConfiguration(configuration.get());
        level->setCraftGnomeName(SNameId("Gnome"));
        // The Amulet is listed with 0, so it has an entry in the stock without being in the
        // inventory's count.
        level->addStock(amounts({{Wood, 3}, {Stone, 1}, {Amulet, 0}}));
        // The level gets the address, so a test can still change the hide time after the fixture
        // is built.
        level->setGlobalConfig(&global);

        window = test::addNamed<RecordingWindow>(hud.get(), "CraftWindow");
        BaseNode* collect = test::addNamed(window, "CollectContainer");
        test::addNamed<ListNode>(collect, "CollectList");
        test::addNamed<ListNode>(collect, "CollectButtonsList");
        BaseNode* recipes = test::addNamed(window, "RecipeContainer");
        test::addNamed<ControlNode>(recipes, "ButtonClose");
        test::addNamed<ListNode>(recipes, "Recipe0");
        test::addNamed<ListNode>(recipes, "Recipe1");
        BaseNode* holder = test::addNamed(window, "PaukHolder");
        // The spider hangs straight below this point, at the same x, so the thread starts out
        // vertical and its length is the difference in y.
        test::addNamed(holder, "PaukLinkPoint")->setPosition(core::vector3df(100.f, 50.f, 0.f));
        // A text node is hit inside its bounds.
        spider = test::addNamed<TextNode>(holder, "Pauk");
        spider->setPosition(core::vector3df(100.f, 120.f, 3.f));
        spider->setBounds(core::vector3df(20.f, 20.f, 0.f));
        // Comes last, because loading is when the window looks up its lists, button and spider and
        // makes the body from the spider's position.
        window->onLoaded();
    }

    // The objectives allow both items.
    void allowItems(const wchar_t* items = L" Ring;\tAmulet\n", bool lockHide = false) {
        refptr<GEventObjectiveGroupStarted> started(new GEventObjectiveGroupStarted());
        started->CollectedItems = items;
        started->LockHideCraftOnTimer = lockHide;
        EXPECT_FALSE(window->onEvent(started.get()));
    }

    // Sends the click a list would report, without pointer input. The window has to tell its lists
    // apart by the sender.
    void chooseRow(const char* listName, s32 row) {
        ListNode* list = nodeCast<ListNode>(window->findChildByName(SNameId(listName)));
        ASSERT_NE(list, nullptr);
        refptr<CEventListItemClicked> chosen(new CEventListItemClicked(list, row, SNameId()));
        EXPECT_FALSE(window->onEvent(chosen.get()));
    }

    // Advances in whole intervals, so a total that is no multiple is rounded up.
    void tick(u32 total) {
        for (u32 done = 0; done < total; done += GCraftWindowNode::kTickIntervalMs)
            window->tick(GCraftWindowNode::kTickIntervalMs);
    }

    // Declared before the level and so destroyed after it, since the level holds its address.
    GGlobalConfig global;
    refptr<RecordingLevel> level;
    refptr<RecordingHud> hud;
    // This pointer and the two below own nothing: the gnome lives as long as the level, the window
    // and its spider as long as the hud.
    TestCraftGnome* gnome = nullptr;
    RecordingWindow* window = nullptr;
    BaseNode* spider = nullptr;
};

TEST(CraftWindow, IsMadeByItsClassNameWithTheLevelClasses) {
    CNodeFactory factory;
    registerLevelNodeClasses(factory);
    refptr<BaseNode> made(factory.createNode(L"GCraftWindowNode", SContentKey()));
    ASSERT_NE(nodeCast<GCraftWindowNode>(made.get()), nullptr);
    EXPECT_TRUE(made->isOfType(2068));
    EXPECT_TRUE(made->isOfType(6));
}

TEST(CraftWindow, BindsItsPartsAndHangsTheSpiderOnOneThread) {
    SCraftFixture f;
    GCraftWindowNode& window = *f.window;
    EXPECT_NE(window.getCollectList(), nullptr);
    EXPECT_NE(window.getButtonsList(), nullptr);
    EXPECT_EQ(window.getRecipeLists().size(), 2u);
    EXPECT_EQ(window.getSpider(), f.spider);
    ASSERT_NE(window.getBody(), nullptr);
    // The spider's 100, 120 divided by ten. The link point at 100, 50 becomes the anchor 10, 5 in
    // the same way.
    EXPECT_EQ(window.getBody()->Position, vector2df(10.f, 12.f));
    EXPECT_EQ(window.getBody()->Node, f.spider);
    ASSERT_EQ(window.getBody()->getSprings().size(), 1u);
    const SpringAnchor& thread = *window.getBody()->getSprings()[0];
    EXPECT_EQ(thread.Anchor, vector2df(10.f, 5.f));
    // The body hangs 12 - 5 = 7 below the anchor, so the thread starts 2 units longer than at
    // rest.
    EXPECT_EQ(thread.RestLength, 5.f);
    EXPECT_EQ(thread.Stiffness, 25.f);
    EXPECT_EQ(thread.Damping, 1.7f);
    EXPECT_EQ(window.getInterval(), 10u);
}

TEST(CraftWindow, ObjectivesNameTheItemsAndTheGnomeGetsItsReadyState) {
    SCraftFixture f;
    // There are no recipes yet, but the call makes the level known to the window. The objective
    // event that follows can then bring the gnome up to date by itself.
    f.window->updateReadyState(f.level.get());
    f.allowItems();
    EXPECT_EQ(f.window->getCollectedItems().size(), 2u);
    EXPECT_EQ(f.window->getRecipes().size(), 2u);
    // Every uncrafted recipe's value is in the gnome's store; only the
    // Amulet can be paid for.
    EXPECT_EQ(f.gnome->getResourceAmounts().findOrEmpty(Amulet), 2);
    EXPECT_EQ(f.gnome->getResourceAmounts().findOrEmpty(Ring), 1);
    EXPECT_EQ(f.gnome->craftStates.back(), "Ready");
    EXPECT_FALSE(f.gnome->forced);
    // The Amulet's 2 Wood and 1 Stone are covered by 3 and 1, while the Ring lacks all of its 5
    // Gold. The ready list is therefore shorter than the gnome's store, which holds both.
    ASSERT_EQ(f.gnome->ready.size(), 1u);
    EXPECT_EQ(f.gnome->ready[0], Amulet);
    // Asked again, the store is emptied first rather than added to.
    f.window->updateReadyState(f.level.get());
    EXPECT_EQ(f.gnome->getResourceAmounts().findOrEmpty(Amulet), 2);

    // Without the stock for either, the gnome idles.
    f.level->spendStock(amounts({{Wood, 3}}));
    // With the Wood at 0 the Amulet falls out too. Stock changes do not reach the gnome by
    // themselves here, hence the explicit call.
    f.window->updateReadyState(f.level.get());
    EXPECT_EQ(f.gnome->craftStates.back(), "Idle");
    EXPECT_TRUE(f.gnome->ready.empty());
}

TEST(CraftWindow, OpeningWithoutRecipesPostsNoRecipesOnceAndStaysClosed) {
    SCraftFixture f;
    f.window->open(f.level.get());
    EXPECT_FALSE(f.window->isOpen());
    // The refusal is announced as an event to the hud instead of being shown by a state.
    EXPECT_EQ(f.hud->events, std::vector<u32>{GET_CRAFT_NO_RECIPES});
    // The level is not paused.
    EXPECT_TRUE(f.level->pauses.empty());
    EXPECT_TRUE(f.hud->ownStates.empty());
}

TEST(CraftWindow, OpeningPausesTheLevelAndPlaysTheShowStateOfTheRecipeCount) {
    SCraftFixture f;
    f.window->updateReadyState(f.level.get());
    f.allowItems();
    f.window->open(f.level.get());
    ASSERT_TRUE(f.window->isOpen());
    EXPECT_EQ(f.level->pauses, std::vector<bool>{true});
    // The number in the state's name is that of the recipes, so each count needs its own pair of
    // show and hide states. The show state plays on the window, the hide state later on the hud.
    EXPECT_EQ(f.window->ownStates.back(), "CraftShowCount2");
    EXPECT_EQ(nameOf(f.window->getHideState()), "CraftHideCount2");
    EXPECT_TRUE(f.window->isEnabled());
    // The clock starts below zero and the hide time is compared with it, which gives the player
    // 2500 ms on top.
    EXPECT_EQ(f.window->getOpenTime(), -2500);
    EXPECT_EQ(f.window->getCollectList()->getItemsCount(), 2u);
    EXPECT_EQ(f.window->getButtonsList()->getItemsCount(), 2u);
    // Row 0 is the Amulet (the lower name id) with its two ingredients.
    ASSERT_LT(Amulet.getId(), Ring.getId());
    EXPECT_EQ(f.window->getRecipeLists()[0]->getItemsCount(), 2u);
    EXPECT_EQ(f.window->getRecipeLists()[1]->getItemsCount(), 1u);
    // Opening again changes nothing.
    f.window->open(f.level.get());
    // A second pause without a matching release would leave the level standing after one close.
    EXPECT_EQ(f.level->pauses.size(), 1u);

    f.window->close();
    EXPECT_FALSE(f.window->isOpen());
    // Closing releases exactly the pause that opening took.
    EXPECT_EQ(f.level->pauses, (std::vector<bool>{true, false}));
    // The hud hides the window and shows the inventory's count: the Wood
    // is an item, the Stone a resource.
    EXPECT_EQ(f.hud->ownStates, (std::vector<std::string>{"CraftHideCount2", "InvCountAppear1"}));
    EXPECT_FALSE(f.window->isEnabled());
}

TEST(CraftWindow, OpeningStillsTheSpiderAndPlaysTheWindowCue) {
    // Done before the window opens, since the cue must exist by the time it is asked for.
    registerCue(GameNameConstants::ObjectiveWindow);
    SCraftFixture f;
    f.allowItems();
    SpringBody& body = *f.window->getBody();
    // Moves the body away and sets it going, so a reset can be told from a body that never moved.
    body.Velocity = vector2df(4.f, -2.f);
    body.Position = vector2df(30.f, 30.f);
    f.window->open(f.level.get());
    EXPECT_EQ(body.Velocity, zeroVector2d);
    // Back at the place it had after loading, not at the point where it was left.
    EXPECT_EQ(body.Position, vector2df(10.f, 12.f));
    EXPECT_EQ(plays(GameNameConstants::ObjectiveWindow), 1u);
    // The sound plays until stopped and the device is shared, so it would otherwise run on into
    // later tests.
    getDevice()->SoundManager->stopCue(GameNameConstants::ObjectiveWindow.getId());
}

TEST(CraftWindow, HidesAfterItsTimeUnlessHoveredOrLocked) {
    struct Case {
        const char* name;
        bool hovered;
        bool locked;
        bool closes;
    };
    const Case cases[] = {
        {"free", false, false, true},
        {"hovered", true, false, false},
        {"locked by the objective", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCraftFixture f;
        // The clock runs from -2500, so after 3490 ms it stands at 990 and the window stays. The
        // next 10 ms bring it to 1000, and reaching the limit is enough to close.
        f.global.TimeToHideCraftWindow = 1000;
        f.allowItems(L"Ring;Amulet", c.locked);
        f.window->open(f.level.get());
        ASSERT_TRUE(f.window->isOpen());
        // Set after opening and before the first tick, so the whole wait counts as hovered.
        f.window->setHovered(c.hovered);
        // The first 2500 ms never count.
        f.tick(2500 + 990);
        EXPECT_TRUE(f.window->isOpen());
        f.tick(10);
        EXPECT_EQ(f.window->isOpen(), !c.closes);
    }
}

TEST(CraftWindow, ACraftSpendsTheIngredientsCountsTheItemAndCloses) {
    SCraftFixture f;
    f.allowItems();
    f.window->open(f.level.get());
    f.chooseRow("CollectButtonsList", 0);
    // The stock pays 2 of 3 Wood and the single Stone.
    EXPECT_EQ(f.level->getStockAmount(Wood), 1);
    EXPECT_EQ(f.level->getStockAmount(Stone), 0);
    // The amount is the recipe's value of 2, not the number of crafts. The gnome is told the same
    // amount.
    EXPECT_EQ(f.level->getCraftedItems().findOrEmpty(Amulet), 2);
    ASSERT_EQ(f.gnome->crafts.size(), 1u);
    EXPECT_EQ(f.gnome->crafts[0].Item, Amulet);
    EXPECT_EQ(f.gnome->crafts[0].Amount, 2);
    EXPECT_EQ(f.window->getCraftedItems().size(), 1u);
    // Choosing a row closes the window by itself; no close call is needed.
    EXPECT_FALSE(f.window->isOpen());
    // Only the Ring is left to craft.
    EXPECT_EQ(f.window->getUncraftedItems().size(), 1u);
    EXPECT_EQ(f.window->getUncraftedItems()[0], Ring);
}

TEST(CraftWindow, ACraftThatCannotBePaidOrFromAnotherListChangesNothing) {
    struct Case {
        const char* name;
        const char* list;
        s32 row;
    };
    // One case for each way a choice can fail: 0 of 5 Gold in stock, an index of 5 with two
    // recipes, and a click from the list that merely shows the items. In all three the window
    // stays open for another try.
    const Case cases[] = {
        {"the Ring, without gold", "CollectButtonsList", 1},
        {"a row past the recipes", "CollectButtonsList", 5},
        {"the items list", "CollectList", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCraftFixture f;
        f.allowItems();
        f.window->open(f.level.get());
        f.chooseRow(c.list, c.row);
        EXPECT_TRUE(f.window->isOpen());
        EXPECT_EQ(f.level->getStockAmount(Wood), 3);
        EXPECT_TRUE(f.gnome->crafts.empty());
        EXPECT_TRUE(f.window->getCraftedItems().empty());
    }
}

TEST(CraftWindow, OnlyTheCloseButtonClosesTheWindow) {
    SCraftFixture f;
    f.allowItems();
    f.window->open(f.level.get());
    // Declared before the event that refers to it, so it outlives that event.
    ControlNode other;
    refptr<CEventControlClicked> elsewhere(new CEventControlClicked(&other));
    EXPECT_FALSE(f.window->onEvent(elsewhere.get()));
    EXPECT_TRUE(f.window->isOpen());
    auto* button = nodeCast<ControlNode>(f.window->findChildByName(SNameId("ButtonClose")));
    refptr<CEventControlClicked> close(new CEventControlClicked(button));
    // The window's own button consumes the click, unlike the foreign one above, which is passed on
    // for others to handle.
    EXPECT_TRUE(f.window->onEvent(close.get()));
    EXPECT_FALSE(f.window->isOpen());
}

TEST(CraftWindow, AStageStartsTheRecipesAfreshAndTheUserStageObjectiveOnlyCloses) {
    SCraftFixture f;
    f.allowItems();
    f.window->open(f.level.get());
    f.chooseRow("CollectButtonsList", 0);
    // A crafted Amulet does not keep the window shut, since the Ring is still to be made.
    f.window->open(f.level.get());
    ASSERT_TRUE(f.window->isOpen());

    refptr<GEventObjectiveCompleted> userStage(new GEventObjectiveCompleted());
    userStage->ObjectiveName = SNameId("UserStageCompleteObjective");
    // Names the Ring alone. If this objective were treated like others its items would be taken
    // in, so the two items found afterwards show that the text was ignored.
    userStage->CollectedItems = L"Ring";
    EXPECT_FALSE(f.window->onEvent(userStage.get()));
    EXPECT_FALSE(f.window->isOpen());
    EXPECT_EQ(f.window->getCollectedItems().size(), 2u);

    refptr<GEventStageCompleted> stage(new GEventStageCompleted());
    // Clears the crafted items along with the recipes. If they stayed, an item made in one stage
    // would count as done in the next.
    EXPECT_FALSE(f.window->onEvent(stage.get()));
    EXPECT_TRUE(f.window->getRecipes().empty());
    EXPECT_TRUE(f.window->getCollectedItems().empty());
    EXPECT_TRUE(f.window->getCraftedItems().empty());

    // The next objective with items fills the recipes, none crafted.
    refptr<GEventObjectiveCompleted> next(new GEventObjectiveCompleted());
    next->ObjectiveName = SNameId("Next");
    next->CollectedItems = L"Amulet;Ring";
    EXPECT_FALSE(f.window->onEvent(next.get()));
    // The Amulet is back among the uncrafted, although it was made before the stage ended.
    EXPECT_EQ(f.window->getUncraftedItems().size(), 2u);
}

TEST(CraftWindow, DraggingTheSpiderHoldsTheBodyAtThePointer) {
    SCraftFixture f;
    RenderList items;
    // The collected list is not read. The walk is run for its effect on the nodes, before pointer
    // positions are compared with them.
    f.hud->collectRenderItems(items);
    SpringBody& body = *f.window->getBody();
    body.Velocity = vector2df(3.f, 3.f);
    // A press beside the spider grabs nothing.
    refptr<CEvent> miss(new CEventMouseInputLeftDown(10, 10));
    f.window->forwardToChildren(ERM_TUNNEL, miss.get());
    EXPECT_FALSE(f.window->isGrabbed());

    // Inside the spider's 20 x 20 at 100, 120, and 5 pixels from its corner both ways. This offset
    // is kept while dragging, so the spider does not jump to the pointer.
    refptr<CEvent> down(new CEventMouseInputLeftDown(105, 125));
    f.window->forwardToChildren(ERM_TUNNEL, down.get());
    EXPECT_TRUE(f.window->isGrabbed());
    // Held, the body must not be moved by the thread or keep its old speed, or it would pull away
    // from the pointer.
    EXPECT_TRUE(body.Fixed);
    EXPECT_EQ(body.Velocity, zeroVector2d);
    refptr<CEvent> move(new CEventMouseInputMove(125, 165));
    f.window->forwardToChildren(ERM_TUNNEL, move.get());
    // 125, 165 less the offset of 5, 5 is 120, 160, or 12, 16 in units.
    EXPECT_EQ(body.Position, vector2df(12.f, 16.f));
    refptr<CEvent> up(new CEventMouseInputLeftUp(125, 165));
    f.window->forwardToChildren(ERM_TUNNEL, up.get());
    EXPECT_FALSE(f.window->isGrabbed());
    // Released, the body is free again and the simulation takes over.
    EXPECT_FALSE(body.Fixed);
}

TEST(CraftWindow, PullingTheHeldSpiderFurtherPlaysTheBackwardCue) {
    registerCue(GameNameConstants::SpiderBackward);
    SCraftFixture f;
    RenderList items;
    f.hud->collectRenderItems(items);
    GCraftWindowNode& window = *f.window;
    // Not held: nothing counts.
    window.checkPullAt(core::vector2di(100, 300));
    EXPECT_EQ(window.getLastPull(), 0.f);
    // The x of 105 less the grab offset gives 100, the link point's own x, so the distances below
    // are purely vertical.
    refptr<CEvent> down(new CEventMouseInputLeftDown(105, 125));
    window.forwardToChildren(ERM_TUNNEL, down.get());
    ASSERT_TRUE(window.isGrabbed());
    struct Step {
        s32 pointerY;
        f32 lastPull;
        size_t plays;
    };
    // The grab point is 7 units below the link point (rest length 5).
    const Step steps[] = {
        {125, 7.f, 0},  // the first pull only sets the distance
        {130, 7.5f, 0}, // half a unit further is not enough
        {145, 9.f, 1},  // one and a half units further plays the cue
        {175, 12.f, 1}, // the cue still plays: no second instance
        {60, 12.f, 1},  // within the rest length nothing changes
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pointerY);
        window.checkPullAt(core::vector2di(105, step.pointerY));
        EXPECT_NEAR(window.getLastPull(), step.lastPull, 1e-4f);
        EXPECT_EQ(plays(GameNameConstants::SpiderBackward), step.plays);
    }
    refptr<CEvent> up(new CEventMouseInputLeftUp(105, 175));
    window.forwardToChildren(ERM_TUNNEL, up.get());
    window.checkPullAt(core::vector2di(105, 175));
    // The pointer is still 12 units away, but without a hold the mark drops to 0, so the next grab
    // starts afresh.
    EXPECT_EQ(window.getLastPull(), 0.f);
    getDevice()->SoundManager->stopCue(GameNameConstants::SpiderBackward.getId());
}

TEST(CraftWindow, TheSpiderSwingsOnlyWhileTheWindowIsOpen) {
    SCraftFixture f;
    // Ticks reach a closed window too, but leave the body where it was loaded.
    f.tick(100);
    EXPECT_EQ(f.spider->getPosition().y, 120.f);
    f.allowItems();
    f.window->open(f.level.get());
    f.tick(100);
    // 70 pixels below the link point the thread carries more than the
    // weight: the spider rises.
    EXPECT_LT(f.spider->getPosition().y, 120.f);
    // The simulation works in two dimensions and must keep the spider's depth when it writes the
    // position back.
    EXPECT_EQ(f.spider->getPosition().z, 3.f);
}

TEST(CraftWindow, DrawsTheThreadInWhiteAtTheSpidersDepth) {
    SCraftFixture f;
    // An offset on the parent shows that the line is drawn in absolute coordinates.
    f.hud->setPosition(core::vector3df(5.f, 7.f, 0.f));
    RenderList items;
    f.hud->collectRenderItems(items);
    // Without this flag the loop would pass unnoticed if the window were not in the list at all.
    bool listed = false;
    for (const SRenderListEntry& entry : items)
        if (entry.node == f.window) {
            listed = true;
            // Element 14 of the matrix is the z translation. The window is sorted at its spider's
            // depth, so the thread is drawn there as well.
            EXPECT_EQ(entry.z, f.spider->getAbsoluteTransform()[14]);
        }
    EXPECT_TRUE(listed);
    refptr<LineRecordingDriver> driver(new LineRecordingDriver());
    f.window->render(driver.get());
    ASSERT_EQ(driver->lines.size(), 1u);
    // The link point 100, 50 and the spider 100, 120, each moved by 5, 7. The thread ends at the
    // spider's position, not at the middle of its bounds.
    EXPECT_EQ(driver->lines[0].from, core::vector2di(105, 57));
    EXPECT_EQ(driver->lines[0].to, core::vector2di(105, 127));
    EXPECT_EQ(driver->lines[0].color, core::color(255, 255, 255, 255));
}

TEST(CraftWindow, TheLevelAndTheWindowMayGoInEitherOrder) {
    {
        SCraftFixture f;
        f.allowItems();
        f.window->open(f.level.get());
        ASSERT_EQ(f.window->getLevel(), f.level.get());
        // Drops the last reference, so the level goes and its gnome with it. The window holds no
        // reference of its own and must forget the pointer, which it would otherwise use on the
        // next tick.
        f.level = nullptr;
        EXPECT_EQ(f.window->getLevel(), nullptr);
        // Closing and ticking without the level are safe.
        f.tick(20);
        f.window->close();
        EXPECT_FALSE(f.window->isOpen());
    }
    {
        SCraftFixture f;
        f.allowItems();
        f.window->open(f.level.get());
        // Destroys the window along with the hud while it is still open, so the fixture's pointers
        // to window and spider may not be used from here on.
        f.hud = nullptr;
        // The level lives on and hears nothing more.
        EXPECT_EQ(f.level->pauses, std::vector<bool>{true});
        // The level must not call back into the destroyed window while it updates.
        f.level->update(20);
    }
}

} // namespace
} // namespace qen
