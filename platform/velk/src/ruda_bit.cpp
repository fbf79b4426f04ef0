/*
 * Reads big-endian numbers and bit fields from a byte buffer whose length the caller gives. Each
 * reader sets *value to 0 before it looks at the data, so a failed read leaves 0 there, and a read
 * that would pass the end answers RUDA_ERROR_END.
 */
#include "ruda_bit.h"

namespace {

// Subtracting instead of adding offset and size avoids a sum that could wrap. With length 4,
// offset 3 and size 2, 2 <= 1 fails.
bool fits(size_t length, size_t offset, size_t size)
{
    return offset <= length && size <= length - offset;
}

}

extern "C" {

int ruda_bit_get8(const uint8_t* data, size_t length, size_t offset, uint8_t* value)
{
    if (!value)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *value = 0;
    if (!data || !fits(length, offset, 1))
        return RUDA_ERROR_END;
    *value = data[offset];
    return RUDA_OK;
}

int ruda_bit_get16(const uint8_t* data, size_t length, size_t offset, uint16_t* value)
{
    if (!value)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *value = 0;
    if (!data || !fits(length, offset, 2))
        return RUDA_ERROR_END;
    *value = static_cast<uint16_t>(data[offset] << 8 | data[offset + 1]);
    return RUDA_OK;
}

int ruda_bit_get32(const uint8_t* data, size_t length, size_t offset, uint32_t* value)
{
    if (!value)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *value = 0;
    if (!data || !fits(length, offset, 4))
        return RUDA_ERROR_END;
    *value = static_cast<uint32_t>(data[offset]) << 24 | static_cast<uint32_t>(data[offset + 1]) << 16 |
             static_cast<uint32_t>(data[offset + 2]) << 8 | data[offset + 3];
    return RUDA_OK;
}

int ruda_bit_get_bits(const uint8_t* data, size_t length, size_t bit_offset, unsigned count, uint32_t* value)
{
    if (!value)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *value = 0;
    if (count == 0 || count > 32)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // The end is rounded up to whole bytes: offset 4 with count 8 needs (4 + 8 + 7) / 8 = 2 bytes.
    if (!data || bit_offset / 8 > length || (bit_offset + count + 7) / 8 > length)
        return RUDA_ERROR_END;
    uint64_t bits = 0;
    // Bit 0 is the top bit of the first byte. From the bytes AB CD, offset 4 and count 8 give BC.
    for (size_t bit = bit_offset; bit < bit_offset + count; ++bit)
        bits = bits << 1 | ((data[bit / 8] >> (7 - bit % 8)) & 1u);
    *value = static_cast<uint32_t>(bits);
    return RUDA_OK;
}

}
