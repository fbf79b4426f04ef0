// Reassembly of H.264 NAL units from RTP payloads (RFC 6184): single NAL
// unit packets, STAP-A aggregates and FU-A fragments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "mh_faults.h"

namespace mh {

class H264Depacketiser {
public:
    // Receives one NAL unit, header byte included.
    using Emit = std::function<void(const uint8_t* unit, size_t length)>;

    // Payloads this long and longer are dropped whole.
    static const size_t kMaximumPayload = 0x4000000;
    // A fragmented unit growing past this is dropped.
    static const size_t kMaximumUnit = 16 << 20;

    // Handles one payload; sequence is its RTP sequence number, which shows
    // lost fragments.
    void handle(const uint8_t* payload, size_t length, uint16_t sequence, const Emit& emit);

    const FaultLog& faults() const { return m_faults; }

private:
    void handleFragment(const uint8_t* payload, size_t length, uint16_t sequence, const Emit& emit);

    std::vector<uint8_t> m_unit;
    bool m_inProgress = false;
    uint16_t m_expected = 0;
    FaultLog m_faults;
};

}
