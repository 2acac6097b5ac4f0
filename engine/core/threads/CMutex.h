#pragma once

#include "core/CRefCounted.h"

#include <pthread.h>

namespace qen {

// Recursive mutex: the thread that holds it may lock it again and must unlock
// it as often. Used by the logger for its file writes and by the audio driver
// for the stream lists it shares with its streaming thread. Locking an
// uncontended mutex costs one atomic operation.
class CMutex : public virtual CRefCounted {
public:
    CMutex();
    ~CMutex() override;

    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void lock();
    void unlock();

private:
    pthread_mutex_t Mutex;
};

// Holds a CMutex for the lifetime of a scope, so every return path unlocks.
class CMutexLock {
public:
    explicit CMutexLock(CMutex& mutex) : Mutex(mutex) { Mutex.lock(); }
    ~CMutexLock() { Mutex.unlock(); }

    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

private:
    CMutex& Mutex;
};

} // namespace qen
