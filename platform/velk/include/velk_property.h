/* Ids of the middleware's properties (texts set and read by number). */
#ifndef VELK_PROPERTY_H
#define VELK_PROPERTY_H

#include "velk_types.h"

enum velk_property_id {
    VELK_PROPERTY_ESG_LANGUAGE = 1,
    VELK_PROPERTY_AUDIO_LANGUAGE = 2,
    VELK_PROPERTY_SUBTITLE_LANGUAGE = 3, /* the closed captions' preferred language */
    VELK_PROPERTY_RECORD_ALL_AUDIO_CHANNELS = 10,
    VELK_PROPERTY_RECORDINGS_PATH = 11,
    VELK_PROPERTY_HIDE_MPEG2_VIDEO = 12,
    VELK_PROPERTY_HIDE_H264_VIDEO = 13,
    VELK_PROPERTY_HIDE_PROTECTED = 14,
    VELK_PROPERTY_HIDE_RADIO = 15,
    VELK_PROPERTY_ESG_UPDATE = 16,
    VELK_PROPERTY_RECEIVER_ADDRESS = 20,
    VELK_PROPERTY_UMC_SESSION_PARAMETER = 4096
};

/* The provider attribute naming the character set of its texts. */
#define VELK_PROPERTY_CHAR_ENCODING "VELK_PROPERTY_CHAR_ENCODING"

RUDA_EXTERN_C_BEGIN

/* Sets the middleware's property (a null value unsets it). While the
 * middleware runs the value is kept in its database, and a change reaches the
 * tasks that listen to the property. The handle is not needed (null is taken). */
int velk_property_set(velk_handle handle, int property, const char* value);
/* *value gets a new copy of the property (ruda_mem_free); VELK_ERROR_NOT_FOUND
 * when it is not set. */
int velk_property_get(velk_handle handle, int property, char** value);

RUDA_EXTERN_C_END

#endif
