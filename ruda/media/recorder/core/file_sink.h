/* The writer of a capture: a thread that takes the packets out of the
 * capture's ring buffer and appends them to the recording's file. */
#ifndef FILE_SINK_H
#define FILE_SINK_H

#include "ruda_ring_buffer.h"

RUDA_EXTERN_C_BEGIN

typedef struct output_sink output_sink;

/* One ring-buffer entry: a copy of one packet. */
typedef struct delivery_block {
    int32_t length;
    int32_t reserved;
    uint8_t* copy; /* ruda_mem_calloc */
} delivery_block;

/* The ring buffer's release callback: frees the copy and zeroes the entry. */
void file_sink_free_delivery_block(void* entry);

/* Starts a writer for the file at path (its directories are made, the file
 * opened for appending) that takes over ring. writer names the capture in the
 * reports the writer posts to the recorder task: VELK_MSG_RECORDER_DEVICE_FULL_EVENT
 * when the disk is full, VELK_MSG_RECORDER_SINK_ERROR_EVENT when the
 * directory or file cannot be made or written. */
int create_output_sink(const char* path, ruda_ring_buffer_t* ring, uint32_t writer, output_sink** sink);
/* Stops the writer after it has written what the ring buffer holds, waiting
 * 5 s at most, and frees the sink and its ring buffer (a writer that does not
 * end in time frees them itself when it ends). Nobody may write into the ring
 * buffer any more. */
int destroy_output_sink(output_sink* sink);
/* The writer's thread. */
void* file_sink_thread(void* sink);

RUDA_EXTERN_C_END

#endif
