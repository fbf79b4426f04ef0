// Shared between the task, message and timeout modules of the middleware.
#pragma once

#include "ruda_msg.h"

namespace ruda_internal {

// Ids from here on are private ids of threads that are not tasks.
constexpr int kFirstPrivateId = 0x10000000;

// The id the calling thread posts and receives under: its task id, or a
// private id made (with its queue) on first use.
int currentThreadId();

// The private id of the calling thread, made with its queue on first use.
int privateThreadId();

// Queues a message under an explicit sender.
int post(int taskId, ruda_message* message, int sender);

// Takes the first message (id -1: any) of the queue of taskId, waiting up to
// milliseconds (0: no limit); a wake() of the queue ends the wait early, and
// so does a running flag (when given) that is 0.
int receive(int taskId, int id, unsigned milliseconds, ruda_message** message, const int32_t* running = nullptr);

// Wakes whoever waits on the queue of taskId.
void wake(int taskId);

// Waits up to milliseconds for the task with that id to end and releases its
// thread; false when it did not end in time (or no such task was started).
bool joinTask(int taskId, unsigned milliseconds);

// Drops the queue of taskId and frees its messages.
void removeQueue(int taskId);

// Ends the timeout thread (the middleware stops); the next timeout request
// starts it again.
void stopTimeoutThread();

// Seconds added to the machine's clock to make the middleware's system time.
int64_t systemTimeOffset();

// The system time was moved: the timeout thread looks at its deadlines again.
void systemTimeMoved();

}
