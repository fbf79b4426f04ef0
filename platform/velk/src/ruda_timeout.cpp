#include "ruda_timeout.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>

#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_task_internal.h"
#include "ruda_time.h"

namespace {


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
        if (!m_thread.joinable()) {
            int generation = m_generation;
            m_thread = std::thread([this, generation] { run(generation); });
        }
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

    // The offset of the system time changed: deadlines move with it.
    void timeMoved()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changed.notify_all();
    }

    // Ends the thread (the middleware stops: no thread of it outlives the
    // session); what is pending waits for the next request's thread.
    void park()
    {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
                return;
            ++m_generation;
            thread = std::move(m_thread);
        }
        m_changed.notify_all();
        thread.join();
    }

private:
    // Runs on the timeout thread: posts every message whose time has come,
    // until the thread is parked. Between deadlines it sleeps until the next
    // one, as an absolute time of the machine's clock, so that a change of
    // the clock moves the wake-up too; a change of the offset, a new request
    // and parking wake it.
    void run(int generation)
    {
        pthread_setname_np(pthread_self(), "ruda-timeouts");
        std::unique_lock<std::mutex> lock(m_mutex);
        while (generation == m_generation) {
            time_t now = 0;
            ruda_time_get_system_time(&now);
            bool anyLeft = false;
            time_t next = 0;
            for (auto at = m_pending.begin(); at != m_pending.end();) {
                if (at->second.when > now) {
                    next = anyLeft ? std::min(next, at->second.when) : at->second.when;
                    anyLeft = true;
                    ++at;
                } else {
                    Pending due = at->second;
                    at = m_pending.erase(at);
                    // A timeout posts as its own task, like a message to itself.
                    if (ruda_internal::post(due.taskId, due.message, due.taskId) != RUDA_OK)
                        ruda_mem_free(due.message);
                }
            }
            if (!anyLeft) {
                m_changed.wait(lock);
                continue;
            }
            auto due = std::chrono::system_clock::from_time_t(next - static_cast<time_t>(ruda_internal::systemTimeOffset()));
            m_changed.wait_until(lock, due);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Pending> m_pending;
    int m_nextId = 1;
    int m_generation = 0;
    std::thread m_thread;
};

// Never destroyed: timeouts may be asked for until the process ends.
Timeouts& timeouts()
{
    static Timeouts* instance = new Timeouts;
    return *instance;
}

}

void ruda_internal::stopTimeoutThread()
{
    timeouts().park();
}

void ruda_internal::systemTimeMoved()
{
    timeouts().timeMoved();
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
