/* Messages of the recorder task "RECORDER": requests of the function
 * interface with their replies, and the task's own timeouts and reports.
 * Each record begins with the message header; allocate it with
 * ruda_msg_alloc(id, sizeof record). A reply belongs to whoever receives it,
 * conflict arrays included. */
#ifndef RECORDER_MSG_H
#define RECORDER_MSG_H

#include "recorder_provider.h"
#include "ruda_msg.h"

RUDA_EXTERN_C_BEGIN

/* The queue the function interface posts from and waits on. */
#define VELK_TASK_RECORDER_CLIENT 13

#define VELK_RECORDER_NAME_SIZE 256

enum velk_recorder_message_id {
    VELK_MSG_RECORDER_CLOSE_REQUEST = 6144,
    VELK_MSG_RECORDER_CLOSE_RESPONSE = 6145,
    VELK_MSG_RECORDER_ACTIVATE_REQUEST = 6146,
    VELK_MSG_RECORDER_ACTIVATE_RESPONSE = 6147,
    VELK_MSG_RECORDER_DEACTIVATE_REQUEST = 6148,
    VELK_MSG_RECORDER_DEACTIVATE_RESPONSE = 6149,
    VELK_MSG_RECORDER_ADD_TIMER_REQUEST = 6150,
    VELK_MSG_RECORDER_ADD_TIMER_RESPONSE = 6151,
    VELK_MSG_RECORDER_REMOVE_TIMER_REQUEST = 6152,
    VELK_MSG_RECORDER_REMOVE_TIMER_RESPONSE = 6153,
    VELK_MSG_RECORDER_MODIFY_TIMER_REQUEST = 6154,
    VELK_MSG_RECORDER_MODIFY_TIMER_RESPONSE = 6155,
    VELK_MSG_RECORDER_REMOVE_RECORDING_REQUEST = 6156,
    VELK_MSG_RECORDER_REMOVE_RECORDING_RESPONSE = 6157,
    VELK_MSG_RECORDER_PAUSE_TIMER_REQUEST = 6158,
    VELK_MSG_RECORDER_PAUSE_TIMER_RESPONSE = 6159,
    VELK_MSG_RECORDER_RESUME_TIMER_REQUEST = 6160,
    VELK_MSG_RECORDER_RESUME_TIMER_RESPONSE = 6161,
    VELK_MSG_RECORDER_TIMER_ACTIVATING_EVENT = 6162,
    VELK_MSG_RECORDER_TIMER_ACTIVE_EVENT = 6163,
    VELK_MSG_RECORDER_TIMER_END_EVENT = 6164,
    VELK_MSG_RECORDER_DEVICE_FULL_EVENT = 6165,
    VELK_MSG_RECORDER_SINK_ERROR_EVENT = 6166,
    VELK_MSG_RECORDER_FEEDS_CHANGED_EVENT = 6167,
    VELK_MSG_RECORDER_CHECK_CONFLICTS_REQUEST = 6168,
    VELK_MSG_RECORDER_CHECK_CONFLICTS_RESPONSE = 6169,
    VELK_MSG_RECORDER_ADD_PROGRAM_TIMER_REQUEST = 6170,
    VELK_MSG_RECORDER_ADD_PROGRAM_TIMER_RESPONSE = 6171,
    VELK_MSG_RECORDER_CHECK_CONSISTENCY_REQUEST = 6172,
    VELK_MSG_RECORDER_CHECK_CONSISTENCY_RESPONSE = 6173,
    /* The task's own: try again to write the rows of finished captures that a
     * full disk kept in memory. */
    VELK_MSG_RECORDER_WRITE_PENDING_EVENT = 6174,
    /* The task's own: answered once the task has imported the sidecars. */
    VELK_MSG_RECORDER_READY_REQUEST = 6175,
    VELK_MSG_RECORDER_READY_RESPONSE = 6176
};

/* Codes of the add and modify replies. */
enum velk_recorder_timer_code {
    VELK_RECORDER_TIMER_DONE = 0,
    VELK_RECORDER_TIMER_FAILED = 1,
    VELK_RECORDER_TIMER_CONFLICT = 12
};

/* One word: the simple requests and replies, and the start and end timeouts
 * (the timer handle). */
typedef struct velk_msg_recorder_value {
    ruda_message header;
    int32_t value;
} velk_msg_recorder_value;

/* 6146, 6148 */
typedef struct velk_msg_recorder_provider {
    ruda_message header;
    velk_provider* provider;
} velk_msg_recorder_provider;

/* 6150 */
typedef struct velk_msg_recorder_add_timer {
    ruda_message header;
    int32_t protocol;
    uint32_t service_id;
    int32_t start;
    int32_t end;
    char name[VELK_RECORDER_NAME_SIZE];
    int32_t alarm;
} velk_msg_recorder_add_timer;

/* 6151 */
typedef struct velk_msg_recorder_add_timer_response {
    ruda_message header;
    uint32_t timer;
    int32_t count;      /* conflicting timers */
    uint32_t* handles;  /* their handles (ruda_mem_calloc), or null */
    int32_t code;       /* enum velk_recorder_timer_code */
} velk_msg_recorder_add_timer_response;

/* 6154 */
typedef struct velk_msg_recorder_modify_timer {
    ruda_message header;
    uint32_t timer;
    int32_t start;
    int32_t end;
    char name[VELK_RECORDER_NAME_SIZE];
    int32_t alarm;
} velk_msg_recorder_modify_timer;

/* 6155 and 6169: code is the timer code (6155) or the check's result (6169). */
typedef struct velk_msg_recorder_conflicts_response {
    ruda_message header;
    int32_t count;
    uint32_t* handles;
    int32_t code;
} velk_msg_recorder_conflicts_response;

/* 6168 */
typedef struct velk_msg_recorder_check_conflicts {
    ruda_message header;
    int32_t protocol;
    uint32_t service_id;
    int32_t start;
    int32_t end;
} velk_msg_recorder_check_conflicts;

/* 6162 */
typedef struct velk_msg_recorder_activating {
    ruda_message header;
    uint32_t timer;
    int32_t alarm;
} velk_msg_recorder_activating;

/* 6165 and 6166: the capture is named by its writer. */
typedef struct velk_msg_recorder_writer_report {
    ruda_message header;
    int32_t code;    /* 6166: enum velk_recorder_error */
    uint32_t writer;
} velk_msg_recorder_writer_report;

/* 6167: words of VELK_EVENT_FEEDS_CHANGED. */
typedef struct velk_msg_recorder_feeds_changed {
    ruda_message header;
    int32_t owner;
    int32_t one;
    int32_t service_id;
} velk_msg_recorder_feeds_changed;

/* 6171 */
typedef struct velk_msg_recorder_program_timer_response {
    ruda_message header;
    int32_t words[4];
} velk_msg_recorder_program_timer_response;

RUDA_EXTERN_C_END

#endif
