/*
 * Builds tutorial actions from short XML elements and feeds them events, checking after each one
 * whether the action stopped the event and whether it is done. Most of the behaviour sits in one
 * table of cases, whose steps are small functions that make an event from a scene of named
 * controls, lists and buildings. The steps of a case run in order on one action, so what it
 * counted or finished earlier carries over to later steps. Countdown, existence query and type
 * numbers have tests of their own, since they do not fit the pattern of event in, answer out.
 */
#include "game/objectives/GTutorialAction.h"
#include "game/objectives/GTutorialWaitActions.h"

#include "controls/ListNode.h"
#include "controls/events/CEventList.h"
#include "core/refptr.h"
#include "game/app/ConfigTestSupport.h"
#include "game/buildings/GBuildingNode.h"
#include "game/level/events/GameEvents.h"
#include "scene/ControlNode.h"
#include "scene/events/CEventControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qen {
namespace {

// The action of an Action element.
core::refptr<GTutorialAction> actionFrom(const std::string& element) {
    // The reader must stand on the element itself before its attributes can be read, so everything
    // up to the first start tag is skipped.
    core::refptr<IXMLReader> reader = test::xmlReader(element);
    while (reader->read() && reader->getNodeType() != EXNT_ELEMENT) {
    }
    // The Type attribute alone picks the class. The new action then reads its other attributes
    // from the same reader, which has not moved since.
    core::refptr<GTutorialAction> action(createTutorialAction(reader->getAttributeValue(L"Type")));
    if (action)
        action->readXml(*reader);
    // An unknown Type would come back as null here, so callers that take their elements from a
    // table check the result before they use it.
    return action;
}

// Makes a node without a parent that carries only a name. The actions match controls and lists by
// that name, so no scene tree is needed.
template <typename T>
core::refptr<T> named(const char* name) {
    core::refptr<T> node(new T());
    node->setName(SNameId(name));
    return node;
}

// Controls, lists and buildings the events of the cases name: the mill
// place "P1" holds the configuration "Mill1", "P2" holds "Well1" and "P3"
// has none.
struct STutorialScene {
    // The member initializers below have already run when this body starts, so Mill and Well exist
    // and can be given their configurations.
    STutorialScene() {
        for (auto& pair : {std::make_pair(Mill.get(), "Mill1"), std::make_pair(Well.get(), "Well1")}) {
            core::refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
            record->Name = SNameId(pair.second);
            pair.first->setConfiguration(record.get());
        }
        Bridge->Name = SNameId("Bridge");
    }

