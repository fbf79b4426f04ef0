/* The provider calls the recorder makes: the provider record it is bound to,
 * the services, programme events and feeds of that provider, and opening and
 * closing feeds. The middleware's service-guide side answers them; until it
 * has its own header, the shapes the recorder relies on are declared here. */
#ifndef RECORDER_PROVIDER_H
#define RECORDER_PROVIDER_H

#include "velk_attribute.h"

RUDA_EXTERN_C_BEGIN

/* What the middleware fills in when it mounts a provider. The recorder only
 * checks that both parts are there before it binds to the provider. */
typedef struct velk_provider_mount {
    int32_t reserved[3];
    void* database; /* missing: VELK_ERROR_PROVIDER_DATA_MISSING */
    void* guide;    /* missing: VELK_ERROR_PROVIDER_GUIDE_MISSING */
} velk_provider_mount;

/* A provider as the middleware lists it; the caller keeps the record. */
typedef struct velk_provider {
    int32_t protocol;             /* the word stored with every timer of the provider */
    int32_t reserved[3];
    velk_provider_mount* mounted; /* null until the provider is mounted */
} velk_provider;

/* Feed types (attribute VELK_ATTRIBUTE_FEED_TYPE): live feeds of a service
 * and the feeds of a recording. */
enum velk_feed_type {
    VELK_FEED_AUDIO = 1,
    VELK_FEED_VIDEO = 2,
    VELK_FEED_SUBTITLE = 3,
    VELK_FEED_RECORDED_VIDEO = 6,
    VELK_FEED_RECORDED_AUDIO = 7,
    VELK_FEED_RECORDED_SUBTITLE = 8
};

/* The provider property naming the character encoding of its texts. */
#define VELK_PROVIDER_PROPERTY_CHAR_ENCODING 8

/* Each answers 0 with a new array (freed with ruda_mem_free) and its length,
 * VELK_ERROR_NO_ITEMS when there is none, another code on failure. */
int velk_services_get(velk_provider* provider, velk_esg_object** services, int* count);
int velk_program_events_get(velk_esg_object* service, velk_esg_object** events, int* count);
int velk_esg_object_feeds_get(velk_esg_object* object, velk_esg_object** feeds, int* count);
/* Has the provider deliver (or stop delivering) the feeds' streams to the
 * push source; waits for the provider's answer. flags is reserved, 0. */
int velk_feeds_open(velk_esg_object* feeds, int count, int flags);
int velk_feeds_close(velk_esg_object* feeds, int count, int flags);
/* *value gets a new copy of the provider property's text. */
int velk_provider_property_get(velk_provider* provider, int property, char** value);

RUDA_EXTERN_C_END

#endif
