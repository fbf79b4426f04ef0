/* Decoder sessions: each takes a transport stream or elementary streams,
 * decodes their pictures and sound (H.264, MPEG-2 and MPEG-4 video; AAC in
 * ADTS or LATM, MPEG audio) and shows the pictures in the window it is given
 * while the sound plays, in step with the sound's clock, with the closed
 * captions of its subtitle PID drawn over them. It also keeps what
 * it is fed and counts transport-stream packets per PID, so that tests can
 * look at it (umc_probe.h). In file mode it reads the file itself, at the
 * stream's pace. */
#ifndef UMC_SESSION_H
#define UMC_SESSION_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum umc_session_mode {
    UMC_MODE_FILE = 0,      /* the session reads file_path itself */
    UMC_MODE_PUSH_ES = 2,   /* elementary streams pushed as units */
    UMC_MODE_PUSH_TS = 3    /* transport-stream bytes pushed */
};

/* Stream codes of pushed units. A code whose low 16 bits are non-zero is a
 * video stream. */
enum umc_stream_code {
    UMC_STREAM_MPEG2_VIDEO = 0x2,
    UMC_STREAM_MPEG4_VIDEO = 0x4,
    UMC_STREAM_H264_VIDEO = 0x20,
    UMC_STREAM_AAC_AUDIO = 0x90000,
    UMC_STREAM_LATM_AUDIO = 0xB0000,
    UMC_STREAM_MPEG_AUDIO = 0x400000,
    UMC_STREAM_LATM_CONFIG = 0x9990000,
    UMC_STREAM_BYTESTREAM = 0xFFF0000,
    UMC_STREAM_UNKNOWN = 0xFFFFFFF
};

typedef struct umc_session umc_session_t;

/* Status reports: 0 started, 1 first picture shown, 3 error, 4 stopped by
 * itself. A file reports started when it opens, an error when it cannot be
 * read, holds no transport stream or nothing that decodes, stopped once its
 * end was played, all from a thread of its own. A pushed transport stream
 * reports started with its first packet and an error on bytes that are no
 * transport stream (on the pushing thread), when no PES of its streams
 * comes within a time-out (15 s, longer than a tune) after start (no
 * packet: no signal; packets, but its PIDs bring nothing) or when its
 * streams bring nothing that decodes; after a time-out, PES that come
 * report started again. No session lock is held during the call. */
enum umc_status {
    UMC_STATUS_STARTED = 0,
    UMC_STATUS_FIRST_PICTURE = 1,
    UMC_STATUS_ERROR = 3,
    UMC_STATUS_STOPPED = 4
};
typedef void (*umc_status_callback)(int status);
/* The same with the session and a word of the caller's, so that a caller
 * with several sessions knows which one reports. */
typedef void (*umc_status_report)(umc_session_t* session, int status, void* user);

#define UMC_DEFAULT_BUFFER_SIZE 0x1D6000

/* A session's parameters, filled by the caller between create and start. */
typedef struct umc_session {
    const char* file_path;
    uintptr_t display_target;      /* the window shown in */
    uintptr_t display_second_word;
    int mode;                      /* enum umc_session_mode */
    uint32_t buffer_size;
    int bytestream_input;          /* 1: pushed bytes are unframed */
    int parameter;                 /* decoder parameter (middleware property 4096) */
    int x;
    int y;
    int width;
    int height;
    uint32_t video_pid;
    uint32_t audio_pid;
    uint32_t subtitle_pid;
    int volume;                    /* 0..255 */
    int pause;
    int start_position;
    int audio_only;
    int video_only;
    umc_status_callback status_callback;
    umc_status_report status_report; /* called after status_callback, when set */
    void* status_user;
    int display_form;              /* 1: the two further display words apply */
    uintptr_t display_first_word;
    int growing_file;              /* 1: the file is still being written (time-shift): at its end, wait for more */
    struct umc_session_state* state; /* private */
} umc_session;

/* *out gets a new session with default parameters, or null. */
int umc_session_create(umc_session** out);
int umc_session_start(umc_session* session);
/* Stops and frees the session. */
int umc_session_delete(umc_session* session);
/* Takes transport-stream bytes (copied before the call returns). */
int umc_session_push_write(umc_session* session, const uint8_t* bytes, size_t length);
/* Take one unit of an elementary stream with its time stamp in seconds. */
int umc_session_push_videodata(umc_session* session, uint32_t code, const uint8_t* bytes, size_t length,
                               double time_stamp);
int umc_session_push_audiodata(umc_session* session, uint32_t code, const uint8_t* bytes, size_t length,
                               double time_stamp);
/* -1 leaves a stream unchanged; a subtitle PID of 0 turns subtitles off.
 * The subtitle PID's closed captions (ARIB STD-B24 as ABNT NBR 15606-1 has
 * them) are drawn over the pictures. */
int umc_session_set_ids(umc_session* session, int video_pid, int audio_pid, int subtitle_pid);
/* The captions' preferred language (ISO 639-2, "" or null: the first of the
 * stream's), at any time. */
int umc_session_set_subtitle_language(umc_session* session, const char* language);
int umc_session_setvolume(umc_session* session, int volume);
int umc_session_resize_display(umc_session* session, int x, int y, int width, int height);
int umc_session_set_fullscreen(umc_session* session, int flag);
int umc_session_setposition(umc_session* session, int position);
/* In file mode the position is clamped to the file's duration, and playing
 * goes on from there. */
/* 1 when done. */
int umc_session_pause(umc_session* session);
int umc_session_resume(umc_session* session);
/* 1 when the value was stored: seconds, from the stream's time stamps. A
 * file's duration is known at start (a growing file's grows as it is read),
 * its position is what was played; a pushed stream's are both the time it
 * has covered so far. */
int umc_session_getduration(umc_session* session, int* out);
int umc_session_getposition(umc_session* session, int* out);
/* The number of counter (error) entries; *values points to the session's own
 * array of their values, valid until the next call. */
int umc_session_get_counters(umc_session* session, const uint64_t** values, int* count);
int umc_session_get_errors(umc_session* session, const uint64_t** values, int* count);
/* *text points to the session's own text of that entry ("name: value"),
 * valid until the next call. */
int umc_session_get_counterstring(umc_session* session, const char** text, int index);
int umc_session_get_errorstring(umc_session* session, const char** text, int index);

#ifdef __cplusplus
}
#endif

#endif
