#include "core/threads/CThread.h"

#include "core/Log.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

namespace qen {

namespace {

// Scheduling priorities the coarse levels map to.
constexpr int SchedulingPriorityLow = 15;
constexpr int SchedulingPriorityNormal = 31;
constexpr int SchedulingPriorityHigh = 47;

} // namespace

CThread::CThread(Callback callback, void* userData) : Function(callback), UserData(userData) {}

CThread::~CThread() { join(); }

bool CThread::start() {
    if (Started)
        return false;
    Started = true;
    if (pthread_create(&Handle, nullptr, &CThread::entry, this) != 0) {
        core::log(core::ELL_ERROR, "Failed to create thread.");
        Started = false;
        return false;
    }
    // A refused priority leaves the thread running at the normal one.
    setPriority(Priority);
    return true;
}

bool CThread::setPriority(s32 priority) {
    Priority = priority;
    // Only a thread that has not been joined has a valid handle.
    if (!Started)
        return false;

    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(Handle, &policy, &parameters) != 0)
        return false;
    parameters.sched_priority = toSchedulingPriority(priority);
    const int result = pthread_setschedparam(Handle, policy, &parameters);
    if (result != 0) {
        core::log(core::ELL_DEBUG,
                  "Thread priority %d (scheduling priority %d) refused by the system (error %d).",
                  priority,
                  parameters.sched_priority,
                  result);
        return false;
    }
    return true;
}

void CThread::join() {
    if (!Started)
        return;
    if (pthread_equal(Handle, pthread_self())) {
        // Joining itself would wait forever; the thread ends on its own and
        // frees its resources when it does.
        pthread_detach(Handle);
    } else {
        pthread_join(Handle, nullptr);
    }
    Started = false;
}

void CThread::run() {
    if (Function)
        Function(UserData);
}

void* CThread::entry(void* self) {
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    static_cast<CThread*>(self)->run();
    return nullptr;
}

int CThread::toSchedulingPriority(s32 priority) {
    switch (priority) {
    case EP_HIGH:
        return SchedulingPriorityHigh;
    case EP_LOW:
        return SchedulingPriorityLow;
    default:
        return SchedulingPriorityNormal;
    }
}

void sleepMs(u32 ms) {
    constexpr u32 MsPerSecond = 1000;
    constexpr long NsPerMs = 1000000;
    timespec wait;
    wait.tv_sec = static_cast<time_t>(ms / MsPerSecond);
    wait.tv_nsec = static_cast<long>(ms % MsPerSecond) * NsPerMs;
    // A signal cuts the sleep short; the rest is slept off.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

} // namespace qen
