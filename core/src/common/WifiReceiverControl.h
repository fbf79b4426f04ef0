#pragma once

#include <string>

#include "DeviceTypes.h"

// Requests to a Wi-Fi receiver, opened through Device::openWifiReceiverControl.
// Each answers whether the middleware took the request; the result comes
// later to the control's WifiReceiverControlListener.
class WifiReceiverControl {
public:
    explicit WifiReceiverControl(void* device);
    ~WifiReceiverControl();

    bool setAddress(std::string address, int port);
    bool getServiceDiscoveryInfo();
    bool listNetworks();
    bool getConfiguration();
    bool addAccessPoint(std::string ssid, WifiEncryptionMethod method, std::string key);
    bool deleteAccessPoint(std::string ssid);
    bool setIdleTimeout(int timeout);
    bool setUsbNetworkModeEnabled(bool enabled);
    bool isFeatureSupported(WifiReceiverOptionalFeatures feature);

    WifiReceiverControl(const WifiReceiverControl&) = delete;
    WifiReceiverControl& operator=(const WifiReceiverControl&) = delete;

private:
    void* _device;
};
