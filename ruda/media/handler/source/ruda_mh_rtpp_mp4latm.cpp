// The MP4A-LATM depacketiser: passes each RTP payload on whole, after the
// stream's configuration as a packet of its own; on its own thread.
#include <cstring>
#include <string>
#include <vector>

#include "mh_isma_payload.h"
#include "mh_mpeg4_generic.h"
#include "mh_threaded_filter.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"

namespace {

// Forwards audio payloads unchanged apart from decryption, moving the bytes from the incoming
// packet to a new one instead of copying them. StreamAdded has to come first, as it reads the
// configuration and the ISMA settings from the audio fmtp. The first packet handled triggers the
// configuration, and both it and the payloads are offered until they are taken or the element
// closes.
uint32_t s_inputTypes[] = {MH_DATATYPE_RTP_MP4A_LATM, MH_DATATYPE_RTP_MP4A_LATM_ENCRYPTED};
uint32_t s_outputTypes[] = {MH_DATATYPE_LATM_AUDIO};

class LatmElement : public mh::ThreadedFilter {
protected:
    void streamAdded(uint32_t datatype) override
    {
        const char* fmtp = m_element->open_params ? m_element->open_params->audio_fmtp : "";
        mh::Mpeg4Fmtp parameters;
        mh::parseMpeg4Fmtp(fmtp, &parameters);
        m_config = parameters.config;
        m_protected = datatype == MH_DATATYPE_RTP_MP4A_LATM_ENCRYPTED;
        if (m_protected)
            ruda_isma_parse_fmtp(&m_isma, fmtp);
    }

    bool handle(mh_packet* packet) override
    {
        if (!m_configSent) {
            // Set before the attempt, so the configuration is tried once only; if it fails, handle
            // returns false.
            m_configSent = true;
            if (!sendConfiguration()) {
                mediahandler_packet_release(packet);
                return false;
            }
        }
        // Created with no room of its own, because the move below supplies the bytes.
        mh_packet* out = mediahandler_packet_new(MH_DATATYPE_LATM_AUDIO, 0);
        if (!out) {
            mediahandler_packet_release(packet);
            return true;
        }
        // The time is read before the move, after which this code no longer touches the incoming
        // packet, whether the move succeeded or not.
        out->time_stamp = packet->time_stamp;
        if (mediahandler_packet_move(packet, out) != 0) {
            mediahandler_packet_release(out);
            return true;
        }
        // Decrypted in the packet's own bytes, which it no longer shares.
        if (m_protected && !mh::decryptSingleUnit(m_isma, &out->data, &out->length, m_ismaFaults)) {
            mediahandler_packet_release(out);
            return true;
        }
        return mh::offerUntilDelivered(m_element, out, &m_closing, 10);
    }

private:
    bool sendConfiguration()
    {
        std::vector<uint8_t> config = mh::decodeConfig(m_config);
        mh_packet* packet = mediahandler_packet_new(MH_DATATYPE_LATM_CONFIG, config.size());
        if (!packet)
            return false;
        // An empty configuration still goes out, as a packet of length 0; only the copy is
        // skipped, since an empty vector may hand memcpy a null pointer.
        if (!config.empty())
            std::memcpy(packet->buffer, config.data(), config.size());
        // A marker in place of a time, which lets a consumer tell this packet from audio.
        packet->time_stamp = MH_TIME_CONFIGURATION;
        return mh::offerUntilDelivered(m_element, packet, &m_closing, 10);
    }

    bool m_configSent = false;
    std::string m_config;
    ruda_isma_state m_isma{};
    bool m_protected = false;
    mh::FaultLog m_ismaFaults;
};

int depacketiserInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    return mh::ThreadedFilter::build(out, new LatmElement, ruda_mh_rtpp_mp4latm_get_capabilities, params, callbacks);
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
