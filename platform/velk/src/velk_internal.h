// Shared between the Velk API's modules inside the middleware.
#pragma once

#include "velk_callback.h"

namespace velk_internal {

// A client's callbacks (registered by velk_init from its table) hear nothing
// until the client allows updates; what comes meanwhile is held for them and
// delivered, in order, before anything later.
int addClientCallback(const void* client, int eventId, velk_callback callback);
void allowClient(const void* client);
// Drops what is still held for the client; its callbacks must be removed first.
void forgetClient(const void* client);
// Ends the callback delivery thread after what is queued (velk_deinit); the
// next event starts it again.
void stopCallbackThread();

// Frees the data of every provider mounted in this session (velk_deinit).
void releaseMountedProviders();

}
