/*
 * Runs random events on countdowns and sends an event to the target when one comes due. A type
 * name selects the concrete kind from a table; reading fills its ranges, starting draws the waits
 * and joins the scheduler, and ticks then count down until the event is posted. The one-time
 * timing finishes after posting, whereas the regular one draws another wait and goes on until its
 * optional end. The shared base keeps the target and the finished flag that both ticks check
 * first.
 */
#include "game/app/GRandomEventRequest.h"

#include "core/CEngineServices.h"
#include "core/events/RouteEvent.h"
#include "core/math/CRandomGenerator.h"
#include "core/refptr.h"
#include "core/threads/IScheduler.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"
#include "game/app/GameNameConstants.h"

namespace qen {

namespace {

constexpr s64 SmallestS32 = -2147483647LL - 1;

using RequestCreator = GRandomEventRequest* (*)();

template <typename Kind>
GRandomEventRequest* createKind() {
    return new Kind();
}

struct SRequestType {
    const c8* Name;
    RequestCreator Create;
};

const SRequestType RequestTypes[] = {
    {"OneTimeBrokenBuildingRequest", &createKind<GOneTimeBrokenBuildingRequest>},
    {"OneTimeFireBuildingRequest", &createKind<GOneTimeFireBuildingRequest>},
    {"RegularBrokenBuildingRequest", &createKind<GRegularBrokenBuildingRequest>},
    {"RegularFireBuildingRequest", &createKind<GRegularFireBuildingRequest>},
    {"OneTimeResourcesRequest", &createKind<GOneTimeResourcesRequest>},
    {"RegularResourcesRequest", &createKind<GRegularResourcesRequest>},
};

SIntRange randomRangeAttribute(const IXMLReader& reader, const wchar_t* name, const c8* what) {
    return parseRandomRange(attributeText(reader, name), what);
}

} // namespace

GRandomEventRequest* GRandomEventRequest::create(const core::stringw& typeName) {
    for (const SRequestType& type : RequestTypes) {
        if (typeName == type.Name)
            return type.Create();
    }
    return nullptr;
}

GRandomEventRequest::GRandomEventRequest() { setInterval(TickInterval); }

// Leaves Finished as it is; a direct tick afterwards still counts, but post() finds no target and
// sends nothing.
void GRandomEventRequest::stop() {
    Target = nullptr;
    setScheduler(nullptr);
}

void GRandomEventRequest::readXml(const IXMLReader& reader) {
    BuildingTypes = parseNameList(attributeText(reader, L"BuildingTypes"));
    PlaceNames = parseNameList(attributeText(reader, L"PlaceNames"));
}

void GRandomEventRequest::post() const {
    if (!Target)
        return;
    core::refptr<GEventBuildingRequest> event(createEvent());
    event->BuildingTypes = BuildingTypes;
    event->PlaceNames = PlaceNames;
    RouteEvent(Target, ERM_BUBBLE, event.get());
}

void GRandomEventRequest::finish() {
    Finished = true;
    setScheduler(nullptr);
}

void GRandomEventRequest::arm(IEventHandler* target) {
    Target = target;
    Finished = false;
}

s32 GRandomEventRequest::draw(const SIntRange& range) {
    // Both ends must be 0 or more, because the cast to u32 would turn -1 into 4294967295.
    CRandomGenerator* generator = CEngineServices::instance()->getRandomGenerator();
    return static_cast<s32>(generator->randomInRange(static_cast<u32>(range.Min), static_cast<u32>(range.Max)));
}

s32 GRandomEventRequest::countDown(s32 value, s64 elapsed) {
    // Subtracted in 64 bits, since a u32 tick can exceed the s32 range; the result is then held at
    // the minimum instead of wrapping to a large positive wait.
    const s64 left = static_cast<s64>(value) - elapsed;
    return static_cast<s32>(left < SmallestS32 ? SmallestS32 : left);
}

// --- one-time ---------------------------------------------------------------

void GOneTimeRequest::readXml(const IXMLReader& reader) {
    GRandomEventRequest::readXml(reader);
    TimeRange = randomRangeAttribute(reader, L"TimeRange", "Random event TimeRange");
}

void GOneTimeRequest::start(IEventHandler* target, IScheduler* scheduler) {
    Remaining = draw(TimeRange);
    arm(target);
    setScheduler(scheduler);
}

bool GOneTimeRequest::tick(u32 elapsed) {
    if (isFinished())
        return false;
    if (Suspended)
        return true;
    // A wait of 700 with ticks of 500 goes to 200, then to -300, and fires on the second tick.
    Remaining = countDown(Remaining, elapsed);
    if (Remaining > 0)
        return true;
    // The target may let go of the request's list while it handles the
    // event; the request stays alive until this tick is over.
    core::refptr<GRandomEventRequest> self;
    self.share(this);
    post();
    finish();
    return false;
}

void GOneTimeRequest::advance(s32 ms) {
    // Strictly less: with Remaining equal to ms the wait drops to 0, and the request stays
    // scheduled and fires on its next unsuspended tick.
    if (Remaining < ms) {
        Suspended = true;
        setScheduler(nullptr);
        return;
    }
    Remaining = countDown(Remaining, ms);
}

// --- regular ----------------------------------------------------------------

void GRegularRequest::readXml(const IXMLReader& reader) {
    GRandomEventRequest::readXml(reader);
    FirstTimeRange = randomRangeAttribute(reader, L"FirstTimeRange", "Random event FirstTimeRange");
    LastTimeRange = randomRangeAttribute(reader, L"LastTimeRange", "Random event LastTimeRange");
    PeriodRange = randomRangeAttribute(reader, L"PeriodRange", "Random event PeriodRange");
}

void GRegularRequest::start(IEventHandler* target, IScheduler* scheduler) {
    NextTime = draw(FirstTimeRange.isZero() ? PeriodRange : FirstTimeRange);
    // Every start draws its own end, so a request started again does not
    // inherit the end time its last run left behind.
    EndTime = LastTimeRange.isZero() ? 0 : draw(LastTimeRange);
    arm(target);
    setScheduler(scheduler);
}

bool GRegularRequest::tick(u32 elapsed) {
    if (isFinished())
        return false;
    if (Suspended)
        return true;
    // The end is counted before the wait, so when both run out in the same tick the request
    // finishes without firing. An EndTime of 0 means no end and skips this.
    if (EndTime > 0) {
        EndTime = countDown(EndTime, elapsed);
        if (EndTime <= 0) {
            finish();
            return false;
        }
    }
    NextTime = countDown(NextTime, elapsed);
    // A wait of exactly 0 does not fire yet: 1000 with ticks of 500 goes to 500, 0 and -500,
    // firing on the third tick.
    if (NextTime >= 0)
        return true;
    core::refptr<GRandomEventRequest> self;
    self.share(this);
    post();
    NextTime = draw(PeriodRange);
    return true;
}

void GRegularRequest::advance(s32 ms) {
    if (EndTime > 0 && EndTime < ms) {
        Suspended = true;
        setScheduler(nullptr);
    } else if (FirstTimeRange.Max > 0 && NextTime < ms) {
        NextTime = draw(PeriodRange);
    } else {
        // With FirstTimeRange.Max at 0 a skipped wait also lands here: 200 less 1000 leaves -800,
        // so the firing is not dropped but falls due on the next tick.
        NextTime = countDown(NextTime, ms);
    }
}

// --- resources --------------------------------------------------------------

template <typename Timing>
void GResourcesRequestKind<Timing>::readXml(const IXMLReader& reader) {
    Timing::readXml(reader);
    Template = attributeNameId(reader, L"Template");
    Resources.clear();
    Resources.insert(GameNameConstants::Materials,
                     randomRangeAttribute(reader, L"MaterialsRange", "Random event MaterialsRange"));
    Resources.insert(GameNameConstants::Gold, randomRangeAttribute(reader, L"GoldRange", "Random event GoldRange"));
    WaitTimeRange = parseFloatRange(attributeText(reader, L"WaitTimeRange"));
}

// The header declares these instantiations extern, so they must be made here, where the body of
// readXml() is visible; another timing would need its own line in both places.
template class GResourcesRequestKind<GOneTimeRequest>;
template class GResourcesRequestKind<GRegularRequest>;

} // namespace qen
