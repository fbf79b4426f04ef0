// Fuzz target for the SDP reader: load, walk every descriptor, read media.
#include <cstdint>

#include "ruda_debug.h"
#include "ruda_sdp.h"

// Runs the reader's calls over one description and ignores their results, since what counts is
// that they survive any input. The descriptor walk comes first, the media lookups use the same
// document, and it is released last.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        ruda_debug_set_level(0);
        return true;
    }();
    (void)quiet;
    ruda_sdp_document_t document{};
    if (ruda_sdp_load_string(&document, reinterpret_cast<const char*>(data), size) != RUDA_OK)
        return 0;
    // Values in the input can be longer than these buffers, so each call is given the size.
    char value[64], encoding[16], address[48], port[8];
    while (ruda_sdp_descriptor_next(&document) == RUDA_OK) {
        int payloadType = 0, clockRate = 0;
        ruda_sdp_attribute_is(&document, "fmtp");
        ruda_sdp_attribute_get_value(&document, value, sizeof value);
        ruda_sdp_attribute_get_rtpmap_info(&document, &payloadType, encoding, sizeof encoding, &clockRate);
    }
    for (int kind = 0; kind <= 3; ++kind) {
        for (int index = 0; index < 3; ++index)
            ruda_sdp_get_media_info(&document, kind, address, sizeof address, port, sizeof port, index);
    }
    ruda_sdp_release_document(&document);
    return 0;
}
