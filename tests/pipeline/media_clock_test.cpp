/*
 * Tests the media clock on a tick that moves only when a test moves it, so that times can be
 * compared exactly. ClockFixture installs the tick, creates a clock at a start value and registers
 * listen, which records each jump in g_jumps. The tick and the record are globals that the
 * fixture's constructor resets, so only one fixture may be alive at a time.
 */
#include <atomic>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ruda_mem.h"
#include "ruda_mh_clock.h"

namespace {

std::atomic<uint64_t> g_tick{100000};

uint64_t testTick()
{
    return g_tick.load();
}

// Not locked: the tests read it right after a hint, so listeners have to be called on the hinting
// thread before hint returns.
std::vector<std::tuple<double, double, unsigned>> g_jumps;

void listen(double time, double jump, unsigned type)
{
    g_jumps.emplace_back(time, jump, type);
}

// A clock on the test's tick, with one listener, set to a value by a type-3 hint.
struct ClockFixture {
    explicit ClockFixture(double start)
    {
        // Set before the clock is created, so that the clock starts on the test's tick.
        ruda_mh_clock_set_tick_function(testTick);
        g_tick = 100000;
        g_jumps.clear();
        EXPECT_EQ(ruda_mh_create_clock(&clock), 0);
        auto* listener = static_cast<ruda_mh_clock_listener*>(ruda_mem_calloc(sizeof(ruda_mh_clock_listener)));
        listener->callback = listen;
        clock->register_listener(clock, listener);
        // Type 5 moves the clock however small the distance, so the start value is taken exactly.
        // The move is reported too, hence the second clearing of the record.
        clock->hint(clock, start, 5);
        g_jumps.clear();
    }
    ~ClockFixture()
    {
        EXPECT_EQ(ruda_mh_delete_clock(clock), 0);
        ruda_mh_clock_set_tick_function(nullptr);
    }
    ruda_mh_clock* clock = nullptr;
};

TEST(MediaClock, HintsMoveTheClockPastTheirTypesThreshold)
{
    // All hints are given to a clock at 100. Type 1 stays for 4 seconds and moves for 5.5 in
    // either direction, type 2 stays for 6 and moves for 21, type 3 stays for 2.9 and moves for
    // 3.5.
    struct Case {
        unsigned type;
        double hint;
        bool moves;
    } cases[] = {
        {1, 104.0, false}, {1, 106.0, true},  {1, 94.5, true},   {2, 104.0, false}, {2, 106.0, false},
        {2, 121.0, true},  {3, 102.9, false}, {3, 103.5, true},  {0, 500.0, false}, {4, 500.0, false},
        {6, 500.0, false}, {5, 100.0, true},  {5, 300.0, true},
    };
    for (const Case& c : cases) {
        ClockFixture fixture(100.0);
        fixture.clock->hint(fixture.clock, c.hint, c.type);
        EXPECT_EQ(g_jumps.size(), c.moves ? 1u : 0u) << c.type << " " << c.hint;
        EXPECT_DOUBLE_EQ(fixture.clock->get_time(fixture.clock), c.moves ? c.hint : 100.0) << c.type << " " << c.hint;
        // A jump is the old value minus the new: a hint of 106 gives -6. The size is tested again
        // because a failed EXPECT does not stop the test.
        if (c.moves && c.type != 5 && g_jumps.size() == 1) {
            EXPECT_EQ(g_jumps[0], std::make_tuple(c.hint, 100.0 - c.hint, c.type));
        }
    }
}

TEST(MediaClock, ReportsJumpsOfTypeFiveAsZero)
{
    // The last hint of type 5 is the clock value itself, so the value before
    // the move is already the hint.
    ClockFixture fixture(100.0);
    fixture.clock->hint(fixture.clock, 100.0, 5);
    ASSERT_EQ(g_jumps.size(), 1u);
    EXPECT_EQ(g_jumps[0], std::make_tuple(100.0, 0.0, 5u));
}

TEST(MediaClock, RunsWithTheTickAndKeepsTheLastHints)
{
    ClockFixture fixture(100.0);
    ruda_mh_clock* clock = fixture.clock;
    double first = clock->get_time(clock);
    // The tick counts milliseconds, so 1000 of them are one second on the clock.
    g_tick += 1000;
    EXPECT_DOUBLE_EQ(clock->get_time(clock) - first, 1.0);

    clock->hint(clock, 42.0, 4);
    EXPECT_EQ(clock->get_last_time(clock, 4), 42.0) << "until the next hint or get_time";
    // Reading the time overwrites the type 4 value with the tick, 101000 / 1000 = 101.
    clock->get_time(clock);
    EXPECT_EQ(clock->get_last_time(clock, 4), 101.0) << "the tick in seconds";

    clock->hint(clock, 7.0, 1);
    // The clock went to 7 with the hint before, so 8 is too near to move it; the hint is
    // remembered all the same.
    clock->hint(clock, 8.0, 1);
    EXPECT_EQ(clock->get_last_time(clock, 1), 8.0);
    EXPECT_EQ(clock->get_last_time(nullptr, 1), -1.0);
    EXPECT_EQ(clock->get_time(nullptr), -1.0);
    EXPECT_EQ(ruda_mh_delete_clock(nullptr), 1);
}

TEST(MediaClock, DeletedListenersHearNothing)
{
    ClockFixture fixture(100.0);
    auto* second = static_cast<ruda_mh_clock_listener*>(ruda_mem_calloc(sizeof(ruda_mh_clock_listener)));
    second->callback = listen;
    fixture.clock->register_listener(fixture.clock, second);
    fixture.clock->hint(fixture.clock, 200.0, 1);
    EXPECT_EQ(g_jumps.size(), 2u);
    // The listener has to be taken off before it is freed, or the next hint would call into freed
    // memory. Two listeners heard the first hint and one hears the second, which makes 3 records.
    fixture.clock->delete_listener(fixture.clock, second);
    ruda_mem_free(second);
    fixture.clock->hint(fixture.clock, 300.0, 1);
    EXPECT_EQ(g_jumps.size(), 3u);
}

}
