/*
 * Tests the pthread wrappers from ThreadLinux.h. It checks that each wrapper rejects null records
 * with -1 and leaves its other arguments untouched, and that the initialisers reproduce the static
 * initial values. It also checks that the mutex serialises concurrent increments, that a signal
 * wakes a waiter, and that a timed wait ends at its deadline. Worker threads share one Shared
 * record and leave their results there for the main thread to check after joining.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "port/linuxtest/ThreadLinux.h"

namespace {

// Also built under ThreadSanitizer (tests/tsan): workers touch shared data
// only through the wrappers, and report nothing to gtest themselves.

struct Shared {
    sPthreadMutex mutex;
    sPthreadCond cond;
    long counter = 0;
    bool ready = false;
    // -100 is a value no wait returns, so a waiter that never stored its result shows up.
    int waitResult = -100;
};

constexpr int kThreads = 8;
// 8 threads of 20000 increments each give an expected total of 160000; unsynchronised increments
// would usually lose some.
constexpr int kIncrements = 20000;

void* Increment(void* arg) {
    auto* shared = static_cast<Shared*>(arg);
    for (int i = 0; i < kIncrements; ++i) {
        PthreadMutexLock(&shared->mutex);
        ++shared->counter;
        PthreadMutexUnlock(&shared->mutex);
    }
    return nullptr;
}

void* WaitForReady(void* arg) {
    auto* shared = static_cast<Shared*>(arg);
    PthreadMutexLock(&shared->mutex);
    int result = 0;
    while (!shared->ready && result == 0) result = PthreadCondTimedwait(&shared->cond, &shared->mutex, 30);
    shared->waitResult = result;
    PthreadMutexUnlock(&shared->mutex);
    return nullptr;
}

void InitShared(Shared& shared) {
    InitPthreadMutex(&shared.mutex);
    InitPthreadCond(&shared.cond);
}

TEST(ThreadLinuxTest, NullRecordsCallNothing) {
    InitPthreadType(nullptr);
    InitPthreadCond(nullptr);
    InitPthreadMutex(nullptr);
    sPthreadType thread;
    // Filling the record with 0x5A lets the memcmp below show that a failed create wrote nothing
    // into it.
    std::memset(&thread, 0x5A, sizeof thread);
    const sPthreadType before = thread;
    EXPECT_EQ(PthreadCreate(nullptr, Increment, nullptr), -1);
    EXPECT_EQ(PthreadCreate(&thread, nullptr, nullptr), -1);
    EXPECT_EQ(std::memcmp(&thread, &before, sizeof thread), 0);
    EXPECT_EQ(PthreadMutexLock(nullptr), -1);
    EXPECT_EQ(PthreadMutexUnlock(nullptr), -1);
    EXPECT_EQ(PthreadCondSignal(nullptr), -1);
    Shared shared;
    InitShared(shared);
    EXPECT_EQ(PthreadCondTimedwait(nullptr, &shared.mutex, 1), -1);
    EXPECT_EQ(PthreadCondTimedwait(&shared.cond, nullptr, 1), -1);
    // Joining a record that never started a thread must not crash.
    InitPthreadType(&thread);
    // A zeroed record names no thread, so the join reports ESRCH instead of waiting.
    EXPECT_EQ(PthreadJoin(thread), ESRCH);
}

TEST(ThreadLinuxTest, InitialisersGiveTheStaticState) {
    sPthreadMutex mutex;
    // Filling with 0xFF first makes the comparison pass only if the initialiser writes every byte.
    std::memset(&mutex, 0xFF, sizeof mutex);
    InitPthreadMutex(&mutex);
    const pthread_mutex_t staticMutex = PTHREAD_MUTEX_INITIALIZER;
    EXPECT_EQ(std::memcmp(&mutex.mutex, &staticMutex, sizeof staticMutex), 0);
    sPthreadCond cond;
    std::memset(&cond, 0xFF, sizeof cond);
    InitPthreadCond(&cond);
    const pthread_cond_t staticCond = PTHREAD_COND_INITIALIZER;
    EXPECT_EQ(std::memcmp(&cond.cond, &staticCond, sizeof staticCond), 0);
    sPthreadType thread;
    std::memset(&thread, 0xFF, sizeof thread);
    InitPthreadType(&thread);
    EXPECT_EQ(thread.thread, pthread_t());
}

TEST(ThreadLinuxTest, MutexKeepsConcurrentIncrementsWhole) {
    Shared shared;
    InitShared(shared);
    sPthreadType threads[kThreads];
    for (auto& thread : threads) {
        InitPthreadType(&thread);
        ASSERT_EQ(PthreadCreate(&thread, Increment, &shared), 0);
    }
    // Joining every thread before reading the counter makes its final value complete and visible.
    for (const auto& thread : threads) EXPECT_EQ(PthreadJoin(thread), 0);
    EXPECT_EQ(shared.counter, static_cast<long>(kThreads) * kIncrements);
}

TEST(ThreadLinuxTest, SignalWakesTheWaiter) {
    Shared shared;
    InitShared(shared);
    sPthreadType waiter;
    InitPthreadType(&waiter);
    ASSERT_EQ(PthreadCreate(&waiter, WaitForReady, &shared), 0);
    // Setting ready and signalling while holding the mutex keeps the waiter from checking ready
    // between the two steps and missing the wakeup.
    EXPECT_EQ(PthreadMutexLock(&shared.mutex), 0);
    shared.ready = true;
    EXPECT_EQ(PthreadCondSignal(&shared.cond), 0);
    EXPECT_EQ(PthreadMutexUnlock(&shared.mutex), 0);
    EXPECT_EQ(PthreadJoin(waiter), 0);
    EXPECT_EQ(shared.waitResult, 0);
}

TEST(ThreadLinuxTest, TimedWaitEndsAtTheWholeSecondDeadline) {
    Shared shared;
    InitShared(shared);
    ASSERT_EQ(PthreadMutexLock(&shared.mutex), 0);
    // A zero or negative timeout gives a deadline that has already passed, so each call must
    // report ETIMEDOUT at once.
    for (int seconds : {0, -3}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(PthreadCondTimedwait(&shared.cond, &shared.mutex, seconds), ETIMEDOUT) << seconds;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900)) << seconds;
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PthreadCondTimedwait(&shared.cond, &shared.mutex, 2), ETIMEDOUT);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound of 900 ms rather than 2 s allows for a deadline counted in whole seconds,
    // which can fall up to a second before now plus 2.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LE(waited, std::chrono::milliseconds(5000));  // loose: a loaded machine wakes late
    // The mutex is held again on return.
    EXPECT_EQ(PthreadMutexUnlock(&shared.mutex), 0);
}

}  // namespace
