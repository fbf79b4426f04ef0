// RTP packets per second through the RTP parser and a depacketiser, for the
// recorded ffmpeg sessions (tests/data/rtp/), looped with rising sequence
// numbers and timestamps:
// - H.264: moving pictures (single NAL units, STAP-A, FU-A at 600 bytes);
// - AAC: mpeg4-generic of several access units a packet (48 kb/s), and of
//   fragmented access units (256 kb/s at 400-byte packets).
// Each is measured three ways: through the elements as the controller links
// them (parser on the pushing thread, depacketiser with its queue and thread,
// a sink that counts units); through the parser element with the
// depacketiser's reading on the same thread; and through the reading code
// alone.
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "mediahandler.h"
#include "mh_h264_depacketiser.h"
#include "mh_mpeg4_generic.h"
#include "mh_rtp.h"
#include "mh_rtp_stream.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every recorded datagram is sent this many times a run. looped() shifts the round number left by
// 24 bits, so it must stay below 256 for the rounds to keep distinct offsets.
const size_t kRounds = 20;

// One recorded stream: the capture file and the port that picks it out of that file, then what the
// elements are told about it. The H.264 and the first AAC session share a capture and differ by
// port.
struct Session {
    const char* pcap;
    int port;
    uint32_t pipelineDatatype;
    uint32_t clockRate;
    const char* fmtp; // as the SDP gives it
};

const Session kH264 = {"h264_aac.pcap", 40000, MH_DATATYPE_RTP_H264, 90000,
                       "96 packetization-mode=1; sprop-parameter-sets=Z0LACtkCxOwEQAAAAwBAAAAFA8SJkg==,aMuDyyA=; "
                       "profile-level-id=42C00A"};
const Session kAac = {"h264_aac.pcap", 40002, MH_DATATYPE_RTP_MPEG4_AUDIO, 48000,
                      "97 profile-level-id=1;mode=AAC-hbr;sizelength=13;indexlength=3;indexdeltalength=3; "
                      "config=118856E500"};
const Session kAacFragments = {"still_aac256.pcap", 40006, MH_DATATYPE_RTP_MPEG4_AUDIO, 48000,
                               "97 profile-level-id=1;mode=AAC-hbr;sizelength=13;indexlength=3;indexdeltalength=3; "
                               "config=119056E500"};

