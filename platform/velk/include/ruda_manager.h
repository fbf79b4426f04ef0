/* The middleware's manager. */
#ifndef RUDA_MANAGER_H
#define RUDA_MANAGER_H

#include "velk_event.h"

RUDA_EXTERN_C_BEGIN

/* Copies the event (size bytes of it, at most the record) and queues it for
 * the dispatcher thread, which calls every callback of its id in registration
 * order. The sender never waits for a callback. */
int ruda_manager_dispatch_client_event(const velk_event_data* event, size_t size);

/* Waits until every event queued before the call has been dispatched;
 * RUDA_ERROR_TIMEOUT after the given time. */
int ruda_manager_wait_client_events(unsigned milliseconds);

RUDA_EXTERN_C_END

#endif
