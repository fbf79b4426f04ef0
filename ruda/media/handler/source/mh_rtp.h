// RTP and RTCP reading for the RTP parser (RFC 3550).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mh {

struct RtpHeader {
    uint8_t version = 0;
    uint8_t padding = 0;
    uint8_t extension = 0;
    uint8_t csrcCount = 0;
    uint8_t marker = 0;
    uint8_t payloadType = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    uint32_t csrc[15] = {};
    uint16_t extensionProfile = 0;
    uint16_t extensionLength = 0; // 32-bit words
    size_t headerLength = 0;      // bytes before the payload
    size_t payloadLength = 0;     // without padding
};

enum class RtpRead { Ok, Truncated, BadPadding };

// Reads the fixed header, the CSRC list and the header extension; the payload
// ends before any padding the last byte announces.
RtpRead parseRtpHeader(const uint8_t* data, size_t length, RtpHeader* header);

struct SenderReport {
    uint8_t version = 0;
    uint8_t padding = 0;
    uint8_t receptionReportCount = 0;
    uint8_t packetType = 0;
    uint16_t length = 0;
    uint32_t ssrc = 0;
    uint32_t ntpMsw = 0;
    uint32_t ntpLsw = 0;
    uint32_t rtpTimestamp = 0;
    uint32_t packetCount = 0;
    double ntpTime() const { return ntpMsw + ntpLsw / 4294967296.0; }
};

const size_t kSenderReportSize = 24;
bool parseSenderReport(const uint8_t* data, size_t length, SenderReport* report);

// The payload-type field of RTCP packets (types 192..223 less the marker
// bit) lies in 64..95 (RFC 5761).
inline bool isRtcpPayloadType(uint8_t payloadType)
{
    return payloadType >= 64 && payloadType <= 95;
}
const uint8_t kRtcpSenderReport = 72;
const uint8_t kRtcpReceiverReport = 73;
const uint8_t kRtcpSourceDescription = 74;
const uint8_t kRtcpBye = 75;

// The pipeline data type of a payload type; sdpDatatype is the one the SDP
// mapped for the pipeline (0 when none).
uint32_t datatypeForPayloadType(uint8_t payloadType, uint32_t sdpDatatype);

// Turns RTP timestamps into NTP seconds through the stream's sender reports.
class RtpClock {
public:
    explicit RtpClock(double clockRate) : m_rate(clockRate > 0 ? clockRate : 90000.0) {}
    void addReport(uint32_t rtpTimestamp, double ntpTime);
    bool ready() const { return m_last.ntp != 0.0; }
    // A timestamp at or after the last report's is counted from it, an
    // earlier one from the report before (or from the last when there is
    // none); differences are taken modulo 2^32, so the timestamps may wrap.
    double timeOf(uint32_t rtpTimestamp) const;

private:
    struct Report {
        uint32_t rtp = 0;
        double ntp = 0.0;
    };
    double m_rate;
    Report m_last;
    Report m_previous;
};

}
