/*
 * Reads random event requests from XML, runs them against a real scheduler in fixed steps and
 * checks when they fire, what they post and when they leave the scheduler. start() draws the times
 * and registers the request, each scheduler update counts them down, and a firing posts an event
 * to the target. One-time requests finish after one firing; regular ones repeat until an optional
 * end time runs out. Most ranges have equal bounds, so a draw has one outcome and the firing step
 * can be worked out by hand.
 */
#include "game/app/GRandomEventList.h"

#include "ConfigTestSupport.h"
#include "core/CEngineServices.h"
#include "core/math/CRandomGenerator.h"
#include "core/threads/CScheduler.h"
#include "game/app/GameNameConstants.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qen;

namespace {

// The reader is moved onto the RandomEvents element before the list reads from it.
core::refptr<GRandomEventList> readEvents(const std::string& body) {
    core::refptr<GRandomEventList> list(new GRandomEventList());
    core::refptr<IXMLReader> reader = test::xmlReader("<RandomEvents>" + body + "</RandomEvents>");
    reader->read();
    list->readXml(*reader);
    return list;
}

// One request of the list read from a single Event element.
core::refptr<GRandomEventRequest> readEvent(const std::string& attributes) {
    core::refptr<GRandomEventList> list = readEvents("<Event " + attributes + "/>");
    // A function that returns a value cannot use ASSERT, so a wrong count is only recorded here
    // and an empty pointer is returned if nothing was read. The returned reference keeps the
    // request alive after the list is gone.
    EXPECT_EQ(list->Requests.size(), 1u) << attributes;
    return list->Requests.empty() ? core::refptr<GRandomEventRequest>() : list->Requests[0];
}

// A level stand-in: a scheduler ticked in steps and a receiver of requests.
struct SLevel {
    CScheduler scheduler;
    test::RecordingReceiver target;

    // Advances the scheduler by `steps` updates of `ms` and returns the
    // 1-based updates at which a new event arrived.
    std::vector<u32> run(u32 steps, u32 ms) {
        // Steps are counted from 1 in each call, not from the start of the level. Several events
        // within one update give a single entry, so tests that care about the number look at
        // target.Events as well.
        std::vector<u32> firings;
        for (u32 step = 1; step <= steps; ++step) {
            const size_t before = target.Events.size();
            scheduler.update(ms);
            if (target.Events.size() > before)
                firings.push_back(step);
        }
        return firings;
    }

    // The cast result is tested for null by callers that rely on the event type.
    const GEventBuildingRequest* event(size_t index) const {
        return eventCast<GEventBuildingRequest>(target.Events.at(index).get());
    }
};

TEST(RandomEvents, AOneTimeRequestFiresOnceWhenItsTimeIsUp) {
    // 5000 ms in steps of 500 reach 0 at the tenth update, and a one-time request fires on
    // reaching 0. The empty part in 'Mill;;Bakery' is skipped, leaving two building types.
    core::refptr<GRandomEventRequest> request =
        readEvent("Type='OneTimeBrokenBuildingRequest' TimeRange='5000;5000' BuildingTypes='Mill;;Bakery' "
                  "PlaceNames='MillA'");
    SLevel level;
    request->start(&level.target, &level.scheduler);
    EXPECT_EQ(level.run(20, 500), (std::vector<u32>{10}));
    EXPECT_EQ(level.scheduler.getClientCount(), 0u) << "no longer ticked after it fired";
    EXPECT_TRUE(request->isFinished());

    const GEventBuildingRequest* event = level.event(0);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getTypeId(), static_cast<u32>(GET_BREAK_BUILDING_REQUEST));
    // The event answers to its own type and to the wider ones, so a receiver may listen for
    // building requests in general.
    EXPECT_TRUE(event->isOfType(GET_BUILDING_REQUEST));
    EXPECT_TRUE(event->isOfType(EET_GAME));
    EXPECT_EQ(event->category, static_cast<u32>(EEC_GAME));
    EXPECT_TRUE(event->OneTime);
    ASSERT_EQ(event->BuildingTypes.size(), 2u);
    EXPECT_EQ(event->BuildingTypes[1], SNameId("Bakery"));
    ASSERT_EQ(event->PlaceNames.size(), 1u);
}

