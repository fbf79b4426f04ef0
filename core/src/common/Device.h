#pragma once

#include <string>

class ReceiverControl;
class ReceiverControlListener;
class WifiReceiverControl;
class WifiReceiverControlListener;

// One middleware device record and the controls open on it.
// Smallest body until the engine's device layer lands: no control opens.
class Device {
public:
    explicit Device(void* device) : _device(device) {}
    ~Device() {}

    std::string getName() { return std::string(); }
    WifiReceiverControl* openWifiReceiverControl(WifiReceiverControlListener* listener) { return nullptr; }
    ReceiverControl* openReceiverControl(ReceiverControlListener* listener) { return nullptr; }
    void closeWifiReceiverControl(WifiReceiverControl* control) {}
    void closeReceiverControl(ReceiverControl* control) {}

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

private:
    void* _device;
};
