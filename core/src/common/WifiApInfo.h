#pragma once

#include <string>

#include "DeviceTypes.h"

// One Wi-Fi network as a receiver reports it; the integers are the receiver's.
struct WifiApInfo {
    std::string ssid;
    int firstValue = 0;
    WifiEncryptionMethod encryptionMethod = 0;
    int thirdValue = 0;
    int fourthValue = 0;
};
