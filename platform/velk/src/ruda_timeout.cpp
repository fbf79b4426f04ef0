#include "ruda_timeout.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_task_internal.h"
#include "ruda_time.h"

namespace {

// The system time may be moved (by the clock or by a test's offset) while
// the thread waits, so it looks again at least this often.
constexpr auto kLongestSleep = std::chrono::milliseconds(100);

struct Pending {
    time_t when;
    int taskId;
    ruda_message* message;
};

class Timeouts {
public:
    int request(int taskId, time_t when, ruda_message* message, int* id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *id = m_nextId++;
        if (m_nextId <= 0)
            m_nextId = 1;
        m_pending.emplace(*id, Pending{when, taskId, message});
        if (!m_thread.joinable() && !m_parking)
            m_thread = std::thread([this] { run(); });
        m_changed.notify_all();
        return RUDA_OK;
    }

    int cancel(int taskId, int id)
    {
        ruda_message* message = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto found = m_pending.find(id);
            if (found == m_pending.end() || found->second.taskId != taskId)
                return RUDA_ERROR_NOT_FOUND;
            message = found->second.message;
            m_pending.erase(found);
        }
        ruda_mem_free(message);
        return RUDA_OK;
    }

    // Ends the thread (the middleware stops); a timeout requested later, or
    // one still pending, starts it again.
    void park()
    {
        std::thread ending;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_thread.joinable())
                return;
            m_parking = true;
            ending = std::move(m_thread);
        }
        m_changed.notify_all();
        ending.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_parking = false;
        if (!m_pending.empty())
            m_thread = std::thread([this] { run(); });
    }

private:
    // Runs on the timeout thread: posts every message whose time has come.
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            time_t now = 0;
            ruda_time_get_system_time(&now);
            for (auto at = m_pending.begin(); at != m_pending.end();) {
                if (at->second.when <= now) {
                    Pending due = at->second;
                    at = m_pending.erase(at);
                    // A timeout posts as its own task, like a message to itself.
                    if (ruda_internal::post(due.taskId, due.message, due.taskId) != RUDA_OK)
                        ruda_mem_free(due.message);
                } else {
                    ++at;
                }
            }
            if (m_parking)
                return;
            m_changed.wait_for(lock, kLongestSleep);
            if (m_parking)
                return;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Pending> m_pending;
    int m_nextId = 1;
    bool m_parking = false;
    std::thread m_thread;
};

// Never destroyed: the thread runs until the process ends.
Timeouts& timeouts()
{
    static Timeouts* instance = new Timeouts;
    return *instance;
}

}

extern "C" {

int ruda_timeout_req(ruda_task_t* task, time_t when, ruda_message* message, int* id)
{
    if (!task || !message || !id)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *id = 0;
    return timeouts().request(task->task_id, when, message, id);
}

int ruda_timeout_cancel(ruda_task_t* task, int id)
{
    if (!task)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return timeouts().cancel(task->task_id, id);
}

}

namespace ruda_internal {

void parkTimeouts()
{
    timeouts().park();
}

}
