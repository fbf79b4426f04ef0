/*
 * Filters, formats and delivers log lines. Both logging calls hand their arguments to writeLine,
 * which drops a line whose category bit is missing from the atomic level and otherwise formats it
 * for the installed sink, or for stderr when there is none. One mutex keeps the sink and its user
 * pointer paired.
 */
#include "ruda_debug.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<int> g_level{RUDA_DEBUG_ERROR | RUDA_DEBUG_WARNING};
std::mutex g_sinkMutex;
ruda_debug_sink g_sink = nullptr;
void* g_sinkUser = nullptr;

// A log line leaves errno as it was, so that the caller can still tell why
// the call it reports failed.
void writeLine(int category, const char* format, va_list args)
{
    if (!(g_level.load() & category))
        return;
    int savedErrno = errno;
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    // Stays held while the sink runs, so lines from different threads arrive one at a time; a sink
    // must therefore not log or replace itself.
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (g_sink)
        g_sink(category, line, g_sinkUser);
    else
        std::fprintf(stderr, "velk: %s\n", line);
    errno = savedErrno;
}

}

extern "C" {

void ruda_debug_set_level(int level)
{
    g_level.store(level);
}

int ruda_debug_get_level(void)
{
    return g_level.load();
}

void ruda_debug_log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(RUDA_DEBUG_ERROR, format, args);
    va_end(args);
}

void ruda_debug_log_category(int category, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(category, format, args);
    va_end(args);
}

void ruda_debug_set_sink(ruda_debug_sink sink, void* user)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = sink;
    g_sinkUser = user;
}

}
