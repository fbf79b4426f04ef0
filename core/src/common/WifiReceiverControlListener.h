#pragma once

#include <string>
#include <vector>

#include "DeviceControlTypes.h"

// Answers to a WifiReceiverControl's requests, on the middleware's callback
// thread while the device listener lock is held.
class WifiReceiverControlListener {
public:
    virtual ~WifiReceiverControlListener() {}
    virtual void notifyServiceDiscoveryInfo(WifiServiceDiscoveryMethod method, std::string serviceType) {}
    virtual void notifyAddressSet(bool success) {}
    virtual void notifyNetworksList(std::vector<WifiApInfo> networks) {}
    virtual void notifyConfiguration(WifiMode mode, std::string ssid, WifiEncryptionMethod method,
                                     std::vector<WifiApInfo> networks) {}
    virtual void notifyAccessPointAdded(bool success) {}
    virtual void notifyAccessPointDeleted(bool success) {}
    virtual void notifyIdleTimeoutSet(bool success) {}
    virtual void notifyUsbNetworkModeEnabled(bool success) {}
};
