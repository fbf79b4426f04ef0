/*
 * Wraps POSIX threads, recursive mutexes and condition variables behind a C interface that returns
 * RUDA codes. Both create calls go through createThread, which passes the entry to threadStart in
 * a heap record; the handle it returns lives until a successful join, destroy or detach frees it
 * and nulls the caller's pointer. Condition variables carry their own lock and count waiters and
 * wake-ups, so they work without a caller's mutex. Mutexes and condition variables must be
 * initialised first, since the other calls check their flag.
 */
#include "ruda_thread.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <cstdlib>
#include <ctime>
#include <sched.h>

#include "ruda_debug.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// Allocated by createThread and freed by join, destroy or detach. These null only the pointer they
// are given, so another copy of the handle dangles afterwards.
struct ruda_thread {
    pthread_t native;
};

namespace {

// Carries the entry and its argument across pthread_create, which passes a single pointer. The new
// thread frees it; the creator does so only when no thread was started.
struct StartRecord {
    ruda_thread_entry entry;
    void* argument;
};

#if defined(__SANITIZE_ADDRESS__)
// A cancelled thread unwinds without running the epilogues that lift
// AddressSanitizer's stack poisoning; lift it before the thread's exit code
// reuses that stack.
void unpoisonUnwoundStack(void*)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* low = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    // The address of this local marks the current stack depth. Stacks grow downwards here, so
    // everything from low up to it is no longer in use by live frames.
    char here;
    if (low && &here > static_cast<char*>(low))
        __asan_unpoison_memory_region(low, static_cast<size_t>(&here - static_cast<char*>(low)));
}
#endif

void* threadStart(void* raw)
{
    // Copied and freed before the entry runs, because a thread that is cancelled or calls
    // pthread_exit never comes back here to free it.
    StartRecord start = *static_cast<StartRecord*>(raw);
    std::free(raw);
    // Named after its entry where that is an exported function, for tools
    // that list threads (at most 15 characters).
    Dl_info symbol{};
    // dladdr reports the nearest symbol at or below the address, so the addresses must be equal or
    // the thread could get the name of an unrelated function.
    if (dladdr(reinterpret_cast<void*>(start.entry), &symbol) && symbol.dli_sname &&
        symbol.dli_saddr == reinterpret_cast<void*>(start.entry)) {
        char name[16] = {};
        // Copies at most 15 characters into a zeroed array, so the terminator stays;
        // pthread_setname_np refuses longer names instead of cutting them.
        std::strncpy(name, symbol.dli_sname, sizeof name - 1);
        pthread_setname_np(pthread_self(), name);
    }
    void* result = nullptr;
#if defined(__SANITIZE_ADDRESS__)
    pthread_cleanup_push(unpoisonUnwoundStack, nullptr);
    result = start.entry(start.argument);
    // Removes the handler without running it: on a normal return the epilogues have already lifted
    // the poisoning.
    pthread_cleanup_pop(0);
#else
    result = start.entry(start.argument);
#endif
    return result;
}

// Sets *thread to null before anything can fail and fills it only after success. The new thread
// may already be running its entry by then, so the entry must not count on the creator's handle
// being set.
int createThread(ruda_thread_t* thread, ruda_thread_entry entry, void* argument, bool lowPriority)
{
    if (!thread || !entry)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *thread = nullptr;
    auto* handle = static_cast<ruda_thread*>(std::calloc(1, sizeof(ruda_thread)));
    if (!handle)
        return RUDA_ERROR_NO_MEMORY;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (lowPriority) {
        // SCHED_IDLE runs the thread only when nothing else wants the core;
        // an unprivileged process may always lower its own priority.
        sched_param parameters{};
        parameters.sched_priority = 0;
        // Without explicit scheduling the policy set below would be ignored and the creator's
        // policy inherited.
        pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setschedpolicy(&attributes, SCHED_IDLE);
        pthread_attr_setschedparam(&attributes, &parameters);
    }
    auto* start = static_cast<StartRecord*>(std::malloc(sizeof(StartRecord)));
    if (!start) {
        pthread_attr_destroy(&attributes);
        std::free(handle);
        return RUDA_ERROR_NO_MEMORY;
    }
    *start = {entry, argument};
    int error = pthread_create(&handle->native, &attributes, threadStart, start);
    // A refused idle policy is not fatal: the thread is started again with the creator's
    // scheduling. The record can be reused because the failed call started no thread that would
    // free it.
    if (error != 0 && lowPriority) {
        pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
        error = pthread_create(&handle->native, &attributes, threadStart, start);
    }
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        ruda_debug_log("ruda_thread_create: pthread_create failed (%d)", error);
        std::free(start);
        std::free(handle);
        return RUDA_ERROR;
    }
    *thread = handle;
    return RUDA_OK;
}

