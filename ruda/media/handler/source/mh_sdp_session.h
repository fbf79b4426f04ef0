// What the SDP element makes of a session description, read without opening
// anything: the address, data type, clock rate and fmtp text of its audio and
// video medium.
#pragma once

#include <cstdint>

#include "ruda_mhcontrol.h"
#include "ruda_sdp.h"

namespace mh {

struct SdpMedium {
    // Listed, not disabled, with an address and an "rtpmap" the reader took.
    bool usable = false;
    char address[MH_ADDRESS_SIZE] = "";
    char port[MH_PORT_SIZE] = "";
    uint32_t datatype = 0;
    uint32_t clockRate = 0;
    // The medium's first fmtp value, handed to the pipelines when present.
    bool hasFmtp = false;
    char fmtp[MH_TEXT_SIZE] = "";
};

struct SdpSession {
    // A key stream ("stkmstream") is named: every medium is encrypted.
    bool isProtected = false;
    SdpMedium audio;
    SdpMedium video;
};

// Reads a loaded description, audio first: a medium's data type and fmtp mode
// carry over to the video medium when it names neither (as the element has
// always done). Moves the document's position.
void readSdpSession(ruda_sdp_document_t* document, SdpSession* session);

}
