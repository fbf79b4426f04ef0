// The MPEG-2 payload element (RFC 2250): transport stream, MPEG video and
// MPEG audio payloads, passed on without copying. No thread of its own: it
// runs on the thread that pushes into it.
#include "mh_element_build.h"
#include "mh_faults.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"

namespace {

uint32_t s_inputTypes[] = {MH_DATATYPE_RTP_MP2T, MH_DATATYPE_RTP_MPV, MH_DATATYPE_RTP_MPA};
uint32_t s_outputTypes[] = {MH_DATATYPE_MPEG2_TS, MH_DATATYPE_MPEG_AUDIO, MH_DATATYPE_MPEG2_VIDEO};

// The MPEG video- and audio-specific headers in front of the payloads.
const size_t kSpecificHeader = 4;

struct Mpeg2Element {
    mh_element* element;
    mh::FaultLog faults;
};

// The output data type for a payload: by static payload type, for a dynamic
// one by the type the parser gave it; 0 drops the packet.
uint32_t outputTypeOf(const mh_packet* packet)
{
    uint8_t payloadType = packet->rtp_payload_type;
    uint32_t kind = payloadType >= 96 ? packet->datatype : 0;
    if (payloadType == 33 || kind == MH_DATATYPE_RTP_MP2T)
        return MH_DATATYPE_MPEG2_TS;
    if (payloadType == 32 || kind == MH_DATATYPE_RTP_MPV)
        return MH_DATATYPE_MPEG2_VIDEO;
    if (payloadType == 14 || kind == MH_DATATYPE_RTP_MPA)
        return MH_DATATYPE_MPEG_AUDIO;
    return 0;
}

// Skips the MPEG video- or audio-specific header of a payload moved to out.
int _rtpp_mpeg2_parse_mpeg2video_profile(const mh_packet* in, mh_packet* out)
{
    out->data += kSpecificHeader;
    out->length -= kSpecificHeader;
    out->time_stamp = in->time_stamp;
    return 0;
}

int mpeg2DataReceived(mh_element* element, mh_inputstream* stream)
{
    auto* state = static_cast<Mpeg2Element*>(element->data);
    mh_packet* packet = nullptr;
    if (element->pop_data(stream, &packet, 0) != 0)
        return 0;
    uint32_t outputType = outputTypeOf(packet);
    if (outputType == 0) {
        state->faults.note("mpeg2 payload: payload type %u of data type 0x%x dropped", packet->rtp_payload_type,
                           packet->datatype);
        mediahandler_packet_release(packet);
        return 0;
    }
    if (outputType != MH_DATATYPE_MPEG2_TS && packet->length < kSpecificHeader) {
        state->faults.note("mpeg2 payload: payload of %zu bytes dropped", packet->length);
        mediahandler_packet_release(packet);
        return 0;
    }
    mh_packet* out = mediahandler_packet_new(outputType, 0);
    if (!out) {
        mediahandler_packet_release(packet);
        return 0;
    }
    mh_packet header = *packet; // what the move leaves of it
    if (mediahandler_packet_move(packet, out) != 0) {
        mediahandler_packet_release(out);
        return 0;
    }
    out->time_stamp = header.time_stamp;
    if (outputType != MH_DATATYPE_MPEG2_TS)
        _rtpp_mpeg2_parse_mpeg2video_profile(&header, out);
    if (element->output_to_next(element, out) != 0)
        mediahandler_packet_release(out);
    return 0;
}

int mpeg2Close(void* data, mh_element*)
{
    delete static_cast<Mpeg2Element*>(data);
    return 0;
}

int mpeg2Init(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    if (!out)
        return 1;
    auto* state = new Mpeg2Element{};
    mh::Hooks hooks;
    hooks.close = mpeg2Close;
    hooks.dataReceived = mpeg2DataReceived;
    if (mh::buildElement(&state->element, ruda_mh_rtpp_mpeg2_get_capabilities, hooks, state, params, callbacks) != 0) {
        delete state;
        return 1;
    }
    *out = state->element;
    return 0;
}

}

extern "C" int ruda_mh_rtpp_mpeg2_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_DEPACKETISER;
    capabilities->input_types = s_inputTypes;
    capabilities->input_count = 3;
    capabilities->output_types = s_outputTypes;
    capabilities->output_count = 3;
    capabilities->single_instance = 0;
    capabilities->init = mpeg2Init;
    return 0;
}