    // A configuration without a building node: it stands for the on-road object, whose event
    // carries its configuration directly.
    core::refptr<GBuildingConfiguration> Bridge{new GBuildingConfiguration()};
    core::refptr<ControlNode> Play = named<ControlNode>("Play");
    core::refptr<ControlNode> Other = named<ControlNode>("Other");
    core::refptr<ListNode> Goals = named<ListNode>("GoalList");
    core::refptr<ListNode> Items = named<ListNode>("Items");
    core::refptr<ListNode> Quests = named<ListNode>("QuestItemList");
    core::refptr<GBuildingNode> Mill = named<GBuildingNode>("P1");
    core::refptr<GBuildingNode> Well = named<GBuildingNode>("P2");
    // Never given a configuration, so it shows that a building press or a worker event on such a
    // place does not count, even where the action names no buildings.
    core::refptr<GBuildingNode> Bare = named<GBuildingNode>("P3");
};

using EventMaker = std::function<CEvent*(STutorialScene&)>;

// Takes a pointer to a member instead of a node, because the table of cases is built before any
// scene exists. The node is looked up when the step runs, in the scene made for that case.
EventMaker clickOn(core::refptr<ControlNode> STutorialScene::*control) {
    return [control](STutorialScene& s) { return new CEventControlClicked((s.*control).get()); };
}
// A building is clicked with the same event as a plain control; only the node inside differs, and
// the action has to tell the two apart.
EventMaker clickOnBuilding(core::refptr<GBuildingNode> STutorialScene::*building) {
    return [building](STutorialScene& s) { return new CEventControlClicked((s.*building).get()); };
}
// The item is told by its index, and its name is left empty. An action that waits for names
// therefore finds nothing to match in these clicks.
EventMaker clickItem(core::refptr<ListNode> STutorialScene::*list, s32 item) {
    return [list, item](STutorialScene& s) { return new CEventListItemClicked((s.*list).get(), item, SNameId()); };
}
EventMaker hoverOn(core::refptr<ControlNode> STutorialScene::*control) {
    return [control](STutorialScene& s) { return new CEventControlHoverIn((s.*control).get()); };
}
// Hovering a list item is an event type of its own, apart from hovering a control, so the hover
// actions for lists and for controls need separate makers.
EventMaker hoverItem(core::refptr<ListNode> STutorialScene::*list, s32 item) {
    return [list, item](STutorialScene& s) { return new CEventListItemHoverIn((s.*list).get(), item); };
}
// One maker for the event types that have a Building field. A null member pointer is allowed and
// gives an event without a building, which the action must survive and ignore.
template <typename E>
EventMaker buildingEvent(core::refptr<GBuildingNode> STutorialScene::*building) {
    return [building](STutorialScene& s) {
        auto* event = new E();
        event->Building = building ? (s.*building).get() : nullptr;
        return event;
    };
}
// An on-road object of the configuration "Bridge" was finished. The
// location's class is only declared in the level's events; the action only
// asks whether the event names one.
EventMaker onRoadFinished() {
    return [](STutorialScene& s) {
        auto* event = new GEventOnRoadMaterialsTaken();
        event->Location = reinterpret_cast<GOnRoadLocationNode*>(s.Mill.get());
        event->Configuration = s.Bridge.get();
        return event;
    };
}
// Keeps only the pointer to the name, so the text must outlive the maker. The cases pass string
// literals, which do.
EventMaker groupCompleted(const char* name) {
    return [name](STutorialScene&) {
        auto* event = new GEventObjectiveGroupCompleted();
        event->GroupName = SNameId(name);
        return event;
    };
}
// Both the building and the pickup are set, so that a case can get one right and the other wrong
// and show that the action needs both.
EventMaker resourceAppeared(core::refptr<GBuildingNode> STutorialScene::*building, const char* pickup) {
    return [building, pickup](STutorialScene& s) {
        auto* event = new GEventRandomResourceAppeared();
        event->Building = (s.*building).get();
        event->PickupName = SNameId(pickup);
        return event;
    };
}

// One event and what is expected right after it. The two flags are independent: the event that
// completes an action usually still passes on to the game.
struct SStep {
    EventMaker make;
    bool handled; // the event is stopped before the game
    bool doneAfter;
};

// The steps share one action and one scene, so their order matters: a hover counted in the first
// step still counts in the last.
struct SActionCase {
    const char* what;
    const char* element;
    std::vector<SStep> steps;
};

// MouseClick is the one kind here that swallows the event it was waiting for. The other kinds let
// the completing event through, so that the click or completion also has its effect in the game.
TEST(TutorialActionsTest, eachKindBlocksWhatItDoesNotWaitFor) {
    using S = STutorialScene;
    // In the ControlHover case with a count of 2, Play is hovered twice but counts once, clicks
    // are held back meanwhile, and the hover on Other brings the count to 2. In the GoalIndex
    // case, item 1 of the goals has the wrong index and item 2 of Items the wrong list; only item
    // 2 of the goals fits both.
    const SActionCase cases[] = {
        {"a click ends MouseClick and is swallowed",
         "<Action Type='MouseClick'/>",
         {{hoverOn(&S::Play), false, false}, {clickOn(&S::Other), true, true}}},
        {"a list click ends MouseClick too", "<Action Type='MouseClick'/>", {{clickItem(&S::Items, 0), true, true}}},
        {"ControlPress passes only its controls",
         "<Action Type='ControlPress' Controls='Play; Menu'/>",
         {{clickOn(&S::Other), true, false}, {clickItem(&S::Items, 0), true, false}, {clickOn(&S::Play), false, true}}},
        {"ControlPress without controls blocks every click",
         "<Action Type='ControlPress'/>",
         {{clickOn(&S::Play), true, false}, {clickOnBuilding(&S::Mill), true, false}}},
        {"ControlPress waits for its goal of the goals list",
         "<Action Type='ControlPress' GoalIndex='2'/>",
         {{clickItem(&S::Goals, 1), true, false},
          {clickItem(&S::Items, 2), true, false},
          {clickItem(&S::Goals, 2), false, true}}},
        {"a goal click needs a goal index",
         "<Action Type='ControlPress' GoalIndex=''/>",
         {{clickItem(&S::Goals, -1), true, false}}},
        {"the quest items carry no names to wait for",
         "<Action Type='ControlPress' Controls='Pie'/>",
         {{clickItem(&S::Quests, 0), true, false}}},
        {"FreePress blocks nothing",
         "<Action Type='FreePress' Controls='Play'/>",
         {{clickOn(&S::Other), false, false},
          {clickItem(&S::Quests, 0), false, false},
          {clickOn(&S::Play), false, true}}},
        {"BuildingPress without lists passes any building with a configuration",
         "<Action Type='BuildingPress'/>",
         {{clickOn(&S::Play), true, false},
          {clickOnBuilding(&S::Bare), true, false},
          {clickItem(&S::Items, 0), true, false},
          {clickOnBuilding(&S::Well), false, true}}},
        {"BuildingPress matches configuration and place",
         "<Action Type='BuildingPress' Buildings='Mill1' Places='P1;P2'/>",
         {{clickOnBuilding(&S::Well), true, false}, {clickOnBuilding(&S::Mill), false, true}}},
        {"ControlHover counts each control once",
         "<Action Type='ControlHover' Controls='Play;Other;Play' HoverCount='2'/>",
         {{hoverOn(&S::Play), false, false},
          {hoverOn(&S::Play), false, false},
          {clickOn(&S::Play), true, false},
          {clickItem(&S::Items, 0), true, false},
          {hoverOn(&S::Other), false, true}}},
        {"ControlHover needs one hover without a count",
         "<Action Type='ControlHover' Controls='Play'/>",
         {{hoverOn(&S::Other), false, false}, {hoverOn(&S::Play), false, true}}},
        {"ListItemPress passes only its items of its list",
         "<Action Type='ListItemPress' List='Items' Indices='0, 2'/>",
         {{clickItem(&S::Items, 1), true, false},
          {clickItem(&S::Goals, 2), true, false},
          {clickOn(&S::Play), true, false},
          {clickItem(&S::Items, 2), false, true}}},
        {"an index text is cut toward zero",
         "<Action Type='ListItemPress' List='Items' Indices='1.9'/>",
         {{clickItem(&S::Items, 1), false, true}}},
        {"ListItemHovered blocks nothing",
         "<Action Type='ListItemHovered' List='Items' Indices='3'/>",
         {{clickItem(&S::Items, 3), false, false},
          {hoverItem(&S::Items, 2), false, false},
          {hoverItem(&S::Items, 3), false, true}}},
        {"WorkerArrived waits for a matching building",
         "<Action Type='WorkerArrived' Places='P1'/>",
         {{clickOn(&S::Play), false, false},
          {buildingEvent<GEventWorkerArrived>(&S::Well), false, false},
          {buildingEvent<GEventWorkerArrived>(nullptr), false, false},
          {buildingEvent<GEventWorkerArrived>(&S::Mill), false, true}}},
        {"WorkerLeaved waits for a building with a configuration",
         "<Action Type='WorkerLeaved'/>",
         {{buildingEvent<GEventWorkerLeft>(&S::Bare), false, false},
          {buildingEvent<GEventWorkerLeft>(&S::Mill), false, true}}},
        {"BuildingCompleted with WaitBuilt blocks clicks until a building is done",
         "<Action Type='BuildingCompleted' Buildings='Well1' WaitBuilt='true'/>",
         {{clickOn(&S::Play), true, false},
          {buildingEvent<GEventBuildingCompleted>(&S::Mill), false, false},
          {buildingEvent<GEventFirePutOut>(&S::Well), false, true},
          {clickOn(&S::Play), false, true}}},
        {"BuildingCompleted counts repairs and finished on-road objects",
         "<Action Type='BuildingCompleted' Buildings='Bridge'/>",
         {{clickOn(&S::Play), false, false},
          {buildingEvent<GEventBuildingRepaired>(&S::Mill), false, false},
          {onRoadFinished(), false, true}}},
        {"BuildingCompletedOrExist waits for a completion",
         "<Action Type='BuildingCompletedOrExist' Buildings='Mill1'/>",
         {{clickOn(&S::Play), false, false}, {buildingEvent<GEventBuildingCompleted>(&S::Mill), false, true}}},
        {"ObjectiveGroupCompleted waits for its group",
         "<Action Type='ObjectiveGroupCompleted' Name='Build'/>",
         {{groupCompleted("Other"), false, false}, {groupCompleted("Build"), false, true}}},
        {"RandomResourceAppear waits for its resource at its building",
         "<Action Type='RandomResourceAppear' Buildings='Mill1' Resources='Berry'/>",
         {{resourceAppeared(&S::Mill, "Stone"), false, false},
          {resourceAppeared(&S::Well, "Berry"), false, false},
          {resourceAppeared(&S::Mill, "Berry"), false, true}}},
        {"ResourcesProduced never completes",
         "<Action Type='ResourcesProduced'/>",
         {{clickOnBuilding(&S::Mill), false, false}, {buildingEvent<GEventBuildingCompleted>(&S::Mill), false, false}}},
    };
    // Scene and action are made anew for each case, so neither progress nor completion leaks from
    // one case into the next.
    for (const SActionCase& c : cases) {
        STutorialScene scene;
        core::refptr<GTutorialAction> action = actionFrom(c.element);
        // Ends the whole test on a null action, as the lines after it call into the action.
        ASSERT_TRUE(action) << c.what;
        // None of these kinds may count as done merely because it was read.
        EXPECT_FALSE(action->isDone()) << c.what;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            core::refptr<CEvent> event(c.steps[i].make(scene));
            // The event goes in first and the done flag is asked after it, because handling the
            // event is what changes the flag. The step number in the message tells apart steps of
            // the same kind.
            EXPECT_EQ(action->onEvent(event.get()), c.steps[i].handled) << c.what << ", step " << i;
            EXPECT_EQ(action->isDone(), c.steps[i].doneAfter) << c.what << ", step " << i;
        }
    }
}