// A first-time range of 0;0 counts as not given, so the first wait is the period's 2000. Four
// steps of 500 bring it to exactly 0, and unlike a one-time request a regular one fires only below
// 0, at the fifth.
TEST(RandomEvents, ARegularRequestDrawsItsFirstWaitFromThePeriod) {
    core::refptr<GRandomEventRequest> request =
        readEvent("Type='RegularFireBuildingRequest' FirstTimeRange='0;0' PeriodRange='2000;2000'");
    auto* regular = static_cast<GRegularRequest*>(request.get());
    SLevel level;
    request->start(&level.target, &level.scheduler);
    EXPECT_EQ(level.run(4, 500), std::vector<u32>{}) << "at the fourth tick the wait is 0 and it waits";
    EXPECT_EQ(regular->NextTime, 0);
    EXPECT_EQ(level.run(1, 500), (std::vector<u32>{1})) << "below 0 at the fifth";
    // The next wait is drawn whole: the 500 ms of overshoot are not taken off, so it again takes
    // five steps to fire.
    EXPECT_EQ(regular->NextTime, 2000);
    EXPECT_EQ(level.run(5, 500), (std::vector<u32>{5}));
    EXPECT_EQ(level.event(0)->getTypeId(), static_cast<u32>(GET_FIRE_BUILDING_REQUEST));
    EXPECT_FALSE(level.event(0)->OneTime);
}

// The end time runs beside the wait: 3000 less four steps of 700 leaves 200, and the fifth step
// ends the request long before its first firing at 10000. The second request has no end time and
// serves as the contrast.
TEST(RandomEvents, ARegularRequestEndsWhenItsLastTimeHasRunOut) {
    core::refptr<GRandomEventRequest> ending =
        readEvent("Type='RegularBrokenBuildingRequest' FirstTimeRange='10000;10000' PeriodRange='10000;10000' "
                  "LastTimeRange='3000;3000'");
    core::refptr<GRandomEventRequest> endless =
        readEvent("Type='RegularBrokenBuildingRequest' FirstTimeRange='10000;10000' PeriodRange='10000;10000'");
    SLevel level;
    ending->start(&level.target, &level.scheduler);
    endless->start(&level.target, &level.scheduler);
    level.run(4, 700);
    EXPECT_EQ(static_cast<GRegularRequest*>(ending.get())->EndTime, 200);
    EXPECT_EQ(level.scheduler.getClientCount(), 2u);
    level.run(1, 700);
    EXPECT_TRUE(ending->isFinished()) << "ended at the fifth tick";
    EXPECT_EQ(level.scheduler.getClientCount(), 1u);
    EXPECT_TRUE(level.target.Events.empty()) << "it never fired";
    // The other keeps firing every 10 s.
    EXPECT_EQ(level.run(30, 700).size(), 2u);
    EXPECT_EQ(level.scheduler.getClientCount(), 1u);
}

// Two steps of 500 bring the end time to exactly 0. A request without an end also has an EndTime
// of 0, so reaching 0 has to end it in that very tick; otherwise it would go on as an endless one.
TEST(RandomEvents, AnEndTimeThatLandsOnZeroEndsTheRequest) {
    core::refptr<GRandomEventRequest> request = readEvent(
        "Type='RegularResourcesRequest' PeriodRange='10000;10000' LastTimeRange='1000;1000' MaterialsRange='1;2'");
    SLevel level;
    request->start(&level.target, &level.scheduler);
    level.run(2, 500);
    EXPECT_TRUE(request->isFinished());
    EXPECT_EQ(level.scheduler.getClientCount(), 0u);
    // These 20 seconds would be long enough for the period of 10 seconds to show a firing.
    EXPECT_TRUE(level.run(40, 500).empty());
}

TEST(RandomEvents, AStartArmsTheRequestAfresh) {
    core::refptr<GRandomEventRequest> request =
        readEvent("Type='RegularBrokenBuildingRequest' PeriodRange='600;600' LastTimeRange='1200;1200'");
    auto* regular = static_cast<GRegularRequest*>(request.get());
    SLevel level;
    request->start(&level.target, &level.scheduler);
    // The wait of 600 goes to 100 and then -400, so it fires at step 2. The end time goes 700,
    // 200, -300 and ends the request at step 3, before a second firing.
    EXPECT_EQ(level.run(4, 500), (std::vector<u32>{2}));
    EXPECT_TRUE(request->isFinished());

    // Started again it draws a new end time and runs its full course.
    request->start(&level.target, &level.scheduler);
    EXPECT_FALSE(request->isFinished());
    EXPECT_EQ(regular->EndTime, 1200);
    EXPECT_EQ(level.run(4, 500), (std::vector<u32>{2}));

    // Without a last-time range a start leaves no end time behind.
    regular->LastTimeRange = SIntRange();
    regular->EndTime = 1;
    request->start(&level.target, &level.scheduler);
    EXPECT_EQ(regular->EndTime, 0);
    EXPECT_EQ(level.run(6, 500), (std::vector<u32>{2, 4, 6}));
}