// The RTP datagrams sent to the session's media port.
std::vector<Bytes> recorded(const Session& session)
{
    std::ifstream in(std::string(ORVIK_TEST_DATA_DIR "/rtp/") + session.pcap, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Bytes> found;
    // Skips the 24-byte pcap file header. Each record then has a 16-byte header with the captured
    // length at offset 8, read in this machine's byte order.
    size_t at = 24;
    while (at + 16 <= file.size()) {
        uint32_t length;
        std::memcpy(&length, &file[at + 8], 4);
        // The record starts directly with the IP header. With 20 bytes of IPv4 header and 8 of
        // UDP, the destination port is at 22 and 23 and the RTP datagram at 28.
        const uint8_t* ip = &file[at + 16];
        at += 16 + length;
        // A last record cut short ends the reading; the datagrams found so far are kept.
        if (at > file.size())
            break;
        if ((ip[22] << 8 | ip[23]) == session.port)
            found.emplace_back(ip + 28, ip + length);
    }
    return found;
}

// Loops of the recording: each round moves sequence numbers and timestamps on.
std::vector<Bytes> looped(const Session& session)
{
    std::vector<Bytes> once = recorded(session), out;
    // Runs on across the rounds and replaces the recorded numbers, so the receivers see one stream
    // without gaps. It wraps from 65535 to 0, as RTP sequence numbers do.
    uint16_t sequence = 0;
    for (size_t round = 0; round < kRounds; ++round) {
        for (Bytes datagram : once) {
            datagram[2] = static_cast<uint8_t>(sequence >> 8);
            // The increment belongs here, after the high byte above was taken from the same
            // number.
            datagram[3] = static_cast<uint8_t>(sequence++);
            uint32_t timestamp = static_cast<uint32_t>(datagram[4] << 24 | datagram[5] << 16 | datagram[6] << 8 |
                                                       datagram[7]);
            // Each round is 2^24 = 16777216 ticks after the one before, about 186 s at 90 kHz or
            // 350 s at 48 kHz. The unsigned sum wraps at 32 bits like the RTP timestamp itself.
            timestamp += static_cast<uint32_t>(round << 24);
            datagram[4] = static_cast<uint8_t>(timestamp >> 24);
            datagram[5] = static_cast<uint8_t>(timestamp >> 16);
            datagram[6] = static_cast<uint8_t>(timestamp >> 8);
            datagram[7] = static_cast<uint8_t>(timestamp);
            out.push_back(datagram);
        }
    }
    return out;
}

// The depacketiser's reading code: units out of a payload.
class Depacketiser {
public:
    explicit Depacketiser(const Session& session)
    {
        if (session.pipelineDatatype == MH_DATATYPE_RTP_MPEG4_AUDIO) {
            mh::Mpeg4Fmtp fmtp;
            mh::parseMpeg4Fmtp(session.fmtp, &fmtp);
            m_mpeg4 = std::make_unique<mh::Mpeg4GenericDepacketiser>(fmtp, nullptr);
        }
    }
    // Returns how many units this payload completed, which is 0 for a fragment that does not
    // finish one. H.264 units are counted in the callback, AAC units by the size of the list, so
    // the count relies on handle leaving only this payload's units there.
    size_t units(const uint8_t* payload, size_t length, uint16_t sequence, uint32_t timestamp, bool marker)
    {
        if (!m_mpeg4) {
            size_t units = 0;
            m_h264.handle(payload, length, sequence, [&](const uint8_t*, size_t) { units++; });
            return units;
        }
        mh::PayloadInfo info;
        info.sequence = sequence;
        info.timestamp = timestamp;
        info.marker = marker;
        m_mpeg4->handle(payload, length, info, &m_units);
        return m_units.size();
    }

private:
    mh::H264Depacketiser m_h264;
    // Null for H.264; units() chooses the codec by this pointer.
    std::unique_ptr<mh::Mpeg4GenericDepacketiser> m_mpeg4;
    std::vector<mh::AccessUnit> m_units;
};

// The reading alone: RTP header, the stream's timing, the depacketiser.
class Reader {
public:
    explicit Reader(const Session& session) : m_stream(session.clockRate, nullptr), m_depacketiser(session) {}
    // Units that came out.
    size_t read(const Bytes& datagram)
    {
        mh::RtpHeader header;
        // A datagram with an unreadable header counts as no units and does not move the arrival
        // time on.
        if (mh::parseRtpHeader(datagram.data(), datagram.size(), &header) != mh::RtpRead::Ok)
            return 0;
        double time = 0.0;
        // Arrival times are made up, 1 ms apart, instead of read from a clock, so every run gives
        // the stream the same timing. The time it computes is needed only as an output argument.
        if (!m_stream.accept(header.ssrc, header.timestamp, m_now += 0.001, &time))
            return 0;
        return m_depacketiser.units(datagram.data() + header.headerLength, header.payloadLength, header.sequence,
                                    header.timestamp, header.marker != 0);
    }

private:
    mh::RtpStream m_stream;
    double m_now = 0.0;
    Depacketiser m_depacketiser;
};

// Global because the data_received callbacks get only the element and the stream. Atomic because
// in ThroughTheElements the depacketiser's thread adds to it while the benchmark's thread waits on
// it.
std::atomic<size_t> g_units{0};

// Takes packets until pop_data returns non-zero, as one call may find several waiting. Each is
// released before it is counted, so once the expected count is reached the sink holds none of
// them.
int countUnits(mh_element* element, mh_inputstream* stream)
{
    mh_packet* packet = nullptr;
    while (element->pop_data(stream, &packet, 0) == 0) {
        mediahandler_packet_release(packet);
        g_units++;
    }
    return 0;
}

// Asks the plug-in's capabilities function for its init function and creates the element through
// that. The caller owns the result and ends it with mediahandler_delete.
mh_element* make(mh_capabilities_function capabilities, mh_open_params* params)
{
    mh_capabilities record{};
    capabilities(&record);
    mh_element* element = nullptr;
    record.init(&element, params, nullptr);
    return element;
}

// Copies the datagram into a new packet, so the looped stream can be pushed again in the next
// iteration. The single reference goes along with the packet; nothing is released here.
void push(mh_element* element, mh_inputstream* input, const Bytes& datagram)
{
    mh_packet* packet = mediahandler_packet_new(MH_DATATYPE_UDP_PACKET, datagram.size());
    std::memcpy(packet->buffer, datagram.data(), datagram.size());
    packet->reference_count = 1;
    element->push_data(input, packet);
}

// Parser, then the depacketiser with its thread, then a sink that counts
// units. Each iteration pushes the looped stream and waits for its last unit.
void ThroughTheElements(benchmark::State& state, const Session& session)
{
    ruda_debug_set_level(RUDA_DEBUG_ERROR);
    std::vector<Bytes> datagrams = looped(session);
    size_t unitsPerRun = 0;
    {
        // A dry run over the same datagrams tells how many units the elements must deliver, which
        // is what the timed loop waits for.
        Reader reader(session);
        for (const Bytes& datagram : datagrams)
            unitsPerRun += reader.read(datagram);
    }
    bool video = session.pipelineDatatype == MH_DATATYPE_RTP_H264;
    // Zeroed, so every field not set below is 0 or empty. Both elements are made from this one
    // block, which is freed after they are deleted.
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    params->input_datatype = session.pipelineDatatype;
    params->clock_rate = session.clockRate;
    std::strcpy(video ? params->video_fmtp : params->audio_fmtp, session.fmtp);
    mh_element* parser = make(ruda_mh_rtpparser_get_capabilities, params);
    mh_element* depacketiser =
        make(video ? ruda_mh_rtpp_h264_get_capabilities : ruda_mh_rtpp_mpeg4_get_capabilities, params);
    mediahandler_initparams* init = mediahandler_new_initparams();
    init->data_received = countUnits;
    mh_element* sink = nullptr;
    mediahandler_create(&sink, init, nullptr, nullptr);
    mediahandler_delete_initparams(init);
    uint32_t output = video ? MH_DATATYPE_H264_VIDEO : MH_DATATYPE_AAC_AUDIO;
    mh_inputstream *parserInput = nullptr, *depacketiserInput = nullptr, *sinkInput = nullptr;
    // Links from source to sink: an element's input stream has to exist before the element ahead
    // can take it as its output.
    parser->create_inputstream(parser, &parserInput, MH_DATATYPE_UDP_PACKET);
    depacketiser->create_inputstream(depacketiser, &depacketiserInput, session.pipelineDatatype);
    parser->add_outputstream(parser, depacketiserInput);
    sink->create_inputstream(sink, &sinkInput, output);
    depacketiser->add_outputstream(depacketiser, sinkInput);
    depacketiser->start(depacketiser);

    // The parameter sets (H.264) or the configuration (AAC) come once, first.
    size_t once = video ? 2 : 1;
    // The elements live through all iterations, so the extra units come only in the first. If a
    // run gives 1000 H.264 units, the first iteration waits for 1002 and the later ones for 1000.
    bool first = true;
    for (auto _ : state) {
        g_units = 0;
        for (const Bytes& datagram : datagrams)
            push(parser, parserInput, datagram);
        size_t expected = unitsPerRun + (first ? once : 0);
        // Pushing returns while packets are still in the depacketiser's queue; the iteration ends
        // only when the sink has the last unit. That also lets the next iteration set the counter
        // back to 0 with nothing on its way.
        while (g_units.load() < expected)
            std::this_thread::yield();
        first = false;
    }
    // The feeding side stops first, then the depacketiser's thread. The sink is deleted last
    // because the depacketiser outputs into its stream.
    parser->stop(parser);
    depacketiser->stop(depacketiser);
    mediahandler_delete(depacketiser);
    mediahandler_delete(parser);
    mediahandler_delete(sink);
    ruda_mem_free(params);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * datagrams.size()));
    // Below 1 where units are split over packets, above 1 where packets carry several. The units
    // that come only once are not in it.
    state.counters["units_per_packet"] = static_cast<double>(unitsPerRun) / static_cast<double>(datagrams.size());
}