// A Timed action without a Time is done at once. With 100 ms, the first update of 60 leaves 40,
// and the second overshoots the end, which must count as done just as an exact hit would.
TEST(TutorialActionsTest, timedActionsCountDownWhileShown) {
    core::refptr<GTutorialAction> none = actionFrom("<Action Type='Timed'/>");
    EXPECT_TRUE(none->isDone());
    core::refptr<GTutorialAction> timed = actionFrom("<Action Type='Timed' Time='100'/>");
    timed->update(60);
    EXPECT_FALSE(timed->isDone());
    timed->update(60);
    EXPECT_TRUE(timed->isDone());
    // A click without a control is enough here: the timed action lets clicks pass whatever they
    // hit.
    core::refptr<CEvent> click(new CEventControlClicked(nullptr));
    EXPECT_FALSE(timed->onEvent(click.get()));
}

// Answers the existence query as a level would.
class ExistsAnswer : public IEventHandler {
public:
    // Returning true marks the query as answered. Other events are left alone and not counted, so
    // Queries holds existence queries only.
    bool onEvent(CEvent* event) override {
        auto* query = eventCast<GEventBuildingExistsQuery>(event);
        if (!query)
            return false;
        ++Queries;
        // Kept here because the test looks at the asked types only after the update that sent the
        // query has returned.
        Types = query->BuildingTypes;
        query->Answer = Exists;
        return true;
    }
    bool Exists = false;
    int Queries = 0;
    core::array<SNameId> Types;
};

