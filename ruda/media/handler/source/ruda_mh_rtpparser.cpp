// The RTP parser: reads the RTP header of each datagram, stamps the payload
// with the NTP time of its sample (from RTCP sender reports) and passes it on
// under a data type for its payload. It has no thread: it runs on the thread
// of the UDP source that delivers (the media source, or the RTCP source it
// opens on the next port up).
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "mh_element_build.h"
#include "mh_faults.h"
#include "mh_rtp.h"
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
    explicit RtpParser(double clockRate) : clock(clockRate) {}
    std::mutex mutex; // one datagram at a time, from either source
    volatile int closing = 0;
    volatile int busy = 0;
    mh_element* element = nullptr;
    bool rtcpRequested = false;
    bool haveRtcpState = false;
    mh::SenderReport lastReport;
    uint32_t sdpDatatype = 0;
    mh::RtpClock clock;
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

void handleRtcp(RtpParser* state, const mh_packet* datagram, uint8_t payloadType)
{
    switch (payloadType) {
    case mh::kRtcpSenderReport: {
        mh::SenderReport report;
        if (!mh::parseSenderReport(datagram->data, datagram->length, &report)) {
            state->faults.note("rtp parser: sender report of %zu bytes dropped", datagram->length);
            return;
        }
        state->lastReport = report;
        state->haveRtcpState = true;
        state->clock.addReport(report.rtpTimestamp, report.ntpTime());
        break;
    }
    case mh::kRtcpBye:
        state->haveRtcpState = true;
        break;
    case mh::kRtcpReceiverReport:
    case mh::kRtcpSourceDescription:
        break;
    default:
        // APP, feedback and extended reports are not used here; they must not
        // pass for media (no element takes them, which would stop the controller).
        state->faults.note("rtp parser: RTCP packet type %u ignored", payloadType + 128u);
        break;
    }
}

// Offers the payload on; the datagram is given up either way.
void passOn(RtpParser* state, mh_packet* datagram, const mh::RtpHeader& header, uint32_t datatype)
{
    mh_packet* out = mediahandler_packet_new(datatype, 0);
    if (!out) {
        mediahandler_packet_release(datagram);
        return;
    }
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
    out->time_stamp = state->clock.timeOf(header.timestamp);
    if (mediahandler_packet_move(datagram, out) != 0) {
        mediahandler_packet_release(out);
        return;
    }
    out->data += header.headerLength;
    out->length = header.payloadLength;
    if (state->element->output_to_next(state->element, out) != 0)
        mediahandler_packet_release(out);
}

// The RTCP packets of the stream arrive on the port after the media port.
void requestRtcpInput(RtpParser* state, const mh_packet* datagram)
{
    if (state->rtcpRequested || !datagram->source_address)
        return;
    state->rtcpRequested = true;
    char text[MH_ADDRESS_SIZE + 16];
    long port = datagram->source_port ? std::strtol(datagram->source_port, nullptr, 10) : 0;
    std::snprintf(text, sizeof text, "%s %ld", datagram->source_address, port + 1);
    mediahandler_request_inputstream(state->element, MH_KIND_UDP_SOURCE, text);
}

int parserDataReceived(mh_element* element, mh_inputstream* stream)
{
    auto* state = element ? static_cast<RtpParser*>(element->data) : nullptr;
    if (!state || state->closing)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->busy = 1;
    mh_packet* datagram = nullptr;
    if (element->pop_data(stream, &datagram, 0) != 0) {
        state->busy = 0;
        return 0;
    }
    if (datagram->length < 4) {
        state->faults.note("rtp parser: datagram of %zu bytes dropped", datagram->length);
        mediahandler_packet_release(datagram);
        state->busy = 0;
        return 0;
    }
    uint8_t payloadType = datagram->data[1] & 0x7F;
    uint32_t datatype = mh::datatypeForPayloadType(payloadType, state->sdpDatatype);
    if (datatype == MH_DATATYPE_RTCP) {
        handleRtcp(state, datagram, payloadType);
        mediahandler_packet_release(datagram);
        state->busy = 0;
        return 0;
    }
    mh::RtpHeader header;
    mh::RtpRead read = mh::parseRtpHeader(datagram->data, datagram->length, &header);
    if (read != mh::RtpRead::Ok) {
        if (read == mh::RtpRead::Truncated)
            state->faults.note("rtp parser: truncated RTP header (%zu bytes) dropped", datagram->length);
        else
            state->faults.note("rtp parser: RTP packet with impossible padding dropped");
        mediahandler_packet_release(datagram);
        state->busy = 0;
        return 0;
    }
    requestRtcpInput(state, datagram);
    // Media waits for the stream's first sender report, which gives its time.
    if (!state->clock.ready())
        mediahandler_packet_release(datagram);
    else
        passOn(state, datagram, header, datatype);
    state->busy = 0;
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
    auto* state = new RtpParser(clockRate);
    if (params && isOutputType(params->input_datatype))
        state->sdpDatatype = params->input_datatype;
    mh::Hooks hooks;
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
