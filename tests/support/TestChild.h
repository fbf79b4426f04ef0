#pragma once

// The second process of a test that kills one (kill -9) half-way: the test
// program started again with only the current test, which takes the child's
// part while ORVIK_TEST_CHILD is set. A new program, not a fork: a copy of a
// process that ran other tests holds their threads' state and locks, and no
// thread of the copy would ever let them go.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

class TestChild {
public:
    TestChild() = default;
    ~TestChild() { kill(); }
    TestChild(const TestChild&) = delete;
    TestChild& operator=(const TestChild&) = delete;

    // In the child: the text the test handed over; null in the test itself.
    static const char* argument()
    {
        return std::getenv("ORVIK_TEST_CHILD") ? std::getenv("ORVIK_TEST_CHILD_ARGUMENT") : nullptr;
    }
    // In the child: a line for the test to read.
    static void report(const std::string& line)
    {
        const char* fd = std::getenv("ORVIK_TEST_CHILD");
        std::string text = line + "\n";
        if (fd)
            [[maybe_unused]] ssize_t written = write(std::atoi(fd), text.data(), text.size());
    }
    // In the child: waits to be killed.
    [[noreturn]] static void waitForTheEnd()
    {
        for (;;)
            pause();
    }

    // Starts the test program again with the current test only.
    bool start(const std::string& text)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return false;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::vector<std::string> arguments = {
            "/proc/self/exe", std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            if (std::strncmp(*entry, "ORVIK_TEST_CHILD", 16) != 0)
                environment.push_back(*entry);
        }
        environment.push_back("ORVIK_TEST_CHILD=" + std::to_string(ends[1]));
        environment.push_back("ORVIK_TEST_CHILD_ARGUMENT=" + text);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        // The child's test report would mix with this one's.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        int started = posix_spawn(&m_pid, arguments[0].c_str(), &actions, nullptr, pointers(arguments).data(),
                                  pointers(environment).data());
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (started != 0) {
            close(ends[0]);
            m_pid = -1;
            return false;
        }
        m_read = ends[0];
        return true;
    }

    // The child's next line; empty when none came in time.
    std::string readLine(unsigned milliseconds)
    {
        std::string line;
        for (;;) {
            pollfd ready{m_read, POLLIN, 0};
            int polled = poll(&ready, 1, static_cast<int>(milliseconds));
            if (polled < 0 && errno == EINTR)
                continue;
            char byte = 0;
            if (polled <= 0 || read(m_read, &byte, 1) != 1)
                return std::string();
            if (byte == '\n')
                return line;
            line += byte;
        }
    }

    // Kills the child (kill -9) and waits for it; true when the signal ended it.
    bool kill()
    {
        if (m_pid <= 0)
            return false;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        close(m_read);
        m_read = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    static std::vector<char*> pointers(std::vector<std::string>& texts)
    {
        std::vector<char*> out;
        for (std::string& text : texts)
            out.push_back(text.data());
        out.push_back(nullptr);
        return out;
    }

    pid_t m_pid = -1;
    int m_read = -1;
};
