#include "PesAssembler.h"

#include <algorithm>

#include "ByteReader.h"

namespace {

// Stream ids whose PES header has no optional fields.
bool plainHeader(uint8_t id)
{
    return id == 0xBC || id == 0xBE || id == 0xBF || id == 0xF0 || id == 0xF1 || id == 0xF2 || id == 0xF8 ||
           id == 0xFF;
}

}

void PesAssembler::packet(const uint8_t* p, bool wanted)
{
    ByteReader in(p, 188);
    in.skip(1);
    uint8_t b1 = in.u8();
    uint16_t pid = static_cast<uint16_t>((b1 & 0x1F) << 8 | in.u8());
    if (!wanted) {
        _streams.erase(pid);
        return;
    }
    uint8_t b3 = in.u8();
    bool damaged = b1 & 0x80;
    bool start = b1 & 0x40;
    int control = (b3 >> 4) & 0x3;
    int counter = b3 & 0xF;
    if (control & 0x2)
        in.skip(in.u8());
    Stream& stream = _streams[pid];
    if (control & 0x1) {
        // A repeated packet carries nothing new; any other step is a gap,
        // which the PES in progress (the one the lost packets belonged to)
        // carries as damage.
        if (stream.counter >= 0 && counter == stream.counter && !start && !damaged)
            return;
        if (stream.counter >= 0 && counter != ((stream.counter + 1) & 0xF))
            stream.corrupt = stream.corrupt || stream.started;
        stream.counter = counter;
    }
    if (damaged)
        stream.corrupt = stream.corrupt || stream.started || start;
    if (!(control & 0x1) || !in.ok())
        return;
    if (start) {
        if (stream.started)
            finish(pid, stream);
        stream.started = true;
        stream.bytes.clear();
        // The last PES's size is a good guess of this one's: no growing by steps.
        stream.bytes.reserve(std::max(stream.lastSize, size_t{184}));
        stream.declared = 0;
        stream.corrupt = damaged;
    }
    if (!stream.started)
        return;
    const uint8_t* payload = in.here();
    size_t length = in.left();
    if (stream.bytes.size() + length > kMaxPes) {
        ++_dropped;
        stream.started = false;
        stream.bytes.clear();
        return;
    }
    stream.bytes.insert(stream.bytes.end(), payload, payload + length);
    if (start && stream.bytes.size() >= 6) {
        size_t declared = static_cast<size_t>(stream.bytes[4]) << 8 | stream.bytes[5];
        stream.declared = declared ? declared + 6 : 0;
    }
    if (stream.declared && stream.bytes.size() >= stream.declared)
        finish(pid, stream);
}

void PesAssembler::finishAll()
{
    for (auto& [pid, stream] : _streams)
        if (stream.started)
            finish(pid, stream);
}

void PesAssembler::finish(uint16_t pid, Stream& stream)
{
    stream.started = false;
    std::vector<uint8_t> bytes;
    bytes.swap(stream.bytes);
    stream.lastSize = bytes.size() + bytes.size() / 8;
    if (stream.declared && bytes.size() > stream.declared)
        bytes.resize(stream.declared);
    ByteReader in(bytes.data(), bytes.size());
    if (in.u8() != 0 || in.u8() != 0 || in.u8() != 1) {
        ++_dropped;
        return;
    }
    PesUnit unit;
    unit.pid = pid;
    unit.streamId = in.u8();
    in.skip(2);
    if (!plainHeader(unit.streamId)) {
        in.skip(1);
        uint8_t flags = in.u8();
        size_t headerLength = in.u8();
        ByteReader header(in.here(), headerLength <= in.left() ? headerLength : 0);
        if ((flags & 0x80) && header.left() >= 5) {
            uint8_t b[5];
            for (uint8_t& byte : b)
                byte = header.u8();
            unit.hasPts = true;
            unit.pts = uint64_t{static_cast<uint8_t>(b[0] >> 1) & 0x7u} << 30 | uint64_t{b[1]} << 22 |
                       uint64_t{static_cast<uint8_t>(b[2] >> 1)} << 15 | uint64_t{b[3]} << 7 | (b[4] >> 1);
        }
        in.skip(headerLength);
    }
    if (!in.ok()) {
        ++_dropped;
        return;
    }
    unit.corrupt = stream.corrupt;
    stream.corrupt = false;
    if (unit.corrupt)
        ++_corrupt;
    // The payload keeps the PES's own buffer, without its header.
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() - in.left()));
    unit.payload = std::move(bytes);
    _sink(std::move(unit));
}
