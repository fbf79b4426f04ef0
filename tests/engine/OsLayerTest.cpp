/*
 * Checks the condition, mutex and thread wrappers against real threads and short real waits. One
 * thread waits, holds or starts, and a second one signals, contends or does the counted work.
 * Shared results are atomics, because two threads touch them, and each helper thread is joined
 * before its test ends.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "CeCondition.h"
#include "CeMutex.h"
#include "CeThread.h"

namespace {

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class CountingThread : public CeThread {
public:
    explicit CountingThread(void* argument) : CeThread(argument) {}
    void run(void* argument) override { static_cast<std::atomic<int>*>(argument)->fetch_add(1); }
};

}

TEST(CeCondition, WaitEndsByTimeOutOrSignal)
{
    CeCondition condition;
    Clock::time_point start = Clock::now();
    // The wait returns true when its time ran out and false when a signal ended it.
    EXPECT_TRUE(condition.wait(10));
    // The cast to milliseconds cuts off fractions, so 9.9 ms reads as 9.
    EXPECT_GE(millisecondsSince(start), 9);

    // The signals cover at least 20 + 200 * 5 = 1020 ms, well inside the waiter's 5000 ms.
    std::thread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A signal is lost when nobody waits, so repeat until the waiter took one.
        for (int i = 0; i < 200; ++i) {
            condition.signal();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_FALSE(condition.wait(5000));
    signaller.join();
}

TEST(CeMutex, IsRecursiveAndExcludesOtherThreads)
{
    CeMutex mutex;
    ASSERT_TRUE(mutex.acquire());
    ASSERT_TRUE(mutex.acquire());
    std::atomic<bool> taken{false};
    std::thread other([&] {
        mutex.acquire();
        taken = true;
        mutex.release();
    });
    ASSERT_TRUE(mutex.release());
    // Gives the other thread time to reach acquire, where the one remaining level must hold it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(taken) << "the mutex was free after one of two releases";
    ASSERT_TRUE(mutex.release());
    other.join();
    EXPECT_TRUE(taken);
}

TEST(CeThread, RunsItsRunAndJoins)
{
    std::atomic<int> runs{0};
    CountingThread thread(&runs);
    EXPECT_EQ(thread.getName(), "Unknown");
    // Never started: join returns at once.
    EXPECT_TRUE(thread.join());
    EXPECT_TRUE(thread.start());
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(runs, 1);
    // The same object can be started again after a join, so the count goes from 1 to 2.
    EXPECT_TRUE(thread.startlow());
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(runs, 2);
}
