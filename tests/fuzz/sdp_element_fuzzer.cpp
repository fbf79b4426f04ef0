// Fuzz target of the SDP element: what it reads of a description before it
// opens any socket (media, addresses, data types, clock rates, fmtp texts).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "mh_sdp_session.h"
#include "ruda_debug.h"
#include "ruda_sdp.h"

namespace {

// The element prints these into an "address port" text and copies the fmtp.
void checkTerminated(const mh::SdpMedium& medium)
{
    if (!std::memchr(medium.address, 0, sizeof medium.address) || !std::memchr(medium.port, 0, sizeof medium.port) ||
        !std::memchr(medium.fmtp, 0, sizeof medium.fmtp))
        std::abort();
}

}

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
    auto session = std::make_unique<mh::SdpSession>();
    mh::readSdpSession(&document, session.get());
    ruda_sdp_release_document(&document);
    checkTerminated(session->audio);
    checkTerminated(session->video);
    return 0;
}
