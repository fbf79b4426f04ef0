/*
 * Hands out one logger per category and writes their lines to a shared debug file or to standard
 * output. _log formats the line first, without a lock, then takes the factory mutex to open the
 * file if needed and write to it. The file handle and the data directory are static, so a change
 * of directory affects all loggers at once.
 */
#include "Logger.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Size of the line buffer with its terminating zero.
const size_t lineSize = 512;

// Guards the category map and the opening of the debug file.
std::mutex& factoryMutex()
{
    // Never freed, so that destructors of static objects can still log while the process exits.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

}

std::string Logger::_dataDir;
bool Logger::writeToFile_ = false;
// Set once an opening was tried, even if it failed, so that a failure is not repeated and printed
// for each line; setDataDir clears it for a new try.
bool Logger::isFileOpen_ = false;
FILE* Logger::fileHandle_ = nullptr;

Logger* Logger::loggerFactory(std::string category)
{
    static std::map<std::string, Logger*>* categoryToLoggerMap_ = new std::map<std::string, Logger*>();
    std::lock_guard<std::mutex> lock(factoryMutex());
    auto found = categoryToLoggerMap_->find(category);
    if (found != categoryToLoggerMap_->end())
        return found->second;
    if (writeToFile_ && !isFileOpen_) {
        openDebugFile();
        isFileOpen_ = true;
    }
    Logger* logger = new Logger(category);
    (*categoryToLoggerMap_)[category] = logger;
    return logger;
}

Logger::Logger(std::string category)
    : _category(std::move(category))
{
}

void Logger::setDataDir(const char* dir)
{
    std::lock_guard<std::mutex> lock(factoryMutex());
    std::string changed = dir ? dir : "";
    // An unchanged directory must stop here: opening the file again would empty it.
    if (changed == _dataDir)
        return;
    // The file of the old directory is closed; the new one's opens with the next line.
    if (fileHandle_) {
        std::fclose(fileHandle_);
        fileHandle_ = nullptr;
    }
    isFileOpen_ = false;
    _dataDir = changed;
}

void Logger::setWriteToFile(bool on)
{
    writeToFile_ = on;
}

// Takes no lock itself: loggerFactory and _log call it with the factory mutex held. It does not
// set isFileOpen_ either, which is left to them.
bool Logger::openDebugFile()
{
    // No data directory, no debug file: never "/ce_debug.log" or the working directory.
    if (_dataDir.empty()) {
        std::printf("No data directory for the debug file; logging to standard output.\n");
        return false;
    }
    std::string path = _dataDir + "/ce_debug.log";
    fileHandle_ = std::fopen(path.c_str(), "w");
    if (!fileHandle_) {
        std::printf("Failed to open debug file for writing. Errno: %d\n", errno);
        return false;
    }
    return true;
}

bool Logger::writeToFile(char* data, unsigned int length)
{
    if (!fileHandle_)
        return false;
    // Cleared first, because a value left by an earlier call would be taken for a failure of this
    // write.
    errno = 0;
    size_t written = std::fwrite(data, 1, length, fileHandle_);
    if (errno != 0) {
        std::printf("ERROR: fwrite set errno value. Writing failed!");
        return false;
    }
    if (written == 0) {
        std::printf("Warning: Wrote zero characters!");
        return false;
    }
    // Flushed with each line, so that the lines written before a crash are in the file.
    return std::fflush(fileHandle_) == 0;
}

bool Logger::formatLine(const timeval& now, const char* level, const char* file, unsigned int line,
                        const char* format, va_list arguments, std::string* text)
{
    const char* slash = std::strrchr(file, '/');
    const char* name = slash ? slash + 1 : file;
    // Seconds since midnight UTC: a tv_sec of 90061 leaves 3661, printed as 01:01:01.
    long seconds = static_cast<long>(now.tv_sec % 86400);
    char buffer[lineSize];
    // The result is the length the header needs, which may exceed the buffer; hence the cap below.
    int header = std::snprintf(buffer, lineSize, "%02ld:%02ld:%02ld.%03ld %s %s:%u %s:", seconds / 3600,
                               (seconds / 60) % 60, seconds % 60, static_cast<long>(now.tv_usec / 1000),
                               _category.c_str(), name, line, level);
    if (header < 0)
        return false;
    // Header and message take at most 510 characters; the line end follows.
    size_t used = std::min<size_t>(static_cast<size_t>(header), lineSize - 2);
    // A header of 40 characters leaves 471 bytes, so 470 characters and the zero; a longer message
    // is cut. A header of 510 or more leaves one byte, room for the zero alone.
    if (std::vsnprintf(buffer + used, lineSize - 1 - used, format, arguments) < 0)
        return false;
    text->assign(buffer);
    text->push_back('\n');
    return true;
}

void Logger::_log(const char* level, const char* file, unsigned int line, const char* format, ...)
{
    timeval now;
    gettimeofday(&now, nullptr);
    std::string text;
    va_list arguments;
    va_start(arguments, format);
    bool formatted = formatLine(now, level, file, line, format, arguments, &text);
    va_end(arguments);
    if (!formatted) {
        std::printf("ERROR in logging %s:%d, max length of log message is 512\n", "core/src/posix/Logger", __LINE__);
        return;
    }
    {
        // The file may be closed and opened again when the data directory changes.
        std::lock_guard<std::mutex> lock(factoryMutex());
        if (writeToFile_ && !isFileOpen_) {
            openDebugFile();
            isFileOpen_ = true;
        }
        if (writeToFile_ && fileHandle_) {
            // Written under the lock, so that lines of several threads do not mix in the file and
            // setDataDir cannot close it meanwhile.
            writeToFile(&text[0], static_cast<unsigned int>(text.size()));
            return;
        }
    }
    // Without a debug file the lines go to standard output rather than nowhere.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
