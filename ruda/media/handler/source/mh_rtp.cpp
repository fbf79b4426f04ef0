/*
 * Reads RTP headers and RTCP packets with a bit reader, field by field in wire order. The reads
 * are not checked one at a time: the reader's overrun flag is tested after a group of them, and
 * the output fields may by then hold values of no use. A caller must therefore look at the result
 * before the fields. Split RTCP packets point into the caller's buffer and live no longer than it
 * does.
 */
#include "mh_rtp.h"

#include "mediahandler.h"
#include "mh_bitreader.h"

namespace mh {

RtpRead parseRtpHeader(const uint8_t* data, size_t length, RtpHeader* header)
{
    mh_bitreader reader;
    mh_bitreader_init(&reader, data, length);
    header->version = static_cast<uint8_t>(mh_bitreader_read(&reader, 2));
    header->padding = static_cast<uint8_t>(mh_bitreader_read(&reader, 1));
    header->extension = static_cast<uint8_t>(mh_bitreader_read(&reader, 1));
    header->csrcCount = static_cast<uint8_t>(mh_bitreader_read(&reader, 4));
    header->marker = static_cast<uint8_t>(mh_bitreader_read(&reader, 1));
    header->payloadType = static_cast<uint8_t>(mh_bitreader_read(&reader, 7));
    header->sequence = static_cast<uint16_t>(mh_bitreader_read(&reader, 16));
    header->timestamp = mh_bitreader_read(&reader, 32);
    header->ssrc = mh_bitreader_read(&reader, 32);
    // The count comes from four bits, so there are at most 15 sources.
    for (unsigned i = 0; i < header->csrcCount; ++i)
        header->csrc[i] = mh_bitreader_read(&reader, 32);
    if (header->extension) {
        header->extensionProfile = static_cast<uint16_t>(mh_bitreader_read(&reader, 16));
        header->extensionLength = static_cast<uint16_t>(mh_bitreader_read(&reader, 16));
        // The extension length counts 32-bit words after its own four-byte header.
        mh_bitreader_skip(&reader, static_cast<size_t>(header->extensionLength) * 32);
    }
    if (reader.overrun)
        return RtpRead::Truncated;
    // Two sources and one extension word give 12 + 8 + 4 + 4 = 28 bytes. Without an overrun this
    // cannot exceed length, so the subtraction below does not wrap.
    header->headerLength = reader.position / 8;
    header->payloadLength = length - header->headerLength;
    if (header->padding) {
        // The last byte counts the padding, itself included: 100 bytes ending in 4 leave 96. Zero
        // is therefore invalid, while padding that fills the whole payload is accepted.
        uint8_t count = header->payloadLength > 0 ? data[length - 1] : 0;
        if (count == 0 || count > header->payloadLength)
            return RtpRead::BadPadding;
        header->payloadLength -= count;
    }
    return RtpRead::Ok;
}

bool parseSenderReport(const uint8_t* data, size_t length, SenderReport* report)
{
    mh_bitreader reader;
    mh_bitreader_init(&reader, data, length);
    report->version = static_cast<uint8_t>(mh_bitreader_read(&reader, 2));
    report->padding = static_cast<uint8_t>(mh_bitreader_read(&reader, 1));
    report->receptionReportCount = static_cast<uint8_t>(mh_bitreader_read(&reader, 5));
    report->packetType = static_cast<uint8_t>(mh_bitreader_read(&reader, 8));
    report->length = static_cast<uint16_t>(mh_bitreader_read(&reader, 16));
    report->ssrc = mh_bitreader_read(&reader, 32);
    report->ntpMsw = mh_bitreader_read(&reader, 32);
    report->ntpLsw = mh_bitreader_read(&reader, 32);
    report->rtpTimestamp = mh_bitreader_read(&reader, 32);
    report->packetCount = mh_bitreader_read(&reader, 32);
    // True needs 24 bytes. The packet type is stored but not checked, so the caller must test it.
    return !reader.overrun;
}

uint32_t datatypeForPayloadType(uint8_t payloadType, uint32_t sdpDatatype)
{
    switch (payloadType) {
    case 14:
        return MH_DATATYPE_RTP_MPA;
    case 31:
        return MH_DATATYPE_RTP_H261;
    case 32:
        return MH_DATATYPE_RTP_MPV;
    case 33:
        return MH_DATATYPE_RTP_MP2T;
    case 35:
    case 36:
    case 37:
        // The SDP's type is returned as it is, even 0; the dynamic types below fall back to a
        // general one instead.
        return sdpDatatype;
    default:
        break;
    }
    // Asked before the range test, so a number that counts as RTCP is not taken for a dynamic
    // type.
    if (isRtcpPayloadType(payloadType))
        return MH_DATATYPE_RTCP;
    if (payloadType >= 96)
        return sdpDatatype ? sdpDatatype : static_cast<uint32_t>(MH_DATATYPE_RTP_DYNAMIC);
    return MH_DATATYPE_RTP;
}

bool splitRtcp(const uint8_t* data, size_t length, std::vector<RtcpPacket>* packets)
{
    packets->clear();
    size_t at = 0;
    while (at < length) {
        mh_bitreader reader;
        mh_bitreader_init(&reader, data + at, length - at);
        uint8_t version = static_cast<uint8_t>(mh_bitreader_read(&reader, 2));
        mh_bitreader_skip(&reader, 1);
        RtcpPacket packet;
        packet.count = static_cast<uint8_t>(mh_bitreader_read(&reader, 5));
        packet.packetType = static_cast<uint8_t>(mh_bitreader_read(&reader, 8));
        size_t words = mh_bitreader_read(&reader, 16);
        packet.data = data + at;
        // The length field is in words less one: 6 means 28 bytes. A packet is thus at least four
        // bytes long and the loop moves on.
        packet.length = (words + 1) * 4;
        // Packets found before the bad one stay in the list when this fails.
        if (reader.overrun || version != 2 || packet.length > length - at)
            return false;
        packets->push_back(packet);
        at += packet.length;
    }
    return true;
}

std::vector<uint32_t> byeSources(const RtcpPacket& bye)
{
    std::vector<uint32_t> sources;
    mh_bitreader reader;
    mh_bitreader_init(&reader, bye.data, bye.length);
    mh_bitreader_skip(&reader, 32);
    // The count is only a claim: 3 in a packet of 8 bytes yields one source, as the first four
    // bytes are the header.
    for (unsigned i = 0; i < bye.count; ++i) {
        uint32_t source = mh_bitreader_read(&reader, 32);
        if (reader.overrun)
            break;
        sources.push_back(source);
    }
    return sources;
}

}
