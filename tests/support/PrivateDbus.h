/*
 * Starts a dbus-daemon on a socket in a temporary directory and, on a bus given by its address,
 * answers idle-inhibit calls from a second thread. The daemon has to come first, because its
 * address() is what the service's constructor connects to. A failed start leaves an object behind,
 * so a test asks running() and serving() before it relies on either. Accepted calls are logged and
 * change the held inhibitors under one mutex, which active() and calls() take from the test's
 * thread.
 */
#pragma once

#include <dbus/dbus.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

extern char** environ;

// A message bus of the test's own: a dbus-daemon listening on a socket in a
// temporary directory, stopped (by its process id) when the object goes.
class PrivateDbus {
public:
    PrivateDbus()
    {
        std::string config = m_dir.file("bus.conf");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the daemon reads it. The policy has to allow owning names, or the
        // service's name request would be refused.
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig>\n  <type>session</type>\n  <listen>unix:path="
                              << socketPath()
                              << "</listen>\n  <auth>EXTERNAL</auth>\n"
                                 "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                 "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n"
                                 "</busconfig>\n";
        std::string configArgument = "--config-file=" + config;
        // With --nofork the daemon stays in the spawned process, so m_pid is the process that the
        // destructor signals and waits for.
        const char* argv[] = {"dbus-daemon", configArgument.c_str(), "--nofork", "--nopidfile", nullptr};
        if (posix_spawnp(&m_pid, "dbus-daemon", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            m_pid = -1;
            return;
        }
        // The spawn returns before the daemon listens, so the socket file is looked for every 5
        // ms, for at most 10 s. Running out of time raises no error here; running() then gives
        // false.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        struct stat info;
        while (stat(socketPath().c_str(), &info) != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The check on m_pid matters: kill(-1, ...) would signal every process the user may signal.
    // Waiting reaps the daemon and makes sure it has ended before m_dir, destroyed after this
    // body, removes the directory with the socket.
    ~PrivateDbus()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateDbus(const PrivateDbus&) = delete;
    PrivateDbus& operator=(const PrivateDbus&) = delete;

    bool running() const
    {
        struct stat info;
        return m_pid > 0 && stat(socketPath().c_str(), &info) == 0;
    }
    std::string address() const { return "unix:path=" + socketPath(); }

private:
    std::string socketPath() const { return m_dir.file("bus"); }

    TempDir m_dir;
    pid_t m_pid = -1;
};

// A desktop's idle-inhibit service on a bus, served on a thread of its own:
// the screen saver's Inhibit and UnInhibit, or logind's Inhibit, whose
// inhibitor lasts while the descriptor it hands out stays open.
class FakeIdleInhibitService {
public:
    enum Kind { SCREEN_SAVER, LOGIND };

    FakeIdleInhibitService(const std::string& address, Kind kind)
        : m_kind(kind)
    {
        // Readies libdbus's locks before the connection passes from this thread to the serving
        // one.
        dbus_threads_init_default();
        DBusError error;
        dbus_error_init(&error);
        // A private connection belongs to this object alone, so the destructor may close it; a
        // shared one must not be closed by its users.
        m_connection = dbus_connection_open_private(address.c_str(), &error);
        // Registering has to come before the name request, as the bus accepts no other call first.
        // With DO_NOT_QUEUE a name already taken fails at once, no thread starts and serving()
        // stays false.
        if (m_connection && dbus_bus_register(m_connection, &error) &&
            dbus_bus_request_name(m_connection, kind == SCREEN_SAVER ? "org.freedesktop.ScreenSaver"
                                                                     : "org.freedesktop.login1",
                                  DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            // Started last, when the name is owned, so a test that sees serving() can call the
            // service straight away.
            m_thread = std::thread([this] { serve(); });
        }
        dbus_error_free(&error);
    }
    // The thread is joined before anything it uses is released; it notices m_stop once its current
    // read of up to 20 ms returns. The pipes' read ends need no lock after that.
    ~FakeIdleInhibitService()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_connection) {
            dbus_connection_close(m_connection);
            dbus_connection_unref(m_connection);
        }
        for (auto& entry : m_pipes)
            ::close(entry.second);
    }
    FakeIdleInhibitService(const FakeIdleInhibitService&) = delete;
    FakeIdleInhibitService& operator=(const FakeIdleInhibitService&) = delete;

    bool serving() const { return m_thread.joinable(); }

    // The inhibitors held now.
    int active()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_kind == SCREEN_SAVER)
            return static_cast<int>(m_cookies.size());
        int open = 0;
        for (auto& entry : m_pipes) {
            // A pipe whose write end is still open somewhere has nothing to report, so poll gives
            // 0. Once the last copy is closed it reports a hang-up, which needs no asking for in
            // the events. With three pipes and one released, the polls give 0, 1, 0 and the result
            // is 2. Released pipes stay in the map until the destructor.
            pollfd watched{entry.second, POLLIN, 0};
            if (poll(&watched, 1, 0) == 0)
                open++; // no hang-up: the holder keeps its end
        }
        return open;
    }
    // Waits for exactly this count. Closing a descriptor sends no call, so a release can only be
    // noticed by polling. The lock is taken inside active() and is free during the sleep, which
    // lets the serving thread go on.
    bool waitActive(int count, int milliseconds = 5000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (active() != count) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Every call as "Method arguments", in order.
    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    void serve()
    {
        // The read waits at most 20 ms so that m_stop is looked at regularly, and it returns false
        // once the connection is lost. One read can bring several messages, hence the inner loop
        // that empties the queue.
        while (!m_stop && dbus_connection_read_write(m_connection, 20)) {
            while (DBusMessage* message = dbus_connection_pop_message(m_connection)) {
                answer(message);
                dbus_message_unref(message);
            }
        }
    }

    void answer(DBusMessage* message)
    {
        // The bus also sends signals, such as the one for a name acquired, and these want no
        // reply.
        if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
            return;
        std::string member = dbus_message_get_member(message) ? dbus_message_get_member(message) : "";
        DBusMessage* reply = nullptr;
        const char *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
        dbus_uint32_t cookie = 0;
        // Held until the reply is sent. The state changes before the reply goes out, so a caller
        // that has its answer finds the call in calls() and active().
        std::lock_guard<std::mutex> lock(m_mutex);
        // Arguments of other types make dbus_message_get_args fail, and the call falls through to
        // the error reply. The strings point into the message, which serve() releases only after
        // this method returns.
        if (m_kind == SCREEN_SAVER && member == "Inhibit" &&
            dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &a, DBUS_TYPE_STRING, &b, DBUS_TYPE_INVALID)) {
            m_calls.push_back(std::string("Inhibit ") + a + "/" + b);
            cookie = ++m_lastCookie;
            m_cookies[cookie] = a;
            reply = dbus_message_new_method_return(message);
            dbus_message_append_args(reply, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
        } else if (m_kind == SCREEN_SAVER && member == "UnInhibit" &&
                   dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID)) {
            m_calls.push_back("UnInhibit " + std::to_string(cookie));
            // An unknown or already released cookie erases nothing and still gets a normal reply.
            m_cookies.erase(cookie);
            reply = dbus_message_new_method_return(message);
        } else if (m_kind == LOGIND && member == "Inhibit" &&
                   dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &a, DBUS_TYPE_STRING, &b,
                                         DBUS_TYPE_STRING, &c, DBUS_TYPE_STRING, &d, DBUS_TYPE_INVALID)) {
            m_calls.push_back(std::string("Inhibit ") + a + "/" + b + "/" + c + "/" + d);
            int ends[2];
            // The write end goes to the caller and the read end stays here for active() to poll.
            // The counter serves only as the map's key in this case.
            if (pipe(ends) == 0) {
                reply = dbus_message_new_method_return(message);
                dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &ends[1], DBUS_TYPE_INVALID);
                ::close(ends[1]); // the message holds its own copy
                m_pipes[++m_lastCookie] = ends[0];
            }
        } else {
            reply = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "not offered");
        }
        if (reply) {
            // Sending takes its own reference to the reply, so this one is dropped right after.
            dbus_connection_send(m_connection, reply, nullptr);
            dbus_message_unref(reply);
        }
    }

    Kind m_kind;
    DBusConnection* m_connection = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    // Guards the counter, both maps and the call log, which the serving thread changes while the
    // test reads.
    std::mutex m_mutex;
    dbus_uint32_t m_lastCookie = 0;
    std::map<dbus_uint32_t, std::string> m_cookies;
    std::map<dbus_uint32_t, int> m_pipes;
    std::vector<std::string> m_calls;
};
