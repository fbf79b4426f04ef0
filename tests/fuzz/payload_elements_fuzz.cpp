// Fuzz targets of two RTP payload elements (built twice, see CMakeLists.txt):
//
// latm_depacketiser: what the MP4A-LATM element does with its input, without
// its thread: the fmtp text (configuration, ISMACryp parameters), then
// payloads, each decrypted as one protected unit when the first byte says so.
//
// mp2t_depacketiser: the MPEG-2 payload element on the pushing thread, as for
// a transport stream over RTP (payload type 33) and the MPEG video and audio
// types: each chunk is one packet, its first byte the payload type, its
// second the data type the parser gave a dynamic type.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mediahandler.h"
#include "mh_faults.h"
#include "mh_isma_payload.h"
#include "mh_mpeg4_generic.h"
#include "ruda_debug.h"
#include "ruda_isma.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"

namespace {

std::vector<std::vector<uint8_t>> chunksOf(const uint8_t* data, size_t size)
{
    std::vector<std::vector<uint8_t>> chunks;
    size_t at = 0;
    while (at + 2 <= size) {
        size_t length = static_cast<size_t>(data[at]) << 8 | data[at + 1];
        at += 2;
        length = std::min(length, size - at);
        chunks.emplace_back(data + at, data + at + length);
        at += length;
    }
    return chunks;
}

#ifdef ORVIK_FUZZ_LATM
void run(const std::vector<std::vector<uint8_t>>& chunks)
{
    if (chunks.empty())
        return;
    std::string fmtp(chunks[0].begin(), chunks[0].end());
    fmtp = fmtp.c_str();
    mh::Mpeg4Fmtp parameters;
    mh::parseMpeg4Fmtp(fmtp.c_str(), &parameters);
    mh::decodeConfig(parameters.config);
    ruda_isma_state isma{};
    ruda_isma_parse_fmtp(&isma, fmtp.c_str());
    mh::FaultLog faults;
    for (size_t i = 1; i < chunks.size(); ++i) {
        if (chunks[i].empty() || !(chunks[i][0] & 1))
            continue;
        // The element decrypts in the packet's own bytes.
        auto* bytes = static_cast<uint8_t*>(ruda_mem_calloc(chunks[i].size()));
        if (!bytes)
            continue;
        std::memcpy(bytes, chunks[i].data(), chunks[i].size());
        uint8_t* data = bytes + 1;
        size_t length = chunks[i].size() - 1;
        mh::decryptSingleUnit(isma, &data, &length, faults);
        ruda_mem_free(bytes);
    }
}
#else
void run(const std::vector<std::vector<uint8_t>>& chunks)
{
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    params->input_datatype = MH_DATATYPE_RTP_MP2T;
    mh_capabilities capabilities{};
    ruda_mh_rtpp_mpeg2_get_capabilities(&capabilities);
    mh_element* element = nullptr;
    if (capabilities.init(&element, params, nullptr) != 0) {
        ruda_mem_free(params);
        return;
    }
    const uint32_t kinds[] = {MH_DATATYPE_RTP_MP2T, MH_DATATYPE_RTP_MPV, MH_DATATYPE_RTP_MPA};
    mh_inputstream* stream = nullptr;
    element->create_inputstream(element, &stream, MH_DATATYPE_RTP_MP2T);
    for (const auto& chunk : chunks) {
        if (chunk.size() < 2 || !stream)
            continue;
        mh_packet* packet = mediahandler_packet_new(kinds[chunk[1] % 3], chunk.size() - 2);
        if (!packet)
            continue;
        if (chunk.size() > 2)
            std::memcpy(packet->buffer, chunk.data() + 2, chunk.size() - 2);
        packet->rtp_payload_type = chunk[0] & 0x7F;
        packet->reference_count = 1;
        if (element->push_data(stream, packet) != 0)
            mediahandler_packet_release(packet);
    }
    mediahandler_delete(element);
    ruda_mem_free(params);
}
#endif

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        ruda_debug_set_sink([](int, const char*, void*) {}, nullptr);
        return true;
    }();
    (void)quiet;
    run(chunksOf(data, size));
    return 0;
}
