/* Elements of the media pipeline: capability records, init parameters, the
 * element object with its base operations, input streams (packet queues) and
 * reference-counted packets. */
#ifndef MEDIAHANDLER_H
#define MEDIAHANDLER_H

#include "mh_list.h"
#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* Data types carried by packets and accepted or emitted by elements. */
enum mh_datatype {
    MH_DATATYPE_NONE = 0,
    MH_DATATYPE_ENCRYPTED = 0x100, /* bit: an ISMACryp-protected RTP payload */
    MH_DATATYPE_FILE = 0x1000,
    MH_DATATYPE_BYTESTREAM = 0x1001,
    MH_DATATYPE_UDP_PACKET = 0x1002,
    MH_DATATYPE_MPEG2_TS = 0x1003,
    MH_DATATYPE_RTCP = 0x1011,
    MH_DATATYPE_RTP = 0x1020,
    MH_DATATYPE_RTP_H261 = 0x1021,
    MH_DATATYPE_RTP_H264 = 0x1024,
    MH_DATATYPE_RTP_MP2T = 0x1030,
    MH_DATATYPE_RTP_MPV = 0x1031,
    MH_DATATYPE_RTP_MPA = 0x1032,
    MH_DATATYPE_RTP_MPEG4_AUDIO = 0x1033,
    MH_DATATYPE_RTP_MPEG4_VIDEO = 0x1034,
    MH_DATATYPE_RTP_MP4A_LATM = 0x1035,
    MH_DATATYPE_RTP_DYNAMIC = 0x1055,
    MH_DATATYPE_ISMA_KEYSTREAM = 0x1069,
    MH_DATATYPE_RTP_H264_ENCRYPTED = 0x1124,
    MH_DATATYPE_RTP_MPEG4_AUDIO_ENCRYPTED = 0x1133,
    MH_DATATYPE_RTP_MPEG4_VIDEO_ENCRYPTED = 0x1134,
    MH_DATATYPE_RTP_MP4A_LATM_ENCRYPTED = 0x1135,
    MH_DATATYPE_UNMAPPED = 0xF000, /* an SDP encoding the pipeline does not know */
    MH_DATATYPE_MPEG2_VIDEO = 0x10002,
    MH_DATATYPE_H264_VIDEO = 0x10004,
    MH_DATATYPE_MPEG4_VIDEO = 0x10005,
    MH_DATATYPE_MPEG_AUDIO = 0x100004,
    MH_DATATYPE_AAC_AUDIO = 0x100005,
    MH_DATATYPE_LATM_AUDIO = 0x100006,
    MH_DATATYPE_LATM_CONFIG = 0x109999
};

/* Element kinds; the class bits sort capability records into sources,
 * sinks and filters. */
enum mh_kind {
    MH_KIND_CLASS_SOURCE = 0xF000,
    MH_KIND_CLASS_SINK = 0xF0000,
    MH_KIND_CLASS_FILTER = 0xF000000,
    MH_KIND_FILE_SOURCE = 0x1001,
    MH_KIND_SDP_SOURCE = 0x1002,
    MH_KIND_UDP_SOURCE = 0x1020,
    MH_KIND_ISMA_KEY_SOURCE = 0x1030,
    MH_KIND_SINK = 0x10001,
    MH_KIND_RTP_PARSER = 0x1000001,
    MH_KIND_ISMA_PARSER = 0x1000003,
    MH_KIND_DEPACKETISER = 0xF000000
};

/* Time stamp of a configuration packet. */
#define MH_TIME_CONFIGURATION (-666.0)

typedef struct mh_element mh_element;
typedef struct mh_inputstream mh_inputstream;
typedef struct mh_packet mh_packet;
typedef struct mh_capabilities mh_capabilities;
typedef struct mh_open_params mh_open_params;
typedef struct mh_control_callbacks mh_control_callbacks;
typedef struct mh_output_settings mh_output_settings;

/* Makes an element of a kind; 0 when *out holds it. */
typedef int (*mh_element_init)(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks);
/* Fills a capability record for a kind of element; answers 0. */
typedef int (*mh_capabilities_function)(mh_capabilities* capabilities);

/* What a kind of element is, takes and gives. */
struct mh_capabilities {
    mh_link link;
    uint32_t kind;
    uint32_t* input_types;  /* arrays in the element library's data */
    uint32_t* output_types;
    uint32_t input_count;
    uint32_t output_count;
    int single_instance;    /* 1: one element per controller serves every stream */
    int instance_created;   /* kept by the controller */
    mh_element* instance;   /* the shared instance, kept by the controller */
    mh_element_init init;
};

/* Hooks through which an element implementation joins the base. */
typedef int (*mh_start_hook)(void* data, mh_element* element);
typedef int (*mh_stop_hook)(void* data, mh_element* element);
typedef int (*mh_close_hook)(void* data, mh_element* element);
/* Runs on the pushing thread after a packet was queued on one of the element's input streams. */
typedef int (*mh_data_received_hook)(mh_element* element, mh_inputstream* stream);
typedef int (*mh_add_stream_hook)(mh_element* element, mh_inputstream* stream, uint32_t datatype);
typedef int (*mh_remove_stream_hook)(mh_element* element, mh_inputstream* stream);

