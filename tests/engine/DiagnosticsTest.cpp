#include <cstdarg>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "BatteryLevel.h"
#include "Logger.h"
#include "Profiler.h"
#include "TempDir.h"

namespace {

std::string line(Logger* logger, const timeval& now, const char* file, unsigned int number, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text;
    EXPECT_TRUE(logger->formatLine(now, "DEBUG", file, number, format, arguments, &text));
    va_end(arguments);
    return text;
}

}

TEST(DiagnosticsTest, LogLinesCarryTimeCategoryAndSourcePosition)
{
    Logger* net = Logger::loggerFactory("net");
    EXPECT_EQ(Logger::loggerFactory("net"), net);
    EXPECT_NE(Logger::loggerFactory("db"), net);

    // 13:05:09.042 UTC on some day.
    timeval at{1700000000 - 1700000000 % 86400 + 13 * 3600 + 5 * 60 + 9, 42999};
    EXPECT_EQ(line(net, at, "/a/b/client.cpp", 77, "x=%d", 5), "13:05:09.042 net client.cpp:77 DEBUG:x=5\n");
    EXPECT_EQ(line(net, at, "plain.cpp", 1, "%s", "m"), "13:05:09.042 net plain.cpp:1 DEBUG:m\n");
    std::string longLine = line(net, at, "client.cpp", 77, "%s", std::string(600, 'm').c_str());
    EXPECT_EQ(longLine.size(), 511u);
    EXPECT_EQ(longLine.back(), '\n');
}

TEST(DiagnosticsTest, LoggerWritesTheDebugFile)
{
    TempDir dir;
    Logger::setDataDir(dir.path().c_str());
    Logger::setWriteToFile(true);
    Logger* logger = Logger::loggerFactory("file-category");
    logger->_log("INFO", __FILE__, 10, "first %s", "line");
    logger->_log("WARN", __FILE__, 11, "second");
    Logger::setWriteToFile(false);
    std::ifstream file(dir.file("ce_debug.log"));
    std::stringstream text;
    text << file.rdbuf();
    std::string written = text.str();
    EXPECT_NE(written.find(" file-category DiagnosticsTest.cpp:10 INFO:first line\n"), std::string::npos);
    EXPECT_NE(written.find(" file-category DiagnosticsTest.cpp:11 WARN:second\n"), std::string::npos);
}

TEST(DiagnosticsTest, ProfilerCountsAndSumsItsSections)
{
    long before = Profiler::getTotalTime("section");
    {
        Profiler first("section");
    }
    {
        Profiler second("section");
    }
    EXPECT_EQ(Profiler::getCallCount("section"), 2);
    EXPECT_GE(Profiler::getTotalTime("section") - before, 2);
    EXPECT_EQ(Profiler::getCallCount("never"), 0);
    Profiler::output();
    EXPECT_GE(Profiler::getTime(), 0.0);
}

TEST(DiagnosticsTest, BatteryIsAlwaysFull)
{
    BatteryLevel battery;
    EXPECT_EQ(battery.getLevel(), 100);
}