// Turns a duration into an absolute time on the monotonic clock, which ruda_cond_init also
// selects. For 2500 ms at 10.7 s, the sum is 12 s and 1200000000 ns, carried to 13 s and 200000000
// ns. Both nanosecond parts are below one second, so one carry is enough.
void deadlineAfter(unsigned milliseconds, timespec* deadline)
{
    clock_gettime(CLOCK_MONOTONIC, deadline);
    deadline->tv_sec += milliseconds / 1000;
    deadline->tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline->tv_nsec >= 1000000000L) {
        deadline->tv_sec += 1;
        deadline->tv_nsec -= 1000000000L;
    }
}

}

extern "C" {

int ruda_thread_create(ruda_thread_t* thread, ruda_thread_entry entry, void* argument)
{
    return createThread(thread, entry, argument, false);
}

int ruda_thread_create_lowprio(ruda_thread_t* thread, ruda_thread_entry entry, void* argument)
{
    return createThread(thread, entry, argument, true);
}

// Waits for the thread to end. If the native join fails, the handle is neither freed nor nulled;
// result may be null when the value is not wanted.
int ruda_thread_join(ruda_thread_t* thread, void** result)
{
    if (!thread || !*thread)
        return RUDA_ERROR_INVALID_ARGUMENT;
    void* value = nullptr;
    int error = pthread_join((*thread)->native, &value);
    if (error != 0) {
        ruda_debug_log("ruda_thread_join: pthread_join failed (%d)", error);
        return RUDA_ERROR;
    }
    if (result)
        *result = value;
    std::free(*thread);
    *thread = nullptr;
    return RUDA_OK;
}

// Cancels the thread and waits for its end. Cancellation is deferred by default, so the call
// blocks until the thread reaches a cancellation point or returns.
int ruda_thread_destroy(ruda_thread_t* thread)
{
    if (!thread || !*thread)
        return RUDA_ERROR_INVALID_ARGUMENT;
    if (pthread_equal((*thread)->native, pthread_self())) {
        ruda_debug_log("ruda_thread_destroy: a thread cannot destroy itself");
        return RUDA_ERROR;
    }
    pthread_cancel((*thread)->native);
    pthread_join((*thread)->native, nullptr);
    std::free(*thread);
    *thread = nullptr;
    return RUDA_OK;
}

// Frees only the handle; the thread runs on and can no longer be joined or destroyed through this
// interface.
int ruda_thread_detach(ruda_thread_t* thread)
{
    if (!thread || !*thread)
        return RUDA_ERROR_INVALID_ARGUMENT;
    pthread_detach((*thread)->native);
    std::free(*thread);
    *thread = nullptr;
    return RUDA_OK;
}

int ruda_mutex_init(ruda_mutex_t* mutex)
{
    if (!mutex)
        return RUDA_ERROR_INVALID_ARGUMENT;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive: the owner may lock again, and must unlock as many times before another thread
    // gets the mutex.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    int error = pthread_mutex_init(&mutex->native, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (error != 0)
        return RUDA_ERROR;
    mutex->initialised = 1;
    return RUDA_OK;
}

int ruda_mutex_lock(ruda_mutex_t* mutex)
{
    if (!mutex || !mutex->initialised)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return pthread_mutex_lock(&mutex->native) == 0 ? RUDA_OK : RUDA_ERROR;
}

int ruda_mutex_unlock(ruda_mutex_t* mutex)
{
    if (!mutex || !mutex->initialised)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return pthread_mutex_unlock(&mutex->native) == 0 ? RUDA_OK : RUDA_ERROR;
}

int ruda_mutex_destroy(ruda_mutex_t* mutex)
{
    if (!mutex || !mutex->initialised)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Cleared first, so that later calls on this mutex are turned away with an invalid argument.
    mutex->initialised = 0;
    return pthread_mutex_destroy(&mutex->native) == 0 ? RUDA_OK : RUDA_ERROR;
}

int ruda_cond_init(ruda_cond_t* cond)
{
    if (!cond)
        return RUDA_ERROR_INVALID_ARGUMENT;
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Must be the clock deadlineAfter reads; it also keeps timed waits unaffected by changes of
    // the wall clock.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    int error = pthread_cond_init(&cond->native, &attributes);
    pthread_condattr_destroy(&attributes);
    if (error != 0)
        return RUDA_ERROR;
    if (pthread_mutex_init(&cond->lock, nullptr) != 0) {
        pthread_cond_destroy(&cond->native);
        return RUDA_ERROR;
    }
    cond->waiters = 0;
    cond->wakeups = 0;
    cond->initialised = 1;
    return RUDA_OK;
}

// Waits for a signal, without limit when milliseconds is 0. It takes no mutex from the caller, so
// one the caller holds stays locked during the wait.
int ruda_cond_wait(ruda_cond_t* cond, unsigned milliseconds)
{
    if (!cond || !cond->initialised)
        return RUDA_ERROR_INVALID_ARGUMENT;
    timespec deadline{};
    if (milliseconds > 0)
        deadlineAfter(milliseconds, &deadline);

    pthread_mutex_lock(&cond->lock);
    cond->waiters++;
    int result = RUDA_OK;
    // Wake-ups are counted so that a spurious return of the native wait is not
    // taken for a signal.
    while (cond->wakeups == 0) {
        int error = milliseconds > 0 ? pthread_cond_timedwait(&cond->native, &cond->lock, &deadline)
                                     : pthread_cond_wait(&cond->native, &cond->lock);
        // A signal that arrives together with the timeout wins: with a wake-up counted, the loop
        // ends and the wait succeeds.
        if (error == ETIMEDOUT && cond->wakeups == 0) {
            result = RUDA_ERROR_TIMEOUT;
            break;
        }
    }
    // Each successful wait uses up one wake-up; a timed-out one leaves the count alone.
    if (result == RUDA_OK)
        cond->wakeups--;
    cond->waiters--;
    pthread_mutex_unlock(&cond->lock);
    return result;
}

int ruda_cond_signal(ruda_cond_t* cond)
{
    if (!cond || !cond->initialised)
        return RUDA_ERROR_INVALID_ARGUMENT;
    pthread_mutex_lock(&cond->lock);
    // Wake-ups never outnumber waiters here, so a signal with nobody waiting is dropped, not
    // saved. With two waiters, two signals raise the count to 2 and a third, sent before either
    // wakes, does nothing.
    if (cond->waiters > cond->wakeups) {
        cond->wakeups++;
        pthread_cond_signal(&cond->native);
    }
    pthread_mutex_unlock(&cond->lock);
    return RUDA_OK;
}

int ruda_cond_destroy(ruda_cond_t* cond)
{
    if (!cond || !cond->initialised)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // No thread may still be waiting, since destroying a condition variable or mutex in use is
    // undefined.
    cond->initialised = 0;
    pthread_cond_destroy(&cond->native);
    pthread_mutex_destroy(&cond->lock);
    return RUDA_OK;
}

}
