/* Framing of transport streams whose packets come in units of 188 bytes, 192
 * bytes (a four-byte time code before each packet) or 204 bytes (sixteen
 * Reed-Solomon bytes after it). */
#ifndef RUDA_TS_H
#define RUDA_TS_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

#define RUDA_TS_PACKET_SIZE 188
/* The longest unit: a packet and its Reed-Solomon bytes. */
#define RUDA_TS_MAX_UNIT 204
/* Sync bytes a unit size must show in a row to be taken. */
#define RUDA_TS_SYNC_RUN 5

/* Looks for RUDA_TS_SYNC_RUN sync bytes (0x47) in a row, spaced 188, 192 or
 * 204 bytes apart (tried in that order), from the start of bytes. Answers 1
 * with *at the first sync byte of the run and *unit its spacing; otherwise 0
 * with *at the first position that later bytes could still confirm (length
 * when none could: everything before it may be dropped). */
int ruda_ts_find_sync(const uint8_t* bytes, size_t length, size_t* at, size_t* unit);

RUDA_EXTERN_C_END

#endif
