/*
 * Builds request payloads and sends them, keeping the expected answers in Device in step with what
 * the middleware accepted.
 */
#include "DeviceRequest.h"

#include <algorithm>
#include <cstring>

#include "Device.h"
#include "ruda_mem.h"
#include "velk_device.h"

void* deviceRequestPayload(int type)
{
    return ruda_mem_calloc(velk_device_request_payload_size(type));
}

void deviceCopyText(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

void* deviceAddressPayload(const std::string& address, int port)
{
    auto* payload = static_cast<velk_device_address_request*>(deviceRequestPayload(VELK_DEVICE_REQUEST_SET_ADDRESS));
    if (!payload)
        return nullptr;
    deviceCopyText(payload->address, sizeof payload->address, address);
    // Keeps the low 16 bits: 70000 becomes 4464 and -1 becomes 65535.
    payload->port = static_cast<uint16_t>(port & 0xFFFF);
    return payload;
}

// The caller gives up the payload in every case and must not free it, even when false is returned.
bool deviceRequest(void* device, int type, void* payload, DeviceRequester requester)
{
    if (!device) {
        ruda_mem_free(payload);
        return false;
    }
    Device::expectAnswer(device, type, requester);
    // Here 1 means refused; any other result counts as accepted.
    if (velk_device_execute_request(static_cast<velk_device*>(device), type, payload) == 1) {
        Device::withdrawAnswer(device, type, requester);
        return false;
    }
    return true;
}
