/* Big-endian reads from bytes of outside origin, checked against the length
 * of the buffer. */
#ifndef RUDA_BIT_H
#define RUDA_BIT_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* Read the 8, 16 or 32 bits at byte offset of data (length bytes).
 * RUDA_ERROR_END and *value 0 when they lie past the end. */
int ruda_bit_get8(const uint8_t* data, size_t length, size_t offset, uint8_t* value);
int ruda_bit_get16(const uint8_t* data, size_t length, size_t offset, uint16_t* value);
int ruda_bit_get32(const uint8_t* data, size_t length, size_t offset, uint32_t* value);
/* Reads count bits (1 to 32) starting bit_offset bits into data, most
 * significant bit first. */
int ruda_bit_get_bits(const uint8_t* data, size_t length, size_t bit_offset, unsigned count, uint32_t* value);

RUDA_EXTERN_C_END

#endif
