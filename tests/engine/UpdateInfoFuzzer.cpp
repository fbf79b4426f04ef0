// Feeds arbitrary bytes to the parser of the update server's description.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Update.h"
#include "ruda_debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (ruda_debug_set_level(0), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const VersionInfo& info : Update::parseInfo(text))
        (void)info.link.size();
    Update::getHeaderString({text}, "Content-Length");
    return 0;
}
