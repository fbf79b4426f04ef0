/*
 * Checks the bounded readers that take 8, 16 or 32 bits at a byte offset, or up to 32 bits at a
 * bit offset, from a big-endian buffer. A read that does not fit returns an error and sets its
 * output to zero, so old contents do not survive a failure.
 */
#include <gtest/gtest.h>

#include "ruda_bit.h"

namespace {

TEST(RudaBit, BigEndianReadsStopAtTheEnd)
{
    const uint8_t bytes[] = {0x47, 0x41, 0x00, 0x1F, 0xF0};
    uint8_t b = 0;
    uint16_t h = 0;
    uint32_t w = 0;
    EXPECT_EQ(ruda_bit_get8(bytes, sizeof bytes, 4, &b), RUDA_OK);
    EXPECT_EQ(b, 0xF0);
    // Offset 5 is one past the last byte. The 0xF0 left in b by the read before must be replaced
    // by 0.
    EXPECT_EQ(ruda_bit_get8(bytes, sizeof bytes, 5, &b), RUDA_ERROR_END);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(ruda_bit_get16(bytes, sizeof bytes, 1, &h), RUDA_OK);
    EXPECT_EQ(h, 0x4100);
    EXPECT_EQ(ruda_bit_get16(bytes, sizeof bytes, 4, &h), RUDA_ERROR_END);
    EXPECT_EQ(ruda_bit_get32(bytes, sizeof bytes, 1, &w), RUDA_OK);
    EXPECT_EQ(w, 0x41001FF0u);
    EXPECT_EQ(ruda_bit_get32(bytes, sizeof bytes, 2, &w), RUDA_ERROR_END);
    // SIZE_MAX - 1 plus 4 wraps round to 2, which would look like an offset within the five bytes.
    EXPECT_EQ(ruda_bit_get32(bytes, sizeof bytes, SIZE_MAX - 1, &w), RUDA_ERROR_END) << "no overflow of offset + 4";
}

TEST(RudaBit, BitFields)
{
    // The PID of a transport-stream header: 13 bits after 3 flag bits.
    const uint8_t header[] = {0x47, 0x41, 0x00, 0x1F};
    // Offsets count from the top bit of byte 0. Offset 11 with 13 bits takes the low five bits of
    // 0x41 and all of 0x00, giving 0x0100.
    struct Case {
        size_t offset;
        unsigned count;
        int result;
        uint32_t value;
    } cases[] = {
        {8, 1, RUDA_OK, 0},         // transport error indicator
        {9, 1, RUDA_OK, 1},         // payload unit start
        {11, 13, RUDA_OK, 0x0100},  // PID
        {26, 2, RUDA_OK, 1},        // adaptation field control
        {28, 4, RUDA_OK, 0xF},      // continuity counter
        {0, 32, RUDA_OK, 0x4741001F},
        {30, 3, RUDA_ERROR_END, 0}, // runs past the end
        {0, 0, RUDA_ERROR_INVALID_ARGUMENT, 0},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so a call that leaves its output unwritten fails the
        // comparison.
        uint32_t value = 12345;
        EXPECT_EQ(ruda_bit_get_bits(header, sizeof header, c.offset, c.count, &value), c.result) << c.offset;
        EXPECT_EQ(value, c.value) << c.offset;
    }
}

}
