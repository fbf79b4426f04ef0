#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "TsBuilder.h"
#include "ruda_ts.h"

// The CRC is taken eight bytes at a time with the rest byte by byte: every
// length's tail, and a flipped bit anywhere, against the builder's bit-wise
// CRC.
TEST(RudaTsCrc, EveryLengthAndEveryFlippedBitAgainstTheBuilder)
{
    uint32_t seed = 7;
    for (size_t length = 4; length <= 44; ++length) {
        std::vector<uint8_t> section(length);
        for (size_t i = 0; i + 4 < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            section[i] = static_cast<uint8_t>(seed >> 16);
        }
        ASSERT_EQ(ruda_ts_crc32(section.data(), length - 4), tsbuilder::crc32(section.data(), length - 4))
            << length - 4 << " bytes";
        const uint32_t crc = tsbuilder::crc32(section.data(), length - 4);
        for (int i = 0; i < 4; ++i)
            section[length - 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        ASSERT_EQ(ruda_ts_crc32(section.data(), length), 0u) << length << " bytes";
        for (size_t bit = 0; bit < length * 8; ++bit) {
            section[bit / 8] ^= static_cast<uint8_t>(0x80 >> bit % 8);
            ASSERT_NE(ruda_ts_crc32(section.data(), length), 0u) << length << " bytes, bit " << bit;
            section[bit / 8] ^= static_cast<uint8_t>(0x80 >> bit % 8);
        }
    }
}
