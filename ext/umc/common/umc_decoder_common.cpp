/*
 * Reads the session parameter from the middleware's properties and turns a decoder's counters and
 * errors into log lines. The two functions share no state.
 */
#include "umc_decoder_common.h"

#include <cstdlib>

#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "velk_property.h"

namespace umccommon {

int sessionParameter()
{
    char* text = nullptr;
    if (ruda_manager_get_property(VELK_PROPERTY_UMC_SESSION_PARAMETER, &text) != RUDA_OK || !text)
        return 0;
    // Base 10 parsing stops at the first non-digit: "12ab" gives 12, and text without leading
    // digits gives 0, the same as an unset property.
    int value = static_cast<int>(std::strtol(text, nullptr, 10));
    ruda_mem_free(text);
    return value;
}

void logDiagnostics(umc_session* decoder, const char* who)
{
    if (!decoder || !(ruda_debug_get_level() & RUDA_DEBUG_VERBOSE))
        return;
    const uint64_t* values = nullptr;
    int count = 0;
    // Only the count is used; each line's text is fetched by index.
    umc_session_get_counters(decoder, &values, &count);
    for (int i = 0; i < count; ++i) {
        const char* text = nullptr;
        if (umc_session_get_counterstring(decoder, &text, i) == 1 && text)
            ruda_debug_log_category(RUDA_DEBUG_VERBOSE, "%s: %s", who, text);
    }
    umc_session_get_errors(decoder, &values, &count);
    for (int i = 0; i < count; ++i) {
        const char* text = nullptr;
        if (umc_session_get_errorstring(decoder, &text, i) == 1 && text)
            ruda_debug_log_category(RUDA_DEBUG_VERBOSE, "%s: error %s", who, text);
    }
}

}
