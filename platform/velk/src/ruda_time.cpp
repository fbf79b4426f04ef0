#include "ruda_time.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {

std::atomic<int64_t> g_systemTimeOffset{0};

}

extern "C" {

int ruda_time_get_system_time(time_t* now)
{
    if (!now)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *now = time(nullptr) + static_cast<time_t>(g_systemTimeOffset.load());
    return RUDA_OK;
}

void ruda_time_set_offset(int64_t seconds)
{
    g_systemTimeOffset.store(seconds);
}

uint64_t ruda_time_get_tick(void)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

int ruda_time_sleep(unsigned milliseconds)
{
    timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
    return RUDA_OK;
}

int ruda_time_to_date_time_str(time_t t, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    buffer[0] = '\0';
    if (size < RUDA_DATE_TIME_STR_SIZE)
        return RUDA_ERROR_TOO_LONG;
    tm parts{};
    if (!gmtime_r(&t, &parts) || parts.tm_year + 1900 > 9999 || parts.tm_year + 1900 < 0)
        return RUDA_ERROR;
    std::snprintf(buffer, size, "%04d-%02d-%02dT%02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return RUDA_OK;
}

}
