/* The USB sticks the chip library may drive, and their firmware files. */
#ifndef SMS12LITE_GENERIC_H
#define SMS12LITE_GENERIC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SMS_ADR_PERSONALITIES 7
#define SMS_ADR_DEVICE_MODES 11

/* One supported stick: its USB ids and a firmware file per device mode
 * (null where the chip has none). */
typedef struct sms_adr_personality {
    const char* name;
    uint32_t vendor_id;
    uint32_t product_id;
    const char* firmware[SMS_ADR_DEVICE_MODES];
} sms_adr_personality;

extern const sms_adr_personality prs_arr[SMS_ADR_PERSONALITIES];

/* 1 when a row has both ids. */
int sms_adr_is_device_supported(uint32_t vendor_id, uint32_t product_id);
/* Writes "<library directory>/<firmware file>" and answers 1, or 0 when it
 * does not fit the buffer. */
int sms_adr_get_firmware_path(uint32_t vendor_id, uint32_t product_id, uint32_t device_mode, char* buffer, int length);
int sms_adr_get_num_personalities(void);
/* 0 and the ids of row index; 1 for an index out of range. */
int sms_adr_enumerate_personalities(int index, uint32_t* vendor_id, uint32_t* product_id);
/* The row of the ids, or -1. */
int sms_adr_find_device(uint32_t vendor_id, uint32_t product_id);

#ifdef __cplusplus
}
#endif

#endif
