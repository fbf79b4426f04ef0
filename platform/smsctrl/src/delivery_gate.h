// Inside the chip library stand-in: keeps the bytes of one tune from reaching
// the data callback after the next tune has begun.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "sms_lite.h"

// A data thread that read bytes just before a tune (or was kept waiting by a
// loaded machine) would otherwise hand them over once the next channel has
// locked, and the demultiplexer would give the last channel's sections to the
// filters set for the new one. Each block is stamped with the tune it was read
// under; a tune waits for a hand-over in flight, and a block of an earlier tune
// is dropped.
class DeliveryGate {
public:
    // The stamp of bytes read now.
    uint64_t stamp() const { return m_tune.load(); }

    // A new tune: returns once no hand-over runs, holding them off until the
    // lock it returns is released (the caller empties its queues meanwhile).
    std::unique_lock<std::mutex> retune()
    {
        std::unique_lock<std::mutex> held(m_handOver);
        ++m_tune;
        return held;
    }

    // Again under the lock the data thread stamps blocks under: a block
    // stamped between retune() and that lock (with the last tune's reader or
    // queue) no longer matches.
    void advance() { ++m_tune; }

    // Data thread: hands the bytes over unless a tune began since they were
    // read; answers whether they went.
    bool handOver(uint64_t stamp, SmsLiteDataCallback callback, const uint8_t* bytes, uint32_t length)
    {
        std::lock_guard<std::mutex> held(m_handOver);
        if (stamp != m_tune.load() || !callback)
            return false;
        callback(0, bytes, length);
        return true;
    }

private:
    std::mutex m_handOver;
    std::atomic<uint64_t> m_tune{0};
};
