/* Receiver devices and the requests they answer with client events. */
#ifndef VELK_DEVICE_H
#define VELK_DEVICE_H

#include "velk_event.h"

RUDA_EXTERN_C_BEGIN

enum velk_device_request_type {
    VELK_DEVICE_REQUEST_SET_ADDRESS = 1,
    VELK_DEVICE_REQUEST_GET_SERVICE_DISCOVERY_INFO = 2,
    VELK_DEVICE_REQUEST_LIST_NETWORKS = 3,
    VELK_DEVICE_REQUEST_GET_CONFIGURATION = 4,
    VELK_DEVICE_REQUEST_ADD_ACCESS_POINT = 5,
    VELK_DEVICE_REQUEST_DELETE_ACCESS_POINT = 6,
    VELK_DEVICE_REQUEST_SET_IDLE_TIMEOUT = 7,
    VELK_DEVICE_REQUEST_SET_USB_NETWORK_MODE = 8,
    VELK_DEVICE_REQUEST_GET_FIRMWARE_VERSION = 9,
    VELK_DEVICE_REQUEST_UPLOAD_FIRMWARE = 10,
    VELK_DEVICE_REQUEST_LIST_RECEIVERS = 11,
    VELK_DEVICE_REQUEST_SELECT_RECEIVER = 12,
    VELK_DEVICE_REQUEST_RESET_RECEIVERS = 13
};

#define VELK_DEVICE_NAME_SIZE 64

/* One device. Its first field points to its zero-terminated name. */
typedef struct velk_device {
    const char* name;
    int32_t id;
    uint32_t supported_requests; /* bit n set: request type n is supported */
    char name_storage[VELK_DEVICE_NAME_SIZE];
} velk_device;

/* Request payloads: texts are zero-padded, with no terminating zero when they fill the field. */
typedef struct velk_device_address_request {
    char address[48];
    uint16_t port;
} velk_device_address_request;

typedef struct velk_wifi_access_point_request {
    char ssid[32];
    int32_t encryption_method;
    char key[64];
} velk_wifi_access_point_request;

typedef struct velk_receiver_select_request {
    int32_t type;
    char name[256];
    uint32_t number;
} velk_receiver_select_request;

/* *devices gets a new array of *count device records, freed by the caller with
 * ruda_mem_free; VELK_ERROR_NO_ITEMS when there is no device. */
int velk_device_get(velk_handle handle, velk_device** devices, int* count);
/* 1 when the device can execute requests of the type, 0 otherwise. */
int velk_device_supports_request_type(const velk_device* device, int type);
/* 1 when the request is refused; any other value means accepted, and the
 * answer comes later as a client event. The middleware takes the payload block
 * (from ruda_mem_calloc) in either case. */
int velk_device_execute_request(const velk_device* device, int type, void* payload);
/* The payload size of a request type, 0 for requests without one. */
size_t velk_device_request_payload_size(int type);

RUDA_EXTERN_C_END

#endif
