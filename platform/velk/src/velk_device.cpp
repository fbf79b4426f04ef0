/*
 * Keeps a list of simulated devices in memory and answers the requests sent to them with events. A
 * caller adds a device with a mask of supported requests and can then set, per request type, a
 * refusal, silence or a fixed answer. Executing a request checks the device, the type and the
 * mask, records the payload, picks the set or default answer and hands it to the client event
 * dispatcher. One mutex guards the list and the id counter, and is released before the event is
 * posted.
 */
#include "velk_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "velk_fake_device.h"

namespace {

constexpr int kFirstRequest = VELK_DEVICE_REQUEST_SET_ADDRESS;
constexpr int kLastRequest = VELK_DEVICE_REQUEST_RESET_RECEIVERS;
// Request type n is answered by event n + 41 (1 -> 42, 13 -> 54).
constexpr int kAnswerOffset = VELK_EVENT_DEVICE_ADDRESS_SET - VELK_DEVICE_REQUEST_SET_ADDRESS;

// What one device does with one request type; a fresh entry accepts the request and sends the
// default answer.
struct RequestState {
    bool refused = false;
    bool silent = false;
    bool answerSet = false;
    velk_event_data answer{};
    std::vector<unsigned char> lastPayload;
    int accepted = 0;
};

struct FakeDevice {
    int id;
    std::string name;
    // Bit n stands for request type n, so type 3 is 0x8.
    uint32_t supported;
    std::map<int, RequestState> requests;
};

std::mutex g_mutex;
std::vector<FakeDevice> g_devices;
// Not reset when the devices are cleared, so an id from before a clear does not match a device
// added later.
int g_nextId = 1;

// Call with g_mutex held; the pointer leads into g_devices, and an add or clear can invalidate it.
FakeDevice* findDevice(int id)
{
    for (FakeDevice& device : g_devices) {
        if (device.id == id)
            return &device;
    }
    return nullptr;
}

// Keeps type within 1 to 13, so that 1u << type stays inside the 32-bit mask of supported
// requests.
bool validType(int type)
{
    return type >= kFirstRequest && type <= kLastRequest;
}

void fillNetwork(velk_wifi_ap_record* record, const char* name, int32_t method)
{
    std::strncpy(record->name, name, sizeof record->name);
    record->first_value = 60;
    record->encryption_method = method;
    record->third_value = 6;
    record->fourth_value = 0;
}

void fillReceiver(velk_receiver_record* record, const char* name, uint32_t number, bool current)
{
    record->type = 5; // ISDB-T
    std::snprintf(record->name, sizeof record->name, "%s", name);
    record->number = number;
    record->current = current ? 1 : 0;
}

// Builds the answer used when none was set, from an all-zero event, so fields that a case leaves
// out read as 0.
velk_event_data defaultAnswer(int type)
{
    velk_event_data event{};
    event.id = type + kAnswerOffset;
    switch (event.id) {
    case VELK_EVENT_WIFI_SERVICE_DISCOVERY_INFO:
        event.u.discovery.method = 1;
        std::snprintf(event.u.discovery.service_type, sizeof event.u.discovery.service_type, "_tvreceiver._tcp");
        break;
    case VELK_EVENT_WIFI_NETWORKS_LIST:
        event.u.networks.count = 2;
        fillNetwork(&event.u.networks.networks[0], "HomeNet", 3);
        fillNetwork(&event.u.networks.networks[1], "CafeWiFi", 0);
        break;
    case VELK_EVENT_WIFI_CONFIGURATION:
        event.u.configuration.mode = 1;
        std::strncpy(event.u.configuration.ssid, "HomeNet", sizeof event.u.configuration.ssid);
        event.u.configuration.encryption_method = 3;
        event.u.configuration.count = 2;
        fillNetwork(&event.u.configuration.networks[0], "HomeNet", 3);
        fillNetwork(&event.u.configuration.networks[1], "CafeWiFi", 0);
        break;
    case VELK_EVENT_FIRMWARE_VERSION:
        std::snprintf(event.u.firmware.first, sizeof event.u.firmware.first, "1.0.0");
        std::snprintf(event.u.firmware.second, sizeof event.u.firmware.second, "virtual");
        event.u.firmware.value = 1;
        break;
    case VELK_EVENT_RECEIVERS_LIST:
        event.u.receivers.count = 2;
        fillReceiver(&event.u.receivers.receivers[0], "Virtual ISDB-T", 0, true);
        fillReceiver(&event.u.receivers.receivers[1], "Virtual ISDB-T (second)", 1, false);
        break;
    default:
        event.u.result = 1;
        break;
    }
    return event;
}

}

