/*
 * Runs CeTimer on a simulated clock whose seconds last only milliseconds, so that deadlines
 * several clock seconds ahead fall due quickly. A listener records the cookie and clock time of
 * each expiry under a mutex, while the test polls the count with waitUntil() and then examines a
 * copy of the record. Expected times are lower bounds, since an expiry may come late but must not
 * come early. Pauses before a final count give unwanted expiries time to show up.
 */
#include <mutex>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CeTimer.h"
#include "EngineTestSupport.h"

namespace {

// Records every expiry with the clock time it came at.
class RecordingListener : public TimerListener {
public:
    // The lock lets a test poll count() while an expiry is being appended.
    void timerExpired(CeTimer*, void* cookie) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        expiries.emplace_back(cookie, CeClock::now());
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return expiries.size();
    }
    // Returns a copy, so that a test can index it without the lock even if a further expiry makes
    // the vector reallocate.
    std::vector<std::pair<void*, std::time_t>> taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return expiries;
    }

    std::mutex mutex;
    std::vector<std::pair<void*, std::time_t>> expiries;
};

// Arms the next deadline 30 s after each expiry.
class RearmingListener : public RecordingListener {
public:
    // The base call has released the mutex by the time addTimeout() runs, so no listener lock is
    // held while calling back into the timer. The new deadline counts from the current clock,
    // hence at least 30 s after the time just recorded.
    void timerExpired(CeTimer* timer, void* cookie) override
    {
        RecordingListener::timerExpired(timer, cookie);
        timer->addTimeout(CeClock::now() + 30, cookie);
    }
};

// Only the addresses of these elements matter: they are four distinct cookies, for indexes 0 to 3.
int cookies[4];
void* cookie(int i) { return &cookies[i]; }

// Deadlines lie a few clock seconds ahead, so that a busy machine cannot
// let the clock pass them before they are added.
class CeTimerTest : public ::testing::Test {
protected:
    // One clock second lasts 20 ms.
    void SetUp() override { CeClock::setTestClock(1000000, 20); }
    // The clock is set through static calls, so it would stay simulated for later tests if it were
    // not put back.
    void TearDown() override { CeClock::useSystemClock(); }
};

}

TEST_F(CeTimerTest, DeliversInDueOrderOnceDue)
{
    CeTimer timer;
    RecordingListener listener;
    timer.addTimerListener(&listener);
    std::time_t now = CeClock::now();
    // The later deadline is added first, so the order of delivery must come from the due times and
    // not from the order of insertion.
    EXPECT_EQ(timer.addTimeout(now + 7, cookie(3)), 0);
    EXPECT_EQ(timer.addTimeout(now + 5, cookie(1)), 0);
    ASSERT_TRUE(waitUntil([&] { return listener.count() == 2; }));
    auto expiries = listener.taken();
    EXPECT_EQ(expiries[0].first, cookie(1));
    EXPECT_GE(expiries[0].second, now + 5);
    EXPECT_EQ(expiries[1].first, cookie(3));
    EXPECT_GE(expiries[1].second, now + 7);
    EXPECT_EQ(timer.getPendingCount(), 0u);
}

