#pragma once

#include <string>

#include "DeviceTypes.h"

// Requests that choose among the receivers a device offers, opened through
// Device::openReceiverControl; results come to its ReceiverControlListener.
class ReceiverControl {
public:
    explicit ReceiverControl(void* device);
    ~ReceiverControl();

    bool setAddress(std::string address, int port);
    bool listReceivers();
    bool selectReceiver(ReceiverType type, std::string name, unsigned int number);
    bool resetReceiversToDefaults();

    ReceiverControl(const ReceiverControl&) = delete;
    ReceiverControl& operator=(const ReceiverControl&) = delete;

private:
    void* _device;
};
