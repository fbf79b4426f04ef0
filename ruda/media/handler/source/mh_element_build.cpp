/*
 * Turns a kind's hooks and capability record into an element, and gives producer threads a
 * blocking way to output a packet.
 */
#include "mh_element_build.h"

#include "ruda_time.h"

namespace mh {

int buildElement(mh_element** out, mh_capabilities_function capabilities, const Hooks& hooks, void* state,
                 mh_open_params* params, mh_control_callbacks* callbacks)
{
    mh_capabilities record{};
    capabilities(&record);
    mediahandler_initparams* init = mediahandler_new_initparams();
    if (!init)
        return 1;
    // A pointer to a local is enough: mediahandler_create copies the record and its type arrays.
    init->capabilities = &record;
    init->start = hooks.start;
    init->stop = hooks.stop;
    init->close = hooks.close;
    init->data_received = hooks.dataReceived;
    init->add_stream = hooks.addStream;
    init->remove_stream = hooks.removeStream;
    init->data = state;
    int result = mediahandler_create(out, init, params, callbacks);
    mediahandler_delete_initparams(init);
    return result;
}

bool offerUntilDelivered(mh_element* element, mh_packet* packet, const volatile int* stop, unsigned retryMs)
{
    // A refused packet keeps its reference count, so it can be offered again; once the element is
    // stopped every offer fails, and only the flag ends the loop.
    while (element->output_to_next(element, packet) != 0) {
        if (*stop) {
            mediahandler_packet_release(packet);
            return false;
        }
        ruda_time_sleep(retryMs);
        // Checked again so that a stop during the sleep prevents another offer.
        if (*stop) {
            mediahandler_packet_release(packet);
            return false;
        }
    }
    return true;
}

}
