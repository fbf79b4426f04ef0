#include "ruda_ts.h"

namespace {

constexpr size_t kUnits[] = {188, 192, 204};

}

extern "C" int ruda_ts_find_sync(const uint8_t* bytes, size_t length, size_t* at, size_t* unit)
{
    size_t undecided = length;
    for (size_t start = 0; bytes && start < length; ++start) {
        if (bytes[start] != 0x47)
            continue;
        bool waiting = false;
        for (size_t size : kUnits) {
            size_t last = start + (RUDA_TS_SYNC_RUN - 1) * size;
            bool run = true;
            for (size_t next = start + size; run && next <= last && next < length; next += size)
                run = bytes[next] == 0x47;
            if (run && last < length) {
                if (at)
                    *at = start;
                if (unit)
                    *unit = size;
                return 1;
            }
            // A run cut short by the end of the bytes may still be confirmed;
            // a longer unit is not taken before a shorter one is ruled out, so
            // the answer does not depend on how the bytes were cut.
            if (run) {
                waiting = true;
                break;
            }
        }
        if (waiting && undecided == length)
            undecided = start;
    }
    if (at)
        *at = undecided;
    if (unit)
        *unit = 0;
    return 0;
}
