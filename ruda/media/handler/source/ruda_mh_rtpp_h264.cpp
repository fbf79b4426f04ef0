// The H.264 depacketiser: turns RTP payloads into an H.264 byte stream, one
// packet per NAL unit, each preceded by the SDP's parameter sets; on its own
// thread.
#include <cstring>
#include <string>
#include <vector>

#include "mh_fmtp.h"
#include "mh_h264_depacketiser.h"
#include "mh_isma_payload.h"
#include "mh_threaded_filter.h"
#include "ruda_base64.h"
#include "ruda_debug.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"

namespace {

// Turns each incoming payload into zero or more NAL units and sends each as a packet that can be
// decoded from its own parameter sets. Prepare must run before the first packet: it decodes the
// sets from the video fmtp, adds up their size and reads the ISMA settings. Handle then decrypts
// where needed and feeds the depacketiser, which calls back into sendUnit for each unit it
// completes. The sets and their total length are shared between prepare and sendUnit and have to
// agree.
uint32_t s_inputTypes[] = {MH_DATATYPE_RTP_H264, MH_DATATYPE_RTP_H264_ENCRYPTED};
uint32_t s_outputTypes[] = {MH_DATATYPE_H264_VIDEO};

const char* const kFmtpKeys[] = {"sprop-parameter-sets", "profile-level-id", "packetization-mode"};
const size_t kParameterSetRoom = 8192;
const uint8_t kStartCode[] = {0, 0, 1};
const uint8_t kLongStartCode[] = {0, 0, 0, 1};

// Returns the decoded sets in the order of the fmtp. A piece that is empty or does not decode is
// logged and left out, and the others still count; a missing key gives an empty list.
std::vector<std::vector<uint8_t>> parameterSetsOf(const char* fmtp)
{
    std::vector<std::vector<uint8_t>> sets;
    mh::FmtpTokens tokens(fmtp);
    std::string word, value;
    while (tokens.nextKey(&word)) {
        int key = mh::matchKey(word, kFmtpKeys, 3);
        if (key < 0)
            continue;
        // The value is taken even for the two keys that are not used, so that the tokeniser moves
        // past it before the next key is read.
        if (!tokens.nextValue(&value))
            break;
        if (key != 0)
            continue;
        size_t at = 0;
        while (at <= value.size()) {
            // The last piece has no comma after it, so the end of the value stands in. Left at
            // npos, comma + 1 would wrap to 0 and the scan would start over. For "AAAA,BBBB" the
            // pieces are 0 to 4 and 5 to 9, then at becomes 10 and the loop ends.
            size_t comma = value.find(',', at);
            if (comma == std::string::npos)
                comma = value.size();
            std::vector<uint8_t> set(kParameterSetRoom);
            // Goes in as the room available and comes back as the number of bytes decoded, to
            // which the set is then cut.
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

class H264Element : public mh::ThreadedFilter {
protected:
    void prepare() override
    {
        const char* fmtp = m_element->open_params ? m_element->open_params->video_fmtp : "";
        m_parameterSets = parameterSetsOf(fmtp);
        ruda_isma_parse_fmtp(&m_isma, fmtp);
        // Must equal the summed size of m_parameterSets: sendUnit sizes its packet from this total
        // but copies the sets themselves, so a smaller total would overrun the buffer.
        m_parameterSetLength = 0;
        for (const std::vector<uint8_t>& set : m_parameterSets)
            m_parameterSetLength += set.size();
    }

    bool handle(mh_packet* packet) override
    {
        double timeStamp = packet->time_stamp;
        // Before the first payload, each set also goes out once as a unit of its own. This happens
        // even if that payload then turns out to be unusable.
        if (!m_setsSent) {
            m_setsSent = true;
            for (const std::vector<uint8_t>& set : m_parameterSets)
                sendUnit(set.data(), set.size(), timeStamp);
        }
        // Local copies, since decryption may change both pointer and length while the packet
        // itself stays as it was.
        uint8_t* data = packet->data;
        size_t length = packet->length;
        // A protected payload without its key yet is dropped (the key lookup
        // reports missing keys).
        bool usable = !(packet->datatype & MH_DATATYPE_ENCRYPTED) ||
                      mh::decryptSingleUnit(m_isma, &data, &length, m_ismaFaults);
        // The callback holds references to locals, so it is valid only during this call. A unit
        // put together from several packets carries the time of the packet that completed it.
        if (usable)
            m_depacketiser.handle(data, length, packet->rtp_sequence,
                                  [&](const uint8_t* unit, size_t size) { sendUnit(unit, size, timeStamp); });
        mediahandler_packet_release(packet);
        return true;
    }

private:
    // 00 00 01, each parameter set followed by 00 00 00 01, the unit, then one 00.
    void sendUnit(const uint8_t* unit, size_t length, double timeStamp)
    {
        // With sets of 10 and 4 bytes and a unit of 100 this is 3 + 14 + 8 + 100 + 1 = 126.
        // Without sets it is 104, and the short start code stands directly before the unit.
        size_t size = sizeof kStartCode + m_parameterSetLength + sizeof kLongStartCode * m_parameterSets.size() +
                      length + 1;
        mh_packet* packet = mediahandler_packet_new(MH_DATATYPE_H264_VIDEO, size);
        if (!packet)
            return;
        uint8_t* at = packet->buffer;
        std::memcpy(at, kStartCode, sizeof kStartCode);
        at += sizeof kStartCode;
        for (const std::vector<uint8_t>& set : m_parameterSets) {
            std::memcpy(at, set.data(), set.size());
            at += set.size();
            std::memcpy(at, kLongStartCode, sizeof kLongStartCode);
            at += sizeof kLongStartCode;
        }
        std::memcpy(at, unit, length);
        at[length] = 0;
        packet->time_stamp = timeStamp;
        // Offered once, without waiting: a refused unit is released and lost, and the next one is
        // tried as usual.
        if (m_element->output_to_next(m_element, packet) != 0)
            mediahandler_packet_release(packet);
    }

    mh::H264Depacketiser m_depacketiser;
    std::vector<std::vector<uint8_t>> m_parameterSets;
    size_t m_parameterSetLength = 0;
    bool m_setsSent = false;
    ruda_isma_state m_isma{};
    mh::FaultLog m_ismaFaults;
};

int depacketiserInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    return mh::ThreadedFilter::build(out, new H264Element, ruda_mh_rtpp_h264_get_capabilities, params, callbacks);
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
