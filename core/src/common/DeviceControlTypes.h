#pragma once

#include <string>

// Value records and codes that the device controls pass to their listeners.
// The enumerations are plain ints: a device may report any value.
// The integer codes are the receiver's own; the engine passes them through.

enum ReceiverType : int {
    RECEIVER_TYPE_UNKNOWN = 0,
    RECEIVER_TYPE_DVB_T = 1,
    RECEIVER_TYPE_DVB_C = 2,
    RECEIVER_TYPE_DVB_S = 3,
    RECEIVER_TYPE_ATSC = 4,
    RECEIVER_TYPE_ISDB_T = 5
};

enum WifiReceiverOptionalFeatures : int {
    WIFI_FEATURE_USB_NETWORK_MODE = 0,
    WIFI_FEATURE_MANAGED_MODE = 1
};

typedef int WifiEncryptionMethod;
typedef int WifiMode;
typedef int WifiServiceDiscoveryMethod;

struct WifiApInfo {
    std::string ssid;
    int firstValue = 0;
    WifiEncryptionMethod encryptionMethod = 0;
    int thirdValue = 0;
    int fourthValue = 0;
};

struct ReceiverInfo {
    ReceiverType type = RECEIVER_TYPE_UNKNOWN;
    std::string name;
    unsigned int number = 0;
    bool current = false;
};
