#pragma once

#include <vector>

#include "DeviceControlTypes.h"

// Answers to a ReceiverControl's requests, on the middleware's callback
// thread while the device listener lock is held.
class ReceiverControlListener {
public:
    virtual ~ReceiverControlListener() {}
    virtual void notifyReceiversList(std::vector<ReceiverInfo> receivers) {}
    virtual void notifyReceiverSelected(bool success) {}
    virtual void notifyReceiverDefaultsSet(bool success) {}
};
