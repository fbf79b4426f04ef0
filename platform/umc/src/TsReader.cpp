#include "TsReader.h"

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
        size_t left = _carry.size() - at;
        if (candidate[0] == 0x47 && !_inSync && left <= kPacketSize)
            break; // the next sync byte decides
        // In step, a sync byte is enough; out of step, the next packet's must follow.
        if (candidate[0] == 0x47 && (_inSync || candidate[kPacketSize] == 0x47)) {
            packet(candidate);
            deliver(candidate);
            _inSync = true;
            _garbageRun = 0;
            at += kPacketSize;
            ++found;
            continue;
        }
        _inSync = false;
        ++at;
        ++_skipped;
        ++_garbageRun;
    }
    _carry.erase(_carry.begin(), _carry.begin() + static_cast<std::ptrdiff_t>(at));
    return found;
}

void TsReader::packet(const uint8_t* p)
{
    uint16_t pid = static_cast<uint16_t>((p[1] & 0x1F) << 8 | p[2]);
    ++_packets;
    ++_byPid[pid];
    if (p[1] & 0x80) {
        ++_transportErrors;
        return;
    }
    int control = (p[3] >> 4) & 0x3;
    size_t payload = 4;
    if (control & 0x2) {
        size_t adaptation = p[4];
        if (adaptation >= 7 && (p[5] & 0x10)) {
            uint64_t base = uint64_t{p[6]} << 25 | uint64_t{p[7]} << 17 | uint64_t{p[8]} << 9 | uint64_t{p[9]} << 1 |
                            (p[10] >> 7);
            clock(pid, base, true);
        }
        payload = 5 + adaptation;
    }
    if (!(control & 0x1) || payload + 14 > kPacketSize || !(p[1] & 0x40))
        return;
    const uint8_t* pes = p + payload;
    // A PES header with a PTS.
    if (pes[0] == 0 && pes[1] == 0 && pes[2] == 1 && (pes[7] & 0x80) && (pes[9] & 0x21) == 0x21) {
        uint64_t pts = uint64_t{static_cast<uint8_t>(pes[9] >> 1) & 0x7u} << 30 | uint64_t{pes[10]} << 22 |
                       uint64_t{static_cast<uint8_t>(pes[11] >> 1)} << 15 | uint64_t{pes[12]} << 7 | (pes[13] >> 1);
        clock(pid, pts, false);
    }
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
