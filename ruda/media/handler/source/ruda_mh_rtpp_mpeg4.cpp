// The mpeg4-generic depacketiser: one packet per access unit, after the
// stream's configuration; on its own thread.
#include <cstring>
#include <vector>

#include "mh_element_build.h"
#include "mh_mpeg4_generic.h"
#include "ruda_debug.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"
#include "ruda_thread.h"
#include "ruda_time.h"

namespace {

uint32_t s_inputTypes[] = {MH_DATATYPE_RTP_MPEG4_AUDIO, MH_DATATYPE_RTP_MPEG4_VIDEO,
                           MH_DATATYPE_RTP_MPEG4_AUDIO_ENCRYPTED, MH_DATATYPE_RTP_MPEG4_VIDEO_ENCRYPTED};
// The video output type stands after the counted one.
uint32_t s_outputTypes[] = {MH_DATATYPE_AAC_AUDIO, MH_DATATYPE_H264_VIDEO};

struct Mpeg4Element {
    ruda_thread_t thread = nullptr;
    bool started = false;
    volatile int closing = 0;
    bool configSent = false;
    uint32_t outputType = MH_DATATYPE_AAC_AUDIO;
    mh_element* element = nullptr;
    mh_inputstream* volatile input = nullptr;
    mh::Mpeg4Fmtp fmtp;
    ruda_isma_state isma{};
    bool isProtected = false;
    mh::Mpeg4GenericDepacketiser* depacketiser = nullptr;
};

// Offers the configuration every 10 ms until it is taken; false when closing.
bool sendConfiguration(Mpeg4Element* state, double timeStamp)
{
    std::vector<uint8_t> config = mh::decodeConfig(state->fmtp.config);
    mh_packet* packet = mediahandler_packet_new(state->outputType, config.size());
    if (!packet)
        return false;
    if (!config.empty())
        std::memcpy(packet->buffer, config.data(), config.size());
    packet->time_stamp = timeStamp;
    return mh::offerUntilDelivered(state->element, packet, &state->closing, 10);
}

void decryptUnit(const Mpeg4Element* state, mh::AccessUnit& unit, uint8_t* bytes)
{
    if (!state->isProtected || !unit.isma.encrypted)
        return;
    uint8_t key[RUDA_ISMA_KEY_SIZE];
    if (ruda_isma_get_key(unit.isma.key_indicator, state->isma.key_indicator_length, key) == 0)
        ruda_isma_decrypt(bytes, unit.size, key, state->isma.salt, unit.isma.iv);
}

void* depacketiserThread(void* argument)
{
    auto* state = static_cast<Mpeg4Element*>(argument);
    std::vector<mh::AccessUnit> units;
    while (!state->closing) {
        mh_inputstream* input = state->input;
        if (!input || !state->depacketiser) {
            ruda_time_sleep(20);
            continue;
        }
        mh_packet* packet = nullptr;
        if (state->element->pop_data(input, &packet, 1) != 0)
            break;
        if (!state->configSent) {
            state->configSent = true;
            if (!sendConfiguration(state, packet->time_stamp)) {
                mediahandler_packet_release(packet);
                break;
            }
        }
        state->depacketiser->split(packet->data, packet->length, &units);
        for (mh::AccessUnit& unit : units) {
            mh_packet* out = mediahandler_packet_new(state->outputType, unit.size);
            if (!out)
                break;
            std::memcpy(out->buffer, unit.data, unit.size);
            decryptUnit(state, unit, out->buffer);
            out->time_stamp = packet->time_stamp;
            if (state->element->output_to_next(state->element, out) != 0) {
                mediahandler_packet_release(out);
                break;
            }
        }
        mediahandler_packet_release(packet);
    }
    return nullptr;
}

int depacketiserStart(void* data, mh_element*)
{
    auto* state = static_cast<Mpeg4Element*>(data);
    if (!state || state->started)
        return 1;
    state->started = true;
    if (ruda_thread_create(&state->thread, depacketiserThread, state) != RUDA_OK) {
        ruda_debug_log("mpeg4-generic: no thread");
        return 1;
    }
    return 0;
}

int depacketiserClose(void* data, mh_element*)
{
    auto* state = static_cast<Mpeg4Element*>(data);
    state->closing = 1;
    if (state->thread)
        ruda_thread_join(&state->thread, nullptr);
    delete state->depacketiser;
    delete state;
    return 0;
}

// The stream's data type says which fmtp describes it and what comes out.
int depacketiserAddStream(mh_element* element, mh_inputstream* stream, uint32_t datatype)
{
    auto* state = static_cast<Mpeg4Element*>(element->data);
    const mh_open_params* params = element->open_params;
    bool video = (datatype & ~MH_DATATYPE_ENCRYPTED) == MH_DATATYPE_RTP_MPEG4_VIDEO;
    const char* fmtp = params ? (video ? params->video_fmtp : params->audio_fmtp) : "";
    mh::parseMpeg4Fmtp(fmtp, &state->fmtp);
    state->isProtected = datatype & MH_DATATYPE_ENCRYPTED;
    if (state->isProtected)
        ruda_isma_parse_fmtp(&state->isma, fmtp);
    state->outputType = video ? MH_DATATYPE_H264_VIDEO : MH_DATATYPE_AAC_AUDIO;
    delete state->depacketiser;
    state->depacketiser = new mh::Mpeg4GenericDepacketiser(state->fmtp, state->isProtected ? &state->isma : nullptr);
    state->input = stream;
    return 0;
}

int depacketiserInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    if (!out)
        return 1;
    auto* state = new Mpeg4Element;
    mh::Hooks hooks;
    hooks.start = depacketiserStart;
    hooks.close = depacketiserClose;
    hooks.addStream = depacketiserAddStream;
    if (mh::buildElement(&state->element, ruda_mh_rtpp_mpeg4_get_capabilities, hooks, state, params, callbacks) != 0) {
        delete state;
        return 1;
    }
    *out = state->element;
    return 0;
}

}

extern "C" int ruda_mh_rtpp_mpeg4_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_DEPACKETISER;
    capabilities->input_types = s_inputTypes;
    capabilities->input_count = 4;
    capabilities->output_types = s_outputTypes;
    capabilities->output_count = 1;
    capabilities->single_instance = 0;
    capabilities->init = depacketiserInit;
    return 0;
}
