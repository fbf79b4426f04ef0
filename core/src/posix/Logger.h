#pragma once

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <string>

// Named category loggers: time-stamped lines with their source position, to
// standard output or, when writeToFile_ is set, to "ce_debug.log" in the data
// directory (emptied when opened). Without a data directory there is no debug
// file and the lines go to standard output. A new data directory closes the
// file of the old one; the next line opens the new one's. Lines of several
// threads may interleave on standard output, each being one write.
class Logger {
public:
    // The logger of the category, made on first request; never deleted.
    static Logger* loggerFactory(std::string category);
    explicit Logger(std::string category);

    static void setDataDir(const char* dir);
    // Sends the lines from now on to the debug file.
    static void setWriteToFile(bool on);
    static bool openDebugFile();
    static bool writeToFile(char* data, unsigned int length);

    // "HH:MM:SS.mmm category file:line level:message" and a line end, in UTC;
    // at most 511 characters with the line end.
    void _log(const char* level, const char* file, unsigned int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // The line _log writes for the given time; false when formatting fails.
    bool formatLine(const timeval& now, const char* level, const char* file, unsigned int line, const char* format,
                    va_list arguments, std::string* text);

    static std::string _dataDir;
    static bool writeToFile_;
    static bool isFileOpen_;
    static FILE* fileHandle_;

private:
    std::string _category;
};
