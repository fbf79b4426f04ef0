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
    bool afterGap = false; // packets of this PID were lost before it
    std::vector<uint8_t> payload;
};

// Puts PES packets together from 188-byte transport-stream packets of the
// PIDs it is asked for. A PES ends at its declared length or at the next
// start on its PID; a continuity gap drops the PES it hit.
class PesAssembler {
public:
    // Largest PES kept; a longer one (damaged length, endless stream) is dropped.
    static const size_t kMaxPes = 4u << 20;

    using Sink = std::function<void(PesUnit&& unit)>;
    explicit PesAssembler(Sink sink) : _sink(std::move(sink)) {}

    // Takes one packet; those of PIDs not wanted are ignored.
    void packet(const uint8_t* packet, bool wanted);
    // Gives out every PES begun, as far as it came (at the end of a file).
    void finishAll();
    // Forgets every PES begun (after a seek or a change of PIDs).
    void reset() { _streams.clear(); }
    uint64_t droppedPes() const { return _dropped; }

private:
    struct Stream {
        bool started = false;
        int counter = -1;
        size_t declared = 0; // whole PES length from its header, 0 = unbounded
        bool gap = false;
        std::vector<uint8_t> bytes;
    };
    void finish(uint16_t pid, Stream& stream);

    Sink _sink;
    std::map<uint16_t, Stream> _streams;
    uint64_t _dropped = 0;
};