TEST_F(CeTimerTest, DropsPastAndTooFarDeadlines)
{
    CeTimer timer;
    RecordingListener listener;
    timer.addTimerListener(&listener);
    std::time_t now = CeClock::now();
    // A due time at or before now gives 1 and leaves nothing pending. A wait of 4294967 s is
    // 4294967000 ms, below the 32-bit maximum of 4294967295; one second more is 4294968000 ms and
    // no longer fits. That deadline is dropped although the result is 0, so only the pending count
    // tells the two apart.
    struct Case {
        std::time_t due;
        int result;
        size_t pendingAfter;
    } cases[] = {
        {now - 5, 1, 0},
        {now, 1, 0},
        // The longest wait that fits an unsigned 32-bit millisecond count.
        {now + 4294968, 0, 0},
        {now + 4294967, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timer.addTimeout(c.due, cookie(0)), c.result) << "due now+" << (c.due - now);
        EXPECT_EQ(timer.getPendingCount(), c.pendingAfter) << "due now+" << (c.due - now);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(listener.count(), 0u);
}

TEST_F(CeTimerTest, RemovedDeadlinesAreNotDelivered)
{
    // At 100 ms per clock second the nearest deadline is about half a second away, which leaves
    // time for all additions and removals before it passes.
    CeClock::setTestClock(1000000, 100);
    CeTimer timer;
    RecordingListener listener;
    timer.addTimerListener(&listener);
    std::time_t now = CeClock::now();
    timer.addTimeout(now + 5, cookie(0));
    timer.addTimeout(now + 6, cookie(0));
    timer.addTimeout(now + 6, cookie(1));
    timer.addTimeout(now + 7, cookie(2));
    timer.addTimeout(now + 8, cookie(2));
    // A cookie alone removes every deadline that carries it, here those at 5 and 6 s. With a due
    // time only the matching one goes, so cookie(2) keeps its deadline at 8 s and two of the five
    // remain.
    EXPECT_TRUE(timer.removeTimeout(cookie(0)));
    EXPECT_TRUE(timer.removeTimeout(now + 7, cookie(2)));
    EXPECT_EQ(timer.getPendingCount(), 2u);
    ASSERT_TRUE(waitUntil([&] { return listener.count() == 2; }));
    auto expiries = listener.taken();
    EXPECT_EQ(expiries[0].first, cookie(1));
    EXPECT_EQ(expiries[1].first, cookie(2));
    EXPECT_GE(expiries[1].second, now + 8);

    timer.addTimeout(CeClock::now() + 5, cookie(3));
    EXPECT_TRUE(timer.clear());
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(listener.count(), 2u);
}

TEST_F(CeTimerTest, ListenerMayArmTheNextDeadline)
{
    CeClock::setTestClock(1000000, 2);
    CeTimer timer;
    RearmingListener listener;
    timer.addTimerListener(&listener);
    std::time_t start = CeClock::now();
    timer.addTimeout(start + 30, cookie(0));
    // The listener goes on arming deadlines, so the count may already be past 3 when it is read.
    // Each round takes 30 clock seconds, or 60 ms.
    ASSERT_TRUE(waitUntil([&] { return listener.count() >= 3; }));
    auto expiries = listener.taken();
    EXPECT_GE(expiries[0].second, start + 30);
    EXPECT_GE(expiries[1].second, expiries[0].second + 30);
    EXPECT_GE(expiries[2].second, expiries[1].second + 30);
}

TEST_F(CeTimerTest, ListenerRegisteredTwiceHearsTwice)
{
    CeTimer timer;
    RecordingListener listener;
    std::time_t now = CeClock::now();
    // This overload registers the listener along with the deadline. Two registrations times two
    // deadlines make four calls; the pause of 60 ms, three clock seconds, would reveal a fifth.
    EXPECT_EQ(timer.addTimeout(now + 5, &listener, cookie(0)), 0);
    EXPECT_EQ(timer.addTimeout(now + 6, &listener, cookie(1)), 0);
    ASSERT_TRUE(waitUntil([&] { return listener.count() == 4; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(listener.count(), 4u);
}

TEST_F(CeTimerTest, StopDiscardsPendingDeadlines)
{
    // The listener is declared outside the block so that it outlives the timer and can be counted
    // after the timer's destruction.
    RecordingListener listener;
    {
        CeTimer timer;
        timer.addTimerListener(&listener);
        timer.addTimeout(CeClock::now() + 5, cookie(0));
        EXPECT_TRUE(timer.stop());
        EXPECT_EQ(timer.getPendingCount(), 0u);
        // 150 ms are 7.5 clock seconds, well past the discarded deadline at 5 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    EXPECT_EQ(listener.count(), 0u);
}
