/* The recording engine's function interface: create the engine, bind it to a
 * provider, add, change, pause, resume and remove recording timers, list
 * timers and recordings and remove recordings. Every call blocks its caller
 * until the recorder task answers (20 s at most, close 10 s); callers
 * serialise their calls, since replies are matched by message id only. */
#ifndef VELK_RECORDER_H
#define VELK_RECORDER_H

#include "recorder_provider.h"
#include "velk_event.h"

RUDA_EXTERN_C_BEGIN

/* Results beyond velk_return_code: the provider's mounted data is incomplete. */
enum velk_recorder_result {
    VELK_ERROR_PROVIDER_DATA_MISSING = 3,
    VELK_ERROR_PROVIDER_GUIDE_MISSING = 4
};

enum velk_timer_kind {
    VELK_TIMER_RECORDING = 0,
    VELK_TIMER_TIMESHIFT = 1 /* named "timeshift", starts at once, no alarm */
};

enum velk_recorder_state {
    VELK_RECORDER_STATE_NONE = 0,
    VELK_RECORDER_STATE_CREATED = 1, /* recordings can be listed and removed */
    VELK_RECORDER_STATE_ACTIVE = 2   /* bound to a provider: timers can be handled */
};

typedef struct ruda_recorder ruda_recorder;

/* The caller keeps a pointer to it; velk_recorder_create makes it and
 * velk_recorder_close frees it. */
typedef struct velk_recorder_handle {
    int32_t state; /* enum velk_recorder_state */
    ruda_recorder* recorder;
} velk_recorder_handle;

/* Error codes of VELK_EVENT_RECORDER_ERROR. */
enum velk_recorder_error {
    VELK_RECORDER_ERROR_CAPTURE_NOT_STARTED = 1, /* the feeds could not be chosen, attached or opened */
    VELK_RECORDER_ERROR_FILE_NOT_OPENED = 2,
    VELK_RECORDER_ERROR_FEEDS_NOT_CLOSED = 3,    /* the capture ended all the same */
    VELK_RECORDER_ERROR_WRITE_FAILED = 4,        /* other than a full disk */
    VELK_RECORDER_ERROR_DIRECTORY_NOT_CREATED = 9
};

#if defined(__GNUC__)
#define VELK_RECORDER_PACKED __attribute__((packed))
#else
#define VELK_RECORDER_PACKED
#endif

/* Payloads of the recorder's client events, read from velk_event_data.u.bytes
 * (the record's +4). The arrays belong to the recorder and stay valid only
 * while the event's callbacks run: copy what is kept. */
typedef struct VELK_RECORDER_PACKED velk_recorder_event_activating {
    uint32_t timer;     /* event 26 */
    int32_t alarm;      /* seconds before the start; 0 for a start at once */
    int32_t count;      /* running captures that block it */
    uint32_t* blockers; /* their handles, or null */
} velk_recorder_event_activating;

typedef struct VELK_RECORDER_PACKED velk_recorder_event_timer {
    uint32_t timer; /* events 27, 28 and 29 */
} velk_recorder_event_timer;

typedef struct VELK_RECORDER_PACKED velk_recorder_event_error {
    int32_t code;   /* event 30: enum velk_recorder_error */
    uint32_t timer;
} velk_recorder_event_error;

typedef struct VELK_RECORDER_PACKED velk_recorder_event_consistency {
    int32_t count;      /* event 31: recordings whose file exists */
    uint32_t* handles;  /* or null */
    char** names;       /* or null */
} velk_recorder_event_consistency;

int velk_recorder_create(velk_recorder_handle** handle);
/* On a failed close the handle is freed all the same (its recorder is gone). */
int velk_recorder_close(velk_recorder_handle* handle);
int velk_recorder_activate(velk_recorder_handle* handle, velk_provider* provider);
int velk_recorder_deactivate(velk_recorder_handle* handle, velk_provider* provider);
/* *timer gets a new object (freed with ruda_mem_free): type 8 for a recording
 * timer, 9 for the time-shift recording. VELK_ERROR_CONFLICTING_TIMER when it
 * does not fit the free frontends. */
int velk_recorder_add_timer(velk_recorder_handle* handle, int protocol, velk_esg_object* service, int kind, int start,
                            int end, int alarm, const char* name, velk_esg_object** timer);
int velk_recorder_modify_timer(velk_recorder_handle* handle, velk_esg_object* timer, int start, int end, int alarm,
                               const char* name);
int velk_recorder_remove_timer(velk_recorder_handle* handle, velk_esg_object* timer);
int velk_recorder_pause_timer(velk_recorder_handle* handle, velk_esg_object* timer);
int velk_recorder_resume_timer(velk_recorder_handle* handle, velk_esg_object* timer);
int velk_recorder_remove_recording(velk_recorder_handle* handle, velk_esg_object* recording);
/* VELK_ERROR_NO_ITEMS when nothing conflicts; VELK_ERROR when the check
 * itself failed; otherwise a new array of the conflicting timers. */
int velk_recorder_check_conflicts(velk_recorder_handle* handle, int protocol, velk_esg_object* service, int start,
                                  int end, velk_esg_object** timers, int* count);
/* The answer comes later as VELK_EVENT_RECORDER_CONSISTENCY_CHECKED. */
int velk_recorder_check_recordings_consistency(velk_recorder_handle* handle);
int velk_recorder_get_recording(velk_recorder_handle* handle, velk_esg_object* timer, velk_esg_object** recording);
int velk_recorder_list_recordings(velk_recorder_handle* handle, velk_esg_object** recordings, int* count);
int velk_recorder_list_timers(velk_recorder_handle* handle, velk_esg_object** timers, int* count);
int velk_recorder_add_program_timer(void);

RUDA_EXTERN_C_END

#endif
