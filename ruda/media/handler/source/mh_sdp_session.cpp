/*
 * Turns a loaded session description into the settings of one audio and one video medium.
 * readSdpSession() first looks for a key stream, then reads audio and video through readMedium(),
 * which finds the address, the rtpmap and the fmtp and maps the encoding to a data type. The data
 * type and mode live in the caller and pass from audio to video, so the order of the two reads
 * matters.
 */
#include "mh_sdp_session.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "mh_mpeg4_generic.h"
#include "ruda_debug.h"
#include "ruda_mh_elements.h"

namespace mh {

namespace {

// A numbering of this reader's own, apart from the document's RUDA_SDP_MEDIA_* kinds. readMedium()
// takes one of each, and both must name the same medium.
enum Media { kAudioMedium = 0, kVideoMedium = 1 };

// Encoding names are case-insensitive (RFC 4855): peers write "MPEG4-GENERIC"
// as well as "mpeg4-generic".
int str2mediatype(const char* encoding, const std::string& mode, uint32_t* datatype, int media)
{
    // An empty encoding leaves the data type as the medium before it set it; an unknown one
    // overwrites it with MH_DATATYPE_UNMAPPED.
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
        // The encoding name alone does not tell audio from video here, so the mode decides. With
        // any other mode the data type carried in is kept and only gains the encrypted flag.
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
        // The 5 skips "mode=" itself: "mode=AAC-hbr; sizelength=13" gives "AAC-hbr". The loop goes
        // on after a match, so the last fmtp with a complete mode wins, and a mode of 255
        // characters or more is passed over.
        if (start && end && end - (start + 5) < 255)
            mode.assign(start + 5, end);
    }
    return mode;
}

bool protectedDescription(ruda_sdp_document_t* document)
{
    char value[MH_TEXT_SIZE];
    ruda_sdp_rewind(document);
    while (ruda_sdp_descriptor_next(document) == RUDA_OK) {
        // Only an attribute at session level counts, and it must have a readable value; the value
        // itself is not used.
        if (document->media_kind == RUDA_SDP_MEDIA_SESSION && ruda_sdp_attribute_is(document, "stkmstream") &&
            ruda_sdp_attribute_get_value(document, value, sizeof value) == RUDA_OK)
            return true;
    }
    return false;
}

// One medium; the data type and mode carry over from the medium read before.
void readMedium(ruda_sdp_document_t* document, int mediaKind, int media, bool isProtected, uint32_t* datatype,
                std::string* mode, SdpMedium* medium)
{
    ruda_sdp_rewind(document);
    bool present = ruda_sdp_get_media_info(document, mediaKind, medium->address, sizeof medium->address,
                                           medium->port, sizeof medium->port, 0) == RUDA_OK;
    bool mapped = false;
    int payloadType = 0, clockRate = 0;
    char encoding[256] = "";
    if (present) {
        while (!mapped && ruda_sdp_descriptor_next(document) == RUDA_OK) {
            mapped = document->media_kind == mediaKind && ruda_sdp_attribute_is(document, "rtpmap") &&
                     ruda_sdp_attribute_get_rtpmap_info(document, &payloadType, encoding, sizeof encoding,
                                                        &clockRate) == RUDA_OK;
        }
    }
    // The search goes on from the descriptor where the rtpmap was taken instead of rewinding, so
    // the fmtp is looked for after it.
    while (ruda_sdp_descriptor_next(document) == RUDA_OK) {
        if (document->media_kind == mediaKind && ruda_sdp_attribute_is(document, "fmtp")) {
            ruda_sdp_attribute_get_value(document, medium->fmtp, sizeof medium->fmtp);
            medium->hasFmtp = true;
            *mode = modeOf(document, mediaKind);
            // modeOf() has rewound the document and walked it to its end, so this loop cannot go
            // on from where it was.
            break;
        }
    }
    if (!present || !mapped)
        return;
    // The substring test also covers "enc-mpeg4-generic". A faulty fmtp leaves the medium unusable
    // and the carried data type untouched.
    if (medium->hasFmtp && strcasestr(encoding, "mpeg4-generic")) {
        Mpeg4Fmtp fmtp;
        parseMpeg4Fmtp(medium->fmtp, &fmtp);
        std::string fault = mpeg4FmtpFault(fmtp);
        if (!fault.empty()) {
            ruda_debug_log("sdp element: the %s medium's fmtp has %s; the medium is not opened",
                           media == kAudioMedium ? "audio" : "video", fault.c_str());
            return;
        }
    }
    // An unknown encoding is only logged: the medium still becomes usable, with the unmapped data
    // type.
    if (str2mediatype(encoding, *mode, datatype, media) != 0)
        ruda_debug_log("sdp element: encoding \"%s\" is not known; its payloads pass undepacketised", encoding);
    // The flag is set on the carried value, so it also reaches a video medium that inherits the
    // type.
    if (isProtected)
        *datatype |= MH_DATATYPE_ENCRYPTED;
    medium->usable = true;
    medium->datatype = *datatype;
    medium->clockRate = static_cast<uint32_t>(clockRate);
}

}

void readSdpSession(ruda_sdp_document_t* document, SdpSession* session)
{
    *session = SdpSession();
    session->isProtected = protectedDescription(document);
    // Shared by both reads: what audio leaves here is the starting point for video.
    uint32_t datatype = 0;
    std::string mode;
    readMedium(document, RUDA_SDP_MEDIA_AUDIO, kAudioMedium, session->isProtected, &datatype, &mode, &session->audio);
    readMedium(document, RUDA_SDP_MEDIA_VIDEO, kVideoMedium, session->isProtected, &datatype, &mode, &session->video);
}

}
