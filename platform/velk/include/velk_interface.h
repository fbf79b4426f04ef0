/* Interface records that middleware plug-ins register with the manager and
 * fetch by interface id, and the records their operations exchange. Every
 * record is a zeroed block from ruda_mem_calloc; the manager keeps a
 * registered record until velk_deinit. */
#ifndef VELK_INTERFACE_H
#define VELK_INTERFACE_H

#include "ruda_db.h"
#include "ruda_list.h"
#include "velk_types.h"

RUDA_EXTERN_C_BEGIN

enum velk_interface_id {
    VELK_INTERFACE_PROVIDER = 1,
    VELK_INTERFACE_ESG = 2,
    VELK_INTERFACE_STATISTICS = 11,
    VELK_INTERFACE_PUSH_SOURCE = 12,
    VELK_INTERFACE_RECEIVER = 13,
    VELK_INTERFACE_PLAYER = 14
};

/* Task ids of the middleware and its plug-ins. */
enum velk_task_id {
    VELK_TASK_MANAGER = 1,
    VELK_TASK_SBTVD = 16,
    VELK_TASK_RECORDER = 17
};

enum velk_provider_type {
    VELK_PROVIDER_TYPE_SBTVD = 7
};

/* Interface 1: a provider of services, run by its task. */
typedef struct velk_provider_interface {
    const char* name;
    int32_t task_id;
    int32_t provider_type; /* enum velk_provider_type */
} velk_provider_interface;

/* Interface 11: where the manager sends statistics requests. */
typedef struct velk_statistics_interface {
    const char* name;
    int32_t task_id;
} velk_statistics_interface;

/* Interface 2: the service-guide queries of a provider. The getter of
 * attribute a of object kind g is attribute_getters[g].get[a]; getters run on
 * the reader's thread and answer 0 on success. */
#define VELK_ATTRIBUTE_GROUPS 7
#define VELK_ATTRIBUTES_PER_GROUP 49

typedef int (*velk_attribute_getter)(ruda_db_t* database, int row_id, void* value);

typedef struct velk_attribute_getters {
    velk_attribute_getter get[VELK_ATTRIBUTES_PER_GROUP];
} velk_attribute_getters;

typedef struct velk_esg_interface {
    const char* name;
    int32_t task_id;
    int32_t provider_type;
    /* Makes the provider's tables that a database lacks and mends what an
     * interrupted run left in it; called at each first open. 0 on success. */
    int (*create_db)(ruda_db_t* database);
    /* Languages as three-letter codes back to back, without separators. */
    int (*esg_languages_get)(ruda_db_t* database, char** codes, int* count);
    int (*audio_languages_get)(ruda_db_t* database, char** codes, int* count);
    int (*subtitle_languages_get)(ruda_db_t* database, char** codes, int* count);
    int (*services_get)(ruda_db_t* database, int** ids, int* count);
    int (*program_events_get)(ruda_db_t* database, int program_id, int** ids, int* count);
    /* The events of the programs that overlap [from, to) (UTC seconds, as the
     * time getters answer): *ids program after program in the order given,
     * each program's by start time; per_program[i] their number. */
    int (*program_events_window_get)(ruda_db_t* database, const int* program_ids, int program_count, int from,
                                     int to, int** ids, int* per_program, int* count);
    /* The events version of each program: it moves on whenever the
     * program's events are stored or rewritten (see
     * velk_program_events_versions_get). */
    int (*program_events_versions_get)(ruda_db_t* database, const int* program_ids, int program_count,
                                       uint32_t* versions);
    void* reserved1[4];
    int (*feeds_get)(ruda_db_t* database, int ignored, int program_id, int** ids, int* count);
    int (*check_services_for_conflicts)(ruda_db_t* database, int program_id, int other_program_id, int* result);
    void* reserved2[2];
    velk_attribute_getters attribute_getters[VELK_ATTRIBUTE_GROUPS];
} velk_esg_interface;

/* What a receiver is asked to tune to. */
typedef struct velk_tune_params {
    uint32_t frequency; /* Hz */
    uint32_t bandwidth; /* Hz */
    int32_t reserved[2];
    int32_t flags;      /* 1 */
} velk_tune_params;

#define VELK_SECTION_FILTER_ALL_PIDS 0xFFFF
#define VELK_FILTER_BYTES 16

enum velk_filter_state {
    VELK_FILTER_PENDING = 0,
    VELK_FILTER_ACTIVE = 2
};

/* A section filter, made by the provider and kept in its receiver's lists.
 * Its address is the client pointer that the sections it passes carry. */
typedef struct velk_section_filter {
    ruda_list_link link;
    int32_t reserved1;
    int32_t receiver_handle;
    int32_t pid;               /* VELK_SECTION_FILTER_ALL_PIDS: every section */
    int32_t reserved2;
    int32_t state;             /* enum velk_filter_state */
    int32_t delivery_count;    /* -1: unlimited */
    uint8_t match[VELK_FILTER_BYTES];
    uint8_t mask[VELK_FILTER_BYTES];
    uint8_t mode[VELK_FILTER_BYTES];
    uint8_t section_map[32];   /* section numbers received, one bit each */
} velk_section_filter;

/* A PES filter: one elementary stream (or the PAT or PMT added for it) of an
 * open feed. Lists of them are walked through link.next. */
typedef struct velk_pes_filter {
    ruda_list_link link;
    int32_t reserved1;
    int32_t receiver_handle;
    int32_t pid;
    int32_t reserved2;
    int32_t state;             /* VELK_FILTER_ACTIVE */
    uint32_t feed_id;          /* component row id */
    int32_t reserved3;
    int32_t own;               /* 1: the feed's own stream; 0: PAT or PMT added for it */
} velk_pes_filter;

/* Interface 13: a receiver driver. Operations answer 0 on success; the
 * receiver handle is the provider's own word for the receiver. */
typedef struct velk_receiver_interface {
    const char* name;
    void* context;
    int (*attach)(void* context);
    int (*detach)(void* context);
    int (*tune_to_frequency)(int receiver_handle, void* context, const velk_tune_params* params);
    int (*add_section_filter)(int receiver_handle, void* context, velk_section_filter* filter);
    int (*remove_section_filter)(int receiver_handle, void* context, velk_section_filter* filter);
    int (*add_pes_filter)(int receiver_handle, void* context, velk_pes_filter* list, int request_value);
    int (*remove_pes_filter)(int receiver_handle, void* context, velk_pes_filter* filter);
    void* reserved1;
    int (*get_statistics)(void* context);
    void* reserved2;
    int (*get_data_feed_uri)(int receiver_handle, void* context, char** uri);
    int (*get_data_feed_handle)(int receiver_handle, void* context, int* handle);
    void* reserved3[3];
    /* Called by the provider task with each receiver event message, when set. */
    int (*receiver_event)(void* context, void* message);
} velk_receiver_interface;

/* Called once per 188-byte transport-stream packet of an attached feed, on
 * the tuner's data thread; the bytes are valid during the call only. */
typedef void (*velk_push_callback)(const uint8_t* packet, int length, void* user);

/* Interface 12: a live source of transport-stream packets by feed id. */
typedef struct velk_push_source_interface {
    const char* name;
    int32_t flags;
    int32_t kind;
    void* reserved1;
    int (*attach_push_callback)(const uint32_t* feed_ids, int count, velk_push_callback callback, void* user);
    int (*detach_push_callback)(const uint32_t* feed_ids, int count, velk_push_callback callback, void* user);
    void* reserved2[4];
} velk_push_source_interface;

RUDA_EXTERN_C_END

#endif
