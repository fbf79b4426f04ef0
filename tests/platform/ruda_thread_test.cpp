/*
 * Checks threads, a re-entrant mutex and a condition with timed waits, using real threads and
 * short sleeps. Elapsed time is read from the steady clock, with wide upper limits so that a busy
 * machine does not fail the tests. Where a test depends on another thread already waiting, it
 * sleeps first or repeats its signal, because a signal without a waiter is lost.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ruda_mem.h"
#include "ruda_thread.h"
#include "ruda_time.h"

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The result differs from the argument, so a join that merely handed the argument back would be
// noticed. The tests pass a two-byte array, which keeps the address one further on inside it.
void* returnArgumentPlusOne(void* argument)
{
    return static_cast<char*>(argument) + 1;
}

TEST(RudaThread, JoinReturnsWhatTheEntryReturnedAndClearsTheHandle)
{
    char cell[2];
    for (bool lowPriority : {false, true}) {
        ruda_thread_t thread = nullptr;
        int created = lowPriority ? ruda_thread_create_lowprio(&thread, returnArgumentPlusOne, cell)
                                  : ruda_thread_create(&thread, returnArgumentPlusOne, cell);
        ASSERT_EQ(created, RUDA_OK);
        void* result = nullptr;
        EXPECT_EQ(ruda_thread_join(&thread, &result), RUDA_OK);
        EXPECT_EQ(result, cell + 1);
        EXPECT_EQ(thread, nullptr);
    }
    EXPECT_NE(ruda_thread_join(nullptr, nullptr), RUDA_OK);
}

TEST(RudaThread, DestroyEndsABlockedThread)
{
    ruda_thread_t thread = nullptr;
    // This entry never returns, so a plain join would wait forever and only destroy can end the
    // thread.
    ASSERT_EQ(ruda_thread_create(&thread, [](void*) -> void* {
        for (;;)
            ruda_time_sleep(50);
    }, nullptr), RUDA_OK);
    auto start = Clock::now();
    EXPECT_EQ(ruda_thread_destroy(&thread), RUDA_OK);
    EXPECT_EQ(thread, nullptr);
    EXPECT_LT(msSince(start), 2000);
}

TEST(RudaMutex, OwnerReentersAndOthersWaitUntilFullyReleased)
{
    auto* mutex = static_cast<ruda_mutex_t*>(ruda_mem_calloc(sizeof(ruda_mutex_t)));
    ASSERT_EQ(ruda_mutex_init(mutex), RUDA_OK);
    ASSERT_EQ(ruda_mutex_lock(mutex), RUDA_OK);
    ASSERT_EQ(ruda_mutex_lock(mutex), RUDA_OK); // re-entered by its owner

    std::atomic<bool> otherHasIt{false};
    std::thread other([&] {
        ruda_mutex_lock(mutex);
        otherHasIt = true;
        ruda_mutex_unlock(mutex);
    });
    // Gives the other thread time to reach the lock. If it starts late the check still holds,
    // since this thread owns the mutex throughout.
    ruda_time_sleep(30);
    EXPECT_FALSE(otherHasIt);
    EXPECT_EQ(ruda_mutex_unlock(mutex), RUDA_OK);
    ruda_time_sleep(30);
    EXPECT_FALSE(otherHasIt) << "released once of twice: still held";
    EXPECT_EQ(ruda_mutex_unlock(mutex), RUDA_OK);
    other.join();
    EXPECT_TRUE(otherHasIt);
    EXPECT_EQ(ruda_mutex_destroy(mutex), RUDA_OK);
    ruda_mem_free(mutex);
}

class RudaCond : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ruda_cond_init(&cond), RUDA_OK); }
    void TearDown() override { ruda_cond_destroy(&cond); }
    // Set up anew for each test, so no waiter or signal carries over.
    ruda_cond_t cond{};
};

TEST_F(RudaCond, TimedWaitWithoutSignalAnswers37AfterItsTime)
{
    auto start = Clock::now();
    // 37 is the answer for a wait that ran out of time. The lower limit of 55 ms leaves 5 ms for
    // clock rounding.
    EXPECT_EQ(ruda_cond_wait(&cond, 60), 37);
    long long waited = msSince(start);
    EXPECT_GE(waited, 55);
    EXPECT_LT(waited, 1000);
}

TEST_F(RudaCond, SignalDuringTheWaitEndsItWithoutTimeout)
{
    std::thread signaller([&] {
        // Lets the main thread start waiting first, since an earlier signal would be lost and the
        // wait would run its full 5000 ms.
        ruda_time_sleep(30);
        ruda_cond_signal(&cond);
    });
    auto start = Clock::now();
    EXPECT_EQ(ruda_cond_wait(&cond, 5000), RUDA_OK);
    EXPECT_LT(msSince(start), 2000);
    signaller.join();
}

TEST_F(RudaCond, ZeroWaitsUntilSignalledAndEarlySignalsAreLost)
{
    ruda_cond_signal(&cond); // nobody waits: lost
    EXPECT_EQ(ruda_cond_wait(&cond, 40), 37);

    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        EXPECT_EQ(ruda_cond_wait(&cond, 0), RUDA_OK);
        woke = true;
    });
    ruda_time_sleep(100);
    EXPECT_FALSE(woke) << "a wait of 0 ms must not end by itself";
    // Signal until the waiter has taken one: it may not have started waiting yet.
    while (!woke) {
        ruda_cond_signal(&cond);
        ruda_time_sleep(5);
    }
    waiter.join();
}

TEST_F(RudaCond, OneSignalWakesOneWaiter)
{
    std::atomic<int> woken{0};
    std::thread a([&] { if (ruda_cond_wait(&cond, 400) == RUDA_OK) woken++; });
    std::thread b([&] { if (ruda_cond_wait(&cond, 400) == RUDA_OK) woken++; });
    // Both threads should be waiting by now, with about 300 ms left. One takes the signal, the
    // other runs out of time and adds nothing.
    ruda_time_sleep(100);
    ruda_cond_signal(&cond);
    a.join();
    b.join();
    EXPECT_EQ(woken.load(), 1);
}

}
