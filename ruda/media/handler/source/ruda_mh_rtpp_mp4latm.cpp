// The MP4A-LATM depacketiser: passes each RTP payload on whole, after the
// stream's configuration as a packet of its own; on its own thread.
#include <cstring>
#include <vector>

#include "mh_element_build.h"
#include "mh_isma_payload.h"
#include "mh_mpeg4_generic.h"
#include "ruda_debug.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"
#include "ruda_thread.h"
#include "ruda_time.h"

namespace {

uint32_t s_inputTypes[] = {MH_DATATYPE_RTP_MP4A_LATM, MH_DATATYPE_RTP_MP4A_LATM_ENCRYPTED};
uint32_t s_outputTypes[] = {MH_DATATYPE_LATM_AUDIO};

struct LatmElement {
    ruda_thread_t thread = nullptr;
    bool started = false;
    volatile int closing = 0;
    mh_element* element = nullptr;
    mh_inputstream* volatile input = nullptr;
    std::string config;
    ruda_isma_state isma{};
    bool isProtected = false;
    mh::FaultLog ismaFaults;
};

bool sendConfiguration(LatmElement* state)
{
    std::vector<uint8_t> config = mh::decodeConfig(state->config);
    mh_packet* packet = mediahandler_packet_new(MH_DATATYPE_LATM_CONFIG, config.size());
    if (!packet)
        return false;
    if (!config.empty())
        std::memcpy(packet->buffer, config.data(), config.size());
    packet->time_stamp = MH_TIME_CONFIGURATION;
    return mh::offerUntilDelivered(state->element, packet, &state->closing, 10);
}

void* depacketiserThread(void* argument)
{
    auto* state = static_cast<LatmElement*>(argument);
    bool configSent = false;
    while (!state->closing) {
        mh_inputstream* input = state->input;
        if (!input) {
            ruda_time_sleep(100);
            continue;
        }
        mh_packet* packet = nullptr;
        if (state->element->pop_data(input, &packet, 1) != 0)
            break;
        if (!configSent) {
            configSent = true;
            if (!sendConfiguration(state)) {
                mediahandler_packet_release(packet);
                break;
            }
        }
        mh_packet* out = mediahandler_packet_new(MH_DATATYPE_LATM_AUDIO, 0);
        if (!out) {
            mediahandler_packet_release(packet);
            continue;
        }
        out->time_stamp = packet->time_stamp;
        if (mediahandler_packet_move(packet, out) != 0) {
            mediahandler_packet_release(out);
            continue;
        }
        // Decrypted in the packet's own bytes, which it no longer shares.
        if (state->isProtected && !mh::decryptSingleUnit(state->isma, &out->data, &out->length, state->ismaFaults)) {
            mediahandler_packet_release(out);
            continue;
        }
        if (!mh::offerUntilDelivered(state->element, out, &state->closing, 10))
            break;
    }
    return nullptr;
}

int depacketiserStart(void* data, mh_element*)
{
    auto* state = static_cast<LatmElement*>(data);
    if (!state || state->started)
        return 1;
    state->started = true;
    if (ruda_thread_create(&state->thread, depacketiserThread, state) != RUDA_OK) {
        ruda_debug_log("latm: no thread");
        return 1;
    }
    return 0;
}

int depacketiserClose(void* data, mh_element*)
{
    auto* state = static_cast<LatmElement*>(data);
    state->closing = 1;
    if (state->thread)
        ruda_thread_join(&state->thread, nullptr);
    delete state;
    return 0;
}

int depacketiserAddStream(mh_element* element, mh_inputstream* stream, uint32_t datatype)
{
    auto* state = static_cast<LatmElement*>(element->data);
    const char* fmtp = element->open_params ? element->open_params->audio_fmtp : "";
    mh::Mpeg4Fmtp parameters;
    mh::parseMpeg4Fmtp(fmtp, &parameters);
    state->config = parameters.config;
    state->isProtected = datatype == MH_DATATYPE_RTP_MP4A_LATM_ENCRYPTED;
    if (state->isProtected)
        ruda_isma_parse_fmtp(&state->isma, fmtp);
    state->input = stream;
    return 0;
}

int depacketiserInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    if (!out)
        return 1;
    auto* state = new LatmElement;
    mh::Hooks hooks;
    hooks.start = depacketiserStart;
    hooks.close = depacketiserClose;
    hooks.addStream = depacketiserAddStream;
    if (mh::buildElement(&state->element, ruda_mh_rtpp_mp4latm_get_capabilities, hooks, state, params, callbacks) !=
        0) {
        delete state;
        return 1;
    }
    *out = state->element;
    return 0;
}

}

extern "C" int ruda_mh_rtpp_mp4latm_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_DEPACKETISER;
    capabilities->input_types = s_inputTypes;
    capabilities->input_count = 2;
    capabilities->output_types = s_outputTypes;
    capabilities->output_count = 1;
    capabilities->single_instance = 0;
    capabilities->init = depacketiserInit;
    return 0;
}
