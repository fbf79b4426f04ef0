/* The recording engine as a middleware task ("RECORDER", task 17) over its
 * database "recorder.dat". */
#ifndef RECORDER_TASK_H
#define RECORDER_TASK_H

#include "velk_attribute.h"

RUDA_EXTERN_C_BEGIN

typedef struct recorder_task_context recorder_task_context;

/* The owner of every timer and recording object: the middleware reads its
 * head to answer attribute queries through the recorder's getters. */
typedef struct ruda_recorder {
    velk_object_owner owner; /* kind 1, the ruda_recorder_attribute_table, "recorder.dat" */
    recorder_task_context* task;
} ruda_recorder;

/* The CREATE TABLE statements of "recorder.dat". */
extern const char* const recorder_schema[];
extern const int recorder_schema_num_tables;

/* Opens (or makes) "recorder.dat" in the data directory and starts the task,
 * which first imports the sidecars under the recordings path. 0 or 1. */
int ruda_recorder_create(ruda_recorder** recorder);
/* Stops the task (10 s at most for its answer) and frees the recorder in
 * every case; answers the task's result, 1 without an answer. */
int ruda_recorder_close(ruda_recorder* recorder);

RUDA_EXTERN_C_END

#endif
