/*
 * Routes the middleware's log lines into Qt logging. The constructor derives the middleware's
 * level from the enabled categories and then installs forward as the sink; each line gets its
 * category from its prefix and its Qt severity from its level. The destructor removes the sink and
 * puts the earlier level back.
 */
#include "MiddlewareLog.h"

#include "LogCategories.h"
#include "ruda_debug.h"

#include <cstring>

namespace {

struct Writer {
    const char* prefix;
    const QLoggingCategory& (*category)();
};

// The names the writers put before their lines; the rest is the middleware's.
const Writer kWriters[] = {
    {"engine:", lcEngine},
    {"BroadcastPlugin", lcTvPlugin},
    {"BroadcastRecorder", lcTvPlugin},
    {"recorder:", lcRecorder},
    {"sitables:", lcSiTables},
    {"mpeg2 demux", lcSiTables},
    {"velk_player", lcDecoder},
    {"umc ", lcDecoder},
    {"mhcontrol", lcDecoder},
    {"mediahandler", lcDecoder},
    {"pipeline:", lcDecoder},
    {"file reader:", lcDecoder},
    {"udp source:", lcDecoder},
    {"sdp element:", lcDecoder},
    {"h264:", lcDecoder},
    {"isma:", lcDecoder},
    {"tuner:", lcTuner},
    {"DVB adapter", lcTuner},
    {"virtual stick", lcTuner},
};

// Holds each category that categoryOf can return, the fallback included. followRules asks only
// these, so a category added to kWriters belongs here too, or its levels may stay switched off.
const QLoggingCategory& (*const kCategories[])() = {lcEngine,  lcTvPlugin, lcRecorder, lcSiTables,
                                                      lcDecoder, lcTuner,    lcMiddleware};

// Runs on the thread that writes the line.
void forward(int level, const char* line, void*)
{
    const QLoggingCategory& category = MiddlewareLog::categoryOf(line);
    switch (level) {
    case RUDA_DEBUG_ERROR:
        // The line is passed as an argument, so a percent sign in it is not read as a format.
        qCCritical(category, "%s", line);
        break;
    case RUDA_DEBUG_WARNING:
        qCWarning(category, "%s", line);
        break;
    case RUDA_DEBUG_INFO:
        qCInfo(category, "%s", line);
        break;
    default:
        qCDebug(category, "%s", line);
        break;
    }
}

}

MiddlewareLog::MiddlewareLog()
    : _previousLevel(ruda_debug_get_level())
{
    followRules();
    ruda_debug_set_sink(forward, nullptr);
}

MiddlewareLog::~MiddlewareLog()
{
    ruda_debug_set_sink(nullptr, nullptr);
    ruda_debug_set_level(_previousLevel);
}

void MiddlewareLog::followRules()
{
    // The middleware formats only what some category will write.
    int level = 0;
    // The level is a union: if only lcTuner enables debug, trace and verbose lines of the other
    // subsystems are produced too, and their categories drop them in forward.
    for (auto category : kCategories) {
        if (category().isCriticalEnabled())
            level |= RUDA_DEBUG_ERROR;
        if (category().isWarningEnabled())
            level |= RUDA_DEBUG_WARNING;
        if (category().isInfoEnabled())
            level |= RUDA_DEBUG_INFO;
        if (category().isDebugEnabled())
            level |= RUDA_DEBUG_TRACE | RUDA_DEBUG_VERBOSE;
    }
    ruda_debug_set_level(level);
}

const QLoggingCategory& MiddlewareLog::categoryOf(const char* line)
{
    // The first matching prefix wins; a null line matches none and falls to lcMiddleware.
    for (const Writer& writer : kWriters) {
        if (line && std::strncmp(line, writer.prefix, std::strlen(writer.prefix)) == 0)
            return writer.category();
    }
    return lcMiddleware();
}
