// The SDP element: turns a session description into one UDP pipeline per
// medium (one audio, one video), on the thread that opens it.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "mh_element_build.h"
#include "mh_rtp_stream.h"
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

enum Media { kAudioMedium = 0, kVideoMedium = 1 };

// Encoding names are case-insensitive (RFC 4855): peers write "MPEG4-GENERIC"
// as well as "mpeg4-generic".
int str2mediatype(const char* encoding, const std::string& mode, uint32_t* datatype, int media)
{
    if (!encoding || !*encoding)
        return 1;
    if (strcasecmp(encoding, "H264") == 0) {
        *datatype = MH_DATATYPE_RTP_H264;
    } else if (strcasecmp(encoding, "mpeg4-generic") == 0) {
        *datatype = media == kAudioMedium ? MH_DATATYPE_RTP_MPEG4_AUDIO : MH_DATATYPE_RTP_MPEG4_VIDEO;
    } else if (strcasecmp(encoding, "MP4A-LATM") == 0) {
        *datatype = MH_DATATYPE_RTP_MP4A_LATM;
    } else if (strcasecmp(encoding, "MPA") == 0) {
        *datatype = MH_DATATYPE_RTP_MPA;
    } else if (strcasecmp(encoding, "MPV") == 0) {
        *datatype = MH_DATATYPE_RTP_MPV;
    } else if (strcasecmp(encoding, "enc-mpeg4-generic") == 0) {
        if (mode == "avc-video" || mode == "mpeg4-video")
            *datatype = MH_DATATYPE_RTP_MPEG4_VIDEO_ENCRYPTED;
        else if (mode == "celp-vbr" || mode == "celp-cbr" || mode == "AAC-lbr" || mode == "AAC-hbr")
            *datatype = MH_DATATYPE_RTP_MPEG4_AUDIO_ENCRYPTED;
        else
            *datatype |= MH_DATATYPE_ENCRYPTED;
    } else {
        *datatype = MH_DATATYPE_UNMAPPED;
        return 1;
    }
    return 0;
}

// The mode of the medium's fmtp attributes: the text between "mode=" and the
// next ";" (empty when none is followed by ";").
std::string modeOf(ruda_sdp_document_t* document, int mediaKind)
{
    std::string mode;
    ruda_sdp_rewind(document);
    while (ruda_sdp_descriptor_next(document) == RUDA_OK) {
        if (document->media_kind != mediaKind || !ruda_sdp_attribute_is(document, "fmtp"))
            continue;
        const char* start = std::strstr(document->attribute, "mode=");
        const char* end = start ? std::strchr(start, ';') : nullptr;
        if (start && end && end - (start + 5) < 255)
            mode.assign(start + 5, end);
    }
    return mode;
}

struct Medium {
    int mediaKind;
    int media;
    char* fmtp; // in the element's open parameters
};

// Opens one medium of the description; the data type and mode carry over
// from the medium handled before.
bool openMedium(SdpElement* state, const Medium& medium, bool isProtected, uint32_t* datatype, std::string* mode)
{
    ruda_sdp_document_t* document = state->document;
    mh_open_params* params = state->element->open_params;
    ruda_sdp_rewind(document);
    char address[MH_ADDRESS_SIZE] = "", port[MH_PORT_SIZE] = "";
    bool present = ruda_sdp_get_media_info(document, medium.mediaKind, address, sizeof address, port, sizeof port,
                                           0) == RUDA_OK;
    bool mapped = false;
    int payloadType = 0, clockRate = 0;
    char encoding[256] = "";
    if (present) {
        while (!mapped && ruda_sdp_descriptor_next(document) == RUDA_OK) {
            mapped = document->media_kind == medium.mediaKind && ruda_sdp_attribute_is(document, "rtpmap") &&
                     ruda_sdp_attribute_get_rtpmap_info(document, &payloadType, encoding, sizeof encoding,
                                                        &clockRate) == RUDA_OK;
        }
    }
    while (ruda_sdp_descriptor_next(document) == RUDA_OK) {
        if (document->media_kind == medium.mediaKind && ruda_sdp_attribute_is(document, "fmtp")) {
            ruda_sdp_attribute_get_value(document, medium.fmtp, MH_TEXT_SIZE);
            *mode = modeOf(document, medium.mediaKind);
            break;
        }
    }
    if (!present || !mapped)
        return false;
    char text[MH_ADDRESS_SIZE + MH_PORT_SIZE + 2];
    std::snprintf(text, sizeof text, "%s %s", address, port);
    if (str2mediatype(encoding, *mode, datatype, medium.media) != 0)
        ruda_debug_log("sdp element: encoding \"%s\" is not known; its payloads pass undepacketised", encoding);
    if (isProtected)
        *datatype |= MH_DATATYPE_ENCRYPTED;
    if (params)
        params->clock_rate = static_cast<uint32_t>(clockRate);
    return mediahandler_request_new_stream(state->element, MH_KIND_UDP_SOURCE, text, *datatype) == 0;
}

bool protectedDescription(ruda_sdp_document_t* document)
{
    char value[MH_TEXT_SIZE];
    ruda_sdp_rewind(document);
    while (ruda_sdp_descriptor_next(document) == RUDA_OK) {
        if (document->media_kind == RUDA_SDP_MEDIA_SESSION && ruda_sdp_attribute_is(document, "stkmstream") &&
            ruda_sdp_attribute_get_value(document, value, sizeof value) == RUDA_OK)
            return true;
    }
    return false;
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
    bool isProtected = protectedDescription(state->document);
    uint32_t datatype = 0;
    std::string mode;
    // The media of one description share a time line; each pipeline opened
    // here takes a reference from the parameters while they point to it.
    mh_session_timeline* timeline = mh_session_timeline::create();
    params->timeline = timeline;
    bool audio = openMedium(state, {RUDA_SDP_MEDIA_AUDIO, kAudioMedium, params->audio_fmtp}, isProtected, &datatype,
                            &mode);
    bool video = openMedium(state, {RUDA_SDP_MEDIA_VIDEO, kVideoMedium, params->video_fmtp}, isProtected, &datatype,
                            &mode);
    params->timeline = nullptr;
    mh_session_timeline::release(timeline);
    releaseDocument(state);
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
