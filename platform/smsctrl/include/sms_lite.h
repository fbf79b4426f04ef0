/* The tuner chip library's calls, as the receiver driver makes them. This
 * project's library answers them with a DVB adapter of the kernel or a
 * virtual stick that plays transport-stream files (sms_tuner.h). */
#ifndef SMS_LITE_H
#define SMS_LITE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Control codes of the control callback. */
enum sms_lite_code {
    SMS_LITE_INDICATION_0 = 0,
    SMS_LITE_INDICATION_1 = 1,
    SMS_LITE_STATISTICS_REPLY = 1003,
    SMS_LITE_TUNE_REPLY = 2003,
    SMS_LITE_DEVICE_REMOVED = 14002,
    SMS_LITE_DEVICE_ARRIVED = 14003,
    SMS_LITE_NO_LOCK = 14009,
    SMS_LITE_LOCK = 14010
};

enum sms_lite_device_mode {
    SMS_LITE_MODE_DVBT = 0,
    SMS_LITE_MODE_DVBH = 1,
    SMS_LITE_MODE_ISDBT = 5
};

/* Replies and indications, on the library's control thread. */
typedef void (*SmsLiteCtrlCallback)(uint32_t code, uint32_t status, const uint8_t* data, uint32_t length);
/* Transport-stream bytes, on the library's data thread. */
typedef void (*SmsLiteDataCallback)(uint32_t unused, const uint8_t* bytes, uint32_t length);

/* What SmsLiteMsLibInit is started with; the library reads it while it runs. */
typedef struct SmsLiteInitParams {
    uint32_t size; /* sizeof(SmsLiteInitParams) */
    SmsLiteCtrlCallback ctrl_callback;
    SmsLiteDataCallback data_callback;
    uint32_t device_mode; /* enum sms_lite_device_mode */
    uint32_t crystal_hz;
} SmsLiteInitParams;

/* Which USB sticks the library may open and where their firmware lies. */
typedef struct SmsAdrPersonalitiesApi {
    int (*is_device_supported)(uint32_t vendor_id, uint32_t product_id);
    int (*get_firmware_path)(uint32_t vendor_id, uint32_t product_id, uint32_t device_mode, char* buffer, int length);
    int (*get_num_personalities)(void);
    /* 0 and the ids of personality index; 1 for an index out of range. */
    int (*enumerate_personalities)(int index, uint32_t* vendor_id, uint32_t* product_id);
} SmsAdrPersonalitiesApi;

/* The reception figures of a statistics reply. */
typedef struct SmsLiteStatistics {
    int32_t reserved1[2];
    int32_t rf_locked;
    int32_t demod_locked;
    int32_t reserved2;
    int32_t snr;            /* dB */
    int32_t in_band_power;  /* signal strength in dBm; 0 when not measured in dB */
    int32_t strength_percent; /* signal strength on a relative scale, 0..100 %; 0 when measured in dB or not at all */
    int32_t reserved3;
    uint32_t frequency;     /* Hz */
    uint32_t bandwidth_mhz;
    int32_t reserved4[60];
} SmsLiteStatistics;

/* The library reads the record while it runs (it is not copied). */
int SmsAdr_RegisterUSBPersonalitiesAPI(const SmsAdrPersonalitiesApi* api);
/* 0 when the library has started (a stick answered); afterwards the callbacks
 * run on the library's threads. */
int SmsLiteMsLibInit(const SmsLiteInitParams* params);
/* 0 when stopped; no callback runs after it returns. */
int SmsLiteMsLibTerminate(void);
/* Answered by SMS_LITE_TUNE_REPLY, then SMS_LITE_LOCK or SMS_LITE_NO_LOCK. */
int SmsLiteIsdbtTune_Req(uint32_t frequency, uint32_t bandwidth_code, uint32_t reserved);
/* Answered by SMS_LITE_STATISTICS_REPLY with a SmsLiteStatistics record. */
int SmsLiteMsGetStatistics_Req(void);

/* Events: auto-reset (a wait that returns 0 consumes the signal). */
typedef struct osw_event* OSW_Event;
int OSW_EventCreate(OSW_Event* event);
int OSW_EventDelete(OSW_Event* event);
int OSW_EventClear(OSW_Event* event);
int OSW_EventSet(OSW_Event* event);
/* 0 when signalled, 1 on time-out. */
int OSW_EventWait(OSW_Event* event, uint32_t milliseconds);
void* OSW_MemAlloc(uint32_t length);
void OSW_MemFree(void* block);

#ifdef __cplusplus
}
#endif

#endif
