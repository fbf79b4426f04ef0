// The SDP element: turns a session description into one UDP pipeline per
// medium (one audio, one video), on the thread that opens it.
#include <cstdio>
#include <cstring>
#include <memory>

#include "mh_element_build.h"
#include "mh_rtp_stream.h"
#include "mh_sdp_session.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"
#include "ruda_sdp.h"

namespace {

uint32_t s_inputTypes[] = {MH_DATATYPE_BYTESTREAM, MH_DATATYPE_FILE};

struct SdpElement {
    ruda_sdp_document_t* document;
    mh_element* element;
    uint32_t inputDatatype;
    uint32_t streamDatatype; // what add_stream was given
};

// Hands the medium's fmtp on, then opens its pipeline when the description
// made it usable: a pipeline copies the parameters as they are then.
bool openMedium(SdpElement* state, const mh::SdpMedium& medium, char* fmtp)
{
    mh_open_params* params = state->element->open_params;
    if (medium.hasFmtp)
        std::memcpy(fmtp, medium.fmtp, MH_TEXT_SIZE);
    if (!medium.usable)
        return false;
    params->clock_rate = medium.clockRate;
    char text[MH_ADDRESS_SIZE + MH_PORT_SIZE + 2];
    std::snprintf(text, sizeof text, "%s %s", medium.address, medium.port);
    return mediahandler_request_new_stream(state->element, MH_KIND_UDP_SOURCE, text, medium.datatype) == 0;
}

void releaseDocument(SdpElement* state)
{
    if (!state->document)
        return;
    ruda_sdp_release_document(state->document);
    ruda_mem_free(state->document);
    state->document = nullptr;
}

int sdpStart(void* data, mh_element* element)
{
    auto* state = static_cast<SdpElement*>(data);
    mh_open_params* params = element->open_params;
    if (!state || !params)
        return 1;
    state->document = static_cast<ruda_sdp_document_t*>(ruda_mem_calloc(sizeof(ruda_sdp_document_t)));
    if (!state->document)
        return 1;
    int loaded = state->inputDatatype == MH_DATATYPE_BYTESTREAM
                     ? ruda_sdp_load_string(state->document, params->sdp_text, params->sdp_length)
                     : ruda_sdp_load_file(state->document, params->text);
    if (loaded != RUDA_OK) {
        releaseDocument(state);
        return loaded;
    }
    // The description is read whole first; only then are sockets opened.
    auto session = std::make_unique<mh::SdpSession>();
    mh::readSdpSession(state->document, session.get());
    releaseDocument(state);
    // The media of one description share a time line; each pipeline opened
    // here takes a reference from the parameters while they point to it.
    mh_session_timeline* timeline = mh_session_timeline::create();
    params->timeline = timeline;
    bool audio = openMedium(state, session->audio, params->audio_fmtp);
    bool video = openMedium(state, session->video, params->video_fmtp);
    params->timeline = nullptr;
    mh_session_timeline::release(timeline);
    mh_output_settings* settings = element->output_settings;
    if (video && !audio) {
        if (settings)
            settings->video_only = 1;
        return 0;
    }
    if (audio && !video) {
        if (settings)
            settings->audio_only = 1;
        return 0;
    }
    if (audio && video)
        return 0;
    ruda_debug_log("sdp element: the description has no usable audio or video medium");
    return 1;
}

int sdpClose(void* data, mh_element*)
{
    auto* state = static_cast<SdpElement*>(data);
    releaseDocument(state);
    ruda_mem_free(state);
    return 0;
}

int sdpAddStream(mh_element* element, mh_inputstream*, uint32_t datatype)
{
    static_cast<SdpElement*>(element->data)->streamDatatype = datatype;
    return 0;
}

int sdpInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    if (!out || !params)
        return 1;
    auto* state = static_cast<SdpElement*>(ruda_mem_calloc(sizeof(SdpElement)));
    if (!state)
        return 1;
    state->inputDatatype = params->input_datatype;
    mh::Hooks hooks;
    hooks.start = sdpStart;
    hooks.close = sdpClose;
    hooks.addStream = sdpAddStream;
    if (mh::buildElement(&state->element, ruda_mh_sdpparser_get_capabilities, hooks, state, params, callbacks) != 0) {
        ruda_mem_free(state);
        return 1;
    }
    *out = state->element;
    return 0;
}

}

extern "C" int ruda_mh_sdpparser_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_SDP_SOURCE;
    capabilities->input_types = s_inputTypes;
    capabilities->input_count = 1;
    capabilities->output_types = nullptr;
    capabilities->output_count = 0;
    capabilities->single_instance = 0;
    capabilities->init = sdpInit;
    return 0;
}
