#pragma once

#include <string>

#include "DeviceTypes.h"

// One receiver a device offers.
struct ReceiverInfo {
    ReceiverType type = RECEIVER_TYPE_UNKNOWN;
    std::string name;
    unsigned int number = 0;
    // The receiver in use.
    bool current = false;
};