// Gives the callback below its depacketiser. It points to a local of the running iteration and is
// valid only while that iteration pushes.
Depacketiser* g_depacketiser = nullptr;

// Runs inside push_data on the pushing thread. The payload belongs to the packet, so it is read
// before the release.
int depacketiseInline(mh_element* element, mh_inputstream* stream)
{
    mh_packet* packet = nullptr;
    while (element->pop_data(stream, &packet, 0) == 0) {
        g_units += g_depacketiser->units(packet->data, packet->length, packet->rtp_sequence, packet->rtp_timestamp,
                                         packet->rtp_marker != 0);
        mediahandler_packet_release(packet);
    }
    return 0;
}

// The parser element, and the depacketiser's reading on the same thread:
// what each packet costs without the hand-over to the depacketiser's thread.
void ThroughTheParserElement(benchmark::State& state, const Session& session)
{
    ruda_debug_set_level(RUDA_DEBUG_ERROR);
    std::vector<Bytes> datagrams = looped(session);
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    // No fmtp is set here: the parser is given just the type and clock rate, and the Depacketiser
    // takes the fmtp from the session itself.
    params->input_datatype = session.pipelineDatatype;
    params->clock_rate = session.clockRate;
    mh_element* parser = make(ruda_mh_rtpparser_get_capabilities, params);
    mediahandler_initparams* init = mediahandler_new_initparams();
    init->data_received = depacketiseInline;
    mh_element* sink = nullptr;
    mediahandler_create(&sink, init, nullptr, nullptr);
    mediahandler_delete_initparams(init);
    mh_inputstream *parserInput = nullptr, *sinkInput = nullptr;
    parser->create_inputstream(parser, &parserInput, MH_DATATYPE_UDP_PACKET);
    sink->create_inputstream(sink, &sinkInput, session.pipelineDatatype);
    parser->add_outputstream(parser, sinkInput);
    size_t units = 0;
    for (auto _ : state) {
        // Made anew so that each iteration starts from the same state; its set-up is part of the
        // measured time.
        Depacketiser depacketiser(session);
        g_depacketiser = &depacketiser;
        g_units = 0;
        for (const Bytes& datagram : datagrams)
            push(parser, parserInput, datagram);
        // No waiting is needed: the units are counted before the last push returns.
        units = g_units.load();
    }
    parser->stop(parser);
    mediahandler_delete(parser);
    mediahandler_delete(sink);
    ruda_mem_free(params);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * datagrams.size()));
    state.counters["units_per_packet"] = static_cast<double>(units) / static_cast<double>(datagrams.size());
}

