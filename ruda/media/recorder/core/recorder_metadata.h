/* The attributes of timers, recordings and recorded feeds, read from
 * "recorder.dat" on the reader's thread, and the listings of the function
 * interface. Each getter answers 0 when it delivered a value; texts are new
 * strings (ruda_mem_calloc) that the caller frees. */
#ifndef RECORDER_METADATA_H
#define RECORDER_METADATA_H

#include "velk_attribute.h"

RUDA_EXTERN_C_BEGIN

/* Fills the getter slots of the table. */
void ruda_recorder_attribute_table_fill(ruda_recorder_attribute_table* table);

int ruda_recorder_timer_end_time_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_timer_start_time_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_timer_end_time_string_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_timer_start_time_string_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_timer_id_get(ruda_db_t* database, int id, void* value); /* the service name */
int ruda_recorder_timer_name_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_timer_protocol_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_timer_alarm_time_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_timer_is_active(ruda_db_t* database, int id, void* value);

int ruda_recorder_recording_end_time_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_recording_start_time_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_recording_end_time_string_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_recording_start_time_string_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_recording_description_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_recording_name_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_recording_is_free(ruda_db_t* database, int id, void* value);
int ruda_recorder_recording_is_protected(ruda_db_t* database, int id, void* value);
int ruda_recorder_recording_parental_rating_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_recording_filename_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_recording_logical_channel_number_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_recording_char_encoding_get(ruda_db_t* database, int id, void* value);

int ruda_recorder_feed_end_time_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_feed_start_time_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_feed_language_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_feed_type_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_feed_location_get(ruda_db_t* database, int id, void* value);
int ruda_recorder_feed_pid_get(ruda_db_t* database, int id, void* value);

/* The feed row ids of a recording in row order; without any, one pseudo feed
 * whose id is the recording handle. Always 0. */
int ruda_recorder_recording_feeds_get(ruda_db_t* database, int ignored, uint32_t handle, uint32_t** ids, int* count);
/* Handles of waiting and running timers; none: count 0 and no array. */
int ruda_recorder_timers_get(ruda_db_t* database, uint32_t** handles, int* count);
/* Handles of finished recordings and running captures; when there is none,
 * those of ended timers (an ended time-shift recording). */
int ruda_recorder_recordings_get(ruda_db_t* database, uint32_t** handles, int* count);
/* 0 when the handle has an extra_info row. */
int ruda_recorder_recording_program_event_id_get(ruda_db_t* database, uint32_t handle);

RUDA_EXTERN_C_END

#endif
