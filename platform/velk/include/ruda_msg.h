/* Messages between tasks. Every task id has a queue; a queue may exist
 * before its task starts, and a thread that is not a task has a queue of its
 * own under a private id, so that it can post a request and wait for the
 * reply. */
#ifndef RUDA_MSG_H
#define RUDA_MSG_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* Marks the manager sets on a message it passes on (route). */
enum ruda_message_route {
    RUDA_MSG_ROUTED_BY_MANAGER = 1
};

/* The head of every message. A message is one block from ruda_mem_calloc:
 * this header, then the payload of its id. The receiver frees it. */
typedef struct ruda_message {
    int32_t id;
    uint32_t size;     /* bytes of the whole block, header included */
    int32_t sender;    /* task id of the poster: replies go there */
    int32_t receiver;  /* task id it was posted to */
    uint32_t route;    /* enum ruda_message_route bits */
    uint32_t reserved;
} ruda_message;

/* A zeroed message block of size bytes (at least the header) with its id and
 * size filled in; null when memory is exhausted. */
void* ruda_msg_alloc(int id, size_t size);

/* Hands the message to the queue of the task id, with the calling task's id
 * (or the calling thread's private id) as sender. The queue owns it from
 * then on; on failure the caller still owns it (RUDA_ERROR_NOT_FOUND for the
 * private id of a thread that has ended). */
int ruda_msg_post(int task_id, ruda_message* message);
/* The same, posting as sender_id: the reply goes to that id's queue. */
int ruda_msg_post_with_task_id(int task_id, ruda_message* message, int sender_id);

/* Posts as ruda_msg_post, keeping at most limit messages of the message's
 * id in the queue: when that many wait, the oldest of them is freed and
 * counted as dropped. For producers that can outrun the task they feed. */
int ruda_msg_post_bounded(int task_id, ruda_message* message, int limit);
/* Messages the bounded posts to task_id have dropped so far. */
uint64_t ruda_msg_dropped(int task_id);

/* Takes the first message of the calling task's (or thread's) queue, waiting
 * up to milliseconds (0: no limit). RUDA_ERROR_TIMEOUT and *message null when
 * none came. */
int ruda_msg_recv(ruda_message** message, unsigned milliseconds);
/* Takes the first message with that id, waiting for it; other messages stay
 * queued in their order. */
int ruda_msg_recv_specific(ruda_message** message, int id, unsigned milliseconds);
/* The same two on the queue of task_id, for a caller that acts as that task. */
int ruda_msg_recv_with_task_id(ruda_message** message, unsigned milliseconds, int task_id);
int ruda_msg_recv_specific_with_task_id(ruda_message** message, int id, unsigned milliseconds, int task_id);

/* The number of messages waiting in the queue of task_id. */
int ruda_msg_queue_length(int task_id);
/* Frees every message waiting in the queue of task_id. */
int ruda_msg_queue_purge(int task_id);

RUDA_EXTERN_C_END

#endif
