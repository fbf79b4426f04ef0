#include "sys_activity.h"

#include <atomic>

namespace {
std::atomic<unsigned long> g_calls{0};
}

extern "C" int UpdateSystemActivity(unsigned char)
{
    g_calls++;
    return 0;
}

extern "C" unsigned long sys_activity_call_count(void)
{
    return g_calls.load();
}