// The action finds an existing building by asking its target during update, not by waiting for an
// event. A negative answer leaves it waiting, and it asks again at the next update, so a building
// that turns up later still ends the wait.
TEST(TutorialActionsTest, anExistingBuildingEndsTheCompletedOrExistWait) {
    core::refptr<GTutorialAction> action = actionFrom("<Action Type='BuildingCompletedOrExist' Buildings='Mill1'/>");
    action->update(16); // no target: nothing is asked
    ExistsAnswer level;
    action->setTarget(&level);
    action->update(16);
    // The count is exactly one, so a single update sends a single query.
    EXPECT_EQ(level.Queries, 1);
    ASSERT_EQ(level.Types.size(), 1u);
    EXPECT_EQ(level.Types[0], SNameId("Mill1"));
    EXPECT_FALSE(action->isDone());
    level.Exists = true;
    action->update(16);
    EXPECT_TRUE(action->isDone());
}

// The number is asked of a freshly created action that has read no XML, so it depends on the kind
// alone. FreePress shares 4 with ControlPress, which means the number cannot be used to tell those
// two apart.
TEST(TutorialActionsTest, everyKindAnswersItsTypeNumber) {
    const std::pair<const wchar_t*, s32> kinds[] = {
        {L"Timed", 1},
        {L"MouseClick", 2},
        {L"BuildingPress", 3},
        {L"ControlPress", 4},
        {L"FreePress", 4},
        {L"ControlHover", 5},
        {L"ListItemPress", 6},
        {L"ListItemHovered", 7},
        {L"ResourcesProduced", 8},
        {L"WorkerArrived", 9},
        {L"WorkerLeaved", 10},
        {L"BuildingCompleted", 11},
        {L"BuildingCompletedOrExist", 12},
        {L"ObjectiveGroupCompleted", 17},
        {L"RandomResourceAppear", 18},
    };
    for (const auto& kind : kinds) {
        core::refptr<GTutorialAction> action(createTutorialAction(kind.first));
        // The kind is a wide string, so it is converted before it goes into the failure message.
        ASSERT_TRUE(action) << core::stringc(kind.first).c_str();
        EXPECT_EQ(action->getTypeId(), kind.second) << core::stringc(kind.first).c_str();
    }
}

} // namespace
} // namespace qen
