/*
 * Checks the ring buffer's three edges: reading when empty, writing when full and closing it under
 * a waiting reader. Entries are copied in and out by size, and a block that an entry points to
 * changes owner with it: a reader frees what it has read, while the buffer calls the release
 * function for what it drops or still holds.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "ruda_mem.h"
#include "ruda_ring_buffer.h"
#include "ruda_time.h"

namespace {

// The recorder's form of an entry: a length and a block it owns.
struct Block {
    int32_t length;
    int32_t unused;
    uint8_t* copy;
};

std::atomic<int> g_released{0};

// Counts as well as frees, so a test can tell which entries the buffer gave up itself.
void releaseBlock(void* raw)
{
    auto* entry = static_cast<Block*>(raw);
    ruda_mem_free(entry->copy);
    entry->copy = nullptr;
    g_released++;
}

Block block(int length)
{
    Block entry{length, 0, static_cast<uint8_t*>(ruda_mem_calloc(length))};
    entry.copy[0] = static_cast<uint8_t>(length);
    return entry;
}

TEST(RudaRingBuffer, TimedReadOnAnEmptyBufferIsEmptyWithoutError)
{
    ruda_ring_buffer_t* buffer = nullptr;
    ASSERT_EQ(ruda_ring_buffer_alloc(&buffer, 4, sizeof(Block), "empty", releaseBlock), RUDA_OK);
    // Filled with nonzero values, the pointer merely being non-null, so the zeros checked below
    // must come from the read.
    Block entry{7, 7, reinterpret_cast<uint8_t*>(&entry)};
    int status = -1;
    uint64_t start = ruda_time_get_tick();
    EXPECT_EQ(ruda_ring_buffer_read(buffer, &entry, 1, &status, 50), RUDA_ERROR_TIMEOUT);
    // The limit of 40 under a wait of 50 ms leaves room for a coarse clock.
    EXPECT_GE(ruda_time_get_tick() - start, 40u);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(entry.length, 0);
    EXPECT_EQ(entry.copy, nullptr);
    ruda_ring_buffer_dealloc(buffer);
}

TEST(RudaRingBuffer, FullBufferDropsTheOldestAndCountsTheLoss)
{
    g_released = 0;
    ruda_ring_buffer_t* buffer = nullptr;
    ASSERT_EQ(ruda_ring_buffer_alloc(&buffer, 3, sizeof(Block), "full", releaseBlock), RUDA_OK);
    unsigned held = 0;
    // Five entries go into three places: 1 and 2 are dropped, 3, 4 and 5 stay. The read takes 3
    // and 4, and dealloc releases 5, which makes three releases in all.
    for (int length = 1; length <= 5; ++length) {
        Block entry = block(length);
        ASSERT_EQ(ruda_ring_buffer_write(buffer, &entry, 0, &held), RUDA_OK);
    }
    EXPECT_EQ(held, 3u);
    uint64_t lost = 0;
    ruda_ring_buffer_get_lost(buffer, &lost);
    EXPECT_EQ(lost, 2u);
    EXPECT_EQ(g_released.load(), 2) << "dropped entries are released";

    Block out[2];
    int status = -1;
    ASSERT_EQ(ruda_ring_buffer_read(buffer, out, 2, &status, 100), RUDA_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out[0].length, 3);
    EXPECT_EQ(out[1].length, 4);
    ruda_mem_free(out[0].copy);
    ruda_mem_free(out[1].copy);
    ruda_ring_buffer_dealloc(buffer); // releases the entry still held
    EXPECT_EQ(g_released.load(), 3);
}

TEST(RudaRingBuffer, ReaderOnAnotherThreadGetsEntriesAndSeesTheEnd)
{
    ruda_ring_buffer_t* buffer = nullptr;
    ASSERT_EQ(ruda_ring_buffer_alloc(&buffer, 16, sizeof(int), "threads", nullptr), RUDA_OK);
    std::atomic<int> sum{0};
    std::atomic<int> endStatus{0};
    std::thread reader([&] {
        for (;;) {
            int value = 0;
            int status = 0;
            ruda_ring_buffer_read(buffer, &value, 1, &status, 0);
            // Only the status ends the loop; a read that brings nothing leaves value at 0 and does
            // not change the sum.
            if (status != 0) {
                endStatus = status;
                return;
            }
            sum += value;
        }
    });
    for (int value = 1; value <= 10; ++value)
        ruda_ring_buffer_write(buffer, &value, 0, nullptr);
    // 1 to 10 add up to 55, so every entry has been read before the buffer is closed.
    while (sum.load() < 55)
        ruda_time_sleep(1);
    // Must come before join, as the reader leaves its loop only when it sees the end.
    ASSERT_EQ(ruda_ring_buffer_dealloc(buffer), RUDA_OK);
    reader.join();
    EXPECT_EQ(endStatus.load(), RUDA_ERROR_END);
}

}
