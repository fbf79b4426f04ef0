// Demultiplexes a 30 Mbit/s multiplex held in memory, as the tuner's data
// thread does: section filters on the SI PIDs and three push listeners on
// elementary streams. Reports bytes per second; the real-time rate of such a
// multiplex is 3.75 MB/s.
#include <atomic>
#include <vector>

#include <benchmark/benchmark.h>

#include "TsBuilder.h"
#include "mpeg2_stream_delivery.h"
#include "mpeg2_tsdemux.h"

using namespace tsbuilder;

namespace {

// Builds one second of a multiplex once, registers filters and listeners, and then pushes that
// buffer through the demultiplexer again and again. Sections end in onSection; elementary packets
// go from the demultiplexer to onPes, which passes them to the delivery layer for the listeners'
// onPacket. Both ends only count, in globals that are cleared before the timed loop and averaged
// after it. Initialisation comes before the filters, and the registrations are removed at the end.
constexpr int kServices = 8;
constexpr double kBitsPerSecond = 30e6;
// A whole number of packets (7520 bytes), so no chunk starts in the middle of one.
constexpr size_t kChunk = 188 * 40; // what the stick's data thread hands over at a time

uint64_t g_sections = 0;
uint64_t g_packets = 0;

void onSection(int, uint16_t, const uint8_t*, int, void*)
{
    g_sections++;
}

void onPes(int demux, uint16_t pid, const uint8_t* packet, int length, void*)
{
    ruda_mpeg2_stream_dispatch_packet(demux, pid, packet, length);
}

void onPacket(const uint8_t*, int, void*)
{
    g_packets++;
}

// One second of a multiplex: eight services of video and audio, and the SI
// tables repeated as a broadcaster repeats them.
Bytes oneSecond()
{
    Packetizer packetizer;
    std::vector<Bytes> packets;
    auto add = [&](const std::vector<Bytes>& more) { packets.insert(packets.end(), more.begin(), more.end()); };
    const size_t target = static_cast<size_t>(kBitsPerSecond / 8 / kPacketSize);
    // Service s has its PMT on PID 0x1F0 + s and its video on 0x100 + 16 * s, so kServices must
    // stay at 15 or below: a sixteenth would put video on 0x1F0.
    std::vector<PatEntry> programs;
    for (int s = 0; s < kServices; ++s)
        programs.push_back({static_cast<uint16_t>(0x400 + s), static_cast<uint16_t>(0x1F0 + s)});
    for (int frame = 0; frame < 30; ++frame) {
        // True for ten of the 30 frames, so these tables go out ten times a second.
        if (frame % 3 == 0) {
            add(packetizer.section(0x0000, pat(1, programs)));
            for (int s = 0; s < kServices; ++s)
                add(packetizer.section(static_cast<uint16_t>(0x1F0 + s),
                                       pmt(static_cast<uint16_t>(0x400 + s), static_cast<uint16_t>(0x100 + 16 * s),
                                           {{0x1B, static_cast<uint16_t>(0x100 + 16 * s), {}},
                                            {0x0F, static_cast<uint16_t>(0x101 + 16 * s), languageDescriptor("por")}})));
        }
        for (int s = 0; s < kServices; ++s) {
            std::vector<EitEvent> events;
            for (int e = 0; e < 4; ++e)
                events.push_back({static_cast<uint16_t>(e), 1767268800 + e * 1800, 1800, 1,
                                  shortEventDescriptor("por", "Programa", "Descri\xE7\xE3o do programa")});
            add(packetizer.section(0x12, eit(0x50, static_cast<uint16_t>(0x400 + s), 1, 1, 0, 0, events)));
        }
        if (frame == 0) {
            add(packetizer.section(0x10, nit(1, networkNameDescriptor("Rede"), {{1, 1, {}}})));
            add(packetizer.section(0x11, sdt(1, 1, {{0x400, false, serviceDescriptor(1, "P", "Canal")}})));
            add(packetizer.section(0x14, tdt(1767268800)));
        }
        // Turns packets into bytes per frame and service, at 184 payload bytes a packet: 19946
        // packets would give 15291. Audio comes out of this figure too, as the tenth that video
        // leaves.
        size_t videoBytes = (target - packets.size() / (frame + 1)) * 184 / 30 / kServices;
        for (int s = 0; s < kServices; ++s) {
            auto video = static_cast<uint16_t>(0x100 + 16 * s);
            // The program clock runs at 27 MHz, so 900000 ticks are a thirtieth of a second.
            int64_t pcr = static_cast<int64_t>(frame) * 900000;
            add(packetizer.pes(video, pes(0xE0, static_cast<uint64_t>(frame) * 3003, Bytes(videoBytes * 9 / 10, 0x55)),
                               &pcr));
            add(packetizer.pes(static_cast<uint16_t>(video + 1),
                               pes(0xC0, static_cast<uint64_t>(frame) * 3003, Bytes(videoBytes / 10, 0x66))));
        }
    }
    return join(packets);
}

void BM_DemultiplexMultiplex(benchmark::State& state)
{
    // Static, because the benchmark library may call this function several times while it settles
    // the iteration count.
    static const Bytes multiplex = oneSecond();
    ruda_mpeg2_stream_init();
    ruda_mpeg2_ts_init(onSection, onPes);
    int client = 0;
    uint8_t key[16] = {}, mask[16] = {};
    for (int pid : {0x0000, 0x0010, 0x0011, 0x0012, 0x0014})
        ruda_mpeg2_ts_add_section_filter(0, pid, key, mask, key, -1, &client);
    for (int s = 0; s < kServices; ++s)
        ruda_mpeg2_ts_add_section_filter(0, 0x1F0 + s, key, mask, key, -1, &client);
    // Three listeners: a player's video and audio, and a recording's video.
    const std::pair<uint32_t, uint16_t> feeds[] = {{1, 0x100}, {2, 0x101}, {3, 0x110}};
    // The same number ties a feed to its listener. 0x100 and 0x101 belong to the first service,
    // 0x110 to the second; the other elementary PIDs get no filter.
    for (const auto& feed : feeds) {
        ruda_mpeg2_ts_add_pes_filter(0, feed.second, nullptr);
        ruda_mpeg2_stream_feed_add(0, feed.first, feed.second);
        ruda_mpeg2_stream_listener_add(feed.first, onPacket, nullptr);
    }
    g_sections = g_packets = 0;
    for (auto _ : state) {
        for (size_t at = 0; at < multiplex.size(); at += kChunk) {
            size_t size = std::min(kChunk, multiplex.size() - at);
            ruda_mpeg2_ts_handle_buffer(0, multiplex.data() + at, static_cast<int>(size));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(multiplex.size()));
    // Seconds of broadcast handled, which kIsRate divides by the time measured: 100 passes over
    // 3.75 MB in 2 s give 50.
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(multiplex.size()) * 8 / kBitsPerSecond,
        benchmark::Counter::kIsRate);
    state.counters["sections"] = static_cast<double>(g_sections) / static_cast<double>(state.iterations());
    state.counters["pushed_packets"] = static_cast<double>(g_packets) / static_cast<double>(state.iterations());
    ruda_mpeg2_clear_listeners();
    ruda_mpeg2_clear_feeds();
    ruda_mpeg2_ts_remove_all();
}
// A pass stands for one second of broadcast, so a result near 1000 ms would be no faster than real
// time.
BENCHMARK(BM_DemultiplexMultiplex)->Unit(benchmark::kMillisecond);

}
