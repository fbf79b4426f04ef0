/*
 * Checks the logger, the profiler and the battery level. The logger is tested at two levels:
 * formatLine() with a fixed time gives exact lines, while _log() is followed to the debug file or
 * to standard output. The data directory and the write-to-file switch are set for all loggers at
 * once, so each test that changes them sets them back before it ends. The profiler's tables last
 * as long as the process, so its test compares differences.
 */
#include <cstdarg>
#include <ctime>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "BatteryLevel.h"
#include "Logger.h"
#include "Profiler.h"
#include "TempDir.h"

namespace {

// Passes its variable arguments to formatLine() as a va_list and returns the finished line, with
// the level fixed to "DEBUG".
std::string line(Logger* logger, const timeval& now, const char* file, unsigned int number, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text;
    EXPECT_TRUE(logger->formatLine(now, "DEBUG", file, number, format, arguments, &text));
    va_end(arguments);
    return text;
}

// Gives the whole file as text. A file that cannot be opened gives an empty string, so a missing
// file shows as a failed search.
std::string fileText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}

TEST(DiagnosticsTest, LogLinesCarryTimeCategoryAndSourcePosition)
{
    // The same name gives the same Logger object, another name a different one.
    Logger* net = Logger::loggerFactory("net");
    EXPECT_EQ(Logger::loggerFactory("net"), net);
    EXPECT_NE(Logger::loggerFactory("db"), net);

    // 13:05:09.042 UTC on some day.
    timeval at{1700000000 - 1700000000 % 86400 + 13 * 3600 + 5 * 60 + 9, 42999};
    // The time is midnight UTC of that day plus 13 h, 5 min and 9 s. The 42999 microseconds are
    // cut to 042 milliseconds, not rounded to 043, and only the last part of the path is printed.
    EXPECT_EQ(line(net, at, "/a/b/client.cpp", 77, "x=%d", 5), "13:05:09.042 net client.cpp:77 DEBUG:x=5\n");
    EXPECT_EQ(line(net, at, "plain.cpp", 1, "%s", "m"), "13:05:09.042 net plain.cpp:1 DEBUG:m\n");
    std::string longLine = line(net, at, "client.cpp", 77, "%s", std::string(600, 'm').c_str());
    // The whole line is limited to 511 characters, newline included. The prefix takes 37, which
    // leaves room for 473 of the 600 letters, and the newline must survive the cut.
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
    // Writing is switched off before the file is read back.
    Logger::setWriteToFile(false);
    Logger::setDataDir("");
    std::string written = fileText(dir.file("ce_debug.log"));
    // The search starts at the space after the time, as the time differs from run to run.
    EXPECT_NE(written.find(" file-category DiagnosticsTest.cpp:10 INFO:first line\n"), std::string::npos);
    EXPECT_NE(written.find(" file-category DiagnosticsTest.cpp:11 WARN:second\n"), std::string::npos);
}

// A new data directory (the next engine's) closes the old debug file; the
// next line opens the new one's.
TEST(DiagnosticsTest, TheDebugFileFollowsTheDataDirectory)
{
    TempDir first, second;
    Logger::setDataDir(first.path().c_str());
    Logger::setWriteToFile(true);
    Logger* logger = Logger::loggerFactory("moving");
    logger->_log("INFO", __FILE__, 1, "into the first");
    Logger::setDataDir(second.path().c_str());
    logger->_log("INFO", __FILE__, 2, "into the second");
    Logger::setWriteToFile(false);
    Logger::setDataDir("");
    EXPECT_NE(fileText(first.file("ce_debug.log")).find("INFO:into the first\n"), std::string::npos);
    // The second line must be missing here, not merely present in the other file.
    EXPECT_EQ(fileText(first.file("ce_debug.log")).find("into the second"), std::string::npos);
    EXPECT_NE(fileText(second.file("ce_debug.log")).find("INFO:into the second\n"), std::string::npos);
}

TEST(DiagnosticsTest, WithoutDataDirectoryTheLoggerWritesNoFile)
{
    TempDir working;
    std::filesystem::path before = std::filesystem::current_path();
    // In an empty working directory, a file opened by its bare name would show up at once; one
    // opened as "/" plus the name would land in the root, which is checked separately.
    std::filesystem::current_path(working.path());
    bool rootFileBefore = std::filesystem::exists("/ce_debug.log");
    Logger::setDataDir("");
    Logger::setWriteToFile(true);
    testing::internal::CaptureStdout();
    Logger::loggerFactory("no-directory")->_log("INFO", __FILE__, 12, "kept");
    std::string printed = testing::internal::GetCapturedStdout();
    Logger::setWriteToFile(false);
    // Goes back before the temporary directory's object leaves scope.
    std::filesystem::current_path(before);
    // The line is not lost: it goes to standard output.
    EXPECT_NE(printed.find(" no-directory DiagnosticsTest.cpp:12 INFO:kept\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(working.path()));
    EXPECT_EQ(std::filesystem::exists("/ce_debug.log"), rootFileBefore);
}

TEST(DiagnosticsTest, ProfilerCountsAndSumsItsSections)
{
    // The tables are the process's: earlier runs of this test count too.
    int calls = Profiler::getCallCount("section");
    long before = Profiler::getTotalTime("section");
    {
        Profiler first("section");
    }
    {
        Profiler second("section");
    }
    EXPECT_EQ(Profiler::getCallCount("section"), calls + 2);
    // Even a section that takes no measurable time adds at least one tick, so two of them add at
    // least 2.
    EXPECT_GE(Profiler::getTotalTime("section") - before, 2);
    EXPECT_EQ(Profiler::getCallCount("never"), 0);

    // A section that keeps the processor busy is charged what it took: at
    // least the busy ticks, at most the ticks around it (plus the one added).
    long busyBefore = Profiler::getTotalTime("busy");
    // Read outside the section, so that outer covers all the section can be charged with.
    std::clock_t outerStart = std::clock();
    std::clock_t busy;
    {
        Profiler section("busy");
        std::clock_t start = std::clock();
        // Spins for a fiftieth of a second of processor time. Sleeping would not do, as
        // std::clock() counts processor time; the last value assigned to busy is the lower bound
        // checked below.
        while ((busy = std::clock() - start) < CLOCKS_PER_SEC / 50) {
        }
    }
    std::clock_t outer = std::clock() - outerStart;
    EXPECT_GE(Profiler::getTotalTime("busy") - busyBefore, static_cast<long>(busy));
    EXPECT_LE(Profiler::getTotalTime("busy") - busyBefore, static_cast<long>(outer) + 1);
    // getTime() counts in the same ticks as std::clock(), so it cannot lie before the end of the
    // outer reading.
    EXPECT_GE(Profiler::getTime(), static_cast<double>(outerStart + outer));

    // The report is empty and changes nothing.
    testing::internal::CaptureStdout();
    Profiler::output();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Profiler::getCallCount("section"), calls + 2);
}

TEST(DiagnosticsTest, BatteryIsAlwaysFull)
{
    static_assert(std::has_virtual_destructor<BatteryLevel>::value, "deleted through its base");
    std::unique_ptr<BatteryLevel> battery(new BatteryLevel());
    EXPECT_EQ(battery->getLevel(), 100);
    // A fresh object gives the same level, so it does not depend on the instance.
    EXPECT_EQ(BatteryLevel().getLevel(), battery->getLevel());
}
