/*
 * Passes messages between tasks through one queue per task id, all behind a single lock. Posting
 * stamps sender and receiver, appends the message and wakes the queue's receivers; receiving takes
 * the oldest message, or the oldest with a wanted id, and otherwise sleeps on the queue's
 * condition variable. A message belongs to the poster until the post succeeds, to the queue while
 * it waits and to the receiver afterwards. Private ids, from kFirstPrivateId up, stand for single
 * threads, and their queues go when the thread ends.
 */
#include "ruda_msg.h"
#include "ruda_msg_hold.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_task_internal.h"

namespace {

struct Queue {
    std::deque<ruda_message*> messages;
    std::condition_variable changed;
    // Counts wake() calls and the queue's removal. A receiver compares it with the value it saw on
    // entry, so a spurious wake-up of the condition variable is not mistaken for one.
    uint64_t wakeups = 0;
    // Messages of each id waiting, for the bounded posts.
    std::unordered_map<int32_t, size_t> counts;
    // Messages given up by bounded posts; purged ones are not counted.
    uint64_t dropped = 0;
};

// Tasks whose wake-up the calling thread holds back (see
// ruda_msg_hold_wakeups); not holding while null.
thread_local std::vector<int>* t_heldWakeups = nullptr;

// One lock for every queue: posts are short and queues are few.
class Queues {
public:
    // limit 0: no bound; else at most limit messages of the message's id
    // wait, the oldest of them giving way (*dropped: the one given up).
    int post(int taskId, ruda_message* message, int sender, size_t limit = 0, ruda_message** dropped = nullptr)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Queues for ids below kFirstPrivateId come into being on the first post, so messages
            // can wait for a task that has not started. A private id needs its queue already,
            // since its thread may have ended and nobody would read the message.
            std::shared_ptr<Queue> queue = find(taskId, taskId < ruda_internal::kFirstPrivateId);
            if (!queue)
                return RUDA_ERROR_NOT_FOUND;
            message->sender = sender;
            message->receiver = taskId;
            size_t& waiting = queue->counts[message->id];
            // With limit 2 and two messages of the id waiting, the older one is unlinked, the
            // count goes 2, 1, 2 and the new one joins at the end. Messages with other ids neither
            // count nor give way.
            if (limit && waiting >= limit) {
                for (auto at = queue->messages.begin(); at != queue->messages.end(); ++at) {
                    if ((*at)->id == message->id) {
                        *dropped = *at;
                        queue->messages.erase(at);
                        queue->dropped++;
                        waiting--;
                        break;
                    }
                }
            }
            queue->messages.push_back(message);
            waiting++;
            // While holding, the task id is noted once however many messages it gets, and its
            // receivers are woken later by a single notify().
            if (!t_heldWakeups)
                queue->changed.notify_all();
            else if (std::find(t_heldWakeups->begin(), t_heldWakeups->end(), taskId) == t_heldWakeups->end())
                t_heldWakeups->push_back(taskId);
        }
        return RUDA_OK;
    }

    // Wakes the receivers of the task's queue to look at what came.
    void notify(int taskId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_queues.find(taskId);
        if (found != m_queues.end())
            found->second->changed.notify_all();
    }

    uint64_t dropped(int taskId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_queues.find(taskId);
        return found == m_queues.end() ? 0 : found->second->dropped;
    }

    int receive(int taskId, int id, unsigned milliseconds, ruda_message** message, const int32_t* running)
    {
        *message = nullptr;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        std::unique_lock<std::mutex> lock(m_mutex);
        std::shared_ptr<Queue> queue = find(taskId, true);
        // Only wake-ups after this point end the call; an earlier one is caught by the running
        // flag, if one was given.
        uint64_t wakeups = queue->wakeups;
        for (;;) {
            // Waiting messages come before wake-ups and the end flag, so a task being stopped
            // still gets what is already queued.
            if (take(*queue, id, message))
                return RUDA_OK;
            if (queue->wakeups != wakeups)
                return RUDA_ERROR_TIMEOUT;
            // Looked at under the lock that wake() takes after the flag was
            // cleared, so that no wake-up falls between the look and the wait.
            if (running && __atomic_load_n(running, __ATOMIC_ACQUIRE) == 0)
                return RUDA_ERROR_END;
            if (milliseconds == 0) {
                queue->changed.wait(lock);
            } else if (queue->changed.wait_until(lock, deadline) == std::cv_status::timeout) {
                // One last look: a message may have come with the time-out.
                return take(*queue, id, message) ? RUDA_OK : RUDA_ERROR_TIMEOUT;
            }
        }
    }

    void wake(int taskId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_queues.find(taskId);
        if (found != m_queues.end()) {
            found->second->wakeups++;
            found->second->changed.notify_all();
        }
    }

    int length(int taskId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_queues.find(taskId);
        return found == m_queues.end() ? 0 : static_cast<int>(found->second->messages.size());
    }

    void purge(int taskId, bool drop)
    {
        std::deque<ruda_message*> freed;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto found = m_queues.find(taskId);
            if (found == m_queues.end())
                return;
            // Swapped out under the lock and freed after it, so other tasks' posts do not wait for
            // the frees.
            freed.swap(found->second->messages);
            found->second->counts.clear();
            if (drop) {
                // A waiter still holds the queue through its shared pointer.
                found->second->wakeups++;
                found->second->changed.notify_all();
                m_queues.erase(found);
            }
        }
        for (ruda_message* message : freed)
            ruda_mem_free(message);
    }

    void create(int taskId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        find(taskId, true);
    }

