#pragma once

#include "core/events/CEventSystemFlow.h"
#include "core/events/IEventHandler.h"
#include "device/CQENDevice.h"
#include "device/CTimer.h"
#include "device/events/CEventSystemFlowDevice.h"

#include <functional>
#include <string>
#include <vector>

namespace qen {
namespace testing_support {

// A receiver that notes every event it is offered in a shared journal and
// answers with a fixed result; `onOffer` runs first, for receivers that
// change the device's receiver list while an event is delivered.
class CRecordingReceiver : public IEventHandler {
public:
    CRecordingReceiver(std::string receiverName, std::vector<std::string>* sharedJournal, u32 mask = 0xFFFFFFFFu)
        : name(std::move(receiverName)), journal(sharedJournal) {
        setCategoryMask(mask);
    }

    bool onEvent(CEvent* event) override {
        if (journal)
            journal->push_back(name);
        if (auto* update = eventCast<CEventSystemFlowUpdate>(event))
            updates.push_back(update->elapsed);
        if (eventCast<CEventSystemFlowRender>(event))
            ++renders;
        if (onOffer)
            onOffer();
        return handles;
    }

    void forget() {
        updates.clear();
        renders = 0;
    }

    std::string name;
    std::vector<std::string>* journal;
    bool handles = false;
    std::function<void()> onOffer;
    std::vector<u32> updates;
    u32 renders = 0;
};

// Makes CTimer read a clock the test moves by hand, so frame steps are
// exact and nothing sleeps. One fake clock per process; tests run serially.
struct SFakeClock {
    static u32& now() {
        static u32 value = 0;
        return value;
    }
    static u32 read() { return now(); }
    static void install(u32 start) {
        now() = start;
        CTimer::setRealTimeSource(&SFakeClock::read);
    }
    static void uninstall() { CTimer::setRealTimeSource(nullptr); }
};

} // namespace testing_support
} // namespace qen
