/* Transport-stream packets and sections: framing of streams whose packets
 * come in units of 188 bytes, 192 bytes (a four-byte time code before each
 * packet) or 204 bytes (sixteen Reed-Solomon bytes after it), the CRC-32 of
 * sections, and the fields of packet and PES headers. */
#ifndef RUDA_TS_H
#define RUDA_TS_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

#define RUDA_TS_PACKET_SIZE 188
#define RUDA_TS_SYNC_BYTE 0x47
/* Null packets: stuffing, never handled. */
#define RUDA_TS_NULL_PID 0x1FFF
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

/* Fields of a packet's header; packet points at its sync byte and holds
 * RUDA_TS_PACKET_SIZE bytes. */
static inline uint16_t ruda_ts_pid(const uint8_t* packet)
{
    return (uint16_t)((packet[1] & 0x1F) << 8 | packet[2]);
}
static inline int ruda_ts_transport_error(const uint8_t* packet)
{
    return packet[1] >> 7 & 1;
}
static inline int ruda_ts_unit_start(const uint8_t* packet)
{
    return packet[1] >> 6 & 1;
}
/* adaptation_field_control: 1 payload only, 2 adaptation field only, 3 both,
 * 0 reserved. */
static inline int ruda_ts_adaptation_control(const uint8_t* packet)
{
    return packet[3] >> 4 & 3;
}
static inline int ruda_ts_has_adaptation(const uint8_t* packet)
{
    return packet[3] >> 5 & 1;
}
static inline int ruda_ts_has_payload(const uint8_t* packet)
{
    return packet[3] >> 4 & 1;
}
static inline int ruda_ts_continuity(const uint8_t* packet)
{
    return packet[3] & 0x0F;
}
/* Where the payload begins: after the adaptation field when there is one;
 * RUDA_TS_PACKET_SIZE or more when that field leaves no room for one. */
static inline int ruda_ts_payload_offset(const uint8_t* packet)
{
    return ruda_ts_has_adaptation(packet) ? 5 + packet[4] : 4;
}

/* 1 with the program clock reference (base in 90 kHz, extension in 27 MHz;
 * either pointer may be null) when the packet's adaptation field carries
 * one; 0 otherwise and for a packet marked in error. */
int ruda_ts_pcr(const uint8_t* packet, uint64_t* base, uint16_t* extension);

/* Answer bits of ruda_ts_pes_times. */
#define RUDA_TS_PTS 1
#define RUDA_TS_DTS 2
/* 1 when PES packets of the stream id have the optional header (flags and
 * time stamps); padding, private stream 2 and the like have none. */
int ruda_ts_pes_has_header(uint8_t stream_id);
/* The time stamps (90 kHz, 33 bits; either pointer may be null) of the PES
 * header at pes, length bytes from its 00 00 01: RUDA_TS_PTS and RUDA_TS_DTS
 * for those it carries. A time stamp counts only when the stream id has the
 * optional header, its flag is set, the header's length holds it, its bytes
 * are within length and its first byte has its prefix and marker bits. */
int ruda_ts_pes_times(const uint8_t* pes, size_t length, uint64_t* pts, uint64_t* dts);

/* CRC-32/MPEG-2 of the bytes: polynomial 0x04C11DB7, not reflected, the
 * register started at 0xFFFFFFFF, no final XOR. Over a whole section with its
 * CRC_32 the answer is 0. */
uint32_t ruda_ts_crc32(const uint8_t* bytes, size_t length);
/* 1 when sections of the table carry a CRC_32 that is checked: 0x00-0x03,
 * 0x40-0x42, 0x46, 0x4A, 0x4E-0x6F, 0x71-0x78, 0x7E, 0x7F and 0xFF. */
int ruda_ts_table_has_crc(uint8_t table_id);
/* 1 when the section (length bytes from its table id) belongs to a table
 * without a CRC_32, or its CRC_32 holds; 0 otherwise or when it is empty. */
int ruda_ts_section_crc_ok(const uint8_t* section, size_t length);

RUDA_EXTERN_C_END

#endif
