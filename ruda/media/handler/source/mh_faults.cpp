/*
 * Keeps a count per format and logs only when it reaches a power of ten, so a run of bad packets
 * leaves few lines.
 */
#include "mh_faults.h"

#include <cstdarg>
#include <cstdio>

#include "ruda_debug.h"

namespace mh {

void FaultLog::note(const char* format, ...)
{
    uint64_t count;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The key is the pointer, not the text, so pass string literals; formatting happens after
        // the lock is released.
        count = ++m_counts[format];
    }
    uint64_t mark = 1;
    while (mark < count && mark <= UINT64_MAX / 10)
        mark *= 10;
    if (mark != count)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ruda_debug_log_category(RUDA_DEBUG_WARNING, "%s (%llu so far)", text, static_cast<unsigned long long>(count));
}

uint64_t FaultLog::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    uint64_t total = 0;
    for (const auto& kind : m_counts)
        total += kind.second;
    return total;
}

}
