/* Client events: callbacks registered per event id, called on the
 * middleware's dispatcher thread. */
#ifndef VELK_CALLBACK_H
#define VELK_CALLBACK_H

#include "velk_event.h"

RUDA_EXTERN_C_BEGIN

typedef void (*velk_callback)(velk_event_data* event, void* user);

/* An entry of a registration table. */
typedef struct velk_callback_entry {
    int event_id;
    velk_callback callback;
} velk_callback_entry;

/* Registers callback for the event id. The handle is not used; the same
 * callback may be registered several times, each with its own user value. */
int velk_callback_add(velk_handle handle, int event_id, velk_callback callback, void* user);
/* Removes the registration of callback with that user value. When it returns,
 * the callback is no longer running for it on another thread and will not be
 * called for it again. RUDA_ERROR_NOT_FOUND when there is no such entry. */
int velk_callback_remove(velk_handle handle, int event_id, velk_callback callback, void* user);

RUDA_EXTERN_C_END

#endif
