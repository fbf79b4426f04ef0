#pragma once

#include <vector>

#include "ReceiverInfo.h"

// Answers to a receiver control's requests, on the middleware's callback
// thread with the device listener lock held.
class ReceiverControlListener {
public:
    virtual ~ReceiverControlListener() {}
    virtual void notifyReceiversList(std::vector<ReceiverInfo> receivers) {}
    virtual void notifyReceiverSelected(bool success) {}
    virtual void notifyReceiverDefaultsSet(bool success) {}
    // The answer to ReceiverControl::setAddress.
    virtual void notifyAddressSet(bool success) {}
};
