// Feeds arbitrary client-event records to the readers of device events.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DeviceEvent.h"
#include "velk_event.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The record starts zeroed and takes at most its own size of input, so a short input leaves
    // zeros behind it and a longer one is cut.
    velk_event_data event{};
    std::memcpy(&event, data, std::min(size, sizeof event));
    size_t total = 0;
    total += DeviceEvent::success(event);
    total += DeviceEvent::discoveryServiceType(event).size();
    total += DeviceEvent::networks(event).size();
    total += DeviceEvent::configuration(event).networks.size();
    total += DeviceEvent::firmwareVersion(event).second.size();
    total += DeviceEvent::receivers(event).size();
    // Both arms give 0; the comparison only keeps the total in use.
    return total > 0 ? 0 : 0;
}
