/* The middleware's manager: client events, the interface registry, the
 * properties, the providers and the directories of the running middleware. */
#ifndef RUDA_MANAGER_H
#define RUDA_MANAGER_H

#include "ruda_db.h"
#include "ruda_msg.h"
#include "velk_event.h"

RUDA_EXTERN_C_BEGIN

/* Copies the event (size bytes of it, at most the record) and queues it for
 * the dispatcher thread, which calls every callback of its id in registration
 * order. The sender never waits for a callback. */
int ruda_manager_dispatch_client_event(const velk_event_data* event, size_t size);

/* Waits until every event queued before the call has been dispatched;
 * RUDA_ERROR_TIMEOUT after the given time. */
int ruda_manager_wait_client_events(unsigned milliseconds);

/* Keeps the record under the interface id (enum velk_interface_id). The
 * manager owns it from then on and frees it at velk_deinit. */
int ruda_manager_register_interface(int id, void* record);
/* *records gets a new array (freed by the caller with ruda_mem_free) of the
 * records themselves, in registration order, and *count their number; none
 * registered: 0 with a null array and count 0. */
int ruda_manager_get_interfaces(int id, void*** records, int* count);

/* *text gets a new copy of the property's value; RUDA_ERROR_NOT_FOUND when
 * it is not set. */
int ruda_manager_get_property(int id, char** text);
/* Sets the property (null text: unsets it). When the value changes, each
 * listening task gets VELK_MSG_MANAGER_PROPERTY_CHANGED_EVENT. While the
 * middleware runs, properties are kept in its database. */
int ruda_manager_set_property(int id, const char* text);
/* The task is told of each change of the property; once per task. */
int ruda_manager_property_listener_add(int id, int task_id);
int ruda_manager_property_listener_remove(int id, int task_id);

/* *dir gets a new copy of the data or library directory given to velk_init;
 * RUDA_ERROR_NOT_FOUND while the middleware is not running. */
int ruda_manager_get_data_dir(char** dir);
int ruda_manager_get_lib_dir(char** dir);

/* A provider known to the manager (kept across runs in its database). */
#define RUDA_MANAGER_PROVIDER_NAME_SIZE 128
typedef struct ruda_manager_provider {
    int32_t type;     /* enum velk_provider_type */
    int32_t id;
    int32_t task_id;  /* of its provider interface; 0 when none is registered */
    int32_t active;   /* 1 between its start and stop reports */
    int32_t reserved;
    char name[RUDA_MANAGER_PROVIDER_NAME_SIZE];
} ruda_manager_provider;

/* Adds a provider with a new database in the data directory, whose tables
 * the provider's service-guide interface (of the same type) makes. */
int ruda_manager_add_provider(int type, const char* name, int* id, ruda_db_t** database);
/* *providers gets a new array of the known providers in the order they were
 * added; none: 0 with a null array and count 0. */
int ruda_manager_get_providers(ruda_manager_provider** providers, int* count);
/* The provider's record and its database (opened on first use; the manager
 * keeps it open until velk_deinit). Either output may be null. */
int ruda_manager_get_provider(int id, ruda_manager_provider* provider, ruda_db_t** database);
/* Named attributes of a provider, kept with it. flags is reserved, 0. */
int ruda_manager_set_provider_attribute(int id, const char* name, const char* value, int flags);
int ruda_manager_get_provider_attribute(int id, const char* name, char** value);

/* The number of receivers reported present and not removed since velk_init. */
int ruda_manager_get_frontend_count(int* count);

/* Reports to the manager (task 1) that a caller waits for: register the
 * expectation before sending the request, then wait. The first report of the
 * id for which match answers non-zero (a null match takes any) goes to the
 * waiter instead of being freed by the manager, after the manager's own
 * handling of it. */
typedef struct ruda_manager_expectation ruda_manager_expectation;
typedef int (*ruda_manager_report_match)(const ruda_message* report, void* user);
int ruda_manager_expect_report(int message_id, ruda_manager_report_match match, void* user,
                               ruda_manager_expectation** expectation);
/* Waits for the report (the caller frees it); RUDA_ERROR_TIMEOUT when none
 * came. Frees the expectation in either case. */
int ruda_manager_wait_report(ruda_manager_expectation* expectation, unsigned milliseconds, ruda_message** report);

RUDA_EXTERN_C_END

#endif
