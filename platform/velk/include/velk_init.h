/* Starting and stopping the middleware. */
#ifndef VELK_INIT_H
#define VELK_INIT_H

#include "velk_callback.h"

RUDA_EXTERN_C_BEGIN

/* Who starts the middleware. */
typedef struct velk_client_info {
    int32_t version;
    const char* name;
} velk_client_info;

/* Starts the middleware over its data directory (created when missing) and
 * library directory: opens the manager's database, starts the manager task,
 * loads every middleware plug-in of the library directory (".so" files that
 * export ruda_init, whose ruda_init runs once per start), registers the
 * client's callbacks of the event table, and only then asks the providers to
 * start. Events for the table are held until velk_allow_updates. flags is reserved, 0. RUDA_ERROR when the middleware runs already or
 * the data directory cannot be used. */
int velk_init(velk_handle* handle, int flags, const char* data_dir, const char* lib_dir,
              const velk_callback_entry* events, int event_count, const velk_client_info* client);
/* Stops the providers (each within 5 s), removes the client's callbacks,
 * stops the manager and closes its databases. The interface records are
 * freed; the plug-ins stay loaded, and a later velk_init runs their ruda_init
 * again. */
int velk_deinit(velk_handle handle);
/* The client is ready for its events: the callbacks of the table given to
 * velk_init hear nothing until this call, and then every event held for them,
 * in order, before any later one. */
int velk_allow_updates(velk_handle handle);

RUDA_EXTERN_C_END

#endif