extern "C" {

// How many bytes are read from a payload of this type; 0 means its contents are ignored. A
// non-null payload given to velk_device_execute_request must be at least this long.
size_t velk_device_request_payload_size(int type)
{
    switch (type) {
    case VELK_DEVICE_REQUEST_SET_ADDRESS:
        return sizeof(velk_device_address_request);
    case VELK_DEVICE_REQUEST_ADD_ACCESS_POINT:
        return sizeof(velk_wifi_access_point_request);
    case VELK_DEVICE_REQUEST_DELETE_ACCESS_POINT:
        return 32;
    case VELK_DEVICE_REQUEST_SET_IDLE_TIMEOUT:
    case VELK_DEVICE_REQUEST_SET_USB_NETWORK_MODE:
        return sizeof(int32_t);
    case VELK_DEVICE_REQUEST_UPLOAD_FIRMWARE:
        return 256;
    case VELK_DEVICE_REQUEST_SELECT_RECEIVER:
        return sizeof(velk_receiver_select_request);
    default:
        return 0;
    }
}

// Hands out a snapshot in one allocated block, which later adds and clears do not change.
int velk_device_get(velk_handle, velk_device** devices, int* count)
{
    if (!devices || !count)
        return VELK_ERROR_INVALID_ARGUMENT;
    *devices = nullptr;
    *count = 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_devices.empty())
        return VELK_ERROR_NO_ITEMS;
    auto* records = static_cast<velk_device*>(ruda_mem_calloc(g_devices.size() * sizeof(velk_device)));
    if (!records)
        return VELK_ERROR;
    for (size_t i = 0; i < g_devices.size(); ++i) {
        velk_device& record = records[i];
        record.id = g_devices[i].id;
        record.supported_requests = g_devices[i].supported;
        std::snprintf(record.name_storage, sizeof record.name_storage, "%s", g_devices[i].name.c_str());
        // Points into the same record, so the name lives as long as the array, and a record copied
        // by value still points at the original's storage.
        record.name = record.name_storage;
    }
    *devices = records;
    *count = static_cast<int>(g_devices.size());
    return VELK_OK;
}

int velk_device_supports_request_type(const velk_device* device, int type)
{
    if (!device || !validType(type))
        return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    const FakeDevice* known = findDevice(device->id);
    return known && (known->supported & (1u << type)) ? 1 : 0;
}

// Takes ownership of the payload: it is freed on each path, accepted or not, so the caller must
// not use it afterwards. A return of 1 means refused, with no event; VELK_OK means accepted, with
// the answer sent as an event unless the type is set silent.
int velk_device_execute_request(const velk_device* device, int type, void* payload)
{
    velk_event_data answer{};
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        FakeDevice* known = device ? findDevice(device->id) : nullptr;
        if (!known || !validType(type) || !(known->supported & (1u << type))) {
            ruda_debug_log("velk_device_execute_request: request %d refused: %s", type,
                           known ? "not supported" : "no such device");
            ruda_mem_free(payload);
            return 1;
        }
        RequestState& state = known->requests[type];
        if (state.refused) {
            ruda_mem_free(payload);
            return 1;
        }
        size_t size = velk_device_request_payload_size(type);
        const auto* bytes = static_cast<const unsigned char*>(payload);
        // A null payload makes an empty range: zero bytes are recorded and the request still
        // counts as accepted.
        state.lastPayload.assign(bytes, bytes ? bytes + size : bytes);
        state.accepted++;
        // Copied under the lock, because a clear can destroy state once the lock is released.
        answer = state.answerSet ? state.answer : defaultAnswer(type);
        if (state.silent) {
            ruda_mem_free(payload);
            return VELK_OK;
        }
    }
    ruda_mem_free(payload);
    // The dispatcher queues a copy and delivers it on its own thread, so this call can return
    // before any callback has run.
    ruda_manager_dispatch_client_event(&answer, sizeof answer);
    return VELK_OK;
}

int velk_fake_device_add(const char* name, uint32_t supported_requests)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeDevice device;
    device.id = g_nextId++;
    device.name = name ? name : "";
    device.supported = supported_requests;
    g_devices.push_back(device);
    return device.id;
}

void velk_fake_device_clear(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_devices.clear();
}

int velk_fake_device_set_refused(int id, int type, int refused)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeDevice* device = findDevice(id);
    if (!device || !validType(type))
        return RUDA_ERROR_INVALID_ARGUMENT;
    device->requests[type].refused = refused != 0;
    return RUDA_OK;
}

int velk_fake_device_set_silent(int id, int type, int silent)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeDevice* device = findDevice(id);
    if (!device || !validType(type))
        return RUDA_ERROR_INVALID_ARGUMENT;
    device->requests[type].silent = silent != 0;
    return RUDA_OK;
}

int velk_fake_device_set_answer(int id, int type, const velk_event_data* answer)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeDevice* device = findDevice(id);
    if (!device || !validType(type) || !answer)
        return RUDA_ERROR_INVALID_ARGUMENT;
    RequestState& state = device->requests[type];
    state.answer = *answer;
    // Replaces the caller's id, so the answer reaches the callbacks registered for this request's
    // event whatever id it carried.
    state.answer.id = type + kAnswerOffset;
    state.answerSet = true;
    return RUDA_OK;
}

// Returns how many requests of the type were accepted, silent ones included; 0 also stands for an
// unknown device or type.
int velk_fake_device_last_request(int id, int type, void* payload, size_t size)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeDevice* device = findDevice(id);
    if (!device || !validType(type))
        return 0;
    RequestState& state = device->requests[type];
    if (payload && size > 0) {
        // Gives a larger buffer a defined tail: a 4-byte payload in a 16-byte buffer is followed
        // by 12 zeros.
        std::memset(payload, 0, size);
        std::memcpy(payload, state.lastPayload.data(), std::min(size, state.lastPayload.size()));
    }
    return state.accepted;
}

}
