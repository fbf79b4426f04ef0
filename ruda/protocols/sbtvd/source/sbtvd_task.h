/* The SBTVD provider: its middleware plug-in entry and its task (id 16,
 * "SBTVD"), which owns the receivers, runs channel scans, stores the PSI/SI
 * tables into the provider's database, reports changes and opens feeds.
 * Everything here runs on the task's thread unless stated. */
#ifndef SBTVD_TASK_H
#define SBTVD_TASK_H

#include "mpeg2_si_tables.h"
#include "ruda_list.h"
#include "ruda_task.h"
#include "velk_interface.h"
#include "velk_msg.h"

RUDA_EXTERN_C_BEGIN

#define SBTVD_PROVIDER_NAME "SBTVD"

enum sbtvd_state {
    SBTVD_STATE_IDLE = 0,
    SBTVD_STATE_DISCOVER = 1,
    SBTVD_STATE_RUN = 2
};

/* Defaults of the tunables. */
#define SBTVD_MONITOR_PERIOD 10     /* s */
#define SBTVD_TUNE_OFFSET 142857    /* Hz: channel centres lie 1/7 MHz above the listed frequency */
#define SBTVD_TUNE_TIMEOUT 4        /* s */
#define SBTVD_SECTION_TIMEOUT 30    /* s */
/* How often a receiver with open feeds and no lock is tuned again. */
#define SBTVD_SIGNAL_WATCH_PERIOD 3 /* s */

/* One frequency of a scan. */
typedef struct sbtvd_frequency {
    ruda_list_link link;
    int32_t reserved;
    uint32_t frequency; /* Hz as listed */
    uint32_t bandwidth; /* Hz */
} sbtvd_frequency;

/* A row id in a change list, each id once. */
typedef struct sbtvd_changed_id {
    ruda_list_link link;
    int32_t id;
} sbtvd_changed_id;

/* One receiver reported present. */
typedef struct sbtvd_receiver {
    ruda_list_link link;
    velk_receiver_interface* receiver;   /* the driver's record */
    mpeg2_multiplex_info multiplex;      /* what is tuned; its task_id is 16 */
    int32_t frequency_count;             /* of the scan */
    int32_t frequencies_done;
    ruda_list_t frequencies;             /* sbtvd_frequency, the head in progress */
    ruda_list_t pending_filters;         /* velk_section_filter */
    ruda_list_t active_filters;          /* velk_section_filter */
    ruda_list_t pes_filters;             /* velk_pes_filter of the open feeds */
    int32_t tune_timer;                  /* 0: not armed */
    int32_t section_timer;
    int32_t tune_serial;                 /* which timer message still counts */
    int32_t section_serial;
    int32_t handle;                      /* the task's word for it (presence report) */
    int32_t word;                        /* handed to the NIT and EIT handlers */
} sbtvd_receiver;

typedef struct sbtvd_task_context {
    ruda_task_t task;
    ruda_db_t* database;                 /* of the mounted provider; null: none */
    ruda_list_t receivers;               /* sbtvd_receiver, in the order reported */
    ruda_list_t services_changed;        /* sbtvd_changed_id: multiplex ids */
    ruda_list_t events_changed;          /* sbtvd_changed_id: program ids */
    int32_t monitor_timer;
    int32_t monitor_serial;
    int32_t monitor_period;
    int32_t provider_id;                 /* -1: none */
    int32_t provider_type;
    int32_t tune_offset;
    int32_t tune_timeout;
    int32_t section_timeout;
    int32_t reserved;
    velk_receiver_interface* receiver_interface; /* taken at provider init; the driver's */
    ruda_list_t kept_feeds;              /* sbtvd_changed_id: feeds open when their receiver went */
    int32_t signal_timer;                /* the signal watch, in RUN */
    int32_t signal_serial;
} sbtvd_task_context;

/* A timer of the task (tune, section and monitor time-outs): the value
 * (receiver handle, or -1) and the serial that tells a timer still armed from
 * one that was cancelled after it fired. */
typedef struct sbtvd_timer_message {
    ruda_message header;
    int32_t value;
    int32_t serial;
} sbtvd_timer_message;

/* The plug-in entry: registers the service-guide, provider and statistics
 * records and starts the task. 0, 5 when a record cannot be made, 1 when the
 * task cannot. */
int ruda_init(void);
int _init_provider_interface(velk_provider_interface** record);
int _init_statistics_interface(velk_statistics_interface** record);

/* State entries and actions: each action handles task->message, frees it
 * unless it was passed on, and answers the next state. */
void _idle_entry(ruda_task_t* task);
void _discover_entry(ruda_task_t* task);
void _run_entry(ruda_task_t* task);
int _idle_action(ruda_task_t* task);
int _discover_action(ruda_task_t* task);
int _run_action(ruda_task_t* task);

/* Removes every receiver's section filters, takes every PMT again, restores
 * the tunables, stops the monitor and empties the change lists. */
void _reset_state(sbtvd_task_context* context);
void sbtvd_restore_tunables(sbtvd_task_context* context);
void sbtvd_stop_monitor(sbtvd_task_context* context);
/* RUN: every SBTVD_SIGNAL_WATCH_PERIOD, a receiver with open feeds and no
 * lock (its last tune report, or the driver's report of a lost lock) is tuned
 * again with its feeds (sbtvd_retune_open_feeds). */
