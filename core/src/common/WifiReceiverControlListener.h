#pragma once

#include <string>
#include <vector>

#include "DeviceTypes.h"
#include "WifiApInfo.h"

// Answers to a Wi-Fi receiver control's requests, on the middleware's callback
// thread with the device listener lock held: do not open or close controls of
// another thread and wait for it from here.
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
