/* Middleware objects (services, programme events, feeds, timers, recordings)
 * and the reading of their attributes. */
#ifndef VELK_ATTRIBUTE_H
#define VELK_ATTRIBUTE_H

#include "velk_interface.h"

RUDA_EXTERN_C_BEGIN

enum velk_object_type {
    VELK_OBJECT_SERVICE = 1,
    VELK_OBJECT_PROGRAM_EVENT = 2,
    VELK_OBJECT_FEED = 7,
    VELK_OBJECT_TIMER = 8,
    VELK_OBJECT_RECORDING = 9
};

/* The three-word handle by which the middleware names an object; callers copy it by value. */
typedef struct velk_esg_object {
    int32_t type;  /* enum velk_object_type */
    uint32_t id;   /* row id or handle within the owner */
    void* owner;   /* the owner record (velk_object_owner) that answers its attributes */
} velk_esg_object;

enum velk_attribute {
    VELK_ATTRIBUTE_END_TIME = 1,
    VELK_ATTRIBUTE_START_TIME = 2,
    VELK_ATTRIBUTE_END_TIME_STRING = 3,
    VELK_ATTRIBUTE_START_TIME_STRING = 4,
    VELK_ATTRIBUTE_LOGO = 9,
    VELK_ATTRIBUTE_LANGUAGE = 10,
    VELK_ATTRIBUTE_DESCRIPTION = 16,
    VELK_ATTRIBUTE_SERVICE_NAME = 18,
    VELK_ATTRIBUTE_IS_FREE = 20,
    VELK_ATTRIBUTE_IS_PROTECTED = 21,
    VELK_ATTRIBUTE_NAME = 22,
    VELK_ATTRIBUTE_PARENTAL_RATING = 23,
    VELK_ATTRIBUTE_SERVICE_TYPES = 25,
    VELK_ATTRIBUTE_FEED_TYPE = 26,
    VELK_ATTRIBUTE_EXTENDED_DESCRIPTION = 28,
    VELK_ATTRIBUTE_URI = 35,
    VELK_ATTRIBUTE_SOURCE_ID = 36,
    VELK_ATTRIBUTE_PROTOCOL = 39,
    VELK_ATTRIBUTE_STREAM_ID = 40,
    VELK_ATTRIBUTE_CHANNEL_NUMBER = 41,
    VELK_ATTRIBUTE_QUALITY = 43,
    VELK_ATTRIBUTE_ALARM_TIME = 44,
    VELK_ATTRIBUTE_CHAR_ENCODING = 45,
    VELK_ATTRIBUTE_IS_ACTIVE = 46,
    /* bool: a service for handhelds (ISDB-T partial reception, one segment) */
    VELK_ATTRIBUTE_PARTIAL_RECEPTION = 47,
    VELK_ATTRIBUTE_ORIGINAL_NETWORK = 48
};

/* What the feed type attribute answers. */
enum velk_feed_type {
    VELK_FEED_UNKNOWN = 0,
    VELK_FEED_AUDIO = 1,
    VELK_FEED_VIDEO = 2,
    VELK_FEED_SUBTITLE = 3,
    /* The PID of a service's PCR when no elementary stream carries it. */
    VELK_FEED_CLOCK = 4,
    /* The feeds of a recording, as the recorder answers them. */
    VELK_FEED_RECORDED_VIDEO = 6,
    VELK_FEED_RECORDED_AUDIO = 7,
    VELK_FEED_RECORDED_SUBTITLE = 8
};

/* What an array getter delivers: a new array (ruda_mem_calloc) and its length. */
typedef struct velk_int_array {
    int32_t* values;
    int32_t count;
} velk_int_array;

/* Every owner record begins with its kind; the middleware reads it to find
 * the getters of the owner's objects. */
enum velk_owner_kind {
    VELK_OWNER_RECORDER = 1, /* a ruda_recorder: table is a ruda_recorder_attribute_table */
    VELK_OWNER_PROVIDER = 2  /* a provider: table is its velk_esg_interface */
};

typedef struct velk_object_owner {
    int32_t kind;       /* enum velk_owner_kind */
    const void* table;  /* the getters */
    ruda_db_t* database; /* what every getter reads */
} velk_object_owner;

/* The recorder's getters: the feeds of a recording, then one group of
 * attribute getters each for timers, recordings and the feeds of recordings
 * (a slot left null: the attribute is not served). */
typedef struct ruda_recorder_attribute_table {
    int (*feeds_get)(ruda_db_t* database, int unused, uint32_t recording, uint32_t** feed_ids, int* count);
    velk_attribute_getter timer[VELK_ATTRIBUTES_PER_GROUP];
    velk_attribute_getter recording[VELK_ATTRIBUTES_PER_GROUP];
    velk_attribute_getter recording_feed[VELK_ATTRIBUTES_PER_GROUP];
} ruda_recorder_attribute_table;

/* The getter group of a provider's velk_esg_interface that serves objects of
 * the type; -1 for types that a provider does not hand out. */
int velk_esg_attribute_group(int object_type);

/* Read one attribute of an object on the caller's thread through its owner's
 * getter. 0 when a value was delivered; VELK_ERROR_INVALID_ARGUMENT for a null
 * object or owner; VELK_ERROR_NOT_FOUND when the attribute is not served.
 * Texts and arrays are new blocks that the caller frees with ruda_mem_free. */
int velk_attribute_get_int(const velk_esg_object* object, int attribute, int* value);
int velk_attribute_get_bool(const velk_esg_object* object, int attribute, int* value);
int velk_attribute_get_str(const velk_esg_object* object, int attribute, char** value);
int velk_attribute_get_array_int(const velk_esg_object* object, int attribute, int** values, int* count);

RUDA_EXTERN_C_END

#endif
