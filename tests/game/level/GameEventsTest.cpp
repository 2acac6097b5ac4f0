/*
 * Pins down the contract of the level events: their ids, category, type tests, default delivery
 * and route mode, and what deliverGameEvent does with them. One test compares a catalogue of event
 * classes row by row with a separate table of expected values. The delivery tests attach counting
 * handlers to nodes of an open scene and check whether an event arrives before the call returns or
 * at the manager's next tick. Events are reference counted, so a test that reads one after
 * delivery takes its own reference first.
 */
#include "game/level/events/GameEvents.h"

#include "core/refptr.h"
#include "game/app/GameNameConstants.h"
#include "game/app/events/GEventBuildingRequest.h"

#include "game/level/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace qen {
namespace {

// Describes one event class without naming its type: make creates a fresh instance on the heap for
// the caller to take over, and the other fields are plain values.
struct SEventRow {
    u32 id;
    std::function<CEvent*()> make;
    u32 delivery;
    u32 mode;
};

// Delivery and route mode are read from the constants of E, while the id is passed in by hand, so
// a wrong id in the class is noticed rather than copied.
template <class E>
SEventRow row(u32 id) {
    return {id, [] { return new E(); }, E::Delivery, E::RouteMode};
}

// The catalogue: every level event with the id, delivery and route mode its
// usual sender uses.
const std::vector<SEventRow>& catalogue() {
    // Built on the first call and shared by later ones. The order matters, because rows are
    // matched by position with the expected table: 4147 stands between 4141 and 4142 in both.
    static const std::vector<SEventRow> rows = {
        row<GEventLevelCompleted>(4096),
        row<GEventObjectivesChanged>(4097),
        row<GEventStagePrepared>(4098),
        row<GEventStageStarted>(4099),
        row<GEventStageCompleted>(4100),
        row<GEventObjectiveGroupStarted>(4101),
        row<GEventObjectiveGroupCompleted>(4102),
        row<GEventObjectiveActivated>(4103),
        row<GEventObjectiveCompleted>(4104),
        row<GEventObjectiveShown>(4105),
        row<GEventPressClickDismissed>(4106),
        row<GEventNextStageRequested>(4107),
        row<GEventResourcesChanged>(4109),
        row<GEventInventoryChanged>(4110),
        row<GEventWorkersSent>(4112),
        row<GEventWorkerArrived>(4115),
        row<GEventDilizhansLeave>(4116),
        row<GEventWorkerLeft>(4118),
        row<GEventBuildingCompleted>(4119),
        row<GEventOnRoadMaterialsTaken>(4120),
        row<GEventCraftNoRecipes>(4121),
        row<GEventRandomResourceAppeared>(4124),
        row<GEventBuildingRepaired>(4125),
        row<GEventFirePutOut>(4126),
        row<GEventStageReady>(4127),
        row<GEventMajorOfficeCompressed>(4128),
        row<GEventPauseRequest>(4133),
        row<GEventTimeStopRequest>(4134),
        row<GEventObjectiveTutorialRequest>(4135),
        row<GEventLevelModifierRequest>(4136),
        row<GEventBuildingExistsQuery>(4137),
        row<GEventTutorialFinished>(4141),
        row<GEventTutorialShowButtons>(4147),
        row<GEventInventoryItemHover>(4142),
        row<GEventInventoryItemUnhover>(4143),
        row<GEventInventoryClick>(4144),
    };
    return rows;
}

// The values are written out instead of taken from the event classes, so changing a class's
// default delivery fails the test until this table agrees.
struct SExpectedDelivery {
    u32 id;
    u32 delivery;
    u32 mode;
};

TEST(GameEventsTest, EveryEventHasItsIdCategoryTypeTestAndDelivery) {
    // Who sends what how: at once bubbling to the level, except the few
    // routed down into a scene, queued to the parent, or handed over.
    const SExpectedDelivery expected[] = {
        {4096, EGD_AT_ONCE, ERM_BUBBLE}, {4097, EGD_AT_ONCE, ERM_BUBBLE}, {4098, EGD_AT_ONCE, ERM_BUBBLE},
        {4099, EGD_AT_ONCE, ERM_BUBBLE}, {4100, EGD_AT_ONCE, ERM_BUBBLE}, {4101, EGD_AT_ONCE, ERM_BUBBLE},
        {4102, EGD_AT_ONCE, ERM_BUBBLE}, {4103, EGD_AT_ONCE, ERM_BUBBLE}, {4104, EGD_AT_ONCE, ERM_BUBBLE},
        {4105, EGD_AT_ONCE, ERM_BUBBLE}, {4106, EGD_AT_ONCE, ERM_TUNNEL}, {4107, EGD_AT_ONCE, ERM_TUNNEL},
        {4109, EGD_QUEUED, ERM_BUBBLE},  {4110, EGD_QUEUED, ERM_BUBBLE},  {4112, EGD_QUEUED, ERM_BUBBLE},
        {4115, EGD_AT_ONCE, ERM_BUBBLE}, {4116, EGD_AT_ONCE, ERM_TUNNEL}, {4118, EGD_AT_ONCE, ERM_BUBBLE},
        {4119, EGD_AT_ONCE, ERM_BUBBLE}, {4120, EGD_AT_ONCE, ERM_BUBBLE}, {4121, EGD_AT_ONCE, ERM_BUBBLE},
        {4124, EGD_AT_ONCE, ERM_BUBBLE}, {4125, EGD_AT_ONCE, ERM_BUBBLE}, {4126, EGD_AT_ONCE, ERM_BUBBLE},
        {4127, EGD_AT_ONCE, ERM_BUBBLE}, {4128, EGD_AT_ONCE, ERM_BUBBLE}, {4133, EGD_AT_ONCE, ERM_BUBBLE},
        {4134, EGD_AT_ONCE, ERM_BUBBLE}, {4135, EGD_AT_ONCE, ERM_BUBBLE}, {4136, EGD_AT_ONCE, ERM_BUBBLE},
        {4137, EGD_HANDED, ERM_DIRECT},  {4141, EGD_AT_ONCE, ERM_BUBBLE}, {4147, EGD_AT_ONCE, ERM_DIRECT},
        {4142, EGD_QUEUED, ERM_BUBBLE},  {4143, EGD_QUEUED, ERM_BUBBLE},  {4144, EGD_QUEUED, ERM_BUBBLE},
    };
    // Fatal on failure: the loop runs over the catalogue and uses the same index here, so a
    // shorter table would be read past its end.
    ASSERT_EQ(catalogue().size(), std::size(expected));
    for (size_t i = 0; i < catalogue().size(); ++i) {
        const SEventRow& entry = catalogue()[i];
        SCOPED_TRACE(entry.id);
        core::refptr<CEvent> event(entry.make());
        EXPECT_EQ(event->getTypeId(), expected[i].id);
        EXPECT_EQ(entry.id, expected[i].id);
        EXPECT_EQ(event->category, u32(EEC_GAME));
        EXPECT_TRUE(event->isOfType(entry.id));
        // An event answers to its own id, to the game family and to 0.
        EXPECT_TRUE(event->isOfType(EET_GAME));
        EXPECT_TRUE(event->isOfType(0));
        // No other game id: receivers dispatch by the exact id.
        for (const SEventRow& other : catalogue()) {
            // EET_GAME has the same value as the id of GEventLevelCompleted, 4096. Each event
            // answers to it as its family, so that row cannot be part of the exclusion.
            if (other.id != entry.id && other.id != EET_GAME) {
                EXPECT_FALSE(event->isOfType(other.id)) << other.id;
            }
        }
        // The class name is the same text for each event in the catalogue and so cannot tell them
        // apart; the id does.
        EXPECT_EQ(event->getClassName(), core::stringw(L"#thisClassName"));
        EXPECT_EQ(entry.delivery, expected[i].delivery);
        EXPECT_EQ(entry.mode, expected[i].mode);
    }
}

// This event's own id is the family id. Since isOfType(EET_GAME) is true for other game events
// too, only comparing getTypeId() singles out a completed level.
TEST(GameEventsTest, LevelCompletedAnswersOnlyTheGameFamilyAndZero) {
    core::refptr<GEventLevelCompleted> completed(new GEventLevelCompleted());
    EXPECT_EQ(completed->getTypeId(), u32(EET_GAME));
    EXPECT_EQ(completed->Result, 1);
    EXPECT_TRUE(completed->isOfType(EET_GAME));
    EXPECT_TRUE(completed->isOfType(0));
    EXPECT_FALSE(completed->isOfType(GET_OBJECTIVES_CHANGED));
}

// Building requests have one more layer than the events in the catalogue: between its own id,
// 4130, and the game family, this one also answers to GET_BUILDING_REQUEST.
TEST(GameEventsTest, TheBuildingRequestsKeepTheirFamily) {
    core::refptr<GEventBreakBuildingRequest> breakRequest(new GEventBreakBuildingRequest());
    EXPECT_EQ(breakRequest->getTypeId(), 4130u);
    EXPECT_TRUE(breakRequest->isOfType(GET_BUILDING_REQUEST));
    EXPECT_TRUE(breakRequest->isOfType(EET_GAME));
    EXPECT_EQ(breakRequest->category, u32(EEC_GAME));
}

// Counts the game events of one id that its node is offered.
class CEventCounter : public IEventHandler {
public:
    explicit CEventCounter(u32 id) : Id(id) {}
    bool onEvent(CEvent* event) override {
        if (event->getTypeId() == Id)
            ++count;
        // False even for a counted event, so the counter never claims it as handled.
        return false;
    }
    u32 Id;
    int count = 0;
};

// Covers both directions with one queue: the inventory event uses its defaults and bubbles to the
// scene above the sender, while the resources event is overridden to tunnel and reaches the child
// below.
TEST(GameEventsTest, QueuedEventsArriveOnlyAtTheManagersNextTick) {
    test::SOpenScene open;
    BaseNode* sender = test::addNamed<BaseNode>(open.scene.get(), "Sender");
    BaseNode* child = test::addNamed<BaseNode>(sender, "Child");
    core::refptr<CEventCounter> parentCounter(new CEventCounter(GET_INVENTORY_CHANGED));
    core::refptr<CEventCounter> childCounter(new CEventCounter(GET_RESOURCES_CHANGED));
    open.scene->addPreHandler(parentCounter.get());
    child->addPreHandler(childCounter.get());

    auto* changed = new GEventInventoryChanged();
    changed->Amounts[GameNameConstants::Gold] = 5;
    // False because nothing has handled the event yet; it only waits in the queue. The pointer is
    // not used after this call, since the test holds no reference of its own.
    EXPECT_FALSE(deliverGameEvent(sender, changed));
    deliverGameEvent(sender, new GEventResourcesChanged(), EGD_QUEUED, ERM_TUNNEL);
    EXPECT_EQ(parentCounter->count, 0);
    EXPECT_EQ(childCounter->count, 0);

    // Zero milliseconds are enough: the queue is emptied by the tick itself, not by elapsed time.
    open.manager->tick(0);
    EXPECT_EQ(parentCounter->count, 1);
    EXPECT_EQ(childCounter->count, 1);

    // A second tick delivers nothing again, so the count stays at 1.
    open.manager->tick(0);
    EXPECT_EQ(parentCounter->count, 1);
    open.scene->removePreHandler(parentCounter.get());
    child->removePreHandler(childCounter.get());
}

TEST(GameEventsTest, AtOnceAndHandedEventsReachTheReceiverBeforeDeliveryReturns) {
    test::SOpenScene open;
    BaseNode* level = test::addNamed<BaseNode>(open.scene.get(), "Level");
    core::refptr<CEventCounter> readyCounter(new CEventCounter(GET_STAGE_READY));
    core::refptr<CEventCounter> queryCounter(new CEventCounter(GET_BUILDING_EXISTS_QUERY));
    level->addPreHandler(readyCounter.get());
    level->addPreHandler(queryCounter.get());

    // The defaults apply here, at once and bubbling, and the node the event starts from is itself
    // offered it.
    deliverGameEvent(level, new GEventStageReady());
    EXPECT_EQ(readyCounter->count, 1);
    auto* query = new GEventBuildingExistsQuery();
    query->grab(); // the sender reads the answer after the handling
    deliverGameEvent(level, query);
    EXPECT_EQ(queryCounter->count, 1);
    // The counter only counts and writes no answer, so the initial false is still there.
    EXPECT_FALSE(query->Answer);
    // Gives back the reference taken before delivery; the query must not be read after this.
    query->releaseRef();
    level->removePreHandler(readyCounter.get());
    level->removePreHandler(queryCounter.get());
}

// The extra reference keeps the event alive past the call so that its count can be read. A result
// of 1 is the test's own reference, which shows that delivery kept none even though there was no
// node to deliver to.
TEST(GameEventsTest, DeliveryWithoutANodeStillReleasesTheEvent) {
    auto* ready = new GEventStageReady();
    ready->grab();
    EXPECT_FALSE(deliverGameEvent(static_cast<BaseNode*>(nullptr), ready));
    EXPECT_EQ(ready->getReferenceCount(), 1);
    ready->releaseRef();
}

} // namespace
} // namespace qen