private:
    // Called with the lock held: takes the first message with the id (-1: any).
    static bool take(Queue& queue, int id, ruda_message** message)
    {
        // Searching from the front keeps messages of one id in the order they were posted, while a
        // wanted id may overtake others.
        for (auto at = queue.messages.begin(); at != queue.messages.end(); ++at) {
            if (id == -1 || (*at)->id == id) {
                *message = *at;
                queue.messages.erase(at);
                auto counted = queue.counts.find((*message)->id);
                if (counted != queue.counts.end() && counted->second > 0)
                    counted->second--;
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<Queue> find(int taskId, bool create)
    {
        auto found = m_queues.find(taskId);
        if (found != m_queues.end())
            return found->second;
        if (!create)
            return nullptr;
        auto queue = std::make_shared<Queue>();
        m_queues.emplace(taskId, queue);
        return queue;
    }

    std::mutex m_mutex;
    std::unordered_map<int, std::shared_ptr<Queue>> m_queues;
};

// Never destroyed: tasks and timeouts may still post while the process ends.
Queues& queues()
{
    static Queues* instance = new Queues;
    return *instance;
}

// Removes a thread's private queue when the thread ends.
struct PrivateIdentity {
    int id = 0;
    ~PrivateIdentity()
    {
        if (id)
            queues().purge(id, true);
    }
};

}

namespace ruda_internal {

int post(int taskId, ruda_message* message, int sender)
{
    return queues().post(taskId, message, sender);
}

int receive(int taskId, int id, unsigned milliseconds, ruda_message** message, const int32_t* running)
{
    return queues().receive(taskId, id, milliseconds, message, running);
}

void wake(int taskId)
{
    queues().wake(taskId);
}

void removeQueue(int taskId)
{
    queues().purge(taskId, true);
}

int privateThreadId()
{
    static std::atomic<int> next{kFirstPrivateId};
    thread_local PrivateIdentity identity;
    if (!identity.id) {
        // Ids are counted up and not handed back, so a late post to an ended thread finds no queue
        // instead of another thread's.
        identity.id = next++;
        // post() does not create private queues, so this one has to exist before the id is given
        // to anybody.
        queues().create(identity.id);
    }
    return identity.id;
}

}

extern "C" {

void* ruda_msg_alloc(int id, size_t size)
{
    // A message must have room for its header; larger sizes carry a payload behind it, zeroed by
    // the allocation.
    if (size < sizeof(ruda_message))
        return nullptr;
    auto* message = static_cast<ruda_message*>(ruda_mem_calloc(size));
    if (!message)
        return nullptr;
    message->id = id;
    message->size = static_cast<uint32_t>(size);
    return message;
}

int ruda_msg_post(int task_id, ruda_message* message)
{
    return ruda_msg_post_with_task_id(task_id, message, ruda_internal::currentThreadId());
}

int ruda_msg_post_with_task_id(int task_id, ruda_message* message, int sender_id)
{
    if (!message)
        return RUDA_ERROR_INVALID_ARGUMENT;
    int result = queues().post(task_id, message, sender_id);
    // The id may be read for the log because a failed post has not given the message away.
    if (result != RUDA_OK)
        ruda_debug_log("ruda_msg_post: no queue for task %d (message %d)", task_id, message->id);
    return result;
}

int ruda_msg_post_bounded(int task_id, ruda_message* message, int limit)
{
    if (!message || limit <= 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    ruda_message* dropped = nullptr;
    int result = queues().post(task_id, message, ruda_internal::currentThreadId(), static_cast<size_t>(limit), &dropped);
    if (result != RUDA_OK)
        ruda_debug_log("ruda_msg_post: no queue for task %d (message %d)", task_id, message->id);
    // post() only unlinks the message it gives up; it is freed here, once the lock is released.
    if (dropped)
        ruda_mem_free(dropped);
    return result;
}

// Begins a stretch in which posts of this thread queue messages without waking anyone. It has to
// be closed with ruda_msg_release_wakeups() on the same thread, or receivers already asleep may
// sleep on. Calls do not nest: a second one clears the ids noted so far.
void ruda_msg_hold_wakeups(void)
{
    thread_local std::vector<int> held;
    held.clear();
    t_heldWakeups = &held;
}

void ruda_msg_release_wakeups(void)
{
    std::vector<int>* held = t_heldWakeups;
    // Cleared before notifying, so that later posts wake their receivers directly again.
    t_heldWakeups = nullptr;
    if (!held)
        return;
    for (int taskId : *held)
        queues().notify(taskId);
    held->clear();
}

uint64_t ruda_msg_dropped(int task_id)
{
    return queues().dropped(task_id);
}

int ruda_msg_recv(ruda_message** message, unsigned milliseconds)
{
    return ruda_msg_recv_with_task_id(message, milliseconds, ruda_internal::currentThreadId());
}

int ruda_msg_recv_specific(ruda_message** message, int id, unsigned milliseconds)
{
    return ruda_msg_recv_specific_with_task_id(message, id, milliseconds, ruda_internal::currentThreadId());
}

int ruda_msg_recv_with_task_id(ruda_message** message, unsigned milliseconds, int task_id)
{
    if (!message)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return queues().receive(task_id, -1, milliseconds, message, nullptr);
}

int ruda_msg_recv_specific_with_task_id(ruda_message** message, int id, unsigned milliseconds, int task_id)
{
    if (!message)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // -1 is the internal mark for any message, so it is not accepted as a specific id.
    if (id == -1) {
        *message = nullptr;
        return RUDA_ERROR_INVALID_ARGUMENT;
    }
    return queues().receive(task_id, id, milliseconds, message, nullptr);
}

int ruda_msg_queue_length(int task_id)
{
    return queues().length(task_id);
}

int ruda_msg_queue_purge(int task_id)
{
    // Empties the queue but keeps it, with its sleeping receivers and its dropped count.
    queues().purge(task_id, false);
    return RUDA_OK;
}

}
