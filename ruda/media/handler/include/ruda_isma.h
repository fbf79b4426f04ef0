/* ISMACryp: the stream parameters of the fmtp, the AU header in front of
 * each protected access unit, the key store the descrambler task fills, and
 * the AES counter-mode decryption. */
#ifndef RUDA_ISMA_H
#define RUDA_ISMA_H

#include "mh_bitreader.h"
#include "mh_list.h"
#include "ruda_msg.h"
#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

#define RUDA_ISMA_KEY_SIZE 16
#define RUDA_ISMA_IV_SIZE 8
#define RUDA_ISMA_SALT_SIZE 8
#define RUDA_ISMA_MAX_KEY_INDICATOR 256
#define RUDA_ISMA_MAX_KEYS_PER_STREAM 5

/* Client events of the key store. */
enum ruda_isma_event {
    VELK_EVENT_ISMA_KEY_MISSING = 33,   /* after every 200th failed lookup in a row */
    VELK_EVENT_ISMA_KEY_AVAILABLE = 34  /* the first lookup that succeeds after failures */
};

/* The descrambler task and its registration message. */
#define VELK_TASK_DESCRAMBLER 10
#define VELK_MSG_DESCRAMBLER_REGISTER_REQUEST 775

/* One protected stream's parameters, from its fmtp. */
typedef struct ruda_isma_state {
    uint32_t iv_length;            /* bytes; 4 by default */
    uint32_t delta_iv_length;      /* bytes; 0 */
    uint32_t key_indicator_length; /* bytes; 0 by default */
    uint8_t salt[RUDA_ISMA_SALT_SIZE];
    int selective_encryption;
    char mode[256];                /* reserved, left empty */
    int key_indicator_per_au;
} ruda_isma_state;

/* The ISMACryp header of one access unit. */
typedef struct ruda_isma_au_header {
    mh_link link;
    uint32_t au_offset; /* for a later unit: the size of the unit before it */
    int encrypted;
    uint8_t iv[RUDA_ISMA_IV_SIZE]; /* big-endian; a shorter IV fills the last bytes */
    uint8_t key_indicator[RUDA_ISMA_MAX_KEY_INDICATOR];
} ruda_isma_au_header;

/* A key as the descrambler task hands it over. */
typedef struct ruda_isma_key_message {
    uint32_t reserved;
    uint32_t key_indicator_length;
    uint8_t key_indicator[32];
    uint32_t key_length; /* 16 */
    uint8_t key[RUDA_ISMA_KEY_SIZE];
} ruda_isma_key_message;

/* A stream known to the key store, with its newest keys. */
typedef struct ruda_isma_stream_entry {
    mh_link link;
    uint32_t stream_id;
    mh_list keys; /* of ruda_isma_key */
} ruda_isma_stream_entry;

typedef struct ruda_isma_key {
    mh_link link;
    uint8_t key[RUDA_ISMA_KEY_SIZE];
    uint8_t key_indicator[RUDA_ISMA_MAX_KEY_INDICATOR];
    uint32_t key_indicator_length;
} ruda_isma_key;

/* The registration the pipeline posts to the descrambler task. */
typedef struct velk_msg_descrambler_register_request {
    ruda_message header; /* id VELK_MSG_DESCRAMBLER_REGISTER_REQUEST */
    int (*init)(uint32_t stream_id, ruda_isma_stream_entry** out);
    int (*close)(ruda_isma_stream_entry* entry);
    int (*key_callback)(ruda_isma_stream_entry* entry, const ruda_isma_key_message* key);
} velk_msg_descrambler_register_request;

/* Registers the key store with the descrambler task; the pipeline's client
 * calls it before playing protected streams. */
int ruda_isma_init(void);
int ruda_isma_shutdown(void);
int ruda_drm_open_keystream(void);

/* The descrambler task's side of the key store (run on its thread). */
int _ismadescrambler_init_function_t(uint32_t stream_id, ruda_isma_stream_entry** out);
int _ismadescrambler_close_function_t(ruda_isma_stream_entry* entry);
int _ismafeed_keycallback_function_t(ruda_isma_stream_entry* entry, const ruda_isma_key_message* key);

/* Sets the defaults, then what the fmtp text gives. */
int ruda_isma_parse_fmtp(ruda_isma_state* state, const char* fmtp);
/* Reads one AU header; position 0 is a payload's first unit. A later unit's
 * header must have been prepared with ruda_isma_header_follow. *bits gets
 * the header's length; RUDA_ERROR when the payload ends inside it. */
int ruda_isma_parse_header(const ruda_isma_state* state, mh_bitreader* reader, uint32_t position,
                           ruda_isma_au_header* header, unsigned* bits);
/* Prepares the header of the unit after previous, whose size in bytes is
 * given: it continues the previous unit's IV and key indicator. */
void ruda_isma_header_follow(const ruda_isma_au_header* previous, uint32_t previous_size,
                             ruda_isma_au_header* next);
/* 0 and the key for a key indicator, 1 when no stream holds it. */
int ruda_isma_get_key(const uint8_t* key_indicator, uint32_t key_indicator_length, uint8_t* key);
/* Decrypts in place with the counter block salt || IV / 16, starting at byte
 * IV % 16 of the first key-stream block. */
int ruda_isma_decrypt(uint8_t* data, size_t length, const uint8_t* key, const uint8_t* salt, const uint8_t* iv);
/* Frees every header of the list; 1 for an empty list. */
int ruda_isma_free_header_list(mh_list* list);

RUDA_EXTERN_C_END

#endif
