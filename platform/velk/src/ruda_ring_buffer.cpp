/*
 * A bounded buffer of fixed-size entries in which a write to a full buffer drops the oldest entry
 * instead of waiting for room. One mutex guards the shared state; readers sleep on the condition
 * variable until there is an entry or the buffer closes. Entries are copied in and out. An entry
 * that is read passes to the reader without the release callback; one that is overwritten, flushed
 * or left at the end goes through it.
 */
#include "ruda_ring_buffer.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ruda_debug.h"

struct ruda_ring_buffer {
    std::string name;
    size_t entrySize = 0;
    unsigned capacity = 0;
    std::vector<unsigned char> storage;
    unsigned first = 0; // index of the oldest entry
    unsigned held = 0;
    uint64_t lost = 0;
    // Set by the first loss, so that the log tells of it once per buffer.
    bool lossLogged = false;
    bool closing = false;
    // Readers inside ruda_ring_buffer_read(); the buffer may be deleted only when this is back to
    // 0.
    unsigned readers = 0;
    ruda_ring_buffer_release release = nullptr;
    std::mutex mutex;
    std::condition_variable changed;

    // Wraps the index: with capacity 4, first 3 and held 2, the next write goes to slot 5 % 4 = 1.
    unsigned char* at(unsigned index) { return storage.data() + static_cast<size_t>(index % capacity) * entrySize; }

    // Called with the mutex held.
    void releaseOldest()
    {
        unsigned char* entry = at(first);
        // The callback runs with the mutex held, so it must not call back into this buffer. It
        // sees the entry before it is wiped.
        if (release)
            release(entry);
        std::memset(entry, 0, entrySize);
        first = (first + 1) % capacity;
        held--;
    }
};

extern "C" {

int ruda_ring_buffer_alloc(ruda_ring_buffer_t** buffer, unsigned entries, size_t entry_size, const char* name,
                           ruda_ring_buffer_release release)
{
    if (!buffer)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *buffer = nullptr;
    if (entries == 0 || entry_size == 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    auto* made = new (std::nothrow) ruda_ring_buffer;
    if (!made)
        return RUDA_ERROR_NO_MEMORY;
    made->name = name ? name : "";
    made->entrySize = entry_size;
    made->capacity = entries;
    made->release = release;
    try {
        made->storage.assign(static_cast<size_t>(entries) * entry_size, 0);
    } catch (const std::bad_alloc&) {
        delete made;
        return RUDA_ERROR_NO_MEMORY;
    }
    *buffer = made;
    return RUDA_OK;
}

int ruda_ring_buffer_dealloc(ruda_ring_buffer_t* buffer)
{
    if (!buffer)
        return RUDA_ERROR_INVALID_ARGUMENT;
    {
        std::unique_lock<std::mutex> lock(buffer->mutex);
        buffer->closing = true;
        buffer->changed.notify_all();
        // Woken readers see closing and leave, each notifying this wait as it goes. The caller has
        // to make sure that nobody starts using the buffer from here on.
        buffer->changed.wait(lock, [&] { return buffer->readers == 0; });
        while (buffer->held > 0)
            buffer->releaseOldest();
    }
    delete buffer;
    return RUDA_OK;
}

int ruda_ring_buffer_write(ruda_ring_buffer_t* buffer, const void* entry, int flags, unsigned* held)
{
    if (!buffer || !entry || flags != 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    bool logLoss = false;
    {
        std::lock_guard<std::mutex> lock(buffer->mutex);
        if (buffer->held == buffer->capacity) {
            buffer->releaseOldest();
            buffer->lost++;
            logLoss = !buffer->lossLogged;
            buffer->lossLogged = true;
        }
        std::memcpy(buffer->at(buffer->first + buffer->held), entry, buffer->entrySize);
        buffer->held++;
        if (held)
            *held = buffer->held;
    }
    buffer->changed.notify_one();
    if (logLoss)
        ruda_debug_log("ring buffer %s: full, dropping the oldest entries", buffer->name.c_str());
    return RUDA_OK;
}

int ruda_ring_buffer_read(ruda_ring_buffer_t* buffer, void* entries, unsigned count, int* status,
                          unsigned milliseconds)
{
    if (status)
        *status = 0;
    if (!buffer || !entries || count == 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    auto* out = static_cast<unsigned char*>(entries);
    // Output slots beyond those filled stay zero. The number taken is not returned, so zeroed
    // entries are the reader's only sign of how many came.
    std::memset(out, 0, static_cast<size_t>(count) * buffer->entrySize);
    std::unique_lock<std::mutex> lock(buffer->mutex);
    buffer->readers++;
    auto ready = [&] { return buffer->closing || buffer->held > 0; };
    if (milliseconds == 0)
        buffer->changed.wait(lock, ready);
    else
        buffer->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    int result = RUDA_ERROR_TIMEOUT;
    // Closing wins over entries still held: they are not delivered but left to
    // ruda_ring_buffer_dealloc() to release.
    if (buffer->closing) {
        if (status)
            *status = RUDA_ERROR_END;
        result = RUDA_ERROR_END;
    } else {
        unsigned taken = 0;
        while (taken < count && buffer->held > 0) {
            std::memcpy(out + static_cast<size_t>(taken) * buffer->entrySize, buffer->at(buffer->first),
                        buffer->entrySize);
            std::memset(buffer->at(buffer->first), 0, buffer->entrySize);
            buffer->first = (buffer->first + 1) % buffer->capacity;
            buffer->held--;
            taken++;
        }
        if (taken > 0)
            result = RUDA_OK;
    }
    buffer->readers--;
    if (buffer->closing)
        buffer->changed.notify_all();
    return result;
}

int ruda_ring_buffer_flush(ruda_ring_buffer_t* buffer)
{
    if (!buffer)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Flushed entries do not count as lost; only those overwritten by a write do.
    std::lock_guard<std::mutex> lock(buffer->mutex);
    while (buffer->held > 0)
        buffer->releaseOldest();
    return RUDA_OK;
}

int ruda_ring_buffer_get_lost(ruda_ring_buffer_t* buffer, uint64_t* lost)
{
    if (!buffer || !lost)
        return RUDA_ERROR_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> lock(buffer->mutex);
    *lost = buffer->lost;
    return RUDA_OK;
}

}
