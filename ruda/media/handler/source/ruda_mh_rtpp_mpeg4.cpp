// The mpeg4-generic depacketiser: one packet per access unit, each at its own
// time, after the stream's configuration; on its own thread.
#include <cstring>
#include <memory>
#include <vector>

#include "mh_mpeg4_generic.h"
#include "mh_threaded_filter.h"
#include "ruda_debug.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"

namespace {

// Splits mpeg4-generic payloads into access units and sends each as a packet of its own, as AAC
// audio or H.264 video. StreamAdded chooses the fmtp, output type and clock rate and creates the
// depacketiser that handle relies on. Handle sends the configuration before the first units, lets
// the depacketiser fill m_units, then copies, decrypts, times and offers each one. An fmtp found
// faulty leaves no depacketiser, so packets are then consumed without output.
uint32_t s_inputTypes[] = {MH_DATATYPE_RTP_MPEG4_AUDIO, MH_DATATYPE_RTP_MPEG4_VIDEO,
                           MH_DATATYPE_RTP_MPEG4_AUDIO_ENCRYPTED, MH_DATATYPE_RTP_MPEG4_VIDEO_ENCRYPTED};
// The video output type stands after the counted one.
uint32_t s_outputTypes[] = {MH_DATATYPE_AAC_AUDIO, MH_DATATYPE_H264_VIDEO};

class Mpeg4Element : public mh::ThreadedFilter {
public:
    Mpeg4Element() { m_idleMs = 20; }

protected:
    // The stream's data type says which fmtp describes it and what comes out.
    void streamAdded(uint32_t datatype) override
    {
        const mh_open_params* params = m_element->open_params;
        // The encryption flag is masked out first, so that protected and plain video compare
        // alike; anything else counts as audio.
        bool video = (datatype & ~MH_DATATYPE_ENCRYPTED) == MH_DATATYPE_RTP_MPEG4_VIDEO;
        const char* fmtp = params ? (video ? params->video_fmtp : params->audio_fmtp) : "";
        mh::parseMpeg4Fmtp(fmtp, &m_fmtp);
        m_protected = datatype & MH_DATATYPE_ENCRYPTED;
        if (m_protected)
            ruda_isma_parse_fmtp(&m_isma, fmtp);
        m_outputType = video ? MH_DATATYPE_H264_VIDEO : MH_DATATYPE_AAC_AUDIO;
        // A missing or zero rate becomes 90000, which keeps the division in handle from dividing
        // by zero.
        m_clockRate = params && params->clock_rate ? params->clock_rate : 90000.0;
        // AU headers of lengths out of range cannot be read: nothing passes.
        std::string fault = mh::mpeg4FmtpFault(m_fmtp);
        if (!fault.empty()) {
            ruda_debug_log("mpeg4-generic: %s in the fmtp; the stream's payloads are dropped", fault.c_str());
            return;
        }
        // The ISMA settings are passed by address and only for protected streams, so they have to
        // be parsed before this point.
        m_depacketiser = std::make_unique<mh::Mpeg4GenericDepacketiser>(m_fmtp, m_protected ? &m_isma : nullptr);
    }

    bool handle(mh_packet* packet) override
    {
        if (!m_configSent) {
            m_configSent = true;
            if (!sendConfiguration(packet->time_stamp)) {
                mediahandler_packet_release(packet);
                return false;
            }
        }
        mh::PayloadInfo info;
        info.sequence = packet->rtp_sequence;
        info.timestamp = packet->rtp_timestamp;
        info.marker = packet->rtp_marker != 0;
        // Without a depacketiser m_units stays empty, the loop does nothing and the packet is just
        // released.
        if (m_depacketiser)
            m_depacketiser->handle(packet->data, packet->length, info, &m_units);
        for (mh::AccessUnit& unit : m_units) {
            mh_packet* out = mediahandler_packet_new(m_outputType, unit.size);
            if (!out)
                break;
            std::memcpy(out->buffer, unit.data, unit.size);
            // Works on the copy in the new packet, so it has to follow the memcpy.
            decrypt(unit, out->buffer);
            // The offset is in clock ticks. With a packet time of 10.0, an offset of 1024 and a
            // rate of 48000, the unit is due at about 10.0213 seconds.
            out->time_stamp = packet->time_stamp + static_cast<double>(unit.timeOffset) / m_clockRate;
            // Units are offered once, unlike the configuration; a refusal drops this unit and
            // those left from the same packet.
            if (m_element->output_to_next(m_element, out) != 0) {
                mediahandler_packet_release(out);
                break;
            }
        }
        // Emptied on every path out of the loop, so that no unit is sent again with the next
        // packet.
        m_units.clear();
        mediahandler_packet_release(packet);
        return true;
    }

private:
    // Offers the configuration every 10 ms until it is taken; false when closing.
    bool sendConfiguration(double timeStamp)
    {
        std::vector<uint8_t> config = mh::decodeConfig(m_fmtp.config);
        mh_packet* packet = mediahandler_packet_new(m_outputType, config.size());
        if (!packet)
            return false;
        if (!config.empty())
            std::memcpy(packet->buffer, config.data(), config.size());
        // Carries the first packet's own time and the stream's output type, so it precedes the
        // first unit as ordinary data.
        packet->time_stamp = timeStamp;
        return mh::offerUntilDelivered(m_element, packet, &m_closing, 10);
    }

    void decrypt(const mh::AccessUnit& unit, uint8_t* bytes) const
    {
        if (!m_protected || !unit.isma || !unit.isma->encrypted)
            return;
        uint8_t key[RUDA_ISMA_KEY_SIZE];
        // The key is looked up for each unit by its own indicator, so units of one packet may use
        // different keys; the salt is the same for the whole stream.
        if (ruda_isma_get_key(unit.isma->key_indicator, m_isma.key_indicator_length, key) == 0)
            ruda_isma_decrypt(bytes, unit.size, key, m_isma.salt, unit.isma->iv);
    }

    bool m_configSent = false;
    uint32_t m_outputType = MH_DATATYPE_AAC_AUDIO;
    double m_clockRate = 90000.0;
    mh::Mpeg4Fmtp m_fmtp;
    ruda_isma_state m_isma{};
    bool m_protected = false;
    // Declared after m_isma and so destroyed before it, which matters because it was given that
    // member's address.
    std::unique_ptr<mh::Mpeg4GenericDepacketiser> m_depacketiser;
    std::vector<mh::AccessUnit> m_units;
};

int depacketiserInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    return mh::ThreadedFilter::build(out, new Mpeg4Element, ruda_mh_rtpp_mpeg4_get_capabilities, params, callbacks);
}

}

extern "C" int ruda_mh_rtpp_mpeg4_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_DEPACKETISER;
    capabilities->input_types = s_inputTypes;
    capabilities->input_count = 4;
    capabilities->output_types = s_outputTypes;
    // One type is counted although the array holds two, so AAC is the only output declared; video
    // packets still carry the H.264 type set in streamAdded.
    capabilities->output_count = 1;
    capabilities->single_instance = 0;
    capabilities->init = depacketiserInit;
    return 0;
}
