// Random-event lists of any content: the input's first RandomEvents element
// is read, and the requests run on a scheduler for two minutes of game time
// against a receiver, suspended for a while and stopped.

#include "GameConfigFuzzSupport.h"

#include "core/threads/CScheduler.h"
#include "game/app/GRandomEventList.h"

using namespace qen;

namespace {

constexpr u32 Steps = 240;
constexpr u32 StepMs = 500;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<IXMLReader> reader = fuzz::configReader(data, size);
    if (!fuzz::moveToElement(*reader, L"RandomEvents"))
        return 0;
    const core::refptr<GRandomEventList> list(new GRandomEventList());
    list->readXml(*reader);

    CScheduler scheduler;
    test::RecordingReceiver target;
    list->start(&target, &scheduler);
    for (u32 step = 0; step < Steps; ++step) {
        if (step == Steps / 3)
            list->setSuspended(true);
        if (step == Steps / 2)
            list->setSuspended(false);
        scheduler.update(StepMs);
    }
    list->stop();
    return 0;
}
