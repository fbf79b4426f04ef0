/* PSI section generator: PAT and PMT sections for a stream that has none,
 * and sections cut into transport-stream packets. */
#ifndef MPEG2_TSGEN_H
#define MPEG2_TSGEN_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* A PAT of count (program number, PID field) pairs, the first pair named;
 * the PID field is written as given (the caller sets its reserved bits).
 * *section is new (ruda_mem_free). 1 for a null output. At most 61 pairs. */
int ruda_mpeg2_tsgen_pat(uint8_t** section, int* length, int count, int program_number, int pid, ...);
/* A PMT of count (PID, stream type) pairs; the PCR PID is the last video
 * stream's (type 0x02 or 0x1B), else 0. At most 48 pairs. */
int ruda_mpeg2_tsgen_pmt(uint8_t** section, int* length, int program_number, int count, int pid, int stream_type,
                         ...);
/* Cuts the section into 188-byte packets on the PID: a new buffer of
 * *packets_length bytes. Calls must not overlap (the header is shared). */
int ruda_mpeg2_tsgen_capsulate(const uint8_t* section, unsigned length, uint16_t pid, uint8_t** packets,
                               unsigned* packets_length);
/* The CRC-32/MPEG-2 of the bytes, big-endian into crc. */
void _generate_crc(const uint8_t* data, int length, uint8_t crc[4]);

RUDA_EXTERN_C_END

#endif
