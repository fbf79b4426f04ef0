// Fuzz target of the scan configuration and location files: the first byte
// chooses which reader gets the rest as the file's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ScanConfigurationParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        for (const std::string& language : ScanConfigurationParser::parseLanguages(text)) {
            if (language.size() > ScanConfigurationParser::kReadLimit)
                std::abort();
        }
        return 0;
    }
    ScanConfigurationParser::Location location = ScanConfigurationParser::parseLocation(text);
    if (location.configuration.count < 0 || location.configuration.count > VELK_SCAN_CONFIGURATION_ENTRIES)
        std::abort();
    return 0;
}
