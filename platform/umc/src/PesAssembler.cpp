/*
 * Collects transport-stream payloads per PID into PES packets and hands each finished one to the
 * sink with its header stripped. packet tracks continuity and damage and appends bytes; finish
 * checks the start code, reads the time stamp and delivers. A PES ends when its declared length is
 * reached, when the next one starts, or through finishAll.
 */
#include "PesAssembler.h"

#include <algorithm>

#include "ByteReader.h"
#include "ruda_ts.h"

void PesAssembler::packet(const uint8_t* p, bool wanted)
{
    uint16_t pid = ruda_ts_pid(p);
    if (!wanted) {
        _streams.erase(pid);
        return;
    }
    bool damaged = ruda_ts_transport_error(p);
    bool start = ruda_ts_unit_start(p);
    bool hasPayload = ruda_ts_has_payload(p);
    int counter = ruda_ts_continuity(p);
    ByteReader in(p, RUDA_TS_PACKET_SIZE);
    in.skip(static_cast<size_t>(ruda_ts_payload_offset(p)));
    // A new PID begins with counter -1, so its first packet is not taken for a gap.
    Stream& stream = _streams[pid];
    if (hasPayload) {
        // A repeated packet carries nothing new; any other step is a gap,
        // which the PES in progress (the one the lost packets belonged to)
        // carries as damage.
        if (stream.counter >= 0 && counter == stream.counter && !start && !damaged)
            return;
        // The counter has four bits, so 15 is followed by 0. This runs before a start finishes the
        // old PES, so that the damage lands on the one that lost packets.
        if (stream.counter >= 0 && counter != ((stream.counter + 1) & 0xF))
            stream.corrupt = stream.corrupt || stream.started;
        stream.counter = counter;
    }
    if (damaged)
        stream.corrupt = stream.corrupt || stream.started || start;
    if (!hasPayload || !in.ok())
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
    // Bytes before the first start, or after a PES dropped for its size, belong to nothing that
    // can be delivered.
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
        // The length field counts what follows the first six bytes: 01 00 means 256, so 262 in
        // all. Zero leaves the end to the next start.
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
    // An eighth is added as room for growth: 80000 bytes reserve 90000 next time.
    stream.lastSize = bytes.size() + bytes.size() / 8;
    // The last transport packet may carry bytes beyond the declared end.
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
    if (ruda_ts_pes_has_header(unit.streamId)) {
        in.skip(2);
        size_t headerLength = in.u8();
        in.skip(headerLength);
        unit.hasPts = in.ok() && (ruda_ts_pes_times(bytes.data(), bytes.size(), &unit.pts, nullptr) & RUDA_TS_PTS);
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
