#include "core/threads/CMutex.h"
#include "core/threads/CThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <thread>

using qen::CMutex;
using qen::CMutexLock;
using qen::CThread;

namespace {

// A thread that waits for the test to open its gate, so the test can act on
// it while it is certainly still running.
class GatedThread : public CThread {
public:
    ~GatedThread() override { join(); }

    void open() { Gate.store(true); }

    std::atomic<bool> Gate{false};
    std::atomic<int> Runs{0};
    int Policy = -1;
    int SchedulingPriority = -1;

protected:
    void run() override {
        while (!Gate.load())
            std::this_thread::yield();
        sched_param parameters{};
        pthread_getschedparam(pthread_self(), &Policy, &parameters);
        SchedulingPriority = parameters.sched_priority;
        ++Runs;
    }
};

void increment(void* counter) { ++*static_cast<std::atomic<int>*>(counter); }

} // namespace

TEST(Mutex, OwnerMayLockTwiceAndMustUnlockTwice) {
    CMutex mutex;
    std::atomic<bool> otherGotIt{false};
    mutex.lock();
    mutex.lock();
    mutex.unlock();

    std::thread other([&] {
        CMutexLock hold(mutex);
        otherGotIt.store(true);
    });
    // One lock is still held, so the other thread must be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherGotIt.load());

    mutex.unlock();
    other.join();
    EXPECT_TRUE(otherGotIt.load());
}

TEST(Mutex, KeepsCountersExactAcrossThreads) {
    constexpr int ThreadCount = 8;
    constexpr int Increments = 20000;
    CMutex mutex;
    long counter = 0; // deliberately not atomic: only the mutex protects it
    std::thread threads[ThreadCount];
    for (auto& thread : threads)
        thread = std::thread([&] {
            for (int i = 0; i < Increments; ++i) {
                CMutexLock hold(mutex);
                CMutexLock again(mutex); // nested, as the logger's callers may do
                ++counter;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, long(ThreadCount) * Increments);
}

TEST(Thread, RunsTheCallbackOncePerStart) {
    std::atomic<int> counter{0};
    CThread thread(&increment, &counter);
    EXPECT_FALSE(thread.isStarted());

    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.isStarted());
    thread.join();
    EXPECT_FALSE(thread.isStarted());
    EXPECT_EQ(counter.load(), 1);

    // A joined thread may be started again.
    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_EQ(counter.load(), 2);
}

TEST(Thread, WithoutCallbackRunsNothing) {
    CThread thread;
    ASSERT_TRUE(thread.start());
    thread.join();
    thread.join(); // a second join does nothing
    EXPECT_FALSE(thread.isStarted());
}

TEST(Thread, StartingAStartedThreadFailsAndCreatesNoSecondOne) {
    GatedThread thread;
    ASSERT_TRUE(thread.start());
    EXPECT_FALSE(thread.start());
    thread.open();
    thread.join();
    EXPECT_EQ(thread.Runs.load(), 1);
}

TEST(Thread, PriorityStoredBeforeStartIsAppliedAtStart) {
    GatedThread thread;
    EXPECT_FALSE(thread.setPriority(CThread::EP_LOW)); // no thread yet
    EXPECT_EQ(thread.getPriority(), CThread::EP_LOW);

    ASSERT_TRUE(thread.start());
    // The result on the running thread tells whether the system accepts the
    // value: the default time-sharing policy of Linux allows none.
    const bool accepted = thread.setPriority(CThread::EP_LOW);
    thread.open();
    thread.join();

    EXPECT_EQ(thread.getPriority(), CThread::EP_LOW);
    if (thread.Policy == SCHED_OTHER) {
        EXPECT_FALSE(accepted);
        EXPECT_EQ(thread.SchedulingPriority, 0);
    } else {
        EXPECT_TRUE(accepted);
        EXPECT_EQ(thread.SchedulingPriority, 15);
    }
}

TEST(Thread, SetPriorityAfterJoinIsStoredButNotApplied) {
    CThread thread;
    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_FALSE(thread.setPriority(CThread::EP_HIGH));
    EXPECT_EQ(thread.getPriority(), CThread::EP_HIGH);
}

TEST(Thread, DestroyingAFinishedThreadJoinsIt) {
    std::atomic<int> counter{0};
    auto* thread = new CThread(&increment, &counter);
    ASSERT_TRUE(thread->start());
    while (counter.load() == 0)
        std::this_thread::yield();
    thread->releaseRef(); // joins a body that has already returned
    EXPECT_EQ(counter.load(), 1);
}

TEST(Thread, DestroyingARunningThreadWaitsForItsBody) {
    std::atomic<bool> finished{false};
    {
        CThread thread(
            [](void* flag) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                static_cast<std::atomic<bool>*>(flag)->store(true);
            },
            &finished);
        ASSERT_TRUE(thread.start());
    }
    EXPECT_TRUE(finished.load());
}

TEST(Thread, ReleasingItselfFromItsBodyDoesNotDeadlock) {
    std::atomic<bool> done{false};
    struct SelfReleasing : CThread {
        std::atomic<bool>* Done = nullptr;
        std::atomic<bool> Gate{false};
        void run() override {
            // start() still uses the object right after creating the thread.
            while (!Gate.load())
                std::this_thread::yield();
            std::atomic<bool>* done = Done;
            releaseRef(); // the destructor runs on this very thread
            done->store(true);
        }
    };
    auto* thread = new SelfReleasing;
    thread->Done = &done;
    ASSERT_TRUE(thread->start());
    thread->Gate.store(true);
    while (!done.load())
        std::this_thread::yield();
}
