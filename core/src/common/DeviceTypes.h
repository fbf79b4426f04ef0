#pragma once

// Kinds of receiver a device can offer; a device may report other values.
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

// Codes the receiver defines; the engine passes them through unread.
typedef int WifiEncryptionMethod;
typedef int WifiMode;
typedef int WifiServiceDiscoveryMethod;
