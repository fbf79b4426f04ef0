// Feeds arbitrary bytes to the reader of OAuth 2.0 token answers (JSON or
// form-encoded).
#include <cstddef>
#include <cstdint>
#include <string>

#include "CeOauth2.h"
#include "ruda_debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CeOauth2* client = [] {
        ruda_debug_set_level(0);
        return CeOauth2::getInstance("fuzz", "fuzz", CeOauth2ServiceParameters{}, false, false);
    }();
    client->oauthResponseOK(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
