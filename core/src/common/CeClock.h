#pragma once

#include <ctime>

// The engine's calendar clock in whole seconds. Timer and reminder waits are
// measured in its seconds, so that tests can run them on a faster clock
// instead of sleeping for real minutes.
class CeClock {
public:
    // Seconds since the epoch.
    static std::time_t now();
    // Real milliseconds that one second of this clock lasts (1000 normally).
    static unsigned millisecondsPerSecond();

    // From now on the clock reads start and advances one second every
    // millisecondsPerSecond real milliseconds.
    static void setTestClock(std::time_t start, unsigned millisecondsPerSecond);
    // Back to the system's calendar time.
    static void useSystemClock();
};
