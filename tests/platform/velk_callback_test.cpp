/*
 * Checks how client events travel from the sender through a queue to callbacks on the dispatcher
 * thread. Callbacks are registered by event id, function and user pointer, and
 * ruda_manager_wait_client_events lets a test wait until the queued events are handled before it
 * looks at the results. The tests remove their callbacks before they end, since some of the user
 * pointers refer to objects on the test's stack.
 */
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ruda_manager.h"
#include "ruda_time.h"
#include "velk_callback.h"

namespace {

struct Recorder {
    std::mutex mutex;
    std::vector<std::pair<int, int>> calls; // (tag of the callback's user, event's first word)
    std::thread::id thread;
};

// The same function is registered several times, and the address of this struct tells the
// registrations apart, for the call and for the removal.
struct Tagged {
    Recorder* recorder;
    int tag;
};

void record(velk_event_data* event, void* user)
{
    auto* tagged = static_cast<Tagged*>(user);
    std::lock_guard<std::mutex> lock(tagged->recorder->mutex);
    tagged->recorder->calls.emplace_back(tagged->tag, event->u.result);
    tagged->recorder->thread = std::this_thread::get_id();
}

void send(int id, int value)
{
    velk_event_data event{};
    event.id = id;
    event.u.result = value;
    // A failed ASSERT returns from this helper only, so the calling test goes on.
    ASSERT_EQ(ruda_manager_dispatch_client_event(&event, sizeof event), RUDA_OK);
}

TEST(VelkCallback, EventsReachTheirCallbacksInOrderOnTheDispatcherThread)
{
    Recorder recorder;
    Tagged first{&recorder, 1}, second{&recorder, 2}, other{&recorder, 3};
    ASSERT_EQ(velk_callback_add(nullptr, 900, record, &first), RUDA_OK);
    ASSERT_EQ(velk_callback_add(nullptr, 900, record, &second), RUDA_OK);
    ASSERT_EQ(velk_callback_add(nullptr, 901, record, &other), RUDA_OK);

    for (int i = 0; i < 50; ++i)
        send(i % 2 ? 901 : 900, i);
    send(902, 99); // nobody listens
    ASSERT_EQ(ruda_manager_wait_client_events(5000), RUDA_OK);

    // The 25 even events go to two callbacks in the order of registration and the 25 odd ones to
    // one, 75 calls in all.
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 50; ++i) {
        if (i % 2) {
            expected.emplace_back(3, i);
        } else {
            expected.emplace_back(1, i);
            expected.emplace_back(2, i);
        }
    }
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_NE(recorder.thread, std::this_thread::get_id());

    EXPECT_EQ(velk_callback_remove(nullptr, 900, record, &first), RUDA_OK);
    EXPECT_EQ(velk_callback_remove(nullptr, 900, record, &first), RUDA_ERROR_NOT_FOUND);
    recorder.calls.clear();
    send(900, 7);
    ASSERT_EQ(ruda_manager_wait_client_events(5000), RUDA_OK);
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, int>>{{2, 7}})) << "only the removed user goes";
    velk_callback_remove(nullptr, 900, record, &second);
    velk_callback_remove(nullptr, 901, record, &other);
}

TEST(VelkCallback, SenderNeverWaitsForASlowCallback)
{
    // Static, because a lambda has to be without captures to convert to a plain function pointer.
    // The values are reset below as they outlive a run of the test.
    static std::atomic<bool> release;
    static std::atomic<int> calls;
    release = false;
    calls = 0;
    auto slow = [](velk_event_data*, void*) {
        while (!release)
            ruda_time_sleep(2);
        calls++;
    };
    ASSERT_EQ(velk_callback_add(nullptr, 910, slow, nullptr), RUDA_OK);
    // release is still false during the sends, so a sender that waited for its callback would hang
    // here.
    uint64_t start = ruda_time_get_tick();
    for (int i = 0; i < 5; ++i)
        send(910, i);
    EXPECT_LT(ruda_time_get_tick() - start, 500u);
    EXPECT_EQ(calls.load(), 0);
    release = true;
    ASSERT_EQ(ruda_manager_wait_client_events(5000), RUDA_OK);
    EXPECT_EQ(calls.load(), 5);
    velk_callback_remove(nullptr, 910, slow, nullptr);
}

TEST(VelkCallback, RemoveWaitsForARunningCallAndACallbackMayRemoveItself)
{
    static std::atomic<bool> inCall;
    static std::atomic<bool> finished;
    inCall = false;
    finished = false;
    auto lingering = [](velk_event_data*, void*) {
        inCall = true;
        ruda_time_sleep(100);
        finished = true;
    };
    ASSERT_EQ(velk_callback_add(nullptr, 920, lingering, nullptr), RUDA_OK);
    send(920, 0);
    // The removal must meet a call in progress; sent earlier, it could take the callback away
    // before it ever ran.
    while (!inCall)
        ruda_time_sleep(1);
    EXPECT_EQ(velk_callback_remove(nullptr, 920, lingering, nullptr), RUDA_OK);
    EXPECT_TRUE(finished) << "remove returned while the callback was still running";

    static std::atomic<int> selfCalls;
    selfCalls = 0;
    // The function learns its own address from user, as a lambda cannot name itself. It removes
    // itself on the dispatcher thread, where waiting for the running call to end would be a
    // deadlock.
    auto once = [](velk_event_data* event, void* user) {
        selfCalls++;
        velk_callback_remove(nullptr, event->id, reinterpret_cast<velk_callback>(user), user);
    };
    velk_callback self = once;
    ASSERT_EQ(velk_callback_add(nullptr, 921, self, reinterpret_cast<void*>(self)), RUDA_OK);
    send(921, 0);
    // Even if this event is queued before the first call removes the callback, it must not be
    // delivered.
    send(921, 0);
    ASSERT_EQ(ruda_manager_wait_client_events(5000), RUDA_OK);
    EXPECT_EQ(selfCalls.load(), 1);
}

}
