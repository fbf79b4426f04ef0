#pragma once

#include <string>

#include "DeviceControlTypes.h"

// Requests to the Wi-Fi receiver of one device. Each answers whether the
// middleware accepted it; the result comes later to the listener given when
// the control was opened.
// Smallest body until the engine's device layer lands: every request is refused.
class WifiReceiverControl {
public:
    explicit WifiReceiverControl(void* device) : _device(device) {}
    ~WifiReceiverControl() {}

    bool setAddress(std::string address, int port) { return false; }
    bool getServiceDiscoveryInfo() { return false; }
    bool listNetworks() { return false; }
    bool getConfiguration() { return false; }
    bool addAccessPoint(std::string ssid, WifiEncryptionMethod method, std::string key) { return false; }
    bool deleteAccessPoint(std::string ssid) { return false; }
    bool setIdleTimeout(int timeout) { return false; }
    bool setUsbNetworkModeEnabled(bool enabled) { return false; }
    bool isFeatureSupported(WifiReceiverOptionalFeatures feature) { return false; }

private:
    void* _device;
};
