/*
 * Answers the client library's method calls by hand on one private bus connection, with a single
 * thread reading, replying and sending the signals. A browse or resolve call creates a numbered
 * object path, and the signals that follow go out under that path to the caller alone. The "New"
 * calls send those signals straight after their reply, while the "Prepare" calls leave them for a
 * later "Start" on the path. The test's thread works only on lists and flags shared under one
 * mutex and on a few atomics. Services have to be announced before the client browses, because a
 * browse is answered from the list as it stands then.
 */
#pragma once

#include <dbus/dbus.h>

#include "Eventually.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The mDNS daemon's D-Bus side as Avahi's client library uses it, served on
// a thread of its own on a bus the test runs (PrivateDbus, reached as the
// system bus through DBUS_SYSTEM_BUS_ADDRESS). It announces the services the
// test gives it to every browse of their type; resolving answers at once, or
// only when the test releases the resolvers it holds back. stop() leaves the
// bus as a daemon that ends does, start() comes back.
class FakeAvahiDaemon {
public:
    struct Service {
        std::string type;
        std::string name;
        std::string address;
        unsigned short port;
    };

    // Libdbus gets its locks before the connection exists, since the serving thread uses the
    // library alongside whatever D-Bus client the test runs.
    explicit FakeAvahiDaemon(std::string busAddress) : m_address(std::move(busAddress)) { dbus_threads_init_default(); }
    // The thread has to be joined here: destroying a std::thread that is still joinable ends the
    // process.
    ~FakeAvahiDaemon() { stop(); }
    FakeAvahiDaemon(const FakeAvahiDaemon&) = delete;
    FakeAvahiDaemon& operator=(const FakeAvahiDaemon&) = delete;

    // Answers false when the bus can't be reached or the name already has an owner. Called on a
    // running daemon it restarts it, since it stops the old one first.
    bool start()
    {
        stop();
        DBusError error;
        dbus_error_init(&error);
        // A private connection may be closed by its user, which stop() relies on; libdbus forbids
        // closing a shared one. It isn't registered with the bus on opening, so that follows as a
        // step of its own before the name is asked for.
        m_connection = dbus_connection_open_private(m_address.c_str(), &error);
        bool owner = m_connection && dbus_bus_register(m_connection, &error) &&
                     dbus_bus_request_name(m_connection, "org.freedesktop.Avahi", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                           &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
        dbus_error_free(&error);
        if (!owner) {
            stop();
            return false;
        }
        // Must come before the thread starts: stop() has just set the flag, and serve() would
        // leave its loop at once.
        m_stop = false;
        m_thread = std::thread([this] { serve(); });
        return true;
    }
    // The name leaves the bus with the connection.
    void stop()
    {
        // The serving thread sees this within about 10 ms, the longest it waits for traffic. It
        // must be gone before the connection is closed, as it uses the pointer without a lock.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_connection) {
            dbus_connection_close(m_connection);
            dbus_connection_unref(m_connection);
            m_connection = nullptr;
        }
        // Only what belongs to the old client's objects goes. The announced services, the hold
        // flag and the counters stay, so a daemon started again offers the same services.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_browsers.clear();
        m_heldResolvers.clear();
    }

    void announce(const Service& service)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Sends nothing by itself: a browser that already had its items doesn't hear of this
        // service.
        m_services.push_back(service);
    }
    // Resolvers started from now on wait for releaseResolvers().
    void holdResolvers(bool hold)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Letting go of the hold doesn't answer the resolvers already held; that takes
        // releaseResolvers().
        m_hold = hold;
    }
    // A test can wait for this count before it releases, since a release answers only the
    // resolvers held at that moment.
    int heldResolvers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_heldResolvers.size());
    }
    // Answers every held resolver, as a daemon does whose answer was on its
    // way when the client let go; returns once the answers are sent.
    bool releaseResolvers()
    {
        // Read before the request is made. With 0 releases so far, the serving thread raises the
        // count to 1 and the wait ends; read afterwards, it could already be 1 and the wait would
        // run out its 5 seconds. A release with nothing held counts too.
        const int before = m_releases;
        m_release = true;
        return eventually([&] { return m_releases > before; }, 5000);
    }
    // Counts the browsers created, by either call, over the object's whole life; freeing one or
    // restarting the daemon doesn't lower it.
    int browses()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_browseCount;
    }
