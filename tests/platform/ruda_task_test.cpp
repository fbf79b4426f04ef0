/*
 * Runs real tasks, message queues and timers against each other and checks order, ownership and
 * wake-ups. Most tests start a task that logs each entry and action, post messages to it, then
 * join or destroy it before looking at the log. A posted message belongs to the queue and then to
 * whoever receives it, who frees it. Queues and the time offset outlive a single test, so tests
 * use separate queue ids, purge leftovers and set the offset back.
 */
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ruda_mem.h"
#include "ruda_msg.h"
#include "ruda_msg_hold.h"
#include "ruda_task.h"
#include "ruda_time.h"
#include "ruda_timeout.h"
#include "velk_msg.h"

namespace {

constexpr int kTestTask = 900;

// Numbered from 7000 upwards, so the logged id 7000 is kGoTo and 7003 is kOther.
enum TestMessage { kGoTo = 7000, kPing, kPong, kOther, kTimer };

// A task whose log shows which entries and actions ran, in order.
struct LoggingTask {
    // Has to stay the first member: self() turns a pointer to it back into the whole LoggingTask.
    ruda_task_t task;
    std::mutex mutex;
    std::vector<std::string> log;

    void note(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(line);
    }
    std::vector<std::string> lines()
    {
        // Returns a copy made under the lock, since the task's thread may still be adding lines.
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }
};

LoggingTask* self(ruda_task_t* task)
{
    return reinterpret_cast<LoggingTask*>(task);
}

void entryA(ruda_task_t* task) { self(task)->note("enter A"); }
void entryB(ruda_task_t* task) { self(task)->note("enter B"); }

// Answers kGoTo with the state index in its payload; answers kPing with a
// kPong to the sender carrying the same value plus one.
int action(ruda_task_t* task)
{
    // The header is the first part of a velk_msg_value, so the message pointer can be cast to the
    // larger type. That holds only because every message posted to these tasks is allocated at
    // that size.
    auto* message = reinterpret_cast<velk_msg_value*>(task->message);
    self(task)->note("action " + std::to_string(task->state) + " " + std::to_string(message->header.id));
    // Returning the current state keeps the task where it is, and no entry runs.
    int next = task->state;
    if (message->header.id == kGoTo) {
        next = message->value;
    } else if (message->header.id == kPing) {
        auto* pong = static_cast<velk_msg_value*>(ruda_msg_alloc(kPong, sizeof(velk_msg_value)));
        pong->value = message->value + 1;
        // The sender id in the ping is the poster's own queue, so the pong reaches the right
        // thread even if that thread is not a task.
        ruda_msg_post(message->header.sender, &pong->header);
    }
    // The action owns the message and frees it last, after value and sender have been read.
    ruda_mem_free(message);
    return next;
}

void post(int id, int value, int to = kTestTask)
{
    // Allocates the full velk_msg_value because the receivers read value for every id, kOther
    // included. After a successful post the message is no longer the caller's to free.
    auto* message = static_cast<velk_msg_value*>(ruda_msg_alloc(id, sizeof(velk_msg_value)));
    message->value = value;
    ASSERT_EQ(ruda_msg_post(to, &message->header), RUDA_OK);
}

void startTask(LoggingTask& logging)
{
    std::snprintf(logging.task.name, sizeof logging.task.name, "TEST");
    logging.task.task_id = kTestTask;
    // States are known by their index, not by position: 3 is added first and so becomes the
    // starting state. A second state with index 5 is refused, and the first one stays in force.
    ASSERT_EQ(ruda_task_add_state(&logging.task, 3, "A", entryA, action, 0), RUDA_OK);
    ASSERT_EQ(ruda_task_add_state(&logging.task, 5, "B", entryB, action, 0), RUDA_OK);
    ASSERT_EQ(ruda_task_add_state(&logging.task, 5, "again", entryB, action, 0), RUDA_ERROR_INVALID_ARGUMENT);
    ASSERT_EQ(ruda_task_req_create(&logging.task), RUDA_OK);
}

TEST(RudaTask, FirstStateStartsEntriesRunOnChangeAndAMissingStateEnds)
{
    LoggingTask logging{};
    post(kOther, 0); // posted before the task exists: it waits in the queue
    startTask(logging);
    EXPECT_EQ(logging.task.running, 1);
    post(kGoTo, 3); // same state: no entry
    post(kGoTo, 5);
    post(kOther, 0);
    post(kGoTo, 3);
    post(kGoTo, 42); // no such state: the task ends
    // Joining waits until the task has worked through the queue and ended, so the flag and the log
    // are final below.
    ASSERT_EQ(ruda_task_join(&logging.task), RUDA_OK);
    EXPECT_EQ(logging.task.running, 0);
    // The queued kOther gives "action 3 7003". Going from 3 to 3 logs only its action, going to 5
    // logs its action and then "enter B". The last line is the kGoTo to 42, still handled in state
    // 3 before the missing state ends the task.
    EXPECT_EQ(logging.lines(), (std::vector<std::string>{"enter A", "action 3 7003", "action 3 7000", "action 3 7000",
                                                         "enter B", "action 5 7003", "action 5 7000", "enter A",
                                                         "action 3 7000"}));
}

TEST(RudaTask, ClearedRunningFlagEndsTheTaskAndItsIdCanRunAgain)
{
    LoggingTask first{};
    startTask(first);
    LoggingTask clash{};
    clash.task.task_id = kTestTask;
    // This state has no entry, only an action, so a null entry must be accepted too.
    ruda_task_add_state(&clash.task, 0, "X", nullptr, action, 0);
    EXPECT_EQ(ruda_task_req_create(&clash.task), RUDA_ERROR) << "two tasks with one id";

    __atomic_store_n(&first.task.running, 0, __ATOMIC_RELEASE); // cleared by another thread, without a message
    // The task was waiting for a message and none came, so this join returns only if the cleared
    // flag is noticed during the wait. Once it has returned, the id is free for the other task.
    ASSERT_EQ(ruda_task_join(&first.task), RUDA_OK);
    // The refused task is started as it stands: the failed attempt must leave its state table
    // usable.
    EXPECT_EQ(ruda_task_req_create(&clash.task), RUDA_OK);
    EXPECT_EQ(ruda_task_req_destroy(&clash.task), RUDA_OK);
}

TEST(RudaMsg, RoundTripBetweenAThreadAndATask)
{
    LoggingTask logging{};
    startTask(logging);
    // A thread that is not a task posts and waits for its reply.
    std::thread other([] {
        post(kPing, 41);
        ruda_message* reply = nullptr;
        ASSERT_EQ(ruda_msg_recv_specific(&reply, kPong, 5000), RUDA_OK);
        EXPECT_EQ(reinterpret_cast<velk_msg_value*>(reply)->value, 42);
        // The task's own post fills in its id as the sender.
        EXPECT_EQ(reply->sender, kTestTask);
        ruda_mem_free(reply);
    });
    other.join();
    post(kPing, 1);
    ruda_message* reply = nullptr;
    ASSERT_EQ(ruda_msg_recv_specific(&reply, kPong, 5000), RUDA_OK);
    EXPECT_EQ(reinterpret_cast<velk_msg_value*>(reply)->value, 2) << "each thread gets its own reply";
    ruda_mem_free(reply);
    // The task's thread works on logging, so it has to end before that goes out of scope.
    EXPECT_EQ(ruda_task_req_destroy(&logging.task), RUDA_OK);
}

TEST(RudaMsg, ReceiveSpecificLeavesOtherMessagesQueuedInOrder)
{
    constexpr int kQueue = 901; // a queue without a task
    post(kOther, 1, kQueue);
    post(kPing, 2, kQueue);
    post(kOther, 3, kQueue);
    ruda_message* message = nullptr;
    // The queue holds 1, 2, 3 with only the 2 being a kPing, so the receive reaches past the 1 and
    // leaves 1 and 3.
    ASSERT_EQ(ruda_msg_recv_specific_with_task_id(&message, kPing, 1000, kQueue), RUDA_OK);
    EXPECT_EQ(reinterpret_cast<velk_msg_value*>(message)->value, 2);
    ruda_mem_free(message);
    // A receive that times out sets the message pointer to null and takes nothing from the queue.
    EXPECT_EQ(ruda_msg_recv_specific_with_task_id(&message, kPing, 20, kQueue), RUDA_ERROR_TIMEOUT);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(ruda_msg_queue_length(kQueue), 2);
    for (int expected : {1, 3}) {
        ASSERT_EQ(ruda_msg_recv_with_task_id(&message, 1000, kQueue), RUDA_OK);
        EXPECT_EQ(reinterpret_cast<velk_msg_value*>(message)->value, expected);
        ruda_mem_free(message);
    }

    // Acting as another task: the reply comes back to that task's queue.
    auto* request = static_cast<ruda_message*>(ruda_msg_alloc(kOther, sizeof(ruda_message)));
    // The last argument is the sender to record, here 13 in place of this thread's own id.
    ASSERT_EQ(ruda_msg_post_with_task_id(kQueue, request, 13), RUDA_OK);
    ASSERT_EQ(ruda_msg_recv_with_task_id(&message, 1000, kQueue), RUDA_OK);
    EXPECT_EQ(message->sender, 13);
    EXPECT_EQ(message->receiver, kQueue);
    ruda_mem_free(message);
}

// A producer that outruns its task: the oldest messages of the bounded id
// give way and are counted; other messages stay, in their order.
TEST(RudaMsg, ABoundedPostDropsTheOldestOfItsIdAndCountsThem)
{
    constexpr int kQueue = 902;
    // The queue and its count are the process's: an earlier run's drops count too.
    const uint64_t before = ruda_msg_dropped(kQueue);
    post(kOther, 100, kQueue);
    // Ten pings against a bound of 3 push out 1 to 7, so the count rises by seven. The queue keeps
    // 8, 9 and 10 between the two unbounded kOther messages, five in all.
    for (int value = 1; value <= 10; ++value) {
        auto* message = static_cast<velk_msg_value*>(ruda_msg_alloc(kPing, sizeof(velk_msg_value)));
        message->value = value;
        ASSERT_EQ(ruda_msg_post_bounded(kQueue, &message->header, 3), RUDA_OK);
    }
    post(kOther, 200, kQueue);
    EXPECT_EQ(ruda_msg_queue_length(kQueue), 5);
    EXPECT_EQ(ruda_msg_dropped(kQueue), before + 7);
    std::vector<int> order;
    ruda_message* message = nullptr;
    // Empties the queue: the loop ends when nothing has arrived for 20 ms.
    while (ruda_msg_recv_with_task_id(&message, 20, kQueue) == RUDA_OK) {
        order.push_back(reinterpret_cast<velk_msg_value*>(message)->value);
        ruda_mem_free(message);
    }
    EXPECT_EQ(order, (std::vector<int>{100, 8, 9, 10, 200}));

    // Taken messages make room again.
    for (int value = 11; value <= 13; ++value) {
        // The queue is empty now, so three pings just fit the bound of 3 and the count must not
        // move.
        auto* more = static_cast<velk_msg_value*>(ruda_msg_alloc(kPing, sizeof(velk_msg_value)));
        more->value = value;
        ASSERT_EQ(ruda_msg_post_bounded(kQueue, &more->header, 3), RUDA_OK);
    }
    EXPECT_EQ(ruda_msg_dropped(kQueue), before + 7);
    EXPECT_EQ(ruda_msg_post_bounded(kQueue, nullptr, 3), RUDA_ERROR_INVALID_ARGUMENT);
    // The last three pings are still queued. Id 902 also serves the task in
    // CurrentInfoNamesTheTask, which must not find them.
    ruda_msg_queue_purge(kQueue);
}

// A burst posted with its wake-ups held is queued at once and wakes a
// receiver blocked without a time limit when released.
TEST(RudaMsg, HeldWakeUpsAreGivenOnRelease)
{
    constexpr int kQueue = 903;
    // The queue may still hold messages from an earlier run in the same process, which would end
    // up in taken.
    ruda_msg_queue_purge(kQueue);
    std::vector<int> taken;
    std::thread receiver([&] {
        for (int i = 0; i < 3; ++i) {
            ruda_message* message = nullptr;
            // A time limit of 0 waits until a message comes, so a lost wake-up would show as a
            // hang in the join below.
            if (ruda_msg_recv_with_task_id(&message, 0, kQueue) != RUDA_OK)
                return;
            taken.push_back(reinterpret_cast<velk_msg_value*>(message)->value);
            ruda_mem_free(message);
        }
    });
    ruda_msg_hold_wakeups();
    for (int value = 1; value <= 3; ++value)
        post(kPing, value, kQueue);
    ruda_msg_release_wakeups();
    receiver.join();
    EXPECT_EQ(taken, (std::vector<int>{1, 2, 3}));
    // Released, posts wake at once again.
    ruda_msg_release_wakeups();
    // The release before this had no hold to match, and posting and receiving must still work
    // after it.
    post(kOther, 4, kQueue);
    ruda_message* message = nullptr;
    ASSERT_EQ(ruda_msg_recv_with_task_id(&message, 0, kQueue), RUDA_OK);
    ruda_mem_free(message);
}

TEST(RudaMsg, APrivateQueueGoesWithItsThread)
{
    int privateId = 0;
    // Any thread gets a queue id of its own from its current info, even without a task. The id is
    // read here only after the join, so no lock is needed.
    std::thread gone([&] { privateId = ruda_task_current_info()->task_id; });
    gone.join();
    auto* message = static_cast<ruda_message*>(ruda_msg_alloc(kOther, sizeof(ruda_message)));
    // A thread's private queue ends with the thread, so the post is refused. A task's id is
    // different: messages posted to it before it starts wait for it.
    EXPECT_EQ(ruda_msg_post(privateId, message), RUDA_ERROR_NOT_FOUND);
    ruda_mem_free(message); // a refused message stays the caller's
    EXPECT_NE(ruda_task_current_info()->task_id, privateId);
    EXPECT_STREQ(ruda_task_current_info()->name, "");
}

TEST(RudaTask, CurrentInfoNamesTheTask)
{
    struct InfoTask {
        // First member, because the entry casts the task pointer back to InfoTask.
        ruda_task_t task;
        std::atomic<int> seenId{0};
        char seenName[16] = {};
    } info{};
    std::snprintf(info.task.name, sizeof info.task.name, "PROBE");
    info.task.task_id = 902;
    // Captures nothing, so that it converts to a plain function pointer. What it sees goes out
    // through the struct.
    auto entry = [](ruda_task_t* task) {
        auto* self = reinterpret_cast<InfoTask*>(task);
        std::memcpy(self->seenName, ruda_task_current_info()->name, sizeof self->seenName);
        self->seenId = ruda_task_current_info()->task_id;
    };
    // action() treats its task as a LoggingTask, which this one is not, so the test must post
    // nothing to it.
    ruda_task_add_state(&info.task, 0, "RUN", entry, action, 0);
    ASSERT_EQ(ruda_task_req_create(&info.task), RUDA_OK);
    // Comes right after creation, yet the checks below need the entry to have run by the time it
    // returns.
    ASSERT_EQ(ruda_task_req_destroy(&info.task), RUDA_OK);
    EXPECT_EQ(info.seenId.load(), 902);
    EXPECT_STREQ(info.seenName, "PROBE");
}

class RudaTimeout : public ::testing::Test {
protected:
    // The offset applies to the whole process. Undoing it here also covers a test that an ASSERT
    // ends early.
    void TearDown() override { ruda_time_set_offset(0); }
};

TEST_F(RudaTimeout, FiresAtItsTimePastTimesAtOnceAndCancelFreesTheMessage)
{
    // Never started as a task: it only carries the id of the queue that the timers post to.
    ruda_task_t self{};
    self.task_id = ruda_task_current_info()->task_id; // this thread's own queue
    time_t now = 0;
    ruda_time_get_system_time(&now);

    int late = 0, cancelled = 0, past = 0;
    auto timer = [](int value) {
        auto* message = static_cast<velk_msg_value*>(ruda_msg_alloc(kTimer, sizeof(velk_msg_value)));
        message->value = value;
        return &message->header;
    };
    // Three timers, told apart by value: 1 is due in an hour, 2 is to be cancelled, 3 was due ten
    // seconds ago. The timer side takes over each message once the request succeeds.
    ASSERT_EQ(ruda_timeout_req(&self, now + 3600, timer(1), &late), RUDA_OK);
    ASSERT_EQ(ruda_timeout_req(&self, now + 3600, timer(2), &cancelled), RUDA_OK);
    ASSERT_EQ(ruda_timeout_req(&self, now - 10, timer(3), &past), RUDA_OK);
    EXPECT_NE(late, 0);
    EXPECT_NE(late, cancelled);

    ruda_message* message = nullptr;
    ASSERT_EQ(ruda_msg_recv_specific(&message, kTimer, 2000), RUDA_OK);
    EXPECT_EQ(reinterpret_cast<velk_msg_value*>(message)->value, 3) << "a past time posts at once";
    EXPECT_EQ(message->sender, self.task_id);
    ruda_mem_free(message);
    // A timer that has fired is gone, so its id can no longer be cancelled.
    EXPECT_EQ(ruda_timeout_cancel(&self, past), RUDA_ERROR_NOT_FOUND);

    EXPECT_EQ(ruda_timeout_cancel(&self, cancelled), RUDA_OK); // its message is freed (no leak)
    EXPECT_EQ(ruda_timeout_cancel(&self, cancelled), RUDA_ERROR_NOT_FOUND);
    EXPECT_EQ(ruda_msg_recv_specific(&message, kTimer, 200), RUDA_ERROR_TIMEOUT) << "nothing due yet";

    // Moving the time by 3600 seconds makes timer 1 due. Timer 2 had the same due time, so it
    // would arrive as well had the cancel not removed it.
    ruda_time_set_offset(3600); // an hour later
    ASSERT_EQ(ruda_msg_recv_specific(&message, kTimer, 2000), RUDA_OK);
    EXPECT_EQ(reinterpret_cast<velk_msg_value*>(message)->value, 1);
    ruda_mem_free(message);
    EXPECT_EQ(ruda_msg_recv_specific(&message, kTimer, 200), RUDA_ERROR_TIMEOUT) << "the cancelled one never fires";
}

// Context switches of the process's threads of that name (a sleeping thread
// counts one each time it wakes).
long switchesOf(const std::string& name)
{
    long total = 0;
    // Linux lists each thread of the process here, with its name in comm. If a thread ends during
    // the walk its files no longer open, comm stays empty and the entry is skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(entry.path() / "comm"), comm);
        if (comm != name)
            continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            // rfind with position 0 tests for a prefix. The number follows the colon after white
            // space, which stol skips.
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

TEST_F(RudaTimeout, AnIdleTaskAndTheTimeoutThreadSleepUntilSomethingIsDue)
{
    LoggingTask logging{};
    startTask(logging);
    ruda_task_t self{};
    self.task_id = ruda_task_current_info()->task_id;
    time_t now = 0;
    ruda_time_get_system_time(&now);
    auto* message = static_cast<velk_msg_value*>(ruda_msg_alloc(kTimer, sizeof(velk_msg_value)));
    int id = 0;
    ASSERT_EQ(ruda_timeout_req(&self, now + 3600, &message->header, &id), RUDA_OK);
    // The reply shows that the task has started and handled a message, so its start-up is not
    // counted as idle wake-ups.
    post(kPing, 1); // the task has run once
    ruda_message* reply = nullptr;
    ASSERT_EQ(ruda_msg_recv_specific(&reply, kPong, 5000), RUDA_OK);
    ruda_mem_free(reply);

    long task = switchesOf("TEST"), timeouts = switchesOf("ruda-timeouts");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Polling every 100 ms would wake each about 15 times.
    EXPECT_LE(switchesOf("TEST") - task, 2);
    EXPECT_LE(switchesOf("ruda-timeouts") - timeouts, 2);

    // The timeout thread sleeps towards a time an hour away, so changing the offset has to wake it
    // for the message to arrive within five seconds.
    ruda_time_set_offset(3600); // the deadline comes at once
    ASSERT_EQ(ruda_msg_recv_specific(&reply, kTimer, 5000), RUDA_OK);
    ruda_mem_free(reply);
    EXPECT_EQ(ruda_task_req_destroy(&logging.task), RUDA_OK);
}

}
