#include "velk_callback.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ruda_debug.h"
#include "ruda_manager.h"

namespace {

struct Registration {
    int eventId;
    velk_callback callback;
    void* user;
};

// One dispatcher thread delivers every client event, in the order sent; a
// sender only queues a copy and never waits for client code.
class Dispatcher {
public:
    int add(int eventId, velk_callback callback, void* user)
    {
        std::lock_guard<std::mutex> lock(m_registryMutex);
        m_registry.push_back({eventId, callback, user});
        return RUDA_OK;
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
        auto copy = std::make_unique<velk_event_data>();
        std::memset(copy.get(), 0, sizeof *copy);
        std::memcpy(copy.get(), event, std::min(size, sizeof *copy));
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            if (m_stopping)
                return RUDA_ERROR;
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
            m_queue.push_back(std::move(copy));
            m_posted++;
        }
        m_queueChanged.notify_all();
        return RUDA_OK;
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

private:
    void run()
    {
        m_threadId.store(std::this_thread::get_id());
        for (;;) {
            std::unique_ptr<velk_event_data> event;
            {
                std::unique_lock<std::mutex> lock(m_queueMutex);
                m_queueChanged.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                event = std::move(m_queue.front());
                m_queue.pop_front();
            }
            deliver(event.get());
            {
                std::lock_guard<std::mutex> lock(m_queueMutex);
                m_delivered++;
            }
            m_queueChanged.notify_all();
        }
    }

    // Calls each registration of the event's id that still exists when its
    // turn comes, in registration order, with no lock held during the call.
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
                bool present = std::any_of(m_registry.begin(), m_registry.end(), [&](const Registration& entry) {
                    return entry.eventId == target.eventId && entry.callback == target.callback &&
                           entry.user == target.user;
                });
                if (!present)
                    continue;
                m_running = target;
            }
            // Each callback gets its own copy, so one cannot change what the next sees.
            velk_event_data copy = *event;
            target.callback(&copy, target.user);
            {
                std::lock_guard<std::mutex> lock(m_registryMutex);
                m_running = {};
            }
            m_callFinished.notify_all();
        }
    }

    std::mutex m_registryMutex;
    std::condition_variable m_callFinished;
    std::vector<Registration> m_registry;
    Registration m_running{};

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<std::unique_ptr<velk_event_data>> m_queue;
    uint64_t m_posted = 0;
    uint64_t m_delivered = 0;
    bool m_stopping = false;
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
