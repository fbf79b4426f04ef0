#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// One PES packet put together from the transport-stream packets of its PID.
struct PesUnit {
    uint16_t pid = 0;
    uint8_t streamId = 0;
    bool hasPts = false;
    uint64_t pts = 0; // 90 kHz, 33 bits
    // Packets of it were lost or came marked in error: what is left goes to
    // the decoder, whose error concealment fills what it can.
    bool corrupt = false;
    std::vector<uint8_t> payload;
};

// Puts PES packets together from 188-byte transport-stream packets of the
// PIDs it is asked for. A PES ends at its declared length or at the next
// start on its PID. A continuity gap or a packet marked in error does not
// drop the PES it hit: it goes on marked corrupt, as a broadcast decoder
// conceals damage rather than showing nothing.
class PesAssembler {
public:
    // Largest PES kept; a longer one (damaged length, endless stream) is dropped.
    static const size_t kMaxPes = 4u << 20;

    using Sink = std::function<void(PesUnit&& unit)>;
    explicit PesAssembler(Sink sink) : _sink(std::move(sink)) {}

    // Takes one packet (also one marked in error); those of PIDs not wanted
    // are ignored.
    void packet(const uint8_t* packet, bool wanted);
    // Gives out every PES begun, as far as it came (at the end of a file).
    void finishAll();
    // Forgets every PES begun (after a seek or a change of PIDs).
    void reset() { _streams.clear(); }
    uint64_t droppedPes() const { return _dropped; }
    uint64_t corruptPes() const { return _corrupt; }

private:
    struct Stream {
        bool started = false;
        int counter = -1;
        size_t declared = 0; // whole PES length from its header, 0 = unbounded
        bool corrupt = false; // the PES begun lost packets
        size_t lastSize = 0;  // of the last PES, with some room
        std::vector<uint8_t> bytes;
    };
    void finish(uint16_t pid, Stream& stream);

    Sink _sink;
    std::map<uint16_t, Stream> _streams;
    uint64_t _dropped = 0;
    uint64_t _corrupt = 0;
};
