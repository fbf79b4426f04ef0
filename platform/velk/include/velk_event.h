/* The client-event record that the middleware hands to registered callbacks:
 * the event id, then a payload whose form depends on the id. */
#ifndef VELK_EVENT_H
#define VELK_EVENT_H

#include <string.h>

#include "velk_types.h"

/* Client event ids. */
enum velk_event_id {
    VELK_EVENT_FRONTEND_FOUND = 1,
    VELK_EVENT_FRONTEND_LOST = 2,
    VELK_EVENT_STATISTICS = 3,
    VELK_EVENT_DISCOVER_PROGRESS = 6,
    VELK_EVENT_DISCOVER_FINISHED = 7,
    VELK_EVENT_SERVICES_CHANGED = 9,
    VELK_EVENT_FEEDS_CHANGED = 24,
    VELK_EVENT_RECORDER_TIMER_ACTIVATING = 26,
    VELK_EVENT_RECORDER_TIMER_ACTIVE = 27,
    VELK_EVENT_RECORDER_TIMER_DEACTIVE = 28,
    VELK_EVENT_RECORDER_DEVICE_FULL = 29,
    VELK_EVENT_RECORDER_ERROR = 30,
    VELK_EVENT_RECORDER_CONSISTENCY_CHECKED = 31,
    VELK_EVENT_PROGRAMS_CHANGED = 32,
    VELK_EVENT_PLAYER_STARTED = 38,
    VELK_EVENT_PLAYER_STOPPED = 39,
    VELK_EVENT_PLAYER_ERROR = 40,
    VELK_EVENT_PLAYER_SESSION_STOPPED = 41,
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

/* Event 3: reception figures (record offsets: frequency +264, bandwidth
 * +268, locked +276, quality +280, battery +1306). */
typedef struct velk_event_statistics {
    uint8_t reserved1[260];
    uint32_t frequency;    /* Hz */
    uint32_t bandwidth;    /* Hz */
    int32_t reserved2;
    int32_t locked;        /* non-zero: locked */
    uint8_t quality;       /* 0..100 */
    uint8_t reserved3[1025];
    uint8_t battery_level; /* 0: not given */
    uint8_t reserved4;
} velk_event_statistics;

#define VELK_EVENT_MAX_SERVICE_NAMES 40
#define VELK_EVENT_SERVICE_NAME_SIZE 32

/* Events 6 and 7: scan progress and end, with the names found so far. */
typedef struct velk_event_discover {
    uint32_t progress;   /* percent */
    uint32_t frequency;  /* Hz being scanned; 0 at the end */
    int32_t reserved1;
    uint32_t count;      /* names that follow */
    char names[VELK_EVENT_MAX_SERVICE_NAMES][VELK_EVENT_SERVICE_NAME_SIZE];
    uint8_t reserved2[8];
} velk_event_discover;

/* Event 9: the service list of a provider changed. */
typedef struct velk_event_services_changed {
    int32_t provider_id;
} velk_event_services_changed;

/* Event 24: the streams of a service changed. */
typedef struct velk_event_feeds_changed {
    int32_t owner;
    int32_t one;
    int32_t service_id;
} velk_event_feeds_changed;

#define VELK_EVENT_MAX_CHANGED_PROGRAMS 32

/* Event 32: the programme lists of these services changed. */
typedef struct velk_event_programs_changed {
    int32_t provider_id;
    int32_t count; /* 0: too many to list */
    int32_t service_ids[VELK_EVENT_MAX_CHANGED_PROGRAMS];
} velk_event_programs_changed;

/* Events 38 to 41: a player's status. The player handle is a pointer, kept
 * as bytes so that the record's 32-bit words stay where they are; every
 * player event carries it in the same place. */
typedef struct velk_event_player {
    int32_t event_word; /* the playback context's event word */
    uint8_t player[8];  /* the client's player handle (velk_event_player_get) */
} velk_event_player;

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
        velk_event_statistics statistics;
        velk_event_discover discover;
        velk_event_services_changed services_changed;
        velk_event_feeds_changed feeds_changed;
        velk_event_programs_changed programs_changed;
        velk_event_player player;
    } u;
} velk_event_data;

static inline void velk_event_player_set(velk_event_data* event, const void* player)
{
    memcpy(event->u.player.player, &player, sizeof player);
}

static inline void* velk_event_player_get(const velk_event_data* event)
{
    void* player;
    memcpy(&player, event->u.player.player, sizeof player);
    return player;
}

#ifdef __cplusplus
static_assert(sizeof(velk_event_data) == VELK_EVENT_DATA_SIZE, "client-event record size");
static_assert(sizeof(velk_wifi_ap_record) == 48, "network record size");
static_assert(sizeof(velk_receiver_record) == 268, "receiver record size");
static_assert(offsetof(velk_event_data, u.statistics.frequency) == 264, "statistics frequency offset");
static_assert(offsetof(velk_event_data, u.statistics.locked) == 276, "statistics lock offset");
static_assert(offsetof(velk_event_data, u.statistics.quality) == 280, "statistics quality offset");
static_assert(offsetof(velk_event_data, u.statistics.battery_level) == 1306, "battery offset");
static_assert(offsetof(velk_event_data, u.discover.count) == 16, "discover count offset");
static_assert(offsetof(velk_event_data, u.discover.names) == 20, "discover names offset");
static_assert(offsetof(velk_event_data, u.player.player) == 8, "player handle offset");
#else
_Static_assert(sizeof(velk_event_data) == VELK_EVENT_DATA_SIZE, "client-event record size");
#endif

#endif
