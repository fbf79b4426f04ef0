/*
 * Turns the raw event record into strings, vectors and plain values that the listeners can keep.
 * The payload is a union, and no reader checks the event id, so the caller must pick the reader
 * that fits it, as Device::dispatch does. Texts and lists are copied through shared helpers that
 * stop at the end of their field or array.
 */
#include "DeviceEvent.h"

#include <algorithm>
#include <cstring>

#include "velk_event.h"

namespace {

// A text that ends at its first zero or at the end of its field.
std::string fieldText(const char* field, size_t size)
{
    // strnlen stops at size, so a field filled to its last byte without a zero yields exactly size
    // characters and nothing beyond it is read.
    return std::string(field, strnlen(field, size));
}

WifiApInfo network(const velk_wifi_ap_record& record)
{
    WifiApInfo info;
    info.ssid = fieldText(record.name, sizeof record.name);
    info.firstValue = record.first_value;
    info.encryptionMethod = record.encryption_method;
    info.thirdValue = record.third_value;
    info.fourthValue = record.fourth_value;
    return info;
}

// Room is the capacity of the array in the record. With a count of 100 and room for 10, ten
// entries are read; a count of 0 gives an empty list.
std::vector<WifiApInfo> networkList(const velk_wifi_ap_record* records, uint32_t count, uint32_t room)
{
    std::vector<WifiApInfo> list;
    for (uint32_t i = 0; i < std::min(count, room); ++i)
        list.push_back(network(records[i]));
    return list;
}

}

namespace DeviceEvent {

bool success(const velk_event_data& event)
{
    return event.u.result == 1;
}

WifiServiceDiscoveryMethod discoveryMethod(const velk_event_data& event)
{
    return event.u.discovery.method;
}

std::string discoveryServiceType(const velk_event_data& event)
{
    return fieldText(event.u.discovery.service_type, sizeof event.u.discovery.service_type);
}

std::vector<WifiApInfo> networks(const velk_event_data& event)
{
    return networkList(event.u.networks.networks, event.u.networks.count, VELK_EVENT_MAX_NETWORKS);
}

Configuration configuration(const velk_event_data& event)
{
    const velk_event_wifi_configuration& record = event.u.configuration;
    Configuration configuration;
    configuration.mode = record.mode;
    configuration.ssid = fieldText(record.ssid, sizeof record.ssid);
    configuration.method = record.encryption_method;
    configuration.networks = networkList(record.networks, record.count, VELK_EVENT_MAX_CONFIGURATION_NETWORKS);
    return configuration;
}

FirmwareVersion firmwareVersion(const velk_event_data& event)
{
    const velk_event_firmware_version& record = event.u.firmware;
    FirmwareVersion version;
    version.first = fieldText(record.first, sizeof record.first);
    version.value = record.value;
    version.second = fieldText(record.second, sizeof record.second);
    return version;
}

std::vector<ReceiverInfo> receivers(const velk_event_data& event)
{
    const velk_event_receivers& record = event.u.receivers;
    std::vector<ReceiverInfo> list;
    // The explicit uint32_t lets the count and the limit be compared even if their types differ.
    for (uint32_t i = 0; i < std::min<uint32_t>(record.count, VELK_EVENT_MAX_RECEIVERS); ++i) {
        const velk_receiver_record& entry = record.receivers[i];
        ReceiverInfo info;
        // The value is not checked, so a type without an enumerator passes through and listeners
        // must cope with it.
        info.type = static_cast<ReceiverType>(entry.type);
        info.name = fieldText(entry.name, sizeof entry.name);
        info.number = entry.number;
        info.current = entry.current == 1;
        list.push_back(info);
    }
    return list;
}

}
