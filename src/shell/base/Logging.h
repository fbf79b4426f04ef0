#pragma once

#include <QtGlobal>

// The GUI's log functions. Callers pass the milliseconds since their own
// source file's start time and their source path without extension
// ("src/ThemeReader/ThemeHandler"), then a printf format and its arguments.
// They write in the category orvik.gui (LogCategories.h): errors at Qt's
// critical level as "<ms> ms - ERROR - <source> : <line> - <message>",
// warnings and debug lines the same way with WARNING and DEBUG, when the
// logging rules let them through. Messages are cut at 1023 characters.
// Any thread may call them.
void errPrintfStyle(int msSinceStart, const char* sourceFile, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void warnPrintfStyle(int msSinceStart, const char* sourceFile, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void debugPrintfStyle(int msSinceStart, const char* sourceFile, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Milliseconds of the system's monotonic clock. The log clock counts on it,
// not on the time of day, so it never jumps back (at midnight or when the
// wall clock is set).
qint64 logClockMs();

// Each source file that includes this header gets its own start time, taken
// while the program's static data is initialised.
static const qint64 startTime = logClockMs();

static inline int msSinceStart()
{
    return int(logClockMs() - startTime);
}
