#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/threads/TimerClient.h"
#include "game/app/GConfigText.h"
#include "game/app/events/GEventBuildingRequest.h"

#include <type_traits>

namespace qen {

class IEventHandler;
class IScheduler;
class IXMLReader;

// A timed random event of a level: after a random delay it asks the level
// (its target) to break a building, set one on fire, or put a resource pile
// on an on-road place. One-time kinds fire once; regular kinds fire again
// and again at random periods, optionally until a random end time. Read
// from an Event element, idle until started, then ticked by a scheduler
// every TickInterval ms or more; Suspended freezes it in place. Owned by its
// GRandomEventList (the scheduler holds its own reference while it ticks
// it); the target is not owned and must outlive the request's run or be
// dropped with stop(). Draws come from the engine services' generator.
class GRandomEventRequest : public TimerClient {
public:
    static constexpr u32 TickInterval = 500;

    // A new request of the kind named by the exact type text, with one
    // reference for the caller; null for any other text.
    static GRandomEventRequest* create(const core::stringw& typeName);

    // Arms the request (drawing its first wait), remembers the target and
    // moves the request to the scheduler.
    virtual void start(IEventHandler* target, IScheduler* scheduler) = 0;
    // Forgets the target and leaves the scheduler.
    void stop();
    // Skips `ms` of the request's time.
    virtual void advance(s32 ms) = 0;

    // Reads the attributes of the Event element the reader stands on; the
    // reader does not move.
    virtual void readXml(const IXMLReader& reader);

    // A one-time request that fired, or a regular one past its end: it
    // neither fires nor stays with a scheduler until it is started again.
    bool isFinished() const { return Finished; }
    IEventHandler* getTarget() const { return Target; }

    bool Suspended = false;
    core::array<SNameId> BuildingTypes;
    core::array<SNameId> PlaceNames;

protected:
    GRandomEventRequest();

    // The kind's event with its own payload, one reference for the caller.
    virtual GEventBuildingRequest* createEvent() const = 0;
    // Creates the event, adds the lists and hands it to the target, which
    // handles it or lets it rise to its parents.
    void post() const;
    // Marks the request finished and takes it off its scheduler, whether
    // the tick came from the scheduler or from a direct call.
    void finish();
    // Prepares a start: the target, not finished.
    void arm(IEventHandler* target);

    static s32 draw(const SIntRange& range);
    // value - elapsed, saturating at the s32 minimum.
    static s32 countDown(s32 value, s64 elapsed);

private:
    IEventHandler* Target = nullptr;
    bool Finished = false;
};

// The timing of the one-time kinds: fires once when Remaining, drawn from
// TimeRange at the start, reaches 0.
class GOneTimeRequest : public GRandomEventRequest {
public:
    bool tick(u32 elapsed) override;
    void start(IEventHandler* target, IScheduler* scheduler) override;
    // Skipping past the firing suspends the request and takes it off its
    // scheduler without firing.
    void advance(s32 ms) override;
    void readXml(const IXMLReader& reader) override;

    s32 Remaining = 0;
    SIntRange TimeRange;
};

// The timing of the regular kinds: the first wait is drawn from
// FirstTimeRange (from PeriodRange when that is 0..0), each later one from
// PeriodRange; it fires when the wait falls below 0. With a LastTimeRange
// other than 0..0 the request ends once EndTime, drawn from it at each
// start, has run down to 0 or below.
class GRegularRequest : public GRandomEventRequest {
public:
    bool tick(u32 elapsed) override;
    void start(IEventHandler* target, IScheduler* scheduler) override;
    // Skipping past the end suspends the request and takes it off its
    // scheduler; skipping past a firing drops that firing and draws the next
    // period (when FirstTimeRange reaches above 0).
    void advance(s32 ms) override;
    void readXml(const IXMLReader& reader) override;

    s32 NextTime = 0;
    s32 EndTime = 0;
    SIntRange FirstTimeRange;
    SIntRange LastTimeRange;
    SIntRange PeriodRange;
};

// The break and fire kinds on either timing. Only the one-time kinds mark
// their events OneTime.
template <typename Timing, typename Event>
class GBuildingRequestKind : public Timing {
protected:
    GEventBuildingRequest* createEvent() const override {
        Event* event = new Event();
        event->OneTime = std::is_same<Timing, GOneTimeRequest>::value;
        return event;
    }
};

// The resource pile kinds on either timing. Resources always holds Materials
// and Gold after reading (0..0 when their attributes are absent).
template <typename Timing>
class GResourcesRequestKind : public Timing {
public:
    void readXml(const IXMLReader& reader) override;

    SNameId Template;
    GResourceRanges Resources;
    SFloatRange WaitTimeRange;

protected:
    GEventBuildingRequest* createEvent() const override {
        return new GEventResourcesRequest(Template, Resources, WaitTimeRange);
    }
};

using GOneTimeBrokenBuildingRequest = GBuildingRequestKind<GOneTimeRequest, GEventBreakBuildingRequest>;
using GOneTimeFireBuildingRequest = GBuildingRequestKind<GOneTimeRequest, GEventFireBuildingRequest>;
using GRegularBrokenBuildingRequest = GBuildingRequestKind<GRegularRequest, GEventBreakBuildingRequest>;
using GRegularFireBuildingRequest = GBuildingRequestKind<GRegularRequest, GEventFireBuildingRequest>;
using GOneTimeResourcesRequest = GResourcesRequestKind<GOneTimeRequest>;
using GRegularResourcesRequest = GResourcesRequestKind<GRegularRequest>;

extern template class GResourcesRequestKind<GOneTimeRequest>;
extern template class GResourcesRequestKind<GRegularRequest>;

} // namespace qen