private:
    struct Resolver {
        std::string path;
        std::string client;
        Service service;
    };

    void serve()
    {
        // The wait is short so that a stop or a release is noticed without any traffic. The call
        // returns false once the connection is lost, which ends the thread as well.
        while (!m_stop && dbus_connection_read_write(m_connection, 10)) {
            while (DBusMessage* message = dbus_connection_pop_message(m_connection)) {
                answer(message);
                dbus_message_unref(message);
            }
            // The exchange takes the request and clears it in one step, so each request is served
            // once.
            if (m_release.exchange(false)) {
                std::vector<Resolver> held;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // Swapped out under the lock and sent without it, so the test's thread isn't
                    // blocked while messages are written.
                    held.swap(m_heldResolvers);
                }
                for (const Resolver& resolver : held)
                    found(resolver);
                // Flushed before the count goes up, because releaseResolvers() returns on the
                // count and promises that the answers are sent.
                dbus_connection_flush(m_connection);
                ++m_releases;
            }
            dbus_connection_flush(m_connection);
        }
    }

    // A null path gives an empty reply, a plain acknowledgement. The connection keeps its own
    // reference to a queued message, so the one held here is dropped.
    void reply(DBusMessage* call, const char* path)
    {
        DBusMessage* message = dbus_message_new_method_return(call);
        if (path)
            dbus_message_append_args(message, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
        dbus_connection_send(m_connection, message, nullptr);
        dbus_message_unref(message);
    }

    // The destination makes the bus deliver the signal to that client only. The caller owns the
    // message and drops it after sending.
    DBusMessage* signal(const std::string& path, const char* interface, const char* member, const std::string& to)
    {
        DBusMessage* message = dbus_message_new_signal(path.c_str(), interface, member);
        dbus_message_set_destination(message, to.c_str());
        return message;
    }

    // Two matching services give two "ItemNew" signals and one "AllForNow"; no match gives
    // "AllForNow" alone, so the client still learns that the first list is complete.
    void itemsNew(const std::string& path, const std::string& client, const std::string& type)
    {
        std::vector<Service> matching;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Service& service : m_services) {
                if (service.type == type)
                    matching.push_back(service);
            }
        }
        for (const Service& service : matching) {
            DBusMessage* message = signal(path, "org.freedesktop.Avahi.ServiceBrowser", "ItemNew", client);
            // The append call takes addresses and reads as many bytes as the D-Bus type says, so
            // each value needs a variable of exactly that type.
            dbus_int32_t interface = 2, protocol = 0;
            const char* name = service.name.c_str();
            const char* serviceType = service.type.c_str();
            const char* domain = "local";
            dbus_uint32_t flags = 0;
            dbus_message_append_args(message, DBUS_TYPE_INT32, &interface, DBUS_TYPE_INT32, &protocol,
                                     DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &serviceType, DBUS_TYPE_STRING,
                                     &domain, DBUS_TYPE_UINT32, &flags, DBUS_TYPE_INVALID);
            dbus_connection_send(m_connection, message, nullptr);
            dbus_message_unref(message);
        }
        DBusMessage* done = signal(path, "org.freedesktop.Avahi.ServiceBrowser", "AllForNow", client);
        dbus_connection_send(m_connection, done, nullptr);
        dbus_message_unref(done);
    }

    void found(const Resolver& resolver)
    {
        DBusMessage* message = signal(resolver.path, "org.freedesktop.Avahi.ServiceResolver", "Found", resolver.client);
        dbus_int32_t interface = 2, protocol = 0, addressProtocol = 0;
        const char* name = resolver.service.name.c_str();
        const char* type = resolver.service.type.c_str();
        const char* domain = "local";
        const char* host = "receiver.local";
        const char* address = resolver.service.address.c_str();
        dbus_uint16_t port = resolver.service.port;
        dbus_uint32_t flags = 0;
        DBusMessageIter iter;
        DBusMessageIter txt;
        dbus_message_append_args(message, DBUS_TYPE_INT32, &interface, DBUS_TYPE_INT32, &protocol, DBUS_TYPE_STRING,
                                 &name, DBUS_TYPE_STRING, &type, DBUS_TYPE_STRING, &domain, DBUS_TYPE_STRING, &host,
                                 DBUS_TYPE_INT32, &addressProtocol, DBUS_TYPE_STRING, &address, DBUS_TYPE_UINT16,
                                 &port, DBUS_TYPE_INVALID);
        // The TXT records are an array of byte arrays, which the append call above can't express,
        // so the iterator carries on from there. Opened with element type "ay" and closed empty,
        // it completes the signature "iissssisqaayu", which the client expects in this order.
        dbus_message_iter_init_append(message, &iter);
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "ay", &txt);
        dbus_message_iter_close_container(&iter, &txt);
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_UINT32, &flags);
        dbus_connection_send(m_connection, message, nullptr);
        dbus_message_unref(message);
    }

    void answer(DBusMessage* message)
    {
        // The bus sends signals of its own to this connection, such as the one for the acquired
        // name; they want no answer.
        if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
            return;
        // These getters return null for an absent field, and a std::string must not be built from
        // null.
        const std::string member = dbus_message_get_member(message) ? dbus_message_get_member(message) : "";
        const std::string path = dbus_message_get_path(message) ? dbus_message_get_path(message) : "";
        const std::string client = dbus_message_get_sender(message) ? dbus_message_get_sender(message) : "";
        dbus_int32_t interface = 0, protocol = 0, addressProtocol = 0;
        dbus_uint32_t flags = 0;
        const char *name = nullptr, *type = nullptr, *domain = nullptr;
        // The client library pings the daemon before anything else.
        if (member == "Ping") {
            reply(message, nullptr);
        } else if (member == "GetAPIVersion") {
            DBusMessage* version = dbus_message_new_method_return(message);
            dbus_uint32_t api = 0x0201;
            dbus_message_append_args(version, DBUS_TYPE_UINT32, &api, DBUS_TYPE_INVALID);
            dbus_connection_send(m_connection, version, nullptr);
            dbus_message_unref(version);
        } else if (member == "GetState") {
            DBusMessage* state = dbus_message_new_method_return(message);
            dbus_int32_t running = 2;
            dbus_message_append_args(state, DBUS_TYPE_INT32, &running, DBUS_TYPE_INVALID);
            dbus_connection_send(m_connection, state, nullptr);
            dbus_message_unref(state);
        } else if ((member == "ServiceBrowserNew" || member == "ServiceBrowserPrepare") &&
                   dbus_message_get_args(message, nullptr, DBUS_TYPE_INT32, &interface, DBUS_TYPE_INT32, &protocol,
                                         DBUS_TYPE_STRING, &type, DBUS_TYPE_STRING, &domain, DBUS_TYPE_INVALID)) {
            // Browsers and resolvers share one counter, so no path comes twice: a first browse
            // gets "/Client1/ServiceBrowser1" and a resolver after it "/Client1/ServiceResolver2".
            const std::string browser = "/Client1/ServiceBrowser" + std::to_string(++m_objects);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_browsers[browser] = type;
                ++m_browseCount;
            }
            // The reply goes first, since the client needs the path to know whose signals follow.
            reply(message, browser.c_str());
            if (member == "ServiceBrowserNew")
                itemsNew(browser, client, type);
        } else if ((member == "ServiceResolverNew" || member == "ServiceResolverPrepare") &&
                   dbus_message_get_args(message, nullptr, DBUS_TYPE_INT32, &interface, DBUS_TYPE_INT32, &protocol,
                                         DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &type, DBUS_TYPE_STRING, &domain,
                                         DBUS_TYPE_INT32, &addressProtocol, DBUS_TYPE_UINT32, &flags,
                                         DBUS_TYPE_INVALID)) {
            // Starts with an empty address and port 0, which stay if no announced service has this
            // type and name. Of several that match, the last announced wins.
            Resolver resolver{"/Client1/ServiceResolver" + std::to_string(++m_objects), client, {type, name, "", 0}};
            bool hold = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (const Service& service : m_services) {
                    if (service.type == type && service.name == name)
                        resolver.service = service;
                }
                hold = m_hold;
                m_pendingResolvers[resolver.path] = resolver;
            }
            reply(message, resolver.path.c_str());
            if (member == "ServiceResolverNew")
                start(resolver.path, hold);
        } else if (member == "Start") {
            reply(message, nullptr);
            std::string browsedType;
            bool hold = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Both kinds of object are started by the same method, so the path decides: one
                // found among the browsers has a type, and anything else is tried as a resolver.
                browsedType = m_browsers.count(path) ? m_browsers[path] : std::string();
                hold = m_hold;
            }
            if (!browsedType.empty())
                itemsNew(path, client, browsedType);
            else
                start(path, hold);
        } else if (member == "Free") {
            reply(message, nullptr);
            std::lock_guard<std::mutex> lock(m_mutex);
            // The path is in one map at most, and the other erase does nothing. A held copy is
            // left alone, so it can still be answered.
            m_browsers.erase(path);
            m_pendingResolvers.erase(path);
        } else {
            // An error reply spares the client from waiting for its call to time out.
            DBusMessage* error = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "not offered");
            dbus_connection_send(m_connection, error, nullptr);
            dbus_message_unref(error);
        }
    }

    // A resolver answers now, or waits while resolvers are held. One the
    // client freed meanwhile still answers when released: its answer was on
    // its way.
    void start(const std::string& path, bool hold)
    {
        Resolver resolver;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto pending = m_pendingResolvers.find(path);
            // Freed or unknown paths end here without a signal.
            if (pending == m_pendingResolvers.end())
                return;
            resolver = pending->second;
            if (hold) {
                m_heldResolvers.push_back(resolver);
                return;
            }
        }
        // Sent after the lock's scope has closed. The entry stays pending until the client frees
        // it.
        found(resolver);
    }

    std::string m_address;
    // Set before the thread starts and cleared after it is joined, so it needs no lock.
    DBusConnection* m_connection = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{true};
    std::atomic<bool> m_release{false};
    std::atomic<int> m_releases{0};
    // Guards the lists, the hold flag and the browse count. It isn't recursive, so no method may
    // call another that locks while holding it.
    std::mutex m_mutex;
    std::vector<Service> m_services;
    std::map<std::string, std::string> m_browsers;
    std::map<std::string, Resolver> m_pendingResolvers;
    std::vector<Resolver> m_heldResolvers;
    bool m_hold = false;
    // Touched by the serving thread alone, hence outside the lock.
    int m_objects = 0;
    int m_browseCount = 0;
};
