#pragma once

#include <string>
#include <vector>

#include "ReceiverInfo.h"
#include "WifiApInfo.h"

struct velk_event_data;

// Readers of the device events in the middleware's client-event record. The
// record comes from outside: counts are bounded by what fits the record and
// texts by their fields.
namespace DeviceEvent {

// The result word of the plain answers: true exactly for 1.
bool success(const velk_event_data& event);
// Event 43: the discovery method and the service type.
WifiServiceDiscoveryMethod discoveryMethod(const velk_event_data& event);
std::string discoveryServiceType(const velk_event_data& event);
// Event 44.
std::vector<WifiApInfo> networks(const velk_event_data& event);
// Event 45.
struct Configuration {
    WifiMode mode = 0;
    std::string ssid;
    WifiEncryptionMethod method = 0;
    std::vector<WifiApInfo> networks;
};
Configuration configuration(const velk_event_data& event);
// Event 50.
struct FirmwareVersion {
    std::string first;
    int value = 0;
    std::string second;
};
FirmwareVersion firmwareVersion(const velk_event_data& event);
// Event 52.
std::vector<ReceiverInfo> receivers(const velk_event_data& event);

}
