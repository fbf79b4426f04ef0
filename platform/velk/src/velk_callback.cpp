#include "velk_callback.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

#include "ruda_debug.h"
#include "ruda_manager.h"
#include "velk_internal.h"

namespace {

struct Registration {
    int eventId;
    velk_callback callback;
    void* user;
    const void* client; // the client whose table registered it; null for plain registrations
};

// What a client's callbacks are owed until (and just after) it allows updates.
struct ClientState {
    bool allowed = false;
    std::deque<std::pair<Registration, velk_event_data>> held;
};

// An entry of the dispatcher's queue: an event for every registration, or the
// turn of a client's held events.
struct QueueItem {
    std::unique_ptr<velk_event_data> event;
    const void* flushClient = nullptr;
};

// One dispatcher thread delivers every client event, in the order sent; a
// sender only queues a copy and never waits for client code.
class Dispatcher {
public:
    int add(int eventId, velk_callback callback, void* user, const void* client = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_registryMutex);
        m_registry.push_back({eventId, callback, user, client});
        if (client)
            m_clients.emplace(client, ClientState{});
        return RUDA_OK;
    }

    // The held events go first in the queue's order of things: the flush item
    // is queued now, and until it has run every new event for the client joins
    // the held ones behind them.
    void allow(const void* client)
    {
        {
            std::lock_guard<std::mutex> lock(m_registryMutex);
            auto found = m_clients.find(client);
            if (found == m_clients.end() || found->second.allowed)
                return;
            found->second.allowed = true;
        }
        QueueItem item;
        item.flushClient = client;
        enqueue(std::move(item));
    }

    void forget(const void* client)
    {
        std::lock_guard<std::mutex> lock(m_registryMutex);
        m_clients.erase(client);
    }

    int remove(int eventId, velk_callback callback, void* user)
    {
        {
            std::lock_guard<std::mutex> lock(m_registryMutex);
            auto found = std::find_if(m_registry.begin(), m_registry.end(), [&](const Registration& entry) {
                return entry.eventId == eventId && entry.callback == callback && entry.user == user;
            });
            if (found == m_registry.end())
                return RUDA_ERROR_NOT_FOUND;
            m_registry.erase(found);
        }
        // Wait for a call of the removed entry that may be running right now;
        // the dispatcher itself (a callback removing itself) does not wait.
        if (std::this_thread::get_id() != m_threadId.load()) {
            std::unique_lock<std::mutex> lock(m_registryMutex);
            m_callFinished.wait(lock, [&] {
                return !(m_running.eventId == eventId && m_running.callback == callback && m_running.user == user);
            });
        }
        return RUDA_OK;
    }

    int post(const velk_event_data* event, size_t size)
    {
        QueueItem item;
        item.event = std::make_unique<velk_event_data>();
        std::memset(item.event.get(), 0, sizeof *item.event);
        std::memcpy(item.event.get(), event, std::min(size, sizeof *item.event));
        return enqueue(std::move(item));
    }

    int waitIdle(unsigned milliseconds)
    {
        if (std::this_thread::get_id() == m_threadId.load())
            return RUDA_ERROR;
        std::unique_lock<std::mutex> lock(m_queueMutex);
        uint64_t target = m_posted;
        bool done = m_queueChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                            [&] { return m_delivered >= target; });
        return done ? RUDA_OK : RUDA_ERROR_TIMEOUT;
    }

    // Ends the delivery thread once the queue is delivered (the middleware
    // stops: no thread of it outlives the session); the next post starts one
    // again. Not from the delivery thread itself.
    void park()
    {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
                return;
            m_parking = true;
            thread = std::move(m_thread);
        }
        m_queueChanged.notify_all();
        thread.join();
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_parking = false;
        // Posted after the thread saw the queue empty for the last time.
        if (!m_queue.empty() && !m_stopping)
            m_thread = std::thread([this] { run(); });
    }

