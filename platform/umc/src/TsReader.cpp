#include "TsReader.h"

#include "ruda_ts.h"

namespace {

const uint64_t kClockWrap = uint64_t{1} << 33;
const uint64_t kMaxStep = 10 * 90000;

}

uint64_t TsReader::packets(uint16_t pid) const
{
    auto found = _byPid.find(pid);
    return found == _byPid.end() ? 0 : found->second;
}

size_t TsReader::take(const uint8_t* bytes, size_t length)
{
    if (!bytes || length == 0)
        return 0;
    _carry.insert(_carry.end(), bytes, bytes + length);
    size_t found = 0;
    size_t at = 0;
    while (_carry.size() - at >= kPacketSize) {
        const uint8_t* candidate = _carry.data() + at;
        // In step, a sync byte is enough.
        if (_inSync && candidate[0] == RUDA_TS_SYNC_BYTE) {
            packet(candidate);
            deliver(candidate);
            _garbageRun = 0;
            at += kPacketSize;
            ++found;
            continue;
        }
        // Out of step, the sync bytes of the packets that follow must confirm it.
        _inSync = false;
        size_t sync = 0;
        size_t unit = 0;
        const bool synced = ruda_ts_find_sync(candidate, _carry.size() - at, &sync, &unit);
        // Only 188-byte packets are split here: a run of another unit size is passed over.
        const size_t skipped = synced && unit != kPacketSize ? sync + 1 : sync;
        at += skipped;
        _skipped += skipped;
        _garbageRun += skipped;
        if (!synced)
            break; // the bytes still to come decide
        _inSync = unit == kPacketSize;
    }
    _carry.erase(_carry.begin(), _carry.begin() + static_cast<std::ptrdiff_t>(at));
    return found;
}

void TsReader::packet(const uint8_t* p)
{
    uint16_t pid = ruda_ts_pid(p);
    ++_packets;
    ++_byPid[pid];
    if (ruda_ts_transport_error(p)) {
        ++_transportErrors;
        return;
    }
    uint64_t pcr = 0;
    if (ruda_ts_pcr(p, &pcr, nullptr))
        clock(pid, pcr, true);
    size_t payload = static_cast<size_t>(ruda_ts_payload_offset(p));
    if (!ruda_ts_has_payload(p) || payload >= kPacketSize || !ruda_ts_unit_start(p))
        return;
    uint64_t pts = 0;
    if (ruda_ts_pes_times(p + payload, kPacketSize - payload, &pts, nullptr) & RUDA_TS_PTS)
        clock(pid, pts, false);
}

void TsReader::deliver(const uint8_t* p)
{
    if (_sink)
        _sink(p);
}

void TsReader::clock(int pid, uint64_t value, bool pcr)
{
    // The first PID with a PCR paces the stream; a PTS only while none has.
    if (_clockPid < 0 || (pcr && !_clockIsPcr)) {
        _clockPid = pid;
        _clockIsPcr = pcr;
        _clockStarted = false;
    }
    if (pid != _clockPid || pcr != _clockIsPcr)
        return;
    if (_clockStarted) {
        uint64_t step = (value + kClockWrap - _lastClock) % kClockWrap;
        if (step <= kMaxStep)
            _elapsed += step;
    }
    _clockStarted = true;
    _lastClock = value;
}

void TsReader::restartClock()
{
    _elapsed = 0;
    _clockStarted = false;
}
