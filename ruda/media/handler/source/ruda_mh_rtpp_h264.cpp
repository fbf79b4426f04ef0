// The H.264 depacketiser: turns RTP payloads into an H.264 byte stream, one
// packet per NAL unit, each preceded by the SDP's parameter sets; on its own
// thread.
#include <cstring>
#include <string>
#include <vector>

#include "mh_element_build.h"
#include "mh_fmtp.h"
#include "mh_h264_depacketiser.h"
#include "mh_isma_payload.h"
#include "ruda_base64.h"
#include "ruda_debug.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"
#include "ruda_thread.h"
#include "ruda_time.h"

namespace {

uint32_t s_inputTypes[] = {MH_DATATYPE_RTP_H264, MH_DATATYPE_RTP_H264_ENCRYPTED};
uint32_t s_outputTypes[] = {MH_DATATYPE_H264_VIDEO};

const char* const kFmtpKeys[] = {"sprop-parameter-sets", "profile-level-id", "packetization-mode"};
const size_t kParameterSetRoom = 8192;
const uint8_t kStartCode[] = {0, 0, 1};
const uint8_t kLongStartCode[] = {0, 0, 0, 1};

struct H264Element {
    ruda_thread_t thread = nullptr;
    bool started = false;
    volatile int closing = 0;
    mh_element* element = nullptr;
    mh_inputstream* volatile input = nullptr;
    mh::H264Depacketiser depacketiser;
    std::vector<std::vector<uint8_t>> parameterSets;
    size_t parameterSetLength = 0;
    ruda_isma_state isma{};
    mh::FaultLog ismaFaults;
};

std::vector<std::vector<uint8_t>> parameterSetsOf(const char* fmtp)
{
    std::vector<std::vector<uint8_t>> sets;
    mh::FmtpTokens tokens(fmtp);
    std::string word, value;
    while (tokens.nextKey(&word)) {
        int key = mh::matchKey(word, kFmtpKeys, 3);
        if (key < 0)
            continue;
        if (!tokens.nextValue(&value))
            break;
        if (key != 0)
            continue;
        size_t at = 0;
        while (at <= value.size()) {
            size_t comma = value.find(',', at);
            if (comma == std::string::npos)
                comma = value.size();
            std::vector<uint8_t> set(kParameterSetRoom);
            int length = static_cast<int>(set.size());
            if (comma > at && ruda_base64_decode(value.c_str() + at, comma - at, set.data(), &length) == RUDA_OK &&
                length > 0) {
                set.resize(static_cast<size_t>(length));
                sets.push_back(std::move(set));
            } else {
                ruda_debug_log("h264: parameter set \"%.*s\" is not base64; left out", static_cast<int>(comma - at),
                               value.c_str() + at);
            }
            at = comma + 1;
        }
    }
    return sets;
}

// 00 00 01, each parameter set followed by 00 00 00 01, the unit, then one 00.
void sendUnit(H264Element* state, const uint8_t* unit, size_t length, double timeStamp)
{
    size_t size = sizeof kStartCode + state->parameterSetLength + sizeof kLongStartCode * state->parameterSets.size() +
                  length + 1;
    mh_packet* packet = mediahandler_packet_new(MH_DATATYPE_H264_VIDEO, size);
    if (!packet)
        return;
    uint8_t* at = packet->buffer;
    std::memcpy(at, kStartCode, sizeof kStartCode);
    at += sizeof kStartCode;
    for (const std::vector<uint8_t>& set : state->parameterSets) {
        std::memcpy(at, set.data(), set.size());
        at += set.size();
        std::memcpy(at, kLongStartCode, sizeof kLongStartCode);
        at += sizeof kLongStartCode;
    }
    std::memcpy(at, unit, length);
    at[length] = 0;
    packet->time_stamp = timeStamp;
    if (state->element->output_to_next(state->element, packet) != 0)
        mediahandler_packet_release(packet);
}

void* depacketiserThread(void* argument)
{
    auto* state = static_cast<H264Element*>(argument);
    bool setsSent = false;
    while (!state->closing) {
        mh_inputstream* input = state->input;
        if (!input) {
            ruda_time_sleep(100);
            continue;
        }
        mh_packet* packet = nullptr;
        if (state->element->pop_data(input, &packet, 1) != 0)
            break;
        double timeStamp = packet->time_stamp;
        if (!setsSent) {
            setsSent = true;
            for (const std::vector<uint8_t>& set : state->parameterSets)
                sendUnit(state, set.data(), set.size(), timeStamp);
        }
        uint8_t* data = packet->data;
        size_t length = packet->length;
        // A protected payload without its key yet is dropped (the key lookup
        // reports missing keys); a short one is the depacketiser's to drop.
        bool usable = length < mh::H264Depacketiser::kMinimumPayload || !(packet->datatype & MH_DATATYPE_ENCRYPTED) ||
                      mh::decryptSingleUnit(state->isma, &data, &length, state->ismaFaults);
        if (usable)
            state->depacketiser.handle(data, length, packet->rtp_sequence,
                                       [&](const uint8_t* unit, size_t size) { sendUnit(state, unit, size, timeStamp); });
        mediahandler_packet_release(packet);
    }
    return nullptr;
}

int depacketiserStart(void* data, mh_element* element)
{
    auto* state = static_cast<H264Element*>(data);
    if (!state || state->started)
        return 1;
    const char* fmtp = element->open_params ? element->open_params->video_fmtp : "";
    state->parameterSets = parameterSetsOf(fmtp);
    ruda_isma_parse_fmtp(&state->isma, fmtp);
    state->parameterSetLength = 0;
    for (const std::vector<uint8_t>& set : state->parameterSets)
        state->parameterSetLength += set.size();
    state->started = true;
    if (ruda_thread_create(&state->thread, depacketiserThread, state) != RUDA_OK) {
        ruda_debug_log("h264: no thread");
        return 1;
    }
    return 0;
}

int depacketiserClose(void* data, mh_element*)
{
    auto* state = static_cast<H264Element*>(data);
    state->closing = 1;
    if (state->thread)
        ruda_thread_join(&state->thread, nullptr);
    delete state;
    return 0;
}

int depacketiserAddStream(mh_element* element, mh_inputstream* stream, uint32_t)
{
    static_cast<H264Element*>(element->data)->input = stream;
    return 0;
}

int depacketiserInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    if (!out)
        return 1;
    auto* state = new H264Element;
    mh::Hooks hooks;
    hooks.start = depacketiserStart;
    hooks.close = depacketiserClose;
    hooks.addStream = depacketiserAddStream;
    if (mh::buildElement(&state->element, ruda_mh_rtpp_h264_get_capabilities, hooks, state, params, callbacks) != 0) {
        delete state;
        return 1;
    }
    *out = state->element;
    return 0;
}

}

extern "C" int ruda_mh_rtpp_h264_get_capabilities(mh_capabilities* capabilities)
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
