#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <map>
#include <vector>

// Splits transport-stream bytes, however they are chunked, into 188-byte
// packets, counts them per PID and follows the stream's clock (PCR, or PTS
// when no PID carries a PCR). A decoder would take the packets from here.
// Out of step, it takes up the stream where ruda_ts_find_sync finds sync
// bytes 188 bytes apart; in step, a packet's sync byte is enough.
class TsReader {
public:
    static const size_t kPacketSize = 188;
    // Bytes skipped without finding a packet after which the input is taken
    // for something other than a transport stream.
    static const size_t kGarbageLimit = 8 * kPacketSize;

    // Takes bytes; returns the number of whole packets found in them.
    size_t take(const uint8_t* bytes, size_t length);
    // Every whole packet goes here too, after it was counted; one marked in
    // error as well, since what it carries is still the best there is.
    void setPacketSink(std::function<void(const uint8_t* packet)> sink) { _sink = std::move(sink); }

    uint64_t packets() const { return _packets; }
    uint64_t packets(uint16_t pid) const;
    const std::map<uint16_t, uint64_t>& packetsByPid() const { return _byPid; }
    uint64_t skippedBytes() const { return _skipped; }
    uint64_t transportErrors() const { return _transportErrors; }
    // No packet found in kGarbageLimit bytes since the last one.
    bool notTransportStream() const { return _garbageRun >= kGarbageLimit; }

    bool hasClock() const { return _clockPid >= 0; }
    // Stream time passed since the first time stamp (or the last restart),
    // in seconds; jumps backward or of more than 10 s are discontinuities
    // and add nothing.
    double seconds() const { return static_cast<double>(_elapsed) / 90000.0; }
    // The last time stamp, 90 kHz.
    uint64_t lastClock() const { return _lastClock; }
    // Time counts from the next time stamp again (after a seek); the clock's
    // PID is kept.
    void restartClock();
    // Forgets partial bytes (after a seek).
    void dropPartial()
    {
        _carry.clear();
        _inSync = false;
    }

private:
    void packet(const uint8_t* packet);
    void deliver(const uint8_t* packet);
    void clock(int pid, uint64_t value, bool pcr);

    std::function<void(const uint8_t*)> _sink;
    std::vector<uint8_t> _carry;
    std::map<uint16_t, uint64_t> _byPid;
    uint64_t _packets = 0;
    uint64_t _skipped = 0;
    uint64_t _transportErrors = 0;
    size_t _garbageRun = 0;
    bool _inSync = false;
    int _clockPid = -1;
    bool _clockIsPcr = false;
    bool _clockStarted = false;
    uint64_t _lastClock = 0;
    uint64_t _elapsed = 0;
};
