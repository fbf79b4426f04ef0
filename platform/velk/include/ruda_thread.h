/* Threads, recursive mutexes and conditions with timed waits. */
#ifndef RUDA_THREAD_H
#define RUDA_THREAD_H

#include <pthread.h>

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

typedef struct ruda_thread* ruda_thread_t;
typedef void* (*ruda_thread_entry)(void* argument);

/* Starts entry(argument) on a new thread and stores its handle in *thread. */
int ruda_thread_create(ruda_thread_t* thread, ruda_thread_entry entry, void* argument);
/* The same on a thread of low scheduling priority. */
int ruda_thread_create_lowprio(ruda_thread_t* thread, ruda_thread_entry entry, void* argument);
/* Waits for the thread's end, stores what its entry returned in *result (when
 * result is not null), releases the handle and clears *thread. */
int ruda_thread_join(ruda_thread_t* thread, void** result);
/* Ends the thread forcibly (cancellation at its next cancellation point),
 * waits for it, releases the handle and clears *thread. */
int ruda_thread_destroy(ruda_thread_t* thread);
/* Gives up the handle of a thread that nobody will join; the thread runs on. */
int ruda_thread_detach(ruda_thread_t* thread);

/* A mutex that the holding thread may lock again; it is free once unlocked as
 * often as it was locked. The record may be allocated zeroed by the caller. */
typedef struct ruda_mutex {
    pthread_mutex_t native;
    int initialised;
} ruda_mutex_t;

int ruda_mutex_init(ruda_mutex_t* mutex);
int ruda_mutex_lock(ruda_mutex_t* mutex);
int ruda_mutex_unlock(ruda_mutex_t* mutex);
int ruda_mutex_destroy(ruda_mutex_t* mutex);

/* A condition without a predicate: a signal wakes one waiter, and a signal
 * sent while nobody waits is lost. */
typedef struct ruda_cond {
    pthread_mutex_t lock;
    pthread_cond_t native;
    unsigned waiters;
    unsigned wakeups;
    int initialised;
} ruda_cond_t;

int ruda_cond_init(ruda_cond_t* cond);
/* Waits until signalled (0) or until the time is up (RUDA_ERROR_TIMEOUT, 37).
 * A wait of 0 ms waits until signalled. */
int ruda_cond_wait(ruda_cond_t* cond, unsigned milliseconds);
int ruda_cond_signal(ruda_cond_t* cond);
int ruda_cond_destroy(ruda_cond_t* cond);

RUDA_EXTERN_C_END

#endif
