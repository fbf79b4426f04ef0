/*
 * Keeps a media clock that runs with the system tick from the value it was last set to. Callers
 * pass in stream times through hint(); one far enough from that value, or any of type 5, makes
 * moveClock() set a new value and tell the listeners. getTime() adds the ticks elapsed since that
 * move. The functions reach callers as pointers in the ruda_mh_clock record.
 */
#include "ruda_mh_clock.h"

#include <atomic>
#include <mutex>

#include "ruda_mem.h"
#include "ruda_time.h"

namespace {

const double kUnset = -999.0;
const int kTypes = RUDA_MH_CLOCK_HINT_TYPES;

std::atomic<ruda_mh_clock_tick_function> g_tick{nullptr};

uint64_t tick()
{
    // Ticks are milliseconds, as readTick() divides them by 1000; a replacement function must use
    // the same unit.
    ruda_mh_clock_tick_function function = g_tick.load();
    return function ? function() : ruda_time_get_tick();
}

}

struct ruda_mh_clock_state {
    double last[kTypes] = {};
    double previous[kTypes] = {};
    double first[kTypes] = {};
    double now = 0.0;            // the last tick read, seconds; also the last hint of type 4
    double value = 0.0;          // the clock at the last move; also the last hint of type 5
    double previousValue = 0.0;
    double movedAt = 0.0;        // tick of the last move, seconds
    double createdAt = 0.0;
    uint64_t lastTick = 0;
    std::mutex mutex;
    mh_list listeners{};

    // Types 4 and 5 share storage with the clock itself: each tick read overwrites the last hint
    // of type 4, and each move that of type 5.
    double& lastOf(unsigned type) { return type == 4 ? now : type == 5 ? value : last[type]; }
    double& previousOf(unsigned type) { return type == 5 ? previousValue : previous[type]; }

    void readTick()
    {
        lastTick = tick();
        now = static_cast<double>(lastTick) / 1000.0;
    }
};

namespace {

// Thresholds by hint type: a hint further than this from the clock moves it;
// a negative one never moves it.
double threshold(unsigned type)
{
    switch (type) {
    case 1:
        return 5.0;
    case 2:
        return 20.0;
    case 3:
        return 3.0;
    case 5:
        return 0.0;
    default:
        return -1.0;
    }
}

void moveClock(ruda_mh_clock_state* state, unsigned type, double time)
{
    state->readTick();
    state->previousValue = state->value;
    state->value = time;
    state->movedAt = state->now;
    // Runs with the clock's mutex held by hint(), so a callback must not hint or add or remove
    // listeners on this clock, which would deadlock. For types 1 to 3 the second argument is old
    // value minus new: a move from 10 to 16 passes -6.
    for (mh_link* link = state->listeners.first; link; link = link->next) {
        auto* listener = reinterpret_cast<ruda_mh_clock_listener*>(link);
        if (listener->callback)
            listener->callback(time, state->previousValue - time, type);
    }
}

void registerListener(ruda_mh_clock* clock, ruda_mh_clock_listener* listener)
{
    if (!clock || !clock->state || !listener)
        return;
    std::lock_guard<std::mutex> lock(clock->state->mutex);
    mh_list_append(&clock->state->listeners, &listener->link);
}

void deleteListener(ruda_mh_clock* clock, ruda_mh_clock_listener* listener)
{
    if (!clock || !clock->state || !listener)
        return;
    std::lock_guard<std::mutex> lock(clock->state->mutex);
    // Only unlinks the listener; its memory is the caller's again.
    mh_list_remove(&clock->state->listeners, &listener->link);
}

void hint(ruda_mh_clock* clock, double time, unsigned type)
{
    if (!clock || !clock->state || type >= static_cast<unsigned>(kTypes))
        return;
    ruda_mh_clock_state* state = clock->state;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->readTick();
    if (state->first[type] == kUnset)
        state->first[type] = time;
    double& previous = state->previousOf(type);
    previous = previous == kUnset ? time : state->lastOf(type);
    state->lastOf(type) = time;
    // The limit is measured from the value of the last move, not from the running time. With that
    // value at 10, a type 1 hint of 15 changes nothing and one of 15.5 moves the clock. Types 0
    // and 4 are only recorded.
    double limit = threshold(type);
    if (type == 5 || (limit >= 0 && (state->value - time > limit || time - state->value > limit)))
        moveClock(state, type, time);
}

double getLastTime(ruda_mh_clock* clock, int type)
{
    if (!clock || !clock->state || type < 0 || type >= kTypes)
        return -1.0;
    return clock->state->lastOf(static_cast<unsigned>(type));
}

double getTime(ruda_mh_clock* clock)
{
    if (!clock || !clock->state)
        return -1.0;
    ruda_mh_clock_state* state = clock->state;
    state->readTick();
    // Set to 10.0 at tick 50.0 s, the clock reads 12.5 at tick 52.5 s.
    return state->value + (state->now - state->movedAt);
}

}

extern "C" {

int ruda_mh_create_clock(ruda_mh_clock** out)
{
    if (!out)
        return 1;
    auto* clock = static_cast<ruda_mh_clock*>(ruda_mem_calloc(sizeof(ruda_mh_clock)));
    if (!clock)
        return 1;
    // Made with new, unlike the zeroed C record around it, because its mutex and initial values
    // need a constructor.
    auto* state = new ruda_mh_clock_state;
    clock->register_listener = registerListener;
    clock->delete_listener = deleteListener;
    clock->hint = hint;
    clock->get_last_time = getLastTime;
    clock->get_time = getTime;
    clock->state = state;
    state->readTick();
    for (int type = 0; type <= 3; ++type)
        state->first[type] = kUnset;
    state->createdAt = state->now;
    // The clock starts at 0 and runs from this moment, without waiting for a hint.
    state->movedAt = state->now;
    *out = clock;
    return 0;
}

int ruda_mh_delete_clock(ruda_mh_clock* clock)
{
    if (!clock || !clock->state)
        return 1;
    while (mh_link* link = clock->state->listeners.first) {
        mh_list_remove(&clock->state->listeners, link);
        // Listeners still registered are freed with the clock, so they must come from ruda_mem and
        // not be used afterwards.
        ruda_mem_free(link);
    }
    delete clock->state;
    ruda_mem_free(clock);
    return 0;
}

void ruda_mh_clock_set_tick_function(ruda_mh_clock_tick_function function)
{
    // Applies to all clocks at once, existing ones included, and null brings back the system tick.
    // Running clocks keep their old movedAt, so a source with another origin makes their time
    // jump.
    g_tick.store(function);
}

}
