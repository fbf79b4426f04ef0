/* The receiver driver of Siano-based ISDB-T sticks: the middleware plug-in
 * entry and the driver context. */
#ifndef SMS12LITE_ISDBT_H
#define SMS12LITE_ISDBT_H

#include "ruda_thread.h"
#include "sms_lite.h"

#ifdef __cplusplus
#include <atomic>
#define SMS_ATOMIC(type) std::atomic<type>
extern "C" {
#else
#define SMS_ATOMIC(type) type
#endif

/* The driver's state, one per process. Flags read by the chip library's
 * threads are atomic. */
typedef struct isdbt_context {
    OSW_Event reply_event;
    OSW_Event lock_event;
    SMS_ATOMIC(int32_t) awaited_code; /* 2003, 1003, or -1 when nothing waits */
    int32_t reply_status;
    uint8_t* reply_copy;
    int32_t reply_length;
    SMS_ATOMIC(int32_t) locked;
    SmsLiteStatistics last_statistics;
    SMS_ATOMIC(int32_t) data_on;
    int32_t tune_done;
    SMS_ATOMIC(int32_t) device_present;
    SMS_ATOMIC(int32_t) no_signal;
    SMS_ATOMIC(int32_t) thread_running;
    SMS_ATOMIC(int32_t) stop_request;
    ruda_thread_t attach_thread;
    int32_t attaching_task;
    int32_t library_started;
    /* Held here for as long as the chip library may read them. */
    SmsAdrPersonalitiesApi personalities;
    SmsLiteInitParams init_params;
} isdbt_context;

extern isdbt_context* g_isdbt;
extern SMS_ATOMIC(int32_t) _master_task_id;

/* Registers the receiver (13) and push-source (12) records. */
int ruda_init(void);

/* Signal quality 0..100 from the signal-to-noise ratio in dB. */
int sms12lite_quality_from_snr(int32_t snr);

#ifdef __cplusplus
}
#endif

#endif
