/* Bounds-checked big-endian bit reads over a received buffer. A read past
 * the end gives 0 and sets the sticky overrun flag, so a caller checks once
 * after a run of reads. */
#ifndef MH_BITREADER_H
#define MH_BITREADER_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

typedef struct mh_bitreader {
    const uint8_t* data;
    size_t size;     /* bytes */
    size_t position; /* bits read */
    int overrun;
} mh_bitreader;

static inline void mh_bitreader_init(mh_bitreader* reader, const uint8_t* data, size_t size)
{
    reader->data = data;
    reader->size = data ? size : 0;
    reader->position = 0;
    reader->overrun = 0;
}

static inline size_t mh_bitreader_remaining(const mh_bitreader* reader)
{
    return reader->size * 8 - reader->position;
}

/* Reads up to 32 bits. */
static inline uint32_t mh_bitreader_read(mh_bitreader* reader, unsigned bits)
{
    if (bits > 32 || bits > mh_bitreader_remaining(reader)) {
        reader->overrun = 1;
        reader->position = reader->size * 8;
        return 0;
    }
    if (bits == 0)
        return 0;
    size_t byte = reader->position / 8;
    unsigned offset = (unsigned)(reader->position % 8);
    /* Most reads lie within four whole bytes of the buffer: one load. */
    if (offset + bits <= 32 && byte + 4 <= reader->size) {
        const uint8_t* at = reader->data + byte;
        uint32_t word = (uint32_t)at[0] << 24 | (uint32_t)at[1] << 16 | (uint32_t)at[2] << 8 | at[3];
        reader->position += bits;
        return (word << offset) >> (32 - bits);
    }
    uint32_t value = 0;
    while (bits > 0) {
        unsigned offset = (unsigned)(reader->position % 8);
        unsigned take = 8 - offset < bits ? 8 - offset : bits;
        unsigned byte = reader->data[reader->position / 8];
        value = (value << take) | ((byte >> (8 - offset - take)) & ((1u << take) - 1));
        reader->position += take;
        bits -= take;
    }
    return value;
}

static inline void mh_bitreader_skip(mh_bitreader* reader, size_t bits)
{
    if (bits > mh_bitreader_remaining(reader)) {
        reader->overrun = 1;
        reader->position = reader->size * 8;
        return;
    }
    reader->position += bits;
}

/* Reads count bytes, 8 bits each (also off a byte boundary). */
static inline void mh_bitreader_read_bytes(mh_bitreader* reader, uint8_t* out, size_t count)
{
    size_t i;
    for (i = 0; i < count; ++i)
        out[i] = (uint8_t)mh_bitreader_read(reader, 8);
}

RUDA_EXTERN_C_END

#endif
