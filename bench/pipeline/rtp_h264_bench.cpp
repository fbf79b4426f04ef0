// RTP packets per second through the RTP parser and the H.264 depacketiser:
// the H.264 packets of the recorded ffmpeg session (single NAL units, STAP-A
// and FU-A), looped with rising sequence numbers and timestamps.
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "mediahandler.h"
#include "mh_h264_depacketiser.h"
#include "mh_rtp.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The datagrams sent to the recording's video port (40000).
std::vector<Bytes> videoDatagrams()
{
    // The file is read whole into memory, so the loop below can walk the capture by offsets alone.
    std::ifstream in(ORVIK_TEST_DATA_DIR "/rtp/h264_aac.pcap", std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Bytes> found;
    // A pcap file opens with a 24-byte global header; each record then has a 16-byte header, with
    // the captured length at offset 8 in the byte order of the writing machine.
    size_t at = 24;
    while (at + 16 <= file.size()) {
        uint32_t length;
        std::memcpy(&length, &file[at + 8], 4);
        // The IP header directly follows the record header, with no link-layer header between
        // them.
        const uint8_t* ip = &file[at + 16];
        at += 16 + length;
        // A record cut short by the end of the file ends the walk before its bytes are read.
        if (at > file.size())
            break;
        // With a 20-byte IP header, bytes 22 and 23 are the UDP destination port (0x9C, 0x40 for
        // 40000) and the RTP data starts at 20 + 8 = 28.
        if ((ip[22] << 8 | ip[23]) == 40000)
            found.emplace_back(ip + 28, ip + length);
    }
    return found;
}

// Loops of the recording: each round moves sequence numbers and timestamps on.
std::vector<Bytes> stream(size_t rounds)
{
    std::vector<Bytes> recorded = videoDatagrams(), out;
    // Runs on across rounds, so the first packet of a round follows the last of the one before; it
    // wraps to 0 after 65535.
    uint16_t sequence = 0;
    for (size_t round = 0; round < rounds; ++round) {
        // Taken by value: the recorded datagram must stay unchanged for the next round.
        for (Bytes datagram : recorded) {
            datagram[2] = static_cast<uint8_t>(sequence >> 8);
            datagram[3] = static_cast<uint8_t>(sequence++);
            // Keeps the low 16 bits of the recorded timestamp and adds 90000 ticks, one second of
            // the 90 kHz video clock, per round. In round 2, bytes 01 00 give 180000 + 256 =
            // 180256, written as 00 02 C0 20.
            uint32_t timestamp = static_cast<uint32_t>(round * 90000 + (datagram[6] << 8 | datagram[7]));
            datagram[4] = static_cast<uint8_t>(timestamp >> 24);
            datagram[5] = static_cast<uint8_t>(timestamp >> 16);
            datagram[6] = static_cast<uint8_t>(timestamp >> 8);
            datagram[7] = static_cast<uint8_t>(timestamp);
            out.push_back(datagram);
        }
    }
    return out;
}

// An RTCP sender report (packet type 200); its length field of 6 means seven 32-bit words, 28
// bytes.
Bytes senderReport()
{
    Bytes report = {0x80, 200, 0, 6, 1, 2, 3, 4, 0xE8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return report;
}

// Atomic because the sink's callback counts while the benchmark thread polls.
std::atomic<size_t> g_units{0};

// Drains the stream until pop_data returns non-zero. Each packet is released before it is counted,
// so once the expected total is seen, those packets have been given back.
int countUnits(mh_element* element, mh_inputstream* stream)
{
    mh_packet* packet = nullptr;
    while (element->pop_data(stream, &packet, 0) == 0) {
        mediahandler_packet_release(packet);
        g_units++;
    }
    return 0;
}

// The capabilities function fills a record, and the element is then built through that record's
// init.
mh_element* make(mh_capabilities_function capabilities, mh_open_params* params)
{
    mh_capabilities record{};
    capabilities(&record);
    mh_element* element = nullptr;
    record.init(&element, params, nullptr);
    return element;
}

void push(mh_element* element, mh_inputstream* input, const Bytes& datagram)
{
    mh_packet* packet = mediahandler_packet_new(MH_DATATYPE_UDP_PACKET, datagram.size());
    std::memcpy(packet->buffer, datagram.data(), datagram.size());
    // The one reference goes along with the packet; nothing here releases it after the push.
    packet->reference_count = 1;
    element->push_data(input, packet);
}

// The elements as the controller links them: parser, then the depacketiser
// with its thread, then a sink that counts NAL units. Each iteration pushes
// the whole stream and waits until its last unit came out.
void ParserAndDepacketiser(benchmark::State& state)
{
    ruda_debug_set_level(RUDA_DEBUG_ERROR);
    std::vector<Bytes> datagrams = stream(50);
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    params->input_datatype = MH_DATATYPE_RTP_H264;
    mh_element* parser = make(ruda_mh_rtpparser_get_capabilities, params);
    mh_element* h264 = make(ruda_mh_rtpp_h264_get_capabilities, params);
    mediahandler_initparams* init = mediahandler_new_initparams();
    init->data_received = countUnits;
    mh_element* sink = nullptr;
    mediahandler_create(&sink, init, nullptr, nullptr);
    mediahandler_delete_initparams(init);
    mh_inputstream *parserInput = nullptr, *h264Input = nullptr, *sinkInput = nullptr;
    // Links are made before the start: an input stream must exist before the element upstream can
    // take it as its output.
    parser->create_inputstream(parser, &parserInput, MH_DATATYPE_UDP_PACKET);
    h264->create_inputstream(h264, &h264Input, MH_DATATYPE_RTP_H264);
    parser->add_outputstream(parser, h264Input);
    sink->create_inputstream(sink, &sinkInput, MH_DATATYPE_H264_VIDEO);
    h264->add_outputstream(h264, sinkInput);
    h264->start(h264);
    push(parser, parserInput, senderReport());

    // The 50 must match the rounds given to stream(): with a higher total the wait below would not
    // end.
    const size_t unitsPerRun = 50 * 15; // the recording holds 15 NAL units
    for (auto _ : state) {
        // The previous iteration waited for its 750th unit, so the reset does not discard units
        // still on their way.
        g_units = 0;
        for (const Bytes& datagram : datagrams)
            push(parser, parserInput, datagram);
        while (g_units.load() < unitsPerRun)
            std::this_thread::yield();
    }
    parser->stop(parser);
    h264->stop(h264);
    mediahandler_delete(h264);
    mediahandler_delete(parser);
    mediahandler_delete(sink);
    // Both elements were created with these parameters, so they are freed after the elements are
    // deleted.
    ruda_mem_free(params);
    // Items are datagrams pushed, not NAL units.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * datagrams.size()));
}
// Real time, as part of the work runs on the depacketiser's thread, outside the benchmark thread's
// CPU time.
BENCHMARK(ParserAndDepacketiser)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reading alone, without queues and threads.
void HeaderAndReassembly(benchmark::State& state)
{
    ruda_debug_set_level(RUDA_DEBUG_ERROR);
    std::vector<Bytes> datagrams = stream(50);
    size_t bytes = 0;
    for (auto _ : state) {
        // Fresh for each iteration, because the sequence numbers start at 0 again.
        mh::H264Depacketiser depacketiser;
        for (const Bytes& datagram : datagrams) {
            mh::RtpHeader header;
            mh::parseRtpHeader(datagram.data(), datagram.size(), &header);
            depacketiser.handle(datagram.data() + header.headerLength, header.payloadLength, header.sequence,
                                [&](const uint8_t*, size_t length) { bytes += length; });
        }
    }
    // Using the sum keeps the compiler from dropping the work that produced it.
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * datagrams.size()));
}
BENCHMARK(HeaderAndReassembly);

}

BENCHMARK_MAIN();
