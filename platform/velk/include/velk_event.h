/* The client-event record that the middleware hands to registered callbacks:
 * the event id, then a payload whose form depends on the id. */
#ifndef VELK_EVENT_H
#define VELK_EVENT_H

#include "velk_types.h"

/* Client event ids. */
enum velk_event_id {
    VELK_EVENT_DEVICE_ADDRESS_SET = 42,
    VELK_EVENT_WIFI_SERVICE_DISCOVERY_INFO = 43,
    VELK_EVENT_WIFI_NETWORKS_LIST = 44,
    VELK_EVENT_WIFI_CONFIGURATION = 45,
    VELK_EVENT_WIFI_ACCESS_POINT_ADDED = 46,
    VELK_EVENT_WIFI_ACCESS_POINT_DELETED = 47,
    VELK_EVENT_WIFI_IDLE_TIMEOUT_SET = 48,
    VELK_EVENT_WIFI_USB_NETWORK_MODE_SET = 49,
    VELK_EVENT_FIRMWARE_VERSION = 50,
    VELK_EVENT_FIRMWARE_UPLOADED = 51,
    VELK_EVENT_RECEIVERS_LIST = 52,
    VELK_EVENT_RECEIVER_SELECTED = 53,
    VELK_EVENT_RECEIVER_DEFAULTS_SET = 54
};

#define VELK_EVENT_DATA_SIZE 1308
#define VELK_EVENT_PAYLOAD_SIZE (VELK_EVENT_DATA_SIZE - 4)

/* One Wi-Fi network as a receiver reports it. */
typedef struct velk_wifi_ap_record {
    char name[32]; /* SSID, zero-padded; no terminating zero when it fills the field */
    int32_t first_value;
    int32_t encryption_method;
    int32_t third_value;
    int32_t fourth_value;
} velk_wifi_ap_record;

/* One receiver that a device offers. */
typedef struct velk_receiver_record {
    int32_t type;
    char name[256];
    uint32_t number;
    int32_t current; /* 1: the receiver in use */
} velk_receiver_record;

#define VELK_EVENT_MAX_NETWORKS 27
#define VELK_EVENT_MAX_CONFIGURATION_NETWORKS 26
#define VELK_EVENT_MAX_RECEIVERS 4

typedef struct velk_event_wifi_discovery {
    int32_t method;
    char service_type[VELK_EVENT_PAYLOAD_SIZE - 4];
} velk_event_wifi_discovery;

typedef struct velk_event_wifi_networks {
    uint32_t count;
    velk_wifi_ap_record networks[VELK_EVENT_MAX_NETWORKS];
} velk_event_wifi_networks;

typedef struct velk_event_wifi_configuration {
    int32_t mode;
    int32_t unused;
    char ssid[32];
    int32_t encryption_method;
    uint32_t count;
    velk_wifi_ap_record networks[VELK_EVENT_MAX_CONFIGURATION_NETWORKS];
} velk_event_wifi_configuration;

typedef struct velk_event_firmware_version {
    char first[128];
    char second[128];
    int32_t value;
} velk_event_firmware_version;

typedef struct velk_event_receivers {
    uint32_t count;
    velk_receiver_record receivers[VELK_EVENT_MAX_RECEIVERS];
} velk_event_receivers;

typedef struct velk_event_data {
    int32_t id;
    union {
        uint8_t bytes[VELK_EVENT_PAYLOAD_SIZE];
        int32_t result; /* 1 success, anything else failure */
        velk_event_wifi_discovery discovery;
        velk_event_wifi_networks networks;
        velk_event_wifi_configuration configuration;
        velk_event_firmware_version firmware;
        velk_event_receivers receivers;
    } u;
} velk_event_data;

#ifdef __cplusplus
static_assert(sizeof(velk_event_data) == VELK_EVENT_DATA_SIZE, "client-event record size");
static_assert(sizeof(velk_wifi_ap_record) == 48, "network record size");
static_assert(sizeof(velk_receiver_record) == 268, "receiver record size");
#else
_Static_assert(sizeof(velk_event_data) == VELK_EVENT_DATA_SIZE, "client-event record size");
#endif

#endif
