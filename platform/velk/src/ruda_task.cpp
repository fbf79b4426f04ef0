/*
 * Runs each task as a state machine on a thread of its own, driven by messages. States are added
 * first, then the task is created; its thread enters the first state and hands each received
 * message to the current action, whose answer picks the next state. The table in Tasks, guarded by
 * one mutex, links the caller's task struct to its Runtime. A task stops when its running flag is
 * cleared or an action answers an unknown index, and a join then collects the thread and drops the
 * entry, states included.
 */
#include "ruda_task.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_task_internal.h"

namespace {

// Both functions may be null: without an entry nothing runs on arrival, and without an action
// messages are freed and the state stays.
struct State {
    int index;
    std::string name;
    ruda_task_entry entry;
    ruda_task_action action;
};

// Shared by the table, the task thread and those joining, so it outlives its removal from the
// table. The started flag stays set after the task has ended; only a join makes the struct usable
// for a new create.
struct Runtime {
    std::vector<State> states;
    std::thread thread;
    bool started = false;
    bool ended = false;
    int taskId = 0;
};

// The running flag may be cleared by any thread.
bool isRunning(const ruda_task_t* task)
{
    return __atomic_load_n(&task->running, __ATOMIC_ACQUIRE) != 0;
}

void setRunning(ruda_task_t* task, int32_t running)
{
    // The release store pairs with the acquire load in isRunning, so a thread that sees the flag
    // change also sees what was written before it.
    __atomic_store_n(&task->running, running, __ATOMIC_RELEASE);
}

thread_local ruda_task_info t_info{};
thread_local bool t_isTask = false;

class Tasks {
public:
    int addState(ruda_task_t* task, int index, const char* name, ruda_task_entry entry, ruda_task_action action)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::shared_ptr<Runtime>& runtime = m_runtimes[task];
        if (!runtime)
            runtime = std::make_shared<Runtime>();
        // The states are frozen once the thread runs: it reads them without the lock and holds a
        // pointer into the vector, which a push_back could move.
        if (runtime->started)
            return RUDA_ERROR;
        for (const State& state : runtime->states) {
            if (state.index == index)
                return RUDA_ERROR_INVALID_ARGUMENT;
        }
        runtime->states.push_back({index, name ? name : "", entry, action});
        return RUDA_OK;
    }

    int create(ruda_task_t* task)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_runtimes.find(task);
        if (found == m_runtimes.end() || found->second->states.empty()) {
            ruda_debug_log("ruda_task_req_create: task %d has no state", task->task_id);
            return RUDA_ERROR;
        }
        std::shared_ptr<Runtime> runtime = found->second;
        if (runtime->started)
            return RUDA_ERROR;
        // Ids from kFirstPrivateId on are refused, as is the id of a task still running, since
        // messages are received by id.
        if (task->task_id >= ruda_internal::kFirstPrivateId || m_runningIds.count(task->task_id)) {
            ruda_debug_log("ruda_task_req_create: task id %d is taken", task->task_id);
            return RUDA_ERROR;
        }
        m_runningIds.insert(task->task_id);
        runtime->taskId = task->task_id;
        runtime->started = true;
        // Set before the thread starts, as run would otherwise find the flag clear and leave its
        // loop at once.
        setRunning(task, 1);
        // The lambda holds its own reference to the runtime. The task struct is only pointed to,
        // so the caller must keep it in place until the task has ended.
        runtime->thread = std::thread([this, task, runtime] { run(task, runtime); });
        return RUDA_OK;
    }

    // Waits for the task to end but does not ask it to; ruda_task_req_destroy clears the flag
    // first.
    int join(ruda_task_t* task)
    {
        std::shared_ptr<Runtime> runtime;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            auto found = m_runtimes.find(task);
            if (found == m_runtimes.end() || !found->second->started)
                return RUDA_ERROR_NOT_FOUND;
            runtime = found->second;
            // A task joining itself would wait for its own end forever.
            if (runtime->thread.get_id() == std::this_thread::get_id())
                return RUDA_ERROR;
            // A running flag cleared by another thread is seen at once.
            ruda_internal::wake(runtime->taskId);
            m_ended.wait(lock, [&] { return runtime->ended; });
            m_runtimes.erase(task);
        }
        // The thread is joined after the lock is released, so calls for other tasks need not wait
        // for its exit.
        if (runtime->thread.joinable())
            runtime->thread.join();
        return RUDA_OK;
    }

    // Finds the task by id and waits a limited time. On a timeout the entry stays in the table, so
    // the join can be tried again.
    bool joinId(int taskId, unsigned milliseconds)
    {
        std::shared_ptr<Runtime> runtime;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            auto found = m_runtimes.end();
            for (auto at = m_runtimes.begin(); at != m_runtimes.end(); ++at) {
                if (at->second->started && at->second->taskId == taskId)
                    found = at;
            }
            if (found == m_runtimes.end())
                return false;
            runtime = found->second;
            if (runtime->thread.get_id() == std::this_thread::get_id())
                return false;
            ruda_internal::wake(runtime->taskId);
            if (!m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return runtime->ended; }))
                return false;
            m_runtimes.erase(found);
        }
        if (runtime->thread.joinable())
            runtime->thread.join();
        return true;
    }

    int wakeTask(ruda_task_t* task)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_runtimes.find(task);
        if (found == m_runtimes.end() || !found->second->started)
            return RUDA_ERROR_NOT_FOUND;
        ruda_internal::wake(found->second->taskId);
        return RUDA_OK;
    }

