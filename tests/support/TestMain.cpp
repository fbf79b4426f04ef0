// The test programs' main: GoogleTest with a time-out per test case.
//
// CTest runs each test program as one test; a case that hangs must still end
// the program in time and name itself. ORVIK_TEST_CASE_TIMEOUT (seconds, set
// by orvik_add_test) bounds each case; 0 or unset leaves cases unbounded.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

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
    ::testing::InitGoogleTest(&argc, argv);
    const char* timeout = std::getenv("ORVIK_TEST_CASE_TIMEOUT");
    const long seconds = timeout ? std::strtol(timeout, nullptr, 10) : 0;
    if (seconds > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new CaseWatchdog(std::chrono::seconds(seconds)));
    return RUN_ALL_TESTS();
}
