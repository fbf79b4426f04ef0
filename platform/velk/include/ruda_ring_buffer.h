/* A ring buffer of fixed-size entries between one writing and one reading
 * thread. A full buffer drops its oldest entry to make room and counts the
 * loss. */
#ifndef RUDA_RING_BUFFER_H
#define RUDA_RING_BUFFER_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

typedef struct ruda_ring_buffer ruda_ring_buffer_t;

/* Called for an entry the buffer gives up (dropped when full, flushed, or
 * left at dealloc), so that what it points to can be released. */
typedef void (*ruda_ring_buffer_release)(void* entry);

/* A buffer of entries entries of entry_size bytes each; name names it in the
 * log. release may be null. */
int ruda_ring_buffer_alloc(ruda_ring_buffer_t** buffer, unsigned entries, size_t entry_size, const char* name,
                           ruda_ring_buffer_release release);
/* Releases the entries still held and frees the buffer; a reader waiting on
 * it returns with status RUDA_ERROR_END first. */
int ruda_ring_buffer_dealloc(ruda_ring_buffer_t* buffer);
/* Copies one entry in. flags is reserved and must be 0. *held (may be null)
 * gets the number of entries held afterwards. Never waits: when the buffer is
 * full the oldest entry is released and counted as lost. */
int ruda_ring_buffer_write(ruda_ring_buffer_t* buffer, const void* entry, int flags, unsigned* held);
/* Copies up to count entries out, waiting up to milliseconds (0: no limit)
 * for the first; entries not filled are zeroed. Answers RUDA_OK when at least
 * one entry came, RUDA_ERROR_TIMEOUT when none came in time; *status is 0 in
 * both cases ("empty, no error") and RUDA_ERROR_END once the buffer is being
 * freed. */
int ruda_ring_buffer_read(ruda_ring_buffer_t* buffer, void* entries, unsigned count, int* status,
                          unsigned milliseconds);
/* Releases every entry held. */
int ruda_ring_buffer_flush(ruda_ring_buffer_t* buffer);
/* *lost gets the number of entries dropped because the buffer was full. */
int ruda_ring_buffer_get_lost(ruda_ring_buffer_t* buffer, uint64_t* lost);

RUDA_EXTERN_C_END

#endif