private:
    static const State* stateOf(const Runtime& runtime, int index)
    {
        for (const State& state : runtime.states) {
            if (state.index == index)
                return &state;
        }
        return nullptr;
    }

    // Runs on the task's own thread until the running flag is cleared or an
    // action answers an index without a state.
    void run(ruda_task_t* task, std::shared_ptr<Runtime> runtime)
    {
        t_isTask = true;
        // The id copied at creation is used throughout, so a later change to the task struct
        // cannot separate the thread from its queue.
        t_info.task_id = runtime->taskId;
        std::memcpy(t_info.name, task->name, sizeof t_info.name);
        t_info.name[sizeof t_info.name - 1] = '\0';
        // Named for tools that list threads (at most 15 characters).
        char threadName[16] = {};
        std::strncpy(threadName, t_info.name, sizeof threadName - 1);
        if (threadName[0])
            pthread_setname_np(pthread_self(), threadName);

        // The state added first is the initial one, whatever its index.
        const State* state = &runtime->states.front();
        task->state = state->index;
        if (state->entry)
            state->entry(task);
        while (isRunning(task)) {
            ruda_message* message = nullptr;
            // Waits for a message or a wake-up (a destroy or a join).
            if (ruda_internal::receive(runtime->taskId, -1, 0, &message, &task->running) != RUDA_OK)
                continue;
            task->message = message;
            // The action takes over the message and has to free it; it is freed here only when the
            // state has no action.
            int next = state->action ? state->action(task) : state->index;
            if (!state->action)
                ruda_mem_free(message);
            task->message = nullptr;
            // A stop requested during the action wins over its answer: the next state is not
            // entered.
            if (!isRunning(task))
                break;
            const State* nextState = stateOf(*runtime, next);
            if (!nextState)
                break;
            // Answering the current index stays in the state without running its entry again. With
            // states 0 and 1, an action in 0 that answers 0 just waits for the next message, 1
            // enters state 1, and 2 ends the task.
            if (nextState != state) {
                state = nextState;
                task->state = state->index;
                if (state->entry)
                    state->entry(task);
            }
        }
        // Needed when an unknown index ended the loop with the flag still set. The task struct is
        // not touched after this, so the caller may release it once a join has returned.
        setRunning(task, 0);
        // Messages left for an ended task would reach a later task of that id.
        ruda_internal::removeQueue(runtime->taskId);
        std::lock_guard<std::mutex> lock(m_mutex);
        // The id is given back only after its queue is gone; otherwise a new task with the same id
        // could lose its messages.
        m_runningIds.erase(runtime->taskId);
        // Changed under the mutex so that a joining thread cannot miss the notification between
        // its check and its wait.
        runtime->ended = true;
        m_ended.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_ended;
    // Keyed by the address of the task struct, which is the task's identity here.
    std::map<ruda_task_t*, std::shared_ptr<Runtime>> m_runtimes;
    std::set<int> m_runningIds;
};

// Never destroyed: task threads may outlive the static destructors.
Tasks& tasks()
{
    static Tasks* instance = new Tasks;
    return *instance;
}

}

namespace ruda_internal {

bool joinTask(int taskId, unsigned milliseconds)
{
    return tasks().joinId(taskId, milliseconds);
}

int currentThreadId()
{
    // Threads that are not tasks get a private id, a range that create keeps free of task ids.
    return t_isTask ? t_info.task_id : privateThreadId();
}

}

extern "C" {

int ruda_task_add_state(ruda_task_t* task, int index, const char* name, ruda_task_entry entry,
                        ruda_task_action action, int flags)
{
    if (!task || flags != 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return tasks().addState(task, index, name, entry, action);
}

int ruda_task_req_create(ruda_task_t* task)
{
    if (!task)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return tasks().create(task);
}

int ruda_task_req_destroy(ruda_task_t* task)
{
    if (!task)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // The flag has to be cleared before the wake-up, or the task would find it still set and go
    // back to waiting. Called from the task's own thread, the join is refused, but the cleared
    // flag still ends the loop after the current action.
    setRunning(task, 0);
    int result = tasks().wakeTask(task);
    if (result != RUDA_OK)
        return result;
    return tasks().join(task);
}

int ruda_task_join(ruda_task_t* task)
{
    if (!task)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return tasks().join(task);
}

const ruda_task_info* ruda_task_current_info(void)
{
    // The result points to storage of the calling thread and is valid only while that thread
    // lives. Outside a task it is filled in on each call, with an empty name.
    if (!t_isTask) {
        t_info.task_id = ruda_internal::privateThreadId();
        t_info.name[0] = '\0';
    }
    return &t_info;
}

}
