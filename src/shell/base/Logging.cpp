/*
 * Turns printf-style calls into messages of the category lcGui. Each log function formats the
 * caller's text into a buffer on its own stack, then hands it to Qt's macro as a %s argument, so
 * percent signs in the result are not interpreted again. No state is shared between calls.
 */
#include "Logging.h"

#include "LogCategories.h"

#include <QtGlobal>

#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace {

const int kMessageBufferSize = 1024;

void formatMessage(char* buffer, const char* format, va_list args)
{
    // vsnprintf cuts the text to fit and still ends it with a null; a null format gives an empty
    // message.
    vsnprintf(buffer, kMessageBufferSize, format ? format : "", args);
}

} // namespace

qint64 logClockMs()
{
    using namespace std::chrono;
    // The epoch of steady_clock is arbitrary, so only the difference between two readings has a
    // meaning.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void errPrintfStyle(int msSinceStart, const char* sourceFile, int line, const char* format, ...)
{
    char message[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    formatMessage(message, format, args);
    va_end(args);
    qCCritical(lcGui, "%i ms - ERROR - %s : %i - %s", msSinceStart, sourceFile ? sourceFile : "", line, message);
}

void warnPrintfStyle(int msSinceStart, const char* sourceFile, int line, const char* format, ...)
{
    // Tested before formatting, so a disabled level costs no vsnprintf call.
    if (!lcGui().isWarningEnabled())
        return;
    char message[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    formatMessage(message, format, args);
    va_end(args);
    qCWarning(lcGui, "%i ms - WARNING - %s : %i - %s", msSinceStart, sourceFile ? sourceFile : "", line, message);
}

void debugPrintfStyle(int msSinceStart, const char* sourceFile, int line, const char* format, ...)
{
    if (!lcGui().isDebugEnabled())
        return;
    char message[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    formatMessage(message, format, args);
    va_end(args);
    qCDebug(lcGui, "%i ms - DEBUG - %s : %i - %s", msSinceStart, sourceFile ? sourceFile : "", line, message);
}
