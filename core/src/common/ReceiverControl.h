#pragma once

#include <string>

#include "DeviceControlTypes.h"

// Requests to the receivers of one device. Each answers whether the
// middleware accepted it; the result comes later to the listener given when
// the control was opened.
// Smallest body until the engine's device layer lands: every request is refused.
class ReceiverControl {
public:
    explicit ReceiverControl(void* device) : _device(device) {}
    ~ReceiverControl() {}

    bool setAddress(std::string address, int port) { return false; }
    bool listReceivers() { return false; }
    bool selectReceiver(ReceiverType type, std::string name, unsigned int number) { return false; }
    bool resetReceiversToDefaults() { return false; }

private:
    void* _device;
};