// Starting a list also gives its requests a first tick of 300 ms at once, which starting a single
// request does not. The suspended start shows the timing without that tick, the second start shows
// it with the tick.
TEST(RandomEvents, TheLevelStartTickFiresADueRequestOnlyOnce) {
    core::refptr<GRandomEventList> list = readEvents("<Event Type='OneTimeFireBuildingRequest' TimeRange='200;200'/>"
                                                     "<Event Type='OneTimeResourcesRequest' TimeRange='5000;5000'/>");
    SLevel level;
    list->setSuspended(true);
    list->start(&level.target, &level.scheduler);
    // A suspended request's start tick changes nothing, then it runs.
    EXPECT_TRUE(level.target.Events.empty());
    EXPECT_FALSE(list->Requests[0]->Suspended);
    // Nothing was taken off during the start: 200 is used up by the first step of 500, and 5000
    // takes ten steps, one here and nine in the next run.
    EXPECT_EQ(level.run(1, 500), (std::vector<u32>{1}));
    EXPECT_EQ(level.run(20, 500), (std::vector<u32>{9}));

    // Now the start tick counts. 200 less 300 is due at once, so the event is there before the
    // scheduler has been updated.
    list->start(&level.target, &level.scheduler);
    ASSERT_EQ(level.target.Events.size(), 3u) << "the first request came due within the start tick";
    EXPECT_EQ(level.target.Events[2]->getTypeId(), static_cast<u32>(GET_FIRE_BUILDING_REQUEST));
    EXPECT_EQ(level.scheduler.getClientCount(), 1u) << "and left the scheduler there";
    // The second fires at its tenth tick less the 300 ms of the start tick.
    EXPECT_EQ(level.run(20, 500), (std::vector<u32>{10}));
    EXPECT_EQ(level.target.Events.size(), 4u);
    EXPECT_EQ(level.scheduler.getClientCount(), 0u);
}

// Two steps take 3000 down to 2000. Ten suspended steps take nothing, and the remaining 2000 then
// needs four more steps.
TEST(RandomEvents, SuspensionFreezesTheCountdown) {
    core::refptr<GRandomEventRequest> request = readEvent("Type='OneTimeBrokenBuildingRequest' TimeRange='3000;3000'");
    auto* oneTime = static_cast<GOneTimeRequest*>(request.get());
    SLevel level;
    request->start(&level.target, &level.scheduler);
    level.run(2, 500);
    EXPECT_EQ(oneTime->Remaining, 2000);
    request->Suspended = true;
    EXPECT_TRUE(level.run(10, 500).empty());
    EXPECT_EQ(oneTime->Remaining, 2000);
    EXPECT_EQ(level.scheduler.getClientCount(), 1u) << "suspended, it stays with the scheduler";
    request->Suspended = false;
    EXPECT_EQ(level.run(4, 500), (std::vector<u32>{4}));
}

