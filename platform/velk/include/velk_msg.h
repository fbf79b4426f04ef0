/* Messages between the manager (task 1), the provider tasks and the receiver
 * drivers: ids and payload records. Each record begins with the message
 * header; allocate it with ruda_msg_alloc(id, sizeof record). */
#ifndef VELK_MSG_H
#define VELK_MSG_H

#include "ruda_db.h"
#include "ruda_msg.h"
#include "velk_interface.h"

RUDA_EXTERN_C_BEGIN

enum velk_message_id {
    VELK_MSG_PROVIDER_INIT_REQUEST = 256,
    VELK_MSG_PROVIDER_INIT_RESPONSE = 257,
    VELK_MSG_PROVIDER_DEINIT_REQUEST = 258,
    VELK_MSG_PROVIDER_DEINIT_RESPONSE = 259,
    VELK_MSG_PROVIDER_DISCOVER_START_REQUEST = 260,
    VELK_MSG_PROVIDER_DISCOVER_START_RESPONSE = 261,
    VELK_MSG_PROVIDER_DISCOVER_PROGRESS_EVENT = 262,
    VELK_MSG_PROVIDER_DISCOVER_FINISHED_EVENT = 263,
    VELK_MSG_PROVIDER_DISCOVER_CANCEL_REQUEST = 264,
    VELK_MSG_PROVIDER_DISCOVER_CANCEL_RESPONSE = 265,
    VELK_MSG_PROVIDER_QUERY_REQUEST = 512,
    VELK_MSG_PROVIDER_QUERY_RESPONSE = 513,
    VELK_MSG_PROVIDER_RESET_REQUEST = 514,
    VELK_MSG_PROVIDER_RESET_RESPONSE = 515,
    VELK_MSG_PROVIDER_START_REQUEST = 516,
    VELK_MSG_PROVIDER_START_RESPONSE = 517,
    VELK_MSG_PROVIDER_STOP_REQUEST = 518,
    VELK_MSG_PROVIDER_STOP_RESPONSE = 519,
    VELK_MSG_PROVIDER_FEEDS_OPEN_REQUEST = 522,
    VELK_MSG_PROVIDER_FEEDS_OPEN_RESPONSE = 523,
    VELK_MSG_PROVIDER_FEEDS_CLOSE_REQUEST = 528,
    VELK_MSG_PROVIDER_FEEDS_CLOSE_RESPONSE = 529,
    VELK_MSG_PROVIDER_PROGRESS_EVENT = 530,
    VELK_MSG_PROVIDER_PMT_UPDATED_EVENT = 535,
    VELK_MSG_PROVIDER_SIGNAL_LOST_EVENT = 536,
    VELK_MSG_PROVIDER_EVENTS_CHANGED_EVENT = 538,
    VELK_MSG_STATISTICS_REQUEST = 2048,
    VELK_MSG_STATISTICS_RESPONSE = 2049,
    VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT = 2050,
    VELK_MSG_MANAGER_PROPERTY_CHANGED_EVENT = 4365,
    VELK_MSG_MANAGER_STATISTICS_TIMER = 4366,
    VELK_MSG_MPEG2_DMX_TUNE_RESPONSE = 5888,
    VELK_MSG_MPEG2_DMX_SECTION_EVENT = 5889,
    VELK_MSG_MPEG2_DMX_ADD_PES_FILTER_RESPONSE = 5891,
    VELK_MSG_MPEG2_DMX_REMOVE_PES_FILTER_RESPONSE = 5893,
    VELK_MSG_MPEG2_DMX_ADD_SECTION_FILTER_RESPONSE = 5894,
    VELK_MSG_MPEG2_DMX_FILTER_FREE = 5895,
    VELK_MSG_MPEG2_DMX_RECEIVER_EVENT = 5898,
    VELK_MSG_SBTVD_TUNE_TIMEOUT = 5899,
    VELK_MSG_SBTVD_SECTION_TIMEOUT = 5900,
    VELK_MSG_SBTVD_MONITOR_TIMER = 5901,
    VELK_MSG_SBTVD_SIGNAL_TIMER = 5902
};

/* A message whose payload is one word (timers, simple replies). */
typedef struct velk_msg_value {
    ruda_message header;
    int32_t value;
} velk_msg_value;

/* 260: scan these frequencies (count 0: the whole band). */
#define VELK_SCAN_MAX_ENTRIES 128
typedef struct velk_msg_scan_entry {
    uint32_t frequency; /* Hz */
    uint32_t bandwidth; /* Hz */
    int32_t reserved[2];
} velk_msg_scan_entry;

typedef struct velk_msg_discover_start_request {
    ruda_message header;
    int32_t count;
    velk_msg_scan_entry entries[VELK_SCAN_MAX_ENTRIES];
} velk_msg_discover_start_request;

/* 261 */
typedef struct velk_msg_discover_start_response {
    ruda_message header;
    int32_t provider_type;
    int32_t failed;
} velk_msg_discover_start_response;

