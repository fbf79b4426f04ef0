// Fuzz target for the RTP parser and the depacketisers. The first byte picks
// what is fed; the rest is a list of chunks, each a 16-bit big-endian length
// and that many bytes (datagrams, payloads, or an fmtp text first).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mediahandler.h"
#include "mh_bitreader.h"
#include "mh_h264_depacketiser.h"
#include "mh_mpeg4_generic.h"
#include "mh_rtp.h"
#include "mh_rtp_stream.h"
#include "ruda_debug.h"
#include "ruda_isma.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"

namespace {

// Turns one input into calls on one of six paths, picked by the first byte modulo 6. chunksOf()
// cuts up the rest, and the chosen function feeds the chunks in order to objects it creates for
// that run, so earlier chunks shape how later ones are handled. The MPEG-4 and ISMA paths take
// chunk 0 as the fmtp text and start their packets at chunk 1; the others treat every chunk as a
// packet.
std::vector<std::vector<uint8_t>> chunksOf(const uint8_t* data, size_t size)
{
    std::vector<std::vector<uint8_t>> chunks;
    size_t at = 0;
    // A length needs two bytes, so a single byte left at the end is ignored. A length of 0 gives
    // an empty chunk, which the callers must cope with.
    while (at + 2 <= size) {
        size_t length = static_cast<size_t>(data[at]) << 8 | data[at + 1];
        at += 2;
        // A length past the end is clipped: 00 05 AA BB gives one chunk of two bytes. This also
        // keeps "at" from passing "size", so the subtraction cannot wrap.
        length = std::min(length, size - at);
        chunks.emplace_back(data + at, data + at + length);
        at += length;
    }
    return chunks;
}

// Going through c_str() cuts the text at its first zero byte, so 61 00 62 becomes "a", as a reader
// of C strings would see it.
std::string textOf(const std::vector<uint8_t>& chunk)
{
    return std::string(chunk.begin(), chunk.end()).c_str();
}

// Headers, compound RTCP and the stream's timing, with the receiver's clock
// moving on 10 ms a datagram.
void rtpHeaders(const std::vector<std::vector<uint8_t>>& chunks)
{
    mh::RtpStream stream(90000.0, nullptr);
    std::vector<mh::RtcpPacket> rtcp;
    double now = 100.0;
    for (const auto& chunk : chunks) {
        now += 0.01;
        mh::RtpHeader header;
        if (mh::parseRtpHeader(chunk.data(), chunk.size(), &header) == mh::RtpRead::Ok) {
            double time = 0.0;
            stream.accept(header.ssrc, header.timestamp, now, &time);
        }
        // Tried on every chunk, whether or not it parsed as RTP, so both parsers see the same
        // bytes.
        mh::splitRtcp(chunk.data(), chunk.size(), &rtcp);
        for (const mh::RtcpPacket& packet : rtcp) {
            mh::SenderReport report;
            if (packet.packetType == mh::kRtcpSenderReport && mh::parseSenderReport(packet.data, packet.length, &report))
                stream.addReport(report, now);
            if (packet.packetType == mh::kRtcpBye) {
                for (uint32_t source : mh::byeSources(packet))
                    stream.bye(source);
            }
        }
        mh::datatypeForPayloadType(header.payloadType, MH_DATATYPE_RTP_H264);
    }
}

// The parser element itself: it runs on the pushing thread.
void rtpParser(const std::vector<std::vector<uint8_t>>& chunks)
{
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    params->input_datatype = MH_DATATYPE_RTP_H264;
    mh_capabilities capabilities{};
    ruda_mh_rtpparser_get_capabilities(&capabilities);
    mh_element* parser = nullptr;
    capabilities.init(&parser, params, nullptr);
    mh_inputstream* stream = nullptr;
    parser->create_inputstream(parser, &stream, MH_DATATYPE_UDP_PACKET);
    for (const auto& chunk : chunks) {
        mh_packet* packet = mediahandler_packet_new(MH_DATATYPE_UDP_PACKET, chunk.size());
        // An empty vector may hand out a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (!chunk.empty())
            std::memcpy(packet->buffer, chunk.data(), chunk.size());
        packet->source_address = "127.0.0.1";
        packet->source_port = "5000";
        packet->reference_count = 1;
        // On success the element takes over the one reference set above; on refusal it stays with
        // this loop, which has to release the packet.
        if (parser->push_data(stream, packet) != 0)
            mediahandler_packet_release(packet);
    }
    // The element was initialised with params, so it is deleted before they are freed.
    mediahandler_delete(parser);
    ruda_mem_free(params);
}

// One depacketiser takes all chunks, so fragments can join up across them. The sequence number
// normally moves by 1, and by 2 when the first byte has both 0x01 and 0x40 set: 0x41 makes a gap,
// 0x40 or 0x21 does not. The cast wraps it from 65535 to 0.
void h264(const std::vector<std::vector<uint8_t>>& chunks)
{
    mh::H264Depacketiser depacketiser;
    uint16_t sequence = 0;
    size_t total = 0;
    for (const auto& chunk : chunks) {
        // A chunk's first byte, when odd, skips a sequence number: a lost packet.
        sequence = static_cast<uint16_t>(sequence + 1 + (!chunk.empty() && (chunk[0] & 1) && (chunk[0] & 0x40)));
        depacketiser.handle(chunk.data(), chunk.size(), sequence, [&](const uint8_t*, size_t length) { total += length; });
    }
}

// The fmtp text, then RTP datagrams: their sequence numbers, timestamps and
// marker bits drive the reassembly of fragmented units.
void mpeg4(const std::vector<std::vector<uint8_t>>& chunks, bool isProtected)
{
    if (chunks.empty())
        return;
    std::string fmtp = textOf(chunks[0]);
    mh::Mpeg4Fmtp parameters;
    mh::parseMpeg4Fmtp(fmtp.c_str(), &parameters);
    mh::decodeConfig(parameters.config);
    ruda_isma_state isma;
    ruda_isma_parse_fmtp(&isma, fmtp.c_str());
    // The ISMA state is parsed in both modes, but a null pointer here selects plain payloads. The
    // depacketiser gets its address, so it is declared first and outlives it.
    mh::Mpeg4GenericDepacketiser depacketiser(parameters, isProtected ? &isma : nullptr);
    std::vector<mh::AccessUnit> units;
    const uint8_t key[16] = {};
    for (size_t i = 1; i < chunks.size(); ++i) {
        mh::RtpHeader header;
        // A datagram with a bad header is skipped without touching the depacketiser, whose state
        // carries on to the next one.
        if (mh::parseRtpHeader(chunks[i].data(), chunks[i].size(), &header) != mh::RtpRead::Ok)
            continue;
        mh::PayloadInfo info;
        info.sequence = header.sequence;
        info.timestamp = header.timestamp;
        info.marker = header.marker != 0;
        depacketiser.handle(chunks[i].data() + header.headerLength, header.payloadLength, info, &units);
        for (const mh::AccessUnit& unit : units) {
            // Decryption writes in place, so it gets a copy. Copying also reads every byte of the
            // unit, protected or not, which lets a sanitizer notice a wrong size.
            std::vector<uint8_t> copy(unit.data, unit.data + unit.size);
            if (unit.isma)
                ruda_isma_decrypt(copy.data(), copy.size(), key, isma.salt, unit.isma->iv);
        }
    }
}

// Each chunk is read as a run of up to four headers through one bit reader, stopping early once
// the reader has overrun.
void ismaHeaders(const std::vector<std::vector<uint8_t>>& chunks)
{
    if (chunks.empty())
        return;
    ruda_isma_state state;
    ruda_isma_parse_fmtp(&state, textOf(chunks[0]).c_str());
    for (size_t i = 1; i < chunks.size(); ++i) {
        mh_bitreader reader;
        mh_bitreader_init(&reader, chunks[i].data(), chunks[i].size());
        ruda_isma_au_header header{};
        for (uint32_t position = 0; position < 4 && !reader.overrun; ++position) {
            ruda_isma_au_header next{};
            // Later headers start from values derived from the one before; the first has no
            // predecessor and starts zeroed.
            if (position > 0)
                ruda_isma_header_follow(&header, 100, &next);
            unsigned bits = 0;
            ruda_isma_parse_header(&state, &reader, position, &next, &bits);
            header = next;
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        ruda_debug_set_level(0);
        return true;
    }();
    (void)quiet;
    // Without the selector byte, data[0] would be out of bounds and size - 1 would wrap.
    if (size < 1)
        return 0;
    std::vector<std::vector<uint8_t>> chunks = chunksOf(data + 1, size - 1);
    // Changing the modulus gives stored inputs another meaning: a first byte of 6 picks case 0
    // now, but would pick a case 6 under modulo 7.
    switch (data[0] % 6) {
    case 0:
        rtpHeaders(chunks);
        break;
    case 1:
        rtpParser(chunks);
        break;
    case 2:
        h264(chunks);
        break;
    case 3:
        mpeg4(chunks, false);
        break;
    case 4:
        mpeg4(chunks, true);
        break;
    default:
        ismaHeaders(chunks);
        break;
    }
    return 0;
}
