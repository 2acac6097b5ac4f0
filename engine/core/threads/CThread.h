#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"

#include <pthread.h>

namespace qen {

// A POSIX thread that runs `run()` once per start. Either hand the constructor
// a callback (run calls it with the user data) or derive and override run.
// The object is joined by join() or by its destructor; a derived class whose
// run uses its own members must join in its own destructor, because the base
// destructor runs after those members are gone. A joined object may be started
// again. Creating a thread costs one system call and a stack.
class CThread : public virtual CRefCounted {
public:
    using Callback = void (*)(void* userData);

    // Coarse priorities for setPriority.
    enum EPriority : s32 { EP_NORMAL = 0, EP_LOW = 1, EP_HIGH = 2 };

    explicit CThread(Callback callback = nullptr, void* userData = nullptr);
    ~CThread() override;

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Creates the thread and applies the stored priority. False when this
    // object's thread is still running or not yet joined, or when the system
    // cannot create a thread (logged); the object then stays startable.
    bool start();

    // Stores the priority (see EPriority) and applies it to the running thread.
    // False before start, after join, and when the system refuses the value:
    // Linux allows no priorities under its default time-sharing policy, so
    // there this is false for every value but the one the policy allows.
    bool setPriority(s32 priority);
    s32 getPriority() const { return Priority; }

    // Waits for the thread's body to return. Does nothing when not started.
    void join();

    bool isStarted() const { return Started; }

protected:
    // The thread's body; the default calls the callback, if any.
    virtual void run();

private:
    static void* entry(void* self);
    static int toSchedulingPriority(s32 priority);

    pthread_t Handle{};
    bool Started = false;
    Callback Function;
    void* UserData;
    s32 Priority = EP_NORMAL;
};

// Puts the calling thread to sleep for at least `ms` milliseconds; a signal
// does not cut the sleep short.
void sleepMs(u32 ms);

} // namespace qen