typedef struct mediahandler_initparams {
    mh_capabilities* capabilities; /* read during mediahandler_create only */
    mh_start_hook start;
    mh_stop_hook stop;
    mh_close_hook close;
    mh_data_received_hook data_received;
    mh_add_stream_hook add_stream;
    mh_remove_stream_hook remove_stream;
    void* data; /* the implementation's own state */
} mediahandler_initparams;

/* An element: the base operations, then what the element was made with. */
struct mh_element {
    mh_link link;
    int (*get_capabilities)(mh_element* element, mh_capabilities** out);
    int (*get_inputdatatypes)(mh_element* element, uint32_t** types, int* count);
    int (*get_outputdatatypes)(mh_element* element, uint32_t** types, int* count);
    int (*create_inputstream)(mh_element* element, mh_inputstream** out, uint32_t datatype);
    int (*push_data)(mh_inputstream* stream, mh_packet* packet);
    int (*pop_data)(mh_inputstream* stream, mh_packet** out, int wait);
    int (*output_to_next)(mh_element* element, mh_packet* packet);
    int (*add_outputstream)(mh_element* element, mh_inputstream* stream);
    int (*remove_outputstream)(mh_element* element, mh_inputstream* stream);
    int (*start)(mh_element* element);
    int (*stop)(mh_element* element);
    mh_open_params* open_params;
    mh_output_settings* output_settings; /* the controller's; null without one */
    struct mh_element_core* core;        /* private to the base */
    void* data;                          /* the implementation's state */
};

/* A packet queue that feeds one element (its owner); producers hold it in
 * their output lists. */
struct mh_inputstream {
    uint32_t number;   /* counts the owner's input streams from 0 */
    mh_element* owner;
    uint32_t datatype;
    struct mh_stream_queue* queue; /* private to the base */
};

/* A packet. The producer makes it with reference count 0, output_to_next adds
 * one per consumer stream, and whoever takes it out of a queue releases it. */
struct mh_packet {
    uint32_t datatype;
    const char* source_address; /* UDP source: its address text (not owned) */
    const char* source_port;    /* UDP source: its port text (not owned) */
    uint8_t rtp_version;
    uint8_t rtp_padding;
    uint8_t rtp_extension;
    uint8_t rtp_csrc_count;
    uint8_t rtp_marker;
    uint8_t rtp_payload_type;
    uint16_t rtp_sequence;
    uint32_t rtp_timestamp;
    uint32_t rtp_ssrc;
    uint32_t rtp_csrc[15];
    uint16_t rtp_extension_profile;
    uint16_t rtp_extension_length; /* in 32-bit words */
    uint8_t* data;                 /* the payload; may point into the buffer */
    size_t length;
    uint8_t* buffer;               /* owned by the packet */
    size_t buffer_size;
    int reference_count;
    double time_stamp;             /* seconds (RTP: NTP time); MH_TIME_CONFIGURATION for configuration */
};

mediahandler_initparams* mediahandler_new_initparams(void);
void mediahandler_delete_initparams(mediahandler_initparams* params);

/* Makes an element from init parameters; 1 when it cannot be made. */
int mediahandler_create(mh_element** out, mediahandler_initparams* params, mh_open_params* open_params,
                        mh_control_callbacks* callbacks);
/* Stops the element, calls its close hook and frees it with the input
 * streams it consumes: stop the elements that feed it first. */
int mediahandler_delete(mh_element* element);

/* Requests to the controller that made the element (1 without one). */
int mediahandler_inform_new_stream(mh_element* element, uint32_t datatype);
int mediahandler_request_new_stream(mh_element* element, uint32_t kind, const char* text, uint32_t datatype);
int mediahandler_request_inputstream(mh_element* element, uint32_t kind, const char* text);

/* A zeroed packet with a buffer of size bytes (none for 0); data = buffer and
 * length = size. Null when memory is short. */
mh_packet* mediahandler_packet_new(uint32_t datatype, size_t size);
/* Gives up one reference; the last frees buffer and record. */
void mediahandler_packet_release(mh_packet* packet);
/* Passes the bytes of a packet taken from a queue on to a new packet (buffer,
 * data and length, data at the same place) and gives up the old packet: its
 * buffer moves when this was its last reference, else the new packet gets a
 * copy. 1 when memory is short (the old packet is released all the same). */
int mediahandler_packet_move(mh_packet* from, mh_packet* to);

/* Passes a packet taken from a queue on as a packet of the data type with the
 * same bytes (buffer, data and length), reference count 0: its own record
 * when this was its last reference (every other field as it was), else a
 * zeroed record with a copy of the bytes. Null when memory is short (the
 * packet is given up all the same). */
mh_packet* mediahandler_packet_pass_on(mh_packet* packet, uint32_t datatype);

/* Takes up to room packets out of the stream at once, oldest first, into out;
 * the number taken. With wait = 1 an empty stream is waited on as pop_data
 * does: 0 once it is closed or its owner stopped. */
size_t mediahandler_pop_batch(mh_inputstream* stream, mh_packet** out, size_t room, int wait);

/* 1 once the stream's producer closed it. */
int mediahandler_stream_is_closed(mh_inputstream* stream);

RUDA_EXTERN_C_END

#endif
