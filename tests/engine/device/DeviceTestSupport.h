#pragma once

#include "core/events/CEventSystemFlow.h"
#include "core/events/IEventHandler.h"
#include "device/AudioLinks.h"
#include "device/CQENDevice.h"
#include "device/CTimer.h"
#include "device/events/CEventSystemFlowDevice.h"

#include "engine/core/io/FileTestSupport.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qen {
namespace testing_support {

// Runs a test as if the audio library had never registered its links with
// the device (the device then has no audio driver of any type), and puts
// back whatever links the process had when it ends: other tests of the same
// program may have registered them before.
class ScopedNoAudioLinks {
public:
    ScopedNoAudioLinks() : saved(getAudioLinks()) { setAudioLinks(SAudioLinks()); }
    ~ScopedNoAudioLinks() { setAudioLinks(saved); }
    ScopedNoAudioLinks(const ScopedNoAudioLinks&) = delete;
    ScopedNoAudioLinks& operator=(const ScopedNoAudioLinks&) = delete;

private:
    SAudioLinks saved;
};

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

// Points HOME and the XDG folders at a scratch folder for the test's
// lifetime and puts the previous values back afterwards, so tests that make
// user folders or profiles never touch the real ones.
class STemporaryHome {
public:
    STemporaryHome() {
        for (const char* name : Variables) {
            const char* value = std::getenv(name);
            Saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", Home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", Home.file("data").c_str(), 1);
        setenv("XDG_CACHE_HOME", Home.file("cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", Home.file("config").c_str(), 1);
        const std::string runtime = Home.file("runtime");
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~STemporaryHome() {
        for (size_t i = 0; i < Saved.size(); ++i) {
            if (Saved[i])
                setenv(Variables[i], Saved[i]->c_str(), 1);
            else
                unsetenv(Variables[i]);
        }
    }
    STemporaryHome(const STemporaryHome&) = delete;
    STemporaryHome& operator=(const STemporaryHome&) = delete;

    const test::ScratchFolder& folder() const { return Home; }

private:
    static constexpr const char* Variables[] = {
        "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"};
    test::ScratchFolder Home;
    std::vector<std::optional<std::string>> Saved;
};

} // namespace testing_support
} // namespace qen
