// Making an element of one of the pipeline's own kinds.
#pragma once

#include "mediahandler.h"

namespace mh {

struct Hooks {
    mh_start_hook start = nullptr;
    mh_stop_hook stop = nullptr;
    mh_close_hook close = nullptr;
    mh_data_received_hook dataReceived = nullptr;
    mh_add_stream_hook addStream = nullptr;
    mh_remove_stream_hook removeStream = nullptr;
};

// Builds the element over the kind's capability record with the hooks and the
// state; 1 (and nothing made) on failure.
int buildElement(mh_element** out, mh_capabilities_function capabilities, const Hooks& hooks, void* state,
                 mh_open_params* params, mh_control_callbacks* callbacks);

// Offers a packet until it is delivered: every retryMs while the flag stays
// clear. false when the flag ended the wait; the packet was released then.
bool offerUntilDelivered(mh_element* element, mh_packet* packet, const volatile int* stop, unsigned retryMs);

}
