/* The transport-stream demultiplexer: complete PSI/SI sections that pass a
 * section filter, and whole packets of PIDs with a PES filter. Every
 * operation takes a demultiplexer id; each id has its own tables, bypass
 * and framing, made on the first call that names it. */
#ifndef MPEG2_TSDEMUX_H
#define MPEG2_TSDEMUX_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

#define MPEG2_TS_PACKET_SIZE 188
#define MPEG2_TS_SECTION_SLOTS 128
#define MPEG2_TS_FILTERS_PER_SLOT 64
#define MPEG2_TS_PES_ENTRIES 128
#define MPEG2_TS_FILTER_BYTES 16
#define MPEG2_TS_MAX_SECTION 4096
#define MPEG2_TS_ALL_PIDS 0xFFFF

/* One complete section (at most 4096 bytes) with the client pointer of the
 * filter that passed it; runs on the data thread under the section lock. */
typedef void (*ruda_mpeg2_section_callback)(int demux_id, uint16_t pid, const uint8_t* section, int length,
                                            void* client);
/* One whole 188-byte packet of a PID with a PES filter, with the filter's
 * value; runs on the data thread under the section and PES locks. */
typedef void (*ruda_mpeg2_pes_callback)(int demux_id, uint16_t pid, const uint8_t* packet, int length, void* value);

/* Empties every demultiplexer's tables, turns their bypass off, forgets
 * their framing and takes the callbacks for all of them. */
int ruda_mpeg2_ts_init(ruda_mpeg2_section_callback section_callback, ruda_mpeg2_pes_callback pes_callback);
/* Feeds any number of bytes of the stream; 1 for a null buffer, else 0. */
int ruda_mpeg2_ts_handle_buffer(int demux_id, const uint8_t* bytes, int length);
/* PID 0xFFFF turns this demultiplexer's bypass on (every section to this
 * client) and answers 1. Otherwise answers the slot's filter count (plus 1
 * when a PES filter is set on the PID), or -1 for a null client or a full
 * table. */
int ruda_mpeg2_ts_add_section_filter(int demux_id, int pid, const uint8_t match[16], const uint8_t mask[16],
                                     const uint8_t mode[16], int remaining, void* client);
/* PID 0xFFFF turns the bypass off (0). Otherwise the remaining filter count
 * (plus 1 when a PES filter is set on the PID), or -1 when there is no such
 * filter. */
int ruda_mpeg2_ts_remove_section_filter(int demux_id, int pid, const uint8_t match[16], const uint8_t mask[16],
                                        const uint8_t mode[16]);
/* 1 for a new PES filter, 2 when the PID had one (plus 1 when sections are
 * taken from the PID); -1 when the PES table is full. */
int ruda_mpeg2_ts_add_pes_filter(int demux_id, int pid, void* value);
/* 0, with *remaining the references left (freed: 1 when sections are still
 * taken from the PID, else 0); 1 and *remaining -1 when there is no filter. */
int ruda_mpeg2_ts_remove_pes_filter(int demux_id, int pid, int* remaining);
/* Frees every section slot and PES entry of every demultiplexer; the
 * bypass, framing and callbacks stay. */
int ruda_mpeg2_ts_remove_all(void);
/* Frees the section slots of the id and its PES entries without a filter. */
int ruda_mpeg2_ts_reset(int demux_id);

RUDA_EXTERN_C_END

#endif
