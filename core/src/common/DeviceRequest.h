#pragma once

#include <cstddef>
#include <string>

// Helpers of the device controls: payload blocks and sending a request.

// Which control asked, so that an answer shared by several controls (the
// address set) reaches the one that asked.
enum DeviceRequester {
    DEVICE_REQUESTER_WIFI = 0,
    DEVICE_REQUESTER_RECEIVER = 1,
    DEVICE_REQUESTER_FIRMWARE = 2
};

// A zeroed payload block of the request type's size, from the middleware's allocator.
void* deviceRequestPayload(int type);
// Copies at most size bytes of the text into the field, zero-padded: a text
// that fills the field has no terminating zero.
void deviceCopyText(char* field, size_t size, const std::string& text);
// The address request payload (port cut to 16 bits).
void* deviceAddressPayload(const std::string& address, int port);
// Hands the request to the middleware, which takes the payload. The answer is
// expected for the device before the request leaves, so that it cannot
// arrive unclaimed; a refused request withdraws it. False when refused or
// without device.
bool deviceRequest(void* device, int type, void* payload, DeviceRequester requester);
