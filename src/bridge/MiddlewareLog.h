#pragma once

class QLoggingCategory;

// While it exists, the middleware's log (the engine, the plug-ins and every
// library below them write through it) goes to Qt's message handler, each
// line under its subsystem's category (LogCategories.h), so that the logging
// rules decide what is written. One exists at a time.
class MiddlewareLog {
public:
    MiddlewareLog();
    // Back to the middleware's own output on standard error, at the level found.
    ~MiddlewareLog();

    // Lets the middleware write the levels the rules enable in any of the
    // categories; called again after the rules change.
    static void followRules();
    // The category of a line, by the name its writer puts first.
    static const QLoggingCategory& categoryOf(const char* line);

    MiddlewareLog(const MiddlewareLog&) = delete;
    MiddlewareLog& operator=(const MiddlewareLog&) = delete;

private:
    int _previousLevel;
};