void sbtvd_signal_watch_fired(sbtvd_task_context* context, sbtvd_timer_message* timer);
/* Arms a timer message id with the value after delay seconds; 0 or 1. */
int _start_timer(sbtvd_task_context* context, int message_id, int value, int serial, int delay, int32_t* timer);
void sbtvd_cancel_timer(sbtvd_task_context* context, int32_t* timer);

/* Receivers. */
sbtvd_receiver* sbtvd_receiver_by_handle(sbtvd_task_context* context, int handle);
/* The first receiver that is not busy (its PES list holds no record of its
 * own handle); -1 stands for that receiver in reports. */
sbtvd_receiver* sbtvd_free_receiver(sbtvd_task_context* context);
sbtvd_receiver* sbtvd_receiver_for(sbtvd_task_context* context, int handle);
int sbtvd_receiver_busy(const sbtvd_receiver* receiver);
/* Frequency -1, multiplex and stream ids -1, the task's tune offset, unlocked. */
void sbtvd_reset_multiplex(sbtvd_task_context* context, sbtvd_receiver* receiver);
int sbtvd_tuned_frequency(const sbtvd_receiver* receiver);
/* Frees a receiver taken out of the list, releasing its filters. */
void sbtvd_free_receiver_record(sbtvd_task_context* context, sbtvd_receiver* receiver);
int sbtvd_changed(ruda_list_t* list, int id);

/* Section filters (sbtvd_filters.cpp). */
velk_section_filter* sbtvd_new_all_sections_filter(const sbtvd_receiver* receiver);
void _refresh_filters(sbtvd_receiver* receiver);
void _remove_section_filters(sbtvd_task_context* context, sbtvd_receiver* receiver);
int _mandatory_section_filter_exists(sbtvd_task_context* context);
int _start_si_monitor(sbtvd_task_context* context, sbtvd_receiver* receiver);
int _discover_update_filters(sbtvd_task_context* context, sbtvd_receiver* receiver, int pid);
int _run_update_filters(sbtvd_task_context* context, sbtvd_receiver* receiver);
int _stop_si_monitor(sbtvd_task_context* context, sbtvd_receiver* receiver);
/* The receiver that holds the filter among its active (or pending) ones. */
sbtvd_receiver* sbtvd_active_filter_owner(sbtvd_task_context* context, const velk_section_filter* filter);
void sbtvd_handle_section_filter_response(sbtvd_task_context* context, velk_msg_section_filter_response* response);
void sbtvd_handle_filter_free(sbtvd_task_context* context, velk_msg_filter_free* release);
/* Feeds (522 and 528): always answered to task 1. */
void sbtvd_feeds_open(sbtvd_task_context* context, const velk_msg_feeds_request* request);
void sbtvd_feeds_close(sbtvd_task_context* context, const velk_msg_feeds_request* request);
void sbtvd_answer_feeds(int message_id, int failed, const velk_msg_feeds_request* request);
/* Feeds open on a receiver that goes away (a stick pulled out) are kept and
 * opened again once the provider runs with a receiver again; nobody waits for
 * that answer, and their clients' push callbacks stay attached meanwhile. */
void sbtvd_keep_open_feeds(sbtvd_task_context* context, const sbtvd_receiver* receiver);
void sbtvd_reopen_kept_feeds(sbtvd_task_context* context);
/* Tunes the receiver again and opens its feeds on it again, as they were. */
void sbtvd_retune_open_feeds(sbtvd_task_context* context, sbtvd_receiver* receiver);
void sbtvd_forget_kept_feeds(sbtvd_task_context* context);

/* Sections (sbtvd_task.cpp). */
void _all_sections_received(sbtvd_task_context* context, sbtvd_receiver* receiver, velk_msg_section_event* message);

/* Scans (sbtvd_discover.cpp). */
int _check_discover_start_params(sbtvd_receiver* receiver, const velk_msg_discover_start_request* request);
/* Answers 261; the next state. */
int sbtvd_discover_start(sbtvd_task_context* context, ruda_message* message);
int sbtvd_discover_tune_response(sbtvd_task_context* context, velk_msg_tune_response* response);
int sbtvd_discover_section(sbtvd_task_context* context, velk_msg_section_event* section);
int sbtvd_discover_timeout(sbtvd_task_context* context, sbtvd_timer_message* timer);
int sbtvd_discover_cancel(sbtvd_task_context* context);
int _discover_mandatory_info_received(sbtvd_task_context* context, sbtvd_receiver* receiver);
/* Finishes the receiver's frequency and tunes the next; the next state. */
int _discover_continue(sbtvd_task_context* context, sbtvd_receiver* receiver);
int _add_provider(sbtvd_task_context* context);
int _get_receiver_interfaces(velk_receiver_interface*** records, int* count);

/* The change monitor (5901). */
void sbtvd_monitor_fired(sbtvd_task_context* context, sbtvd_timer_message* timer);

RUDA_EXTERN_C_END

#endif