/* 262: one scanned frequency is done. */
#define VELK_DISCOVER_MAX_NAMES 64
#define VELK_DISCOVER_NAME_SIZE 32
typedef struct velk_msg_discover_progress {
    ruda_message header;
    uint8_t percent;
    uint32_t frequency;     /* Hz, as listed */
    int32_t one;            /* 1 */
    int32_t count;          /* TV and radio services found (may exceed the names) */
    char names[VELK_DISCOVER_MAX_NAMES][VELK_DISCOVER_NAME_SIZE];
} velk_msg_discover_progress;

/* 516 */
typedef struct velk_msg_provider_start_request {
    ruda_message header;
    int32_t provider_id;
    ruda_db_t* database;
} velk_msg_provider_start_request;

/* 517, 519 and 530 */
typedef struct velk_msg_provider_event {
    ruda_message header;
    int32_t provider_id;
    uint8_t progress; /* 530 only */
} velk_msg_provider_event;

/* 522 and 528: open or close the feeds (component row ids). */
#define VELK_FEEDS_MAX 16
typedef struct velk_msg_feeds_request {
    ruda_message header;
    uint32_t feed_ids[VELK_FEEDS_MAX];
    int32_t count;
    int32_t request_value;
    /* The caller's own tag, handed back with the answer: callers that pass
     * the same request value still each get their own answer. */
    uint32_t call;
} velk_msg_feeds_request;

/* 523 and 529, to task 1 */
typedef struct velk_msg_feeds_response {
    ruda_message header;
    int32_t failed;
    int32_t request_value;
    uint32_t call;
} velk_msg_feeds_response;

/* 535: the PMT of a service changed. */
typedef struct velk_msg_pmt_updated {
    ruda_message header;
    int32_t owner;
    int32_t one;
    int32_t program_id;
} velk_msg_pmt_updated;

/* 538: the programme lists of these services changed. */
#define VELK_EVENTS_CHANGED_MAX_IDS 32
typedef struct velk_msg_events_changed {
    ruda_message header;
    int32_t provider_id;
    int32_t count;          /* 0 when more than VELK_EVENTS_CHANGED_MAX_IDS changed */
    int32_t program_ids[VELK_EVENTS_CHANGED_MAX_IDS];
} velk_msg_events_changed;

/* 536: 1 the signal was lost while locked, 0 it came back. */
typedef velk_msg_value velk_msg_signal_lost;

/* 2049: reception figures of a receiver. */
typedef struct velk_msg_statistics_response {
    ruda_message header;
    uint32_t frequency;     /* Hz */
    uint32_t bandwidth_mhz;
    int32_t rf_locked;
    int32_t demod_locked;
    uint8_t quality;        /* 0..100 */
    uint8_t reserved;
} velk_msg_statistics_response;

/* 2050: a receiver arrived (1) or was removed (0). */
typedef struct velk_msg_receiver_present {
    ruda_message header;
    int32_t present;
    int32_t receiver_handle;
    int32_t receiver_word;
} velk_msg_receiver_present;

/* 4365 */
typedef struct velk_msg_property_changed {
    ruda_message header;
    int32_t property_id;
} velk_msg_property_changed;

/* 5888: a tune has completed. */
typedef struct velk_msg_tune_response {
    ruda_message header;
    int32_t locked;
    int32_t locked_again;   /* the same value */
    int32_t receiver_handle;
    uint32_t frequency;     /* Hz, as requested */
} velk_msg_tune_response;

/* 5889: one section that passed a section filter. */
#define VELK_SECTION_MAX_LENGTH 4096
typedef struct velk_msg_section_event {
    ruda_message header;
    int32_t length;
    uint8_t section[VELK_SECTION_MAX_LENGTH];
    velk_section_filter* filter;
    uint16_t pid;
} velk_msg_section_event;

/* 5891 and 5893 */
typedef struct velk_msg_pes_filter_response {
    ruda_message header;
    velk_pes_filter* filter;
    int32_t failed;
    int32_t request_value;  /* 5891 only */
} velk_msg_pes_filter_response;

/* 5894 */
typedef struct velk_msg_section_filter_response {
    ruda_message header;
    velk_section_filter* filter;
    int32_t failed;
} velk_msg_section_filter_response;

/* 5895: the receiver no longer uses this section filter; the receiver of the
 * message frees it. */
typedef struct velk_msg_filter_free {
    ruda_message header;
    velk_section_filter* filter;
} velk_msg_filter_free;

/* 5898: an indication of the tuner chip. */
typedef struct velk_msg_receiver_event {
    ruda_message header;
    int32_t code;
    int32_t demod_locked;   /* code 1003 only, like the fields below */
    int32_t rf_locked;
    int32_t snr;
    int32_t reception;
    uint32_t frequency;
    uint32_t bandwidth;     /* Hz */
} velk_msg_receiver_event;

RUDA_EXTERN_C_END

#endif
