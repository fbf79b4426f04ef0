/* The pipeline controller: a client creates one, fills in the output
 * settings, opens inputs (each becomes a pipeline that grows by routing as
 * data arrives), and stops and deletes it. */
#ifndef RUDA_MHCONTROL_H
#define RUDA_MHCONTROL_H

#include "mediahandler.h"
#include "ruda_thread.h"

RUDA_EXTERN_C_BEGIN

typedef struct mh_pipeline mh_pipeline;
struct mh_session_timeline;
typedef struct mh_controller mh_controller;

/* A hook a sink installs in the output settings: volume or size changes of
 * the client reach the sink's decoder through it. */
typedef struct mh_hook mh_hook;
struct mh_hook {
    int (*volume_set)(mh_hook* hook, int volume);
    int (*size_set)(mh_hook* hook, int width, int height);
    void* state; /* the sink's */
};

/* Decoder status reports, handed to the decoders unchanged. */
typedef void (*mh_status_callback)(int status);

/* Where and how the output is shown; every element points to its controller's. */
struct mh_output_settings {
    uintptr_t display_target;      /* window handle, set by the client */
    uintptr_t display_second_word; /* further display word used with display_form */
    int x;
    int y;
    int width;
    int height;
    int volume;                    /* 0..255 */
    int audio_only;                /* set by the SDP element */
    int video_only;                /* set by the SDP element */
    mh_status_callback status_callback;
    int display_form;              /* non-zero: the two further display words apply */
    uintptr_t display_first_word;
    mh_hook* volume_hook;          /* installed by the first sink made */
    mh_hook* size_hook;
};

#define MH_TEXT_SIZE 2048
#define MH_ADDRESS_SIZE 48
#define MH_PORT_SIZE 8

/* What an input was opened with; shared by every element of its pipeline. */
struct mh_open_params {
    char text[MH_TEXT_SIZE];       /* file path, or the whole text given to a source */
    char address[MH_ADDRESS_SIZE]; /* first word of an "address port" text */
    char port[MH_PORT_SIZE];       /* second word */
    const char* sdp_text;          /* the caller's SDP text, valid while the open runs */
    size_t sdp_length;
    char audio_fmtp[MH_TEXT_SIZE];
    char video_fmtp[MH_TEXT_SIZE];
    uint32_t input_datatype;
    uint32_t clock_rate;           /* RTP clock rate from the SDP; 0 when none */
    /* The time line the media of one description share (private; null for
     * an input opened by itself). */
    struct mh_session_timeline* timeline;
};

/* The controller's entry points for the elements of one pipeline. */
struct mh_control_callbacks {
    int (*handle_new_stream)(mh_control_callbacks* callbacks, mh_element* element, uint32_t datatype);
    int (*new_datatype_found)(mh_control_callbacks* callbacks, mh_element* element, uint32_t datatype);
    int (*request_new_input)(mh_control_callbacks* callbacks, mh_element* element, uint32_t kind, const char* text);
    int (*request_new_stream)(mh_control_callbacks* callbacks, mh_element* element, uint32_t kind,
                              const char* text, uint32_t datatype);
    mh_pipeline* pipeline;
};

/* One opened input and the elements routing added to it, the source first. */
struct mh_pipeline {
    mh_link link;
    ruda_mutex_t mutex;
    int number;          /* 0 for the controller's first */
    int sink_attached;   /* 1 once a sink was linked into it */
    mh_list elements;    /* of mh_element */
    mh_controller* controller;
    mh_open_params* params;
    mh_control_callbacks callbacks;
    mh_list input_params; /* open parameters of further inputs, freed with the pipeline */
};

struct mh_controller {
    mh_list sources;      /* capability records by class */
    mh_list sinks;
    mh_list filters;
    mh_list pipelines;    /* of mh_pipeline */
    mh_output_settings output;
    volatile int stopping; /* 1: nothing new is made; never cleared */
    int pipeline_counter;
    ruda_mutex_t mutex;    /* taken before any pipeline's mutex */
};

/* The module table: built-in element kinds in slots 0 to 7, plug-ins after. */
#define MH_MODULE_SLOTS 20
#define MH_MODULE_FIRST_PLUGIN 8
typedef struct mh_module {
    mh_capabilities_function get_capabilities;
    void* unused;
} mh_module;
extern mh_module modules[MH_MODULE_SLOTS];

/* Adds a plug-in's element kind to controllers created afterwards (once: a
 * function already in the table keeps its slot); 1 when the table is full. */
int ruda_mhcontrol_register_plugin(mh_capabilities_function get_capabilities);

int ruda_mhcontrol_create(mh_controller** out);
int ruda_mhcontrol_open(mh_controller* controller, uint32_t kind, const char* text, uint32_t datatype);
int ruda_mhcontrol_open_mediafile(mh_controller* controller, const char* path);
/* text: "address port" */
int ruda_mhcontrol_open_udp(mh_controller* controller, const char* text);
int ruda_mhcontrol_open_sdpstring(mh_controller* controller, const char* text);
int ruda_mhcontrol_open_sdpfile(mh_controller* controller, const char* path);
int ruda_mhcontrol_stop(mh_controller* controller);
int ruda_mhcontrol_delete(mh_controller* controller);
int ruda_mhcontrol_volume_set(mh_controller* controller, int volume);
int ruda_mhcontrol_size_set(mh_controller* controller, int width, int height);

RUDA_EXTERN_C_END

#endif
