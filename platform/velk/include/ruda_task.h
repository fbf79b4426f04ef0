/* Tasks: a thread that runs a state machine over its message queue. */
#ifndef RUDA_TASK_H
#define RUDA_TASK_H

#include "ruda_msg.h"

RUDA_EXTERN_C_BEGIN

#define RUDA_TASK_NAME_SIZE 16

/* The head of a task record. A task's owner embeds it as the first field of
 * its own record, fills name, task_id and running, and keeps the record
 * allocated until the task has ended and ruda_task_join has returned. */
typedef struct ruda_task {
    char name[RUDA_TASK_NAME_SIZE];
    int32_t running;           /* the task ends when this is cleared (atomically, from another thread) */
    int32_t task_id;
    int32_t state;             /* index of the current state (written by the middleware) */
    int32_t reserved;
    ruda_message* message;     /* the message being handled, during an action */
} ruda_task_t;

/* Runs when the task enters the state (the first state on start). */
typedef void (*ruda_task_entry)(ruda_task_t* task);
/* Handles task->message (and frees it) and answers the next state's index;
 * an index without a state ends the task. */
typedef int (*ruda_task_action)(ruda_task_t* task);

/* Adds a state under index; the first state added is the initial one. entry
 * may be null. flags is reserved and must be 0. */
int ruda_task_add_state(ruda_task_t* task, int index, const char* name, ruda_task_entry entry,
                        ruda_task_action action, int flags);
/* Starts the task's thread: it enters the initial state and then runs one
 * action per message of its queue (messages posted before the start
 * included). Sets the running flag. RUDA_ERROR when no state was added or a
 * task with that id runs already. */
int ruda_task_req_create(ruda_task_t* task);
/* Clears the running flag, wakes the task and waits for its end. */
int ruda_task_req_destroy(ruda_task_t* task);
/* Waits for the end of a task that ends by itself (running flag cleared or
 * an index without a state) and releases its thread. */
int ruda_task_join(ruda_task_t* task);

/* What the calling thread is: a task (its id and name) or any other thread
 * (its private id and an empty name). The first word is the id. */
typedef struct ruda_task_info {
    int32_t task_id;
    char name[RUDA_TASK_NAME_SIZE];
} ruda_task_info;

/* The record of the calling thread; it stays valid for the thread's life. */
const ruda_task_info* ruda_task_current_info(void);

RUDA_EXTERN_C_END

#endif