// Calls the parsing code directly, without packets, elements or queues, so the difference to
// ThroughTheParserElement is the cost of those. The units add up over all iterations and serve
// only to keep the work from being optimised away.
void TheReadingAlone(benchmark::State& state, const Session& session)
{
    ruda_debug_set_level(RUDA_DEBUG_ERROR);
    std::vector<Bytes> datagrams = looped(session);
    size_t units = 0;
    for (auto _ : state) {
        Reader reader(session);
        for (const Bytes& datagram : datagrams)
            units += reader.read(datagram);
    }
    benchmark::DoNotOptimize(units);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * datagrams.size()));
}

// Wall time, because the work is shared with the depacketiser's thread, which the benchmark
// thread's CPU time would leave out.
BENCHMARK_CAPTURE(ThroughTheElements, H264, kH264)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ThroughTheElements, Aac, kAac)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ThroughTheElements, AacFragments, kAacFragments)->Unit(benchmark::kMillisecond)->UseRealTime();
// From here on everything runs on the benchmark's own thread, so its CPU time, the default, covers
// the work.
BENCHMARK_CAPTURE(ThroughTheParserElement, H264, kH264)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ThroughTheParserElement, Aac, kAac)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ThroughTheParserElement, AacFragments, kAacFragments)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TheReadingAlone, H264, kH264)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TheReadingAlone, Aac, kAac)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TheReadingAlone, AacFragments, kAacFragments)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
