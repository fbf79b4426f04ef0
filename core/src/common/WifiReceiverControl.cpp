/*
 * Turns the operations of a Wi-Fi receiver into device requests tagged DEVICE_REQUESTER_WIFI.
 * Operations without arguments pass a null payload; the others fill a payload made for their
 * request type and hand it to deviceRequest, whose answer is returned. Only isFeatureSupported
 * asks the middleware directly and sends nothing.
 */
#include "WifiReceiverControl.h"

#include <cstring>

#include "DeviceRequest.h"
#include "velk_device.h"

WifiReceiverControl::WifiReceiverControl(void* device)
    : _device(device)
{
}

WifiReceiverControl::~WifiReceiverControl() = default;

bool WifiReceiverControl::setAddress(std::string address, int port)
{
    // Checked before the payload is built, so a refused call leaves nothing behind.
    if (!_device || address.empty())
        return false;
    return deviceRequest(_device, VELK_DEVICE_REQUEST_SET_ADDRESS, deviceAddressPayload(address, port),
                         DEVICE_REQUESTER_WIFI);
}

bool WifiReceiverControl::getServiceDiscoveryInfo()
{
    return deviceRequest(_device, VELK_DEVICE_REQUEST_GET_SERVICE_DISCOVERY_INFO, nullptr, DEVICE_REQUESTER_WIFI);
}

bool WifiReceiverControl::listNetworks()
{
    return deviceRequest(_device, VELK_DEVICE_REQUEST_LIST_NETWORKS, nullptr, DEVICE_REQUESTER_WIFI);
}

bool WifiReceiverControl::getConfiguration()
{
    return deviceRequest(_device, VELK_DEVICE_REQUEST_GET_CONFIGURATION, nullptr, DEVICE_REQUESTER_WIFI);
}

bool WifiReceiverControl::addAccessPoint(std::string ssid, WifiEncryptionMethod method, std::string key)
{
    if (!_device || ssid.empty())
        return false;
    auto* payload =
        static_cast<velk_wifi_access_point_request*>(deviceRequestPayload(VELK_DEVICE_REQUEST_ADD_ACCESS_POINT));
    if (!payload)
        return false;
    // Each copy is given the size of its own target field as the limit.
    deviceCopyText(payload->ssid, sizeof payload->ssid, ssid);
    payload->encryption_method = method;
    deviceCopyText(payload->key, sizeof payload->key, key);
    // Nothing here frees or touches the payload after this call, whether the request is accepted
    // or not.
    return deviceRequest(_device, VELK_DEVICE_REQUEST_ADD_ACCESS_POINT, payload, DEVICE_REQUESTER_WIFI);
}

bool WifiReceiverControl::deleteAccessPoint(std::string ssid)
{
    if (!_device || ssid.empty())
        return false;
    auto* payload = static_cast<char*>(deviceRequestPayload(VELK_DEVICE_REQUEST_DELETE_ACCESS_POINT));
    if (!payload)
        return false;
    // This payload is a plain character buffer, so its size has to be asked for: sizeof would give
    // the size of the pointer.
    deviceCopyText(payload, velk_device_request_payload_size(VELK_DEVICE_REQUEST_DELETE_ACCESS_POINT), ssid);
    return deviceRequest(_device, VELK_DEVICE_REQUEST_DELETE_ACCESS_POINT, payload, DEVICE_REQUESTER_WIFI);
}

bool WifiReceiverControl::setIdleTimeout(int timeout)
{
    if (!_device)
        return false;
    // The payload is one 32-bit integer, and the timeout goes in unchanged.
    auto* payload = static_cast<int32_t*>(deviceRequestPayload(VELK_DEVICE_REQUEST_SET_IDLE_TIMEOUT));
    if (!payload)
        return false;
    *payload = timeout;
    return deviceRequest(_device, VELK_DEVICE_REQUEST_SET_IDLE_TIMEOUT, payload, DEVICE_REQUESTER_WIFI);
}

bool WifiReceiverControl::setUsbNetworkModeEnabled(bool enabled)
{
    if (!_device)
        return false;
    auto* payload = static_cast<int32_t*>(deviceRequestPayload(VELK_DEVICE_REQUEST_SET_USB_NETWORK_MODE));
    if (!payload)
        return false;
    *payload = enabled ? 1 : 0;
    return deviceRequest(_device, VELK_DEVICE_REQUEST_SET_USB_NETWORK_MODE, payload, DEVICE_REQUESTER_WIFI);
}

bool WifiReceiverControl::isFeatureSupported(WifiReceiverOptionalFeatures feature)
{
    if (!_device)
        return false;
    auto* device = static_cast<velk_device*>(_device);
    // A feature is judged by one request type: managed mode counts as supported when the device
    // can list networks. Only an answer of exactly 1 counts, so any other value, like an unlisted
    // feature, gives false.
    switch (feature) {
    case WIFI_FEATURE_MANAGED_MODE:
        return velk_device_supports_request_type(device, VELK_DEVICE_REQUEST_LIST_NETWORKS) == 1;
    case WIFI_FEATURE_USB_NETWORK_MODE:
        return velk_device_supports_request_type(device, VELK_DEVICE_REQUEST_SET_USB_NETWORK_MODE) == 1;
    default:
        return false;
    }
}
