/*
 * Turns receiver commands into device requests, each marked as coming from the receiver requester.
 * The result is false for refused arguments, otherwise whatever deviceRequest() answers; the
 * device handle is only borrowed.
 */
#include "ReceiverControl.h"

#include "DeviceRequest.h"
#include "velk_device.h"

ReceiverControl::ReceiverControl(void* device)
    : _device(device)
{
}

ReceiverControl::~ReceiverControl() = default;

bool ReceiverControl::setAddress(std::string address, int port)
{
    if (!_device || address.empty())
        return false;
    return deviceRequest(_device, VELK_DEVICE_REQUEST_SET_ADDRESS, deviceAddressPayload(address, port),
                         DEVICE_REQUESTER_RECEIVER);
}

bool ReceiverControl::listReceivers()
{
    return deviceRequest(_device, VELK_DEVICE_REQUEST_LIST_RECEIVERS, nullptr, DEVICE_REQUESTER_RECEIVER);
}

bool ReceiverControl::selectReceiver(ReceiverType type, std::string name, unsigned int number)
{
    // Checked before the payload is obtained, so none is created for a request that will not be
    // sent.
    if (!_device || type == RECEIVER_TYPE_UNKNOWN)
        return false;
    auto* payload =
        static_cast<velk_receiver_select_request*>(deviceRequestPayload(VELK_DEVICE_REQUEST_SELECT_RECEIVER));
    if (!payload)
        return false;
    payload->type = type;
    // The limit passed is the size of the request's own name field, not the length of the caller's
    // string.
    deviceCopyText(payload->name, sizeof payload->name, name);
    payload->number = number;
    return deviceRequest(_device, VELK_DEVICE_REQUEST_SELECT_RECEIVER, payload, DEVICE_REQUESTER_RECEIVER);
}

bool ReceiverControl::resetReceiversToDefaults()
{
    return deviceRequest(_device, VELK_DEVICE_REQUEST_RESET_RECEIVERS, nullptr, DEVICE_REQUESTER_RECEIVER);
}