private:
    int enqueue(QueueItem item)
    {
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            if (m_stopping)
                return RUDA_ERROR;
            // A parking thread still delivers what comes before it ends.
            if (!m_thread.joinable() && !m_parking)
                m_thread = std::thread([this] { run(); });
            m_queue.push_back(std::move(item));
            m_posted++;
        }
        m_queueChanged.notify_all();
        return RUDA_OK;
    }

    void run()
    {
        pthread_setname_np(pthread_self(), "velk-events");
        m_threadId.store(std::this_thread::get_id());
        for (;;) {
            QueueItem item;
            {
                std::unique_lock<std::mutex> lock(m_queueMutex);
                m_queueChanged.wait(lock, [&] { return m_stopping || m_parking || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                item = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (item.event)
                deliver(item.event.get());
            else
                flush(item.flushClient);
            {
                std::lock_guard<std::mutex> lock(m_queueMutex);
                m_delivered++;
            }
            m_queueChanged.notify_all();
        }
    }

    // Calls each registration of the event's id that still exists when its
    // turn comes, in registration order, with no lock held during the call.
    // A client's registration that may not hear it yet gets it held instead.
    void deliver(velk_event_data* event)
    {
        std::vector<Registration> targets;
        {
            std::lock_guard<std::mutex> lock(m_registryMutex);
            for (const Registration& entry : m_registry) {
                if (entry.eventId == event->id)
                    targets.push_back(entry);
            }
        }
        for (const Registration& target : targets) {
            {
                std::lock_guard<std::mutex> lock(m_registryMutex);
                if (!present(target))
                    continue;
                if (target.client) {
                    auto client = m_clients.find(target.client);
                    if (client != m_clients.end() && (!client->second.allowed || !client->second.held.empty())) {
                        client->second.held.emplace_back(target, *event);
                        continue;
                    }
                }
                m_running = target;
            }
            call(target, *event);
        }
    }

    // The client's held events, oldest first, to registrations still present.
    void flush(const void* clientKey)
    {
        for (;;) {
            Registration target{};
            velk_event_data event{};
            {
                std::lock_guard<std::mutex> lock(m_registryMutex);
                auto client = m_clients.find(clientKey);
                if (client == m_clients.end() || client->second.held.empty())
                    return;
                target = client->second.held.front().first;
                event = client->second.held.front().second;
                client->second.held.pop_front();
                if (!present(target))
                    continue;
                m_running = target;
            }
            call(target, event);
        }
    }

    // Each callback gets its own copy, so one cannot change what the next sees.
    void call(const Registration& target, const velk_event_data& event)
    {
        velk_event_data copy = event;
        target.callback(&copy, target.user);
        {
            std::lock_guard<std::mutex> lock(m_registryMutex);
            m_running = {};
        }
        m_callFinished.notify_all();
    }

    // Called with the registry lock held.
    bool present(const Registration& target)
    {
        return std::any_of(m_registry.begin(), m_registry.end(), [&](const Registration& entry) {
            return entry.eventId == target.eventId && entry.callback == target.callback && entry.user == target.user;
        });
    }

    std::mutex m_registryMutex;
    std::condition_variable m_callFinished;
    std::vector<Registration> m_registry;
    Registration m_running{};
    std::map<const void*, ClientState> m_clients;

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<QueueItem> m_queue;
    uint64_t m_posted = 0;
    uint64_t m_delivered = 0;
    bool m_stopping = false;
    bool m_parking = false;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
};

// Never destroyed: objects destroyed at process exit may still remove their
// callbacks, and the dispatcher must outlive them.
Dispatcher& dispatcher()
{
    static Dispatcher* instance = new Dispatcher;
    return *instance;
}

}

extern "C" {

int velk_callback_add(velk_handle, int event_id, velk_callback callback, void* user)
{
    if (!callback)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return dispatcher().add(event_id, callback, user);
}

int velk_callback_remove(velk_handle, int event_id, velk_callback callback, void* user)
{
    if (!callback)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return dispatcher().remove(event_id, callback, user);
}

int ruda_manager_dispatch_client_event(const velk_event_data* event, size_t size)
{
    if (!event || size < sizeof event->id)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return dispatcher().post(event, size);
}

int ruda_manager_wait_client_events(unsigned milliseconds)
{
    return dispatcher().waitIdle(milliseconds);
}

}

namespace velk_internal {

int addClientCallback(const void* client, int eventId, velk_callback callback)
{
    if (!callback || !client)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return dispatcher().add(eventId, callback, nullptr, client);
}

void allowClient(const void* client)
{
    dispatcher().allow(client);
}

void forgetClient(const void* client)
{
    dispatcher().forget(client);
}

void stopCallbackThread()
{
    dispatcher().park();
}

}
