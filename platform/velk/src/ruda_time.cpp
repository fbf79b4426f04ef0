/*
 * Provides the middleware's system time, a millisecond tick, sleeping, and conversion between
 * time_t and date-time text in UTC. System time is the machine's real-time clock plus one shared
 * atomic offset in whole seconds; changing that offset also wakes the timeout thread. Ticks and
 * sleeps do not use the offset. Parsing checks every field and then counts days arithmetically,
 * without the C library's time zone handling.
 */
#include "ruda_time.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "ruda_task_internal.h"

namespace {

std::atomic<int64_t> g_systemTimeOffset{0};

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool leapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12, as it indexes the table.
int daysInMonth(int64_t year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date (proleptic Gregorian), without the time
// zone of the machine that timegm or mktime would bring in.
int64_t daysFromEpoch(int64_t year, int month, int day)
{
    // Years are counted from March, which puts the leap day last. 2024-03-01 gives era 5, year 24
    // of it and day 0, so 730485 + 8766 - 719468 = 19783 days; 1970-01-01 counts as year 1969 and
    // gives 0.
    year -= month <= 2 ? 1 : 0;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Reads exactly count decimal digits.
bool digits(const char*& at, int count, int* value)
{
    int result = 0;
    for (int i = 0; i < count; ++i, ++at) {
        if (*at < '0' || *at > '9')
            return false;
        result = result * 10 + (*at - '0');
    }
    *value = result;
    return true;
}

bool literal(const char*& at, char expected)
{
    if (*at != expected)
        return false;
    ++at;
    return true;
}

}

int64_t ruda_internal::systemTimeOffset()
{
    return g_systemTimeOffset.load();
}

extern "C" {

int ruda_time_get_system_time(time_t* now)
{
    if (!now)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // The clock timed waits are on: time() reads a coarser copy that turns
    // a tick late, and a wait for the next second would return early.
    timespec clock{};
    clock_gettime(CLOCK_REALTIME, &clock);
    *now = clock.tv_sec + static_cast<time_t>(g_systemTimeOffset.load());
    return RUDA_OK;
}

void ruda_time_set_offset(int64_t seconds)
{
    // Stored before the wake-up, so that the timeout thread works out its deadlines with the new
    // offset.
    g_systemTimeOffset.store(seconds);
    ruda_internal::systemTimeMoved();
}

// Milliseconds on the monotonic clock, fit for measuring intervals; neither the offset nor a clock
// change moves them.
uint64_t ruda_time_get_tick(void)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

int ruda_time_sleep(unsigned milliseconds)
{
    timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal handler can interrupt the sleep; nanosleep then stores what is left, and the loop
    // sleeps only for that.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
    return RUDA_OK;
}

int ruda_time_to_date_time_str(time_t t, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Emptied first, so a failure after this point leaves an empty string.
    buffer[0] = '\0';
    if (size < RUDA_DATE_TIME_STR_SIZE)
        return RUDA_ERROR_TOO_LONG;
    tm parts{};
    // The year must fit the four digits of the format, which are also what the parser reads back.
    if (!gmtime_r(&t, &parts) || parts.tm_year + 1900 > 9999 || parts.tm_year + 1900 < 0)
        return RUDA_ERROR;
    std::snprintf(buffer, size, "%04d-%02d-%02dT%02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return RUDA_OK;
}

int ruda_time_from_date_time_str(const char* text, time_t* t)
{
    if (!text || !t)
        return RUDA_ERROR_INVALID_ARGUMENT;
    const char* at = text;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The chain stops at the first mismatch, so at never runs beyond the terminator.
    bool parsed = digits(at, 4, &year) && literal(at, '-') && digits(at, 2, &month) && literal(at, '-') &&
                  digits(at, 2, &day) && literal(at, 'T') && digits(at, 2, &hour) && literal(at, ':') &&
                  digits(at, 2, &minute) && literal(at, ':') && digits(at, 2, &second);
    // The Z is optional; with or without it the time is taken as UTC.
    if (parsed && *at == 'Z')
        ++at;
    // The order matters: the month is checked before daysInMonth uses it as an index. Text after
    // the time is refused, as is second 60, and *t stays untouched on failure.
    if (!parsed || *at != '\0' || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *t = static_cast<time_t>(daysFromEpoch(year, month, day) * 86400 + hour * 3600 + minute * 60 + second);
    return RUDA_OK;
}

}
