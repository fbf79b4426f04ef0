#include "sys_activity.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <string>

namespace {

const char* const applicationName = "Orvik TV";
// A desktop service that does not answer within this holds up no player.
const int callTimeoutMs = 1000;

struct State {
    std::mutex mutex;
    int holds = 0;
    std::string reason;
    // Held through the screen saver service: its connection and cookie.
    DBusConnection* session = nullptr;
    dbus_uint32_t cookie = 0;
    // Held through logind: the inhibitor lasts while this descriptor is open.
    int logindFd = -1;
};

State& state()
{
    static State* instance = new State;
    return *instance;
}

std::atomic<unsigned long> g_calls{0};

bool socketExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The bus addresses as the desktop announces them. libdbus's own lookup is
// not used: it keeps the first answer for the process and may start a bus
// of its own where none runs.
std::string sessionAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && socketExists(std::string(runtime) + "/bus"))
        return std::string("unix:path=") + runtime + "/bus";
    return std::string();
}

std::string systemAddress()
{
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address && *address)
        return address;
    return socketExists("/run/dbus/system_bus_socket") ? "unix:path=/run/dbus/system_bus_socket" : std::string();
}

void closeConnection(DBusConnection* connection)
{
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

DBusConnection* connectTo(const std::string& address)
{
    if (address.empty())
        return nullptr;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    if (!connection) {
        dbus_error_free(&error);
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    if (!dbus_bus_register(connection, &error)) {
        dbus_error_free(&error);
        closeConnection(connection);
        return nullptr;
    }
    return connection;
}

// Messages nobody reads here (the bus's own signals) are dropped.
void dropIncoming(DBusConnection* connection)
{
    while (DBusMessage* message = dbus_connection_pop_message(connection))
        dbus_message_unref(message);
}

// Calls a method whose arguments are all texts; the reply, or null when the
// call failed (no such service, an error, no answer in time).
DBusMessage* callWithTexts(DBusConnection* connection, const char* service, const char* path, const char* interface,
                           const char* method, std::initializer_list<const char*> texts)
{
    DBusMessage* message = dbus_message_new_method_call(service, path, interface, method);
    if (!message)
        return nullptr;
    DBusMessageIter arguments;
    dbus_message_iter_init_append(message, &arguments);
    for (const char* text : texts) {
        if (!dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &text)) {
            dbus_message_unref(message);
            return nullptr;
        }
    }
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, message, callTimeoutMs, &error);
    dbus_message_unref(message);
    dbus_error_free(&error);
    dropIncoming(connection);
    return reply;
}

// The single value of the reply, of the type given; false without one.
bool replyValue(DBusMessage* reply, int type, void* value)
{
    if (!reply)
        return false;
    bool read = dbus_message_get_args(reply, nullptr, type, value, DBUS_TYPE_INVALID);
    dbus_message_unref(reply);
    return read;
}

bool inhibitScreenSaver(State& s)
{
    DBusConnection* connection = connectTo(sessionAddress());
    if (!connection)
        return false;
    dbus_uint32_t cookie = 0;
    if (!replyValue(callWithTexts(connection, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                  "org.freedesktop.ScreenSaver", "Inhibit", {applicationName, s.reason.c_str()}),
                    DBUS_TYPE_UINT32, &cookie)) {
        closeConnection(connection);
        return false;
    }
    // The connection stays open: the service also drops the inhibitor when
    // it closes, should this process end without releasing it.
    s.session = connection;
    s.cookie = cookie;
    return true;
}

bool inhibitThroughLogind(State& s)
{
    DBusConnection* connection = connectTo(systemAddress());
    if (!connection)
        return false;
    int fd = -1;
    bool held = replyValue(callWithTexts(connection, "org.freedesktop.login1", "/org/freedesktop/login1",
                                         "org.freedesktop.login1.Manager", "Inhibit",
                                         {"idle", applicationName, s.reason.c_str(), "block"}),
                           DBUS_TYPE_UNIX_FD, &fd) &&
                fd >= 0;
    // The descriptor alone keeps the inhibitor.
    closeConnection(connection);
    if (!held)
        return false;
    s.logindFd = fd;
    return true;
}

bool isHeld(State& s)
{
    return s.session || s.logindFd >= 0;
}

void take(State& s)
{
    if (!inhibitScreenSaver(s))
        inhibitThroughLogind(s);
}

void release(State& s)
{
    if (s.session) {
        DBusMessage* message = dbus_message_new_method_call(
            "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "UnInhibit");
        if (message && dbus_message_append_args(message, DBUS_TYPE_UINT32, &s.cookie, DBUS_TYPE_INVALID)) {
            dbus_message_set_no_reply(message, TRUE);
            dbus_connection_send(s.session, message, nullptr);
            dbus_connection_flush(s.session);
        }
        if (message)
            dbus_message_unref(message);
        closeConnection(s.session);
        s.session = nullptr;
        s.cookie = 0;
    }
    if (s.logindFd >= 0) {
        ::close(s.logindFd);
        s.logindFd = -1;
    }
}

// A session bus that went away took the inhibitor with it.
void forgetLost(State& s)
{
    if (!s.session)
        return;
    dbus_connection_read_write(s.session, 0);
    dropIncoming(s.session);
    if (!dbus_connection_get_is_connected(s.session)) {
        closeConnection(s.session);
        s.session = nullptr;
        s.cookie = 0;
    }
}

void initialiseThreads()
{
    static std::once_flag once;
    std::call_once(once, [] { dbus_threads_init_default(); });
}

}

extern "C" int sys_activity_hold(const char* reason)
{
    initialiseThreads();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.holds++ == 0) {
        s.reason = reason && *reason ? reason : "Playing";
        take(s);
    }
    return isHeld(s) ? 1 : 0;
}

extern "C" void sys_activity_release(void)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.holds == 0)
        return;
    if (--s.holds == 0)
        release(s);
}

extern "C" int UpdateSystemActivity(unsigned char)
{
    g_calls++;
    initialiseThreads();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.holds == 0)
        return 0;
    forgetLost(s);
    if (!isHeld(s))
        take(s);
    return 0;
}

extern "C" int sys_activity_inhibited(void)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    forgetLost(s);
    return isHeld(s) ? 1 : 0;
}

extern "C" unsigned long sys_activity_call_count(void)
{
    return g_calls.load();
}