// A resources request carries ranges, not drawn amounts, so the receiver gets the 4;8 as written.
// The wait range keeps its fractions, unlike the millisecond ranges.
TEST(RandomEvents, AResourcesRequestCarriesItsPile) {
    core::refptr<GRandomEventRequest> request =
        readEvent("Type='OneTimeResourcesRequest' TimeRange='500;500' MaterialsRange='4;8' Template='OnRoadMaterials' "
                  "WaitTimeRange='1.5;2.5' PlaceNames='Crate1'");
    SLevel level;
    request->start(&level.target, &level.scheduler);
    level.run(1, 500);
    ASSERT_EQ(level.target.Events.size(), 1u);
    const auto* event = eventCast<GEventResourcesRequest>(level.target.Events[0].get());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getTypeId(), static_cast<u32>(GET_RESOURCES_REQUEST));
    // The flag stays false here although the request itself is a one-time one; the building events
    // set it.
    EXPECT_FALSE(event->OneTime);
    EXPECT_EQ(event->Template, SNameId("OnRoadMaterials"));
    // Gold was not written but still has an entry, with 0;0, which is why the size is 2.
    EXPECT_EQ(event->Resources.size(), 2u);
    EXPECT_EQ(event->Resources.findOrEmpty(GameNameConstants::Materials), (SIntRange{4, 8}));
    EXPECT_EQ(event->Resources.findOrEmpty(GameNameConstants::Gold), (SIntRange{0, 0}));
    EXPECT_FLOAT_EQ(event->WaitTimeRange.Min, 1.5f);
    EXPECT_FLOAT_EQ(event->WaitTimeRange.Max, 2.5f);
    ASSERT_EQ(event->PlaceNames.size(), 1u);
    EXPECT_EQ(event->PlaceNames[0], SNameId("Crate1"));
}

// Without a target the countdown runs as usual and the request finishes and leaves the scheduler,
// only nothing is posted. stop() clears the target and takes the request off the scheduler at
// once.
TEST(RandomEvents, WithoutATargetNothingIsPosted) {
    core::refptr<GRandomEventRequest> oneTime = readEvent("Type='OneTimeBrokenBuildingRequest' TimeRange='500;500'");
    core::refptr<GRandomEventRequest> regular = readEvent("Type='RegularBrokenBuildingRequest' PeriodRange='500;500'");
    SLevel level;
    oneTime->start(nullptr, &level.scheduler);
    regular->start(&level.target, &level.scheduler);
    regular->stop();
    EXPECT_EQ(regular->getTarget(), nullptr);
    EXPECT_EQ(level.scheduler.getClientCount(), 1u);
    EXPECT_TRUE(level.run(4, 500).empty());
    EXPECT_TRUE(oneTime->isFinished());
    EXPECT_EQ(level.scheduler.getClientCount(), 0u);
    // Ticked by hand, far past its period of 500, the stopped request still posts nothing.
    regular->tick(5000);
    EXPECT_TRUE(level.target.Events.empty());
}

// advance() takes time off the counters without posting events. A request skipped past its last
// moment is suspended and taken off the scheduler.
TEST(RandomEvents, AdvancingSkipsTime) {
    core::refptr<GRandomEventRequest> oneTime = readEvent("Type='OneTimeBrokenBuildingRequest' TimeRange='3000;3000'");
    core::refptr<GRandomEventRequest> regular =
        readEvent("Type='RegularBrokenBuildingRequest' FirstTimeRange='4000;4000' PeriodRange='2000;2000' "
                  "LastTimeRange='9000;9000'");
    auto* timed = static_cast<GOneTimeRequest*>(oneTime.get());
    auto* periodic = static_cast<GRegularRequest*>(regular.get());
    SLevel level;
    oneTime->start(&level.target, &level.scheduler);
    regular->start(&level.target, &level.scheduler);

    oneTime->advance(1000);
    EXPECT_EQ(timed->Remaining, 2000);
    oneTime->advance(2500); // past the firing: suspended and off the scheduler, unfired
    EXPECT_TRUE(oneTime->Suspended);
    EXPECT_EQ(oneTime->getScheduler(), nullptr);

    // The first wait comes from the first-time range this time, so 4000 - 1000 = 3000. Skipping
    // 5000 more overshoots it, and a whole period of 2000 is set in its place. The end time has
    // gone from 9000 to 3000 by then, so the last 9500 runs past it.
    regular->advance(1000);
    EXPECT_EQ(periodic->NextTime, 3000);
    regular->advance(5000); // past a firing: it is dropped for the next period
    EXPECT_EQ(periodic->NextTime, 2000);
    regular->advance(9500); // past the end
    EXPECT_TRUE(regular->Suspended);
    EXPECT_EQ(level.scheduler.getClientCount(), 0u);
    EXPECT_TRUE(level.target.Events.empty());
}

