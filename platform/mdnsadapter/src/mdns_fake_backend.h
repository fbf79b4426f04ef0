// The fake announcer's side of the four adapter calls (mdns_fake_announcer.cpp).
#pragma once

#include "mdnsadapter.h"

bool mdnsFakeInUse();
int mdnsFakeInitialize(mdns_service_added_callback added, mdns_service_removed_callback removed, void* context);
int mdnsFakeStart(const char* serviceType);
int mdnsFakeStop();
int mdnsFakeDeinitialize();

// True on a thread while it runs an adapter callback; the four calls refuse
// there, since stopping would wait for the callback itself.
extern thread_local bool mdnsInCallback;
