/*
 * Sends firmware queries and uploads to the device handle given at construction, both marked with
 * the firmware requester constant. An upload first fills a payload obtained for its request type;
 * a null handle, an empty path or a missing payload ends it with false before anything is sent.
 */
#include "FirmwareControl.h"

#include "DeviceRequest.h"
#include "velk_device.h"

FirmwareControl::FirmwareControl(void* device)
    : _device(device)
{
}

FirmwareControl::~FirmwareControl() = default;

bool FirmwareControl::getVersion()
{
    return deviceRequest(_device, VELK_DEVICE_REQUEST_GET_FIRMWARE_VERSION, nullptr, DEVICE_REQUESTER_FIRMWARE);
}

bool FirmwareControl::upload(std::string path)
{
    if (!_device || path.empty())
        return false;
    auto* payload = static_cast<char*>(deviceRequestPayload(VELK_DEVICE_REQUEST_UPLOAD_FIRMWARE));
    if (!payload)
        return false;
    deviceCopyText(payload, velk_device_request_payload_size(VELK_DEVICE_REQUEST_UPLOAD_FIRMWARE), path);
    return deviceRequest(_device, VELK_DEVICE_REQUEST_UPLOAD_FIRMWARE, payload, DEVICE_REQUESTER_FIRMWARE);
}