// All six known types appear once as an Event. The miscased type is logged and left out, and Note
// is ignored despite its valid Type, which makes 6 requests from 8 elements.
TEST(RandomEvents, ListsReadEventsOfKnownTypes) {
    test::LogRecorder log;
    core::refptr<GRandomEventList> list =
        readEvents("<Event Type='OneTimeBrokenBuildingRequest'/><Event Type='oneTimeBrokenBuildingRequest'/>"
                   "<Event Type='RegularResourcesRequest'/><Note Type='OneTimeFireBuildingRequest'/>"
                   "<Event Type='OneTimeFireBuildingRequest'/><Event Type='RegularFireBuildingRequest'/>"
                   "<Event Type='OneTimeResourcesRequest'/><Event Type='RegularBrokenBuildingRequest'/>");
    EXPECT_EQ(list->Requests.size(), 6u);
    EXPECT_TRUE(log.has("oneTimeBrokenBuildingRequest")) << log.all();

    core::refptr<IXMLReader> reader = test::xmlReader("<RandomEvents><Event Type='OneTimeResourcesRequest'/>"
                                                      "</RandomEvents>");
    reader->read();
    list->readXml(*reader);
    EXPECT_EQ(list->Requests.size(), 1u) << "a second RandomEvents drops the requests read before";
}

// The events are held by their shared base, so the answers must come from each object's own class.
// Index i in both arrays belongs together.
TEST(RandomEvents, RequestEventsAnswerTheirFamilies) {
    GResourceRanges resources;
    const core::refptr<GEventBuildingRequest> events[] = {
        core::refptr<GEventBuildingRequest>(new GEventBuildingRequest()),
        core::refptr<GEventBuildingRequest>(new GEventBreakBuildingRequest()),
        core::refptr<GEventBuildingRequest>(new GEventFireBuildingRequest()),
        core::refptr<GEventBuildingRequest>(new GEventResourcesRequest(SNameId(), resources, SFloatRange())),
    };
    const u32 ownIds[] = {
        GET_BUILDING_REQUEST, GET_BREAK_BUILDING_REQUEST, GET_FIRE_BUILDING_REQUEST, GET_RESOURCES_REQUEST};
    for (u32 i = 0; i < 4; ++i) {
        const CEvent& event = *events[i];
        EXPECT_EQ(event.getTypeId(), ownIds[i]);
        // The class name is the same text for all four, so only the type id tells them apart.
        EXPECT_TRUE(event.getClassName() == L"#thisClassName");
        EXPECT_EQ(event.category, static_cast<u32>(EEC_GAME));
        // Type 0 is accepted by each event, as are the game type and the building request type.
        // Sibling types must be refused: a fire request is not a break request.
        for (u32 id : {0u, static_cast<u32>(EET_GAME), static_cast<u32>(GET_BUILDING_REQUEST), ownIds[i]})
            EXPECT_TRUE(event.isOfType(id)) << ownIds[i] << " accepts " << id;
        for (u32 other : ownIds)
            EXPECT_EQ(event.isOfType(other), other == ownIds[i] || other == GET_BUILDING_REQUEST)
                << ownIds[i] << " and " << other;
        EXPECT_FALSE(event.isOfType(EET_NODE));
    }
}

// The generator is shared through the engine services, so it is given a fixed seed to make the
// draws the same on each run.
TEST(RandomEvents, DrawsStayWithinTheirRange) {
    CRandomGenerator* random = CEngineServices::instance()->getRandomGenerator();
    random->seed(20240601u);
    test::LogRecorder log;
    // Written the wrong way round, the range is read in order.
    core::refptr<GRandomEventRequest> request = readEvent("Type='OneTimeBrokenBuildingRequest' TimeRange='3000;1000'");
    EXPECT_TRUE(log.has("TimeRange"));
    auto* oneTime = static_cast<GOneTimeRequest*>(request.get());
    CScheduler scheduler;
    bool sawLow = false;
    bool sawHigh = false;
    for (u32 draw = 0; draw < 200; ++draw) {
        // Each start draws a new time, with no stop in between and no target needed.
        request->start(nullptr, &scheduler);
        ASSERT_GE(oneTime->Remaining, 1000);
        ASSERT_LE(oneTime->Remaining, 3000);
        // Bounds alone would also accept a constant, so some draws must fall in the lowest and
        // some in the highest 500 ms of the range.
        sawLow = sawLow || oneTime->Remaining < 1500;
        sawHigh = sawHigh || oneTime->Remaining > 2500;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // The scheduler is declared after the request and so is destroyed first; stopping takes the
    // request off it while both still exist.
    request->stop();
}

} // namespace
