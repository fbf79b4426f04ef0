// The RTP parser: reads the RTP header of each datagram, follows the stream's
// sender (SSRC), stamps each payload with the time of its sample and passes
// it on under a data type for its payload. It has no thread: it runs on the
// thread of the UDP source that delivers (the media source, or the RTCP
// source it opens with itself on the next port up).
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "mh_element_build.h"
#include "mh_faults.h"
#include "mh_rtp.h"
#include "mh_rtp_stream.h"
#include "ruda_debug.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"
#include "ruda_time.h"

namespace {

uint32_t s_inputTypes[] = {MH_DATATYPE_UDP_PACKET};
uint32_t s_outputTypes[] = {
    MH_DATATYPE_RTP_MP2T,
    MH_DATATYPE_RTP_MPV,
    MH_DATATYPE_RTP_MPA,
    MH_DATATYPE_RTP_H264,
    MH_DATATYPE_RTP_MPEG4_AUDIO,
    MH_DATATYPE_RTP_MPEG4_VIDEO,
    MH_DATATYPE_RTP_MP4A_LATM,
    MH_DATATYPE_RTP_H264_ENCRYPTED,
    MH_DATATYPE_RTP_MPEG4_AUDIO_ENCRYPTED,
    MH_DATATYPE_RTP_MPEG4_VIDEO_ENCRYPTED,
    MH_DATATYPE_RTP_MP4A_LATM_ENCRYPTED,
    MH_DATATYPE_RTP_DYNAMIC,
};

struct RtpParser {
    RtpParser(double clockRate, mh_session_timeline* timeline) : stream(clockRate, timeline) {}
    std::mutex mutex; // one datagram at a time, from either source
    volatile int closing = 0;
    volatile int busy = 0;
    mh_element* element = nullptr;
    bool rtcpRequested = false;
    uint32_t sdpDatatype = 0;
    mh::RtpStream stream;
    std::vector<mh::RtcpPacket> rtcp;
    mh::FaultLog faults;
};

bool isOutputType(uint32_t datatype)
{
    for (uint32_t type : s_outputTypes) {
        if (type == datatype)
            return true;
    }
    return false;
}

// The receiver's clock in seconds since 1900 (the NTP era): the middleware's
// system time, run on by its monotonic tick; one base for every stream of the
// process, so that streams timed from it stay in step.
double receiverNow()
{
    static const double base = [] {
        time_t now = 0;
        ruda_time_get_system_time(&now);
        return static_cast<double>(now) + 2208988800.0 - static_cast<double>(ruda_time_get_tick()) / 1000.0;
    }();
    return base + static_cast<double>(ruda_time_get_tick()) / 1000.0;
}

void handleRtcp(RtpParser* state, const mh_packet* datagram)
{
    if (!mh::splitRtcp(datagram->data, datagram->length, &state->rtcp))
        state->faults.note("rtp parser: malformed RTCP packet in a datagram of %zu bytes; the rest dropped",
                           datagram->length);
    for (const mh::RtcpPacket& packet : state->rtcp) {
        switch (packet.packetType) {
        case mh::kRtcpSenderReport: {
            mh::SenderReport report;
            if (!mh::parseSenderReport(packet.data, packet.length, &report)) {
                state->faults.note("rtp parser: sender report of %zu bytes dropped", packet.length);
                break;
            }
            // A report of another sender must not re-time the stream.
            if (state->stream.addReport(report, receiverNow()) == mh::RtpStream::Report::Held &&
                state->stream.following())
                state->faults.note("rtp parser: sender report of SSRC %08x, not the stream's %08x, left aside",
                                   report.ssrc, state->stream.ssrc());
            break;
        }
        case mh::kRtcpBye:
            for (uint32_t source : mh::byeSources(packet))
                state->stream.bye(source);
            break;
        case mh::kRtcpReceiverReport:
        case mh::kRtcpSourceDescription:
            break;
        default:
            // APP, feedback and extended reports are not used here.
            state->faults.note("rtp parser: RTCP packet type %u ignored", packet.packetType);
            break;
        }
    }
}

// Offers the payload on; the datagram is given up either way.
void passOn(RtpParser* state, mh_packet* datagram, const mh::RtpHeader& header, uint32_t datatype, double time)
{
    mh_packet* out = mediahandler_packet_pass_on(datagram, datatype);
    if (!out)
        return;
    out->rtp_version = header.version;
    out->rtp_padding = header.padding;
    out->rtp_extension = header.extension;
    out->rtp_csrc_count = header.csrcCount;
    out->rtp_marker = header.marker;
    out->rtp_payload_type = header.payloadType;
    out->rtp_sequence = header.sequence;
    out->rtp_timestamp = header.timestamp;
    out->rtp_ssrc = header.ssrc;
    for (unsigned i = 0; i < header.csrcCount; ++i)
        out->rtp_csrc[i] = header.csrc[i];
    out->rtp_extension_profile = header.extensionProfile;
    out->rtp_extension_length = header.extensionLength;
    out->time_stamp = time;
    out->data += header.headerLength;
    out->length = header.payloadLength;
    if (state->element->output_to_next(state->element, out) != 0)
        mediahandler_packet_release(out);
}

// Runs with the lock held; the datagram is given up either way.
void handleDatagram(RtpParser* state, mh_packet* datagram)
{
    if (datagram->length < 4) {
        state->faults.note("rtp parser: datagram of %zu bytes dropped", datagram->length);
        mediahandler_packet_release(datagram);
        return;
    }
    uint8_t version = datagram->data[0] >> 6;
    if (version != 2) {
        state->faults.note("rtp parser: datagram of RTP version %u dropped", version);
        mediahandler_packet_release(datagram);
        return;
    }
    uint8_t payloadType = datagram->data[1] & 0x7F;
    uint32_t datatype = mh::datatypeForPayloadType(payloadType, state->sdpDatatype);
    if (datatype == MH_DATATYPE_RTCP) {
        handleRtcp(state, datagram);
        mediahandler_packet_release(datagram);
        return;
    }
    mh::RtpHeader header;
    mh::RtpRead read = mh::parseRtpHeader(datagram->data, datagram->length, &header);
    double time = 0.0;
    if (read == mh::RtpRead::Truncated) {
        state->faults.note("rtp parser: truncated RTP header (%zu bytes) dropped", datagram->length);
    } else if (read == mh::RtpRead::BadPadding) {
        state->faults.note("rtp parser: RTP packet with impossible padding dropped");
    } else if (!isOutputType(datatype)) {
        // No element takes it: dropped here, so that a stray packet cannot
        // stop the pipeline or lock the stream onto its sender.
        state->faults.note("rtp parser: packet of payload type %u, which nothing here takes, dropped", payloadType);
    } else if (!state->stream.accept(header.ssrc, header.timestamp, receiverNow(), &time)) {
        state->faults.note("rtp parser: packet of SSRC %08x, not the stream's %08x, dropped", header.ssrc,
                           state->stream.ssrc());
    } else {
        passOn(state, datagram, header, datatype, time);
        return;
    }
    mediahandler_packet_release(datagram);
}

int parserDataReceived(mh_element* element, mh_inputstream* stream)
{
    auto* state = element ? static_cast<RtpParser*>(element->data) : nullptr;
    if (!state || state->closing)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->busy = 1;
    mh_packet* datagram = nullptr;
    if (element->pop_data(stream, &datagram, 0) == 0)
        handleDatagram(state, datagram);
    state->busy = 0;
    return 0;
}

// The stream's RTCP packets arrive on the port after its media port; that
// input opens with the parser, so that no early report is missed.
int parserStart(void* data, mh_element* element)
{
    auto* state = static_cast<RtpParser*>(data);
    const mh_open_params* params = element->open_params;
    if (state->rtcpRequested || !params || !params->address[0])
        return 0;
    state->rtcpRequested = true;
    char text[MH_ADDRESS_SIZE + 24];
    long port = std::strtol(params->port, nullptr, 10);
    std::snprintf(text, sizeof text, "%s %ld", params->address, port + 1);
    mediahandler_request_inputstream(element, MH_KIND_UDP_SOURCE, text);
    return 0;
}

int parserClose(void* data, mh_element*)
{
    auto* state = static_cast<RtpParser*>(data);
    state->closing = 1;
    // Its sources are stopped by now; this waits for a handler still running.
    { std::lock_guard<std::mutex> lock(state->mutex); }
    delete state;
    return 0;
}

int parserInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    if (!out)
        return 1;
    double clockRate = params && params->clock_rate ? params->clock_rate : 90000.0;
    auto* state = new RtpParser(clockRate, params ? params->timeline : nullptr);
    if (params && isOutputType(params->input_datatype))
        state->sdpDatatype = params->input_datatype;
    mh::Hooks hooks;
    hooks.start = parserStart;
    hooks.close = parserClose;
    hooks.dataReceived = parserDataReceived;
    if (mh::buildElement(&state->element, ruda_mh_rtpparser_get_capabilities, hooks, state, params, callbacks) != 0) {
        delete state;
        return 1;
    }
    *out = state->element;
    return 0;
}

}

extern "C" int ruda_mh_rtpparser_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_RTP_PARSER;
    capabilities->input_types = s_inputTypes;
    capabilities->input_count = 1;
    capabilities->output_types = s_outputTypes;
    capabilities->output_count = sizeof s_outputTypes / sizeof s_outputTypes[0];
    capabilities->single_instance = 0;
    capabilities->init = parserInit;
    return 0;
}
