/*
 * Reads either the system's calendar time or a test time computed from the tick counter, chosen by
 * an atomic flag. Both switching methods finish by telling CeTimer, once the new settings are in
 * place.
 */
#include "CeClock.h"

#include <atomic>
#include <cstdint>

#include "CeTimer.h"
#include "ruda_time.h"

namespace {

std::atomic<bool> testClock{false};
std::atomic<std::int64_t> testStart{0};
std::atomic<std::uint64_t> testStartTick{0};
std::atomic<unsigned> msPerSecond{1000};

}

std::time_t CeClock::now()
{
    if (testClock.load()) {
        std::uint64_t elapsed = ruda_time_get_tick() - testStartTick.load();
        // With start 5000 and 10 milliseconds per second, 255 elapsed ticks give 25 whole seconds,
        // so 5025.
        return static_cast<std::time_t>(testStart.load() + static_cast<std::int64_t>(elapsed / msPerSecond.load()));
    }
    std::time_t seconds = 0;
    ruda_time_get_system_time(&seconds);
    return seconds;
}

unsigned CeClock::millisecondsPerSecond()
{
    return msPerSecond.load();
}

void CeClock::setTestClock(std::time_t start, unsigned millisecondsPerSecond)
{
    // Zero is raised to 1, since now() divides by this value.
    msPerSecond.store(millisecondsPerSecond > 0 ? millisecondsPerSecond : 1);
    testStart.store(start);
    testStartTick.store(ruda_time_get_tick());
    // Set last, so that a reader who sees the flag also finds the start values stored.
    testClock.store(true);
    CeTimer::clockChanged();
}

void CeClock::useSystemClock()
{
    testClock.store(false);
    msPerSecond.store(1000);
    CeTimer::clockChanged();
}
