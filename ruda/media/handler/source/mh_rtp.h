// RTP and RTCP reading for the RTP parser (RFC 3550).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// The pipeline data type of a payload type; sdpDatatype is the one the SDP
// mapped for the pipeline (0 when none).
uint32_t datatypeForPayloadType(uint8_t payloadType, uint32_t sdpDatatype);

// One packet of a compound RTCP datagram.
struct RtcpPacket {
    uint8_t count = 0;      // reception reports, or the sources of a BYE
    uint8_t packetType = 0; // 200 SR, 201 RR, 202 SDES, 203 BYE, 204 APP...
    const uint8_t* data = nullptr; // the whole packet, its header included
    size_t length = 0;
};
const uint8_t kRtcpSenderReport = 200;
const uint8_t kRtcpReceiverReport = 201;
const uint8_t kRtcpSourceDescription = 202;
const uint8_t kRtcpBye = 203;

// The packets of a compound RTCP datagram in order, each within its length
// field; false when a packet was not well formed (the ones before it stay).
bool splitRtcp(const uint8_t* data, size_t length, std::vector<RtcpPacket>* packets);
// The sources a BYE packet names.
std::vector<uint32_t> byeSources(const RtcpPacket& bye);

}
