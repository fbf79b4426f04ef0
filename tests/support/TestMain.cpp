// The test programs' main: GoogleTest with a time-out per test case.
//
// CTest runs each test program as one test; a case that hangs must still end
// the program in time and name itself. ORVIK_TEST_CASE_TIMEOUT (seconds, set
// by orvik_add_test) bounds each case; 0 or unset leaves cases unbounded.
// A case over its time prints the stack of every thread before the abort, so
// a hang on a CI machine shows where it waits.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <dirent.h>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

void printOwnStack(int)
{
    char line[64];
    const int length = std::snprintf(line, sizeof line, "\n-- thread %ld --\n", static_cast<long>(syscall(SYS_gettid)));
    if (length > 0)
        (void)!write(STDERR_FILENO, line, static_cast<size_t>(length));
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
        return;
    }
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
}

// Each thread but the caller prints its stack from a signal handler, one
// after the other.
void printAllStacks()
{
    struct sigaction action = {};
    action.sa_handler = printOwnStack;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &action, nullptr);
    const long self = syscall(SYS_gettid);
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return;
    while (dirent* entry = readdir(tasks)) {
        const long tid = std::strtol(entry->d_name, nullptr, 10);
        if (tid <= 0 || tid == self)
            continue;
        syscall(SYS_tgkill, static_cast<long>(getpid()), tid, SIGUSR2);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    closedir(tasks);
}

class CaseWatchdog : public ::testing::EmptyTestEventListener {
public:
    explicit CaseWatchdog(std::chrono::seconds limit)
        : limit(limit)
        , thread([this] { watch(); })
    {
    }

    ~CaseWatchdog() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = std::string(info.test_suite_name()) + "." + info.name();
        deadline = std::chrono::steady_clock::now() + limit;
        running = true;
        changed.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
        changed.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            if (!running) {
                changed.wait(lock);
                continue;
            }
            const auto until = deadline;
            if (changed.wait_until(lock, until) == std::cv_status::timeout && running && deadline == until) {
                std::fprintf(stderr, "\n%s did not end within its time-out of %lld s\n", current.c_str(),
                    static_cast<long long>(limit.count()));
                std::fflush(stderr);
                printAllStacks();
                std::abort();
            }
        }
    }

    const std::chrono::seconds limit;
    std::mutex mutex;
    std::condition_variable changed;
    std::string current;
    std::chrono::steady_clock::time_point deadline;
    bool running = false;
    bool stopping = false;
    std::thread thread;
};

} // namespace

int main(int argc, char** argv)
{
    // Loads the unwinder now, not first inside a signal handler.
    void* frame[1];
    backtrace(frame, 1);
    ::testing::InitGoogleTest(&argc, argv);
    const char* timeout = std::getenv("ORVIK_TEST_CASE_TIMEOUT");
    const long seconds = timeout ? std::strtol(timeout, nullptr, 10) : 0;
    if (seconds > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new CaseWatchdog(std::chrono::seconds(seconds)));
    return RUN_ALL_TESTS();
}
