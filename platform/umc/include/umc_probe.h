/* What the stand-in decoder sessions were fed, for tests. */
#ifndef UMC_PROBE_H
#define UMC_PROBE_H

#include "umc_session.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sessions alive now, in the order they were made. */
size_t umc_probe_session_count(void);
umc_session* umc_probe_session(size_t index);
/* Sessions made since the process started. */
unsigned umc_probe_sessions_created(void);

int umc_probe_is_started(const umc_session* session);
int umc_probe_fullscreen(const umc_session* session);

/* Transport-stream bytes pushed in all, and a copy of those kept (the first
 * 32 MiB). */
uint64_t umc_probe_stream_bytes(const umc_session* session);
size_t umc_probe_stream_copy(const umc_session* session, uint8_t* out, size_t size);

typedef struct umc_probe_unit {
    int video; /* pushed as video */
    uint32_t code;
    double time_stamp;
    const uint8_t* data;
    size_t length;
} umc_probe_unit;
typedef void (*umc_probe_unit_visitor)(const umc_probe_unit* unit, void* user);

/* Elementary-stream units pushed in all; the visitor sees those kept (up to
 * 32 MiB of them), in order, while the session is locked. */
size_t umc_probe_unit_count(const umc_session* session);
void umc_probe_units(const umc_session* session, umc_probe_unit_visitor visitor, void* user);

/* Transport-stream packets of one PID the session took (pushed or read from
 * its file), and the PIDs seen in ascending order (all of them counted, at
 * most size written). */
uint64_t umc_probe_pid_packets(const umc_session* session, uint16_t pid);
size_t umc_probe_pids(const umc_session* session, uint16_t* out, size_t size);

/* How fast sessions in file mode read: 1 the stream's own rate (the
 * default, or the environment's ORVIK_UMC_FILE_SPEED), n times that, 0 as
 * fast as possible; a negative factor goes back to the setting. */
void umc_probe_set_file_speed(double factor);

/* How long a started session of pushed transport stream (with a status
 * callback) waits for the first PES of its streams before it reports an
 * error (no signal, or PIDs that stay empty); 15000 ms unless set. */
void umc_probe_set_input_timeout(unsigned milliseconds);
/* Ends that wait now, as if the time had run out. */
void umc_probe_end_input_wait(umc_session* session);

/* Where sessions started from now on send their sound: "null" nowhere (at
 * the pace of a device), "pulse", "alsa", or "" (the default, or the
 * environment's ORVIK_UMC_AUDIO) the first that answers. */
void umc_probe_set_audio_output(const char* choice);

/* Whether windows opened from now on may leave the scaling of pictures to
 * the X server (its render extension); 1 by default. */
void umc_probe_set_server_scaling(int allowed);

/* What a started session decoded and presented. */
typedef struct umc_probe_playback {
    uint64_t units;            /* elementary-stream units taken for decoding */
    uint64_t units_dropped;    /* dropped because decoding was behind */
    uint64_t pictures;         /* decoded */
    uint64_t pictures_shown;
    uint64_t pictures_late;    /* dropped for being late */
    uint64_t sound_frames;     /* decoded sample frames */
    uint64_t sound_frames_out; /* sample frames handed to the sound output */
    uint64_t decode_errors;
    int first_picture_ms;      /* from start to the first picture shown; -1 none yet */
    int sound_rate;            /* of the sound output; 0 none yet */
    int window;                /* 1: pictures go to the window */
    int shared_memory;         /* 1: through the X server's shared memory */
    int server_scaling;        /* 1: the X server scales the pictures */
    int picture_threads;       /* the picture decoder's threads at its last picture */
    char sound_output[16];     /* "pulse", "alsa", "null" or "" */
} umc_probe_playback;
int umc_probe_get_playback(const umc_session* session, umc_probe_playback* out);

/* The last picture shown, as 24-bit RGB rows of *width pixels; answers the
 * bytes it needs (at most size written), 0 when none was shown. */
size_t umc_probe_picture(const umc_session* session, uint8_t* rgb, size_t size, int* width, int* height);

/* The closed captions on the screen now, as UTF-8 rows apart by "\n";
 * answers the bytes (at most size - 1 written, and a 0). */
size_t umc_probe_caption_text(const umc_session* session, char* out, size_t size);

/* Stereo samples of the last second handed to the sound output, volume
 * applied, oldest first; answers their number (at most count written). */
size_t umc_probe_sound(const umc_session* session, int16_t* out, size_t count);

/* Forgets what the session was fed. */
void umc_probe_reset(umc_session* session);

#ifdef __cplusplus
}
#endif

#endif
