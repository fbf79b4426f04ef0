// Captures a 30 Mbit/s multiplex to disk as fast as the capture takes it:
// every packet goes through the recorder's push callback, the ring buffer
// and the writer into the recording's file, as the tuner's data thread would
// hand it over. A tuner cannot wait, so the pushing runs ahead of the file
// by two bursts at most, well within the ring buffer; the figure is then
// what the writer sustains. Reports bytes per second (real time is
// 3.75 MB/s) and, from the file's content, the packets that did not reach it
// intact and in order, and whether a digest of the file equals one of the
// packets pushed.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include "FakeProvider.h"
#include "TsBuilder.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_time.h"
#include "velk_init.h"
#include "velk_property.h"
#include "velk_recorder.h"

using namespace tsbuilder;

namespace {

constexpr int kServices = 8;
constexpr double kBitsPerSecond = 30e6;
constexpr uint32_t kWholeStream = 1; // one feed that carries every packet
constexpr uint64_t kBurst = 4000;    // packets; the ring buffer holds 10000

Bytes oneSecond()
{
    Packetizer packetizer;
    std::vector<Bytes> packets;
    auto add = [&](const std::vector<Bytes>& more) { packets.insert(packets.end(), more.begin(), more.end()); };
    const size_t target = static_cast<size_t>(kBitsPerSecond / 8 / kPacketSize);
    std::vector<PatEntry> programs;
    for (int s = 0; s < kServices; ++s)
        programs.push_back({static_cast<uint16_t>(0x400 + s), static_cast<uint16_t>(0x1F0 + s)});
    const size_t payload = target * 184 / 30 / kServices;
    for (int frame = 0; frame < 30; ++frame) {
        add(packetizer.section(0x0000, pat(1, programs)));
        for (int s = 0; s < kServices; ++s) {
            auto video = static_cast<uint16_t>(0x100 + 16 * s);
            int64_t pcr = static_cast<int64_t>(frame) * 900000;
            add(packetizer.pes(video, pes(0xE0, static_cast<uint64_t>(frame) * 3003, Bytes(payload * 9 / 10, 0x55)),
                               &pcr));
            add(packetizer.pes(static_cast<uint16_t>(video + 1),
                               pes(0xC0, static_cast<uint64_t>(frame) * 3003, Bytes(payload / 10, 0x66))));
        }
    }
    return join(packets);
}

// FNV-1a, 64 bits, continued over calls.
uint64_t digest(const uint8_t* data, size_t length, uint64_t hash = 1469598103934665603ULL)
{
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ data[i]) * 1099511628211ULL;
    return hash;
}

// Compares the recording with the packets pushed (the multiplex, over and
// over): a pushed packet counts as arrived when it is the file's next packet
// byte for byte; any other is lost. Also the digests of both.
struct Content {
    uint64_t arrived = 0;
    bool sameDigest = false;
};

Content compare(const std::string& path, const Bytes& multiplex, uint64_t pushed)
{
    Content content;
    std::ifstream file(path, std::ios::binary);
    const uint64_t perSecond = multiplex.size() / kPacketSize;
    uint64_t expected = 1469598103934665603ULL;
    uint64_t found = 1469598103934665603ULL;
    uint8_t packet[kPacketSize];
    bool havePacket = static_cast<bool>(file.read(reinterpret_cast<char*>(packet), kPacketSize));
    for (uint64_t sent = 0; sent < pushed; ++sent) {
        const uint8_t* original = multiplex.data() + (sent % perSecond) * kPacketSize;
        expected = digest(original, kPacketSize, expected);
        if (havePacket && std::memcmp(packet, original, kPacketSize) == 0) {
            content.arrived++;
            found = digest(packet, kPacketSize, found);
            havePacket = static_cast<bool>(file.read(reinterpret_cast<char*>(packet), kPacketSize));
        }
    }
    // Whatever the file holds beyond the matched packets spoils its digest.
    while (havePacket) {
        found = digest(packet, kPacketSize, found);
        havePacket = static_cast<bool>(file.read(reinterpret_cast<char*>(packet), kPacketSize));
    }
    content.sameDigest = expected == found;
    return content;
}

struct Middleware {
    Middleware()
    {
        char pattern[] = "/tmp/orvik-recorder-bench-XXXXXX";
        directory = mkdtemp(pattern);
        std::filesystem::create_directories(directory + "/lib");
        velk_init(&velk, 0, directory.c_str(), (directory + "/lib").c_str(), nullptr, 0, nullptr);
        ruda_manager_set_property(VELK_PROPERTY_RECORDINGS_PATH, (directory + "/recordings").c_str());
        source = std::make_unique<fake::PushSource>();
        provider.addService({1, "Multiplex", 1, 1, {{kWholeStream, VELK_FEED_VIDEO, 0x2000, ""}}, {}});
        velk_recorder_create(&recorder);
        velk_recorder_activate(recorder, provider.record());
    }
    ~Middleware()
    {
        velk_recorder_close(recorder);
        source.reset();
        velk_deinit(velk);
        std::filesystem::remove_all(directory);
    }
    std::string directory;
    velk_handle velk = nullptr;
    fake::Provider provider;
    std::unique_ptr<fake::PushSource> source;
    velk_recorder_handle* recorder = nullptr;
};

void BM_CaptureToDisk(benchmark::State& state)
{
    static const Bytes multiplex = oneSecond();
    const int seconds = static_cast<int>(state.range(0));
    Middleware middleware;
    velk_esg_object service = middleware.provider.service(1);
    uint64_t pushed = 0;
    uint64_t arrived = 0;
    bool intact = true;
    for (auto _ : state) {
        time_t now = 0;
        ruda_time_get_system_time(&now);
        velk_esg_object* timer = nullptr;
        if (velk_recorder_add_timer(middleware.recorder, 7, &service, VELK_TIMER_RECORDING, static_cast<int>(now) - 1,
                                    static_cast<int>(now) + 3600, 0, "Bench", &timer) != VELK_OK) {
            state.SkipWithError("the capture did not start");
            break;
        }
        char* path = nullptr;
        velk_attribute_get_str(timer, VELK_ATTRIBUTE_URI, &path);
        auto began = std::chrono::steady_clock::now();
        uint64_t sent = 0;
        for (int second = 0; second < seconds; ++second) {
            for (size_t at = 0; at + kPacketSize <= multiplex.size(); at += kPacketSize) {
                middleware.source->push(kWholeStream, multiplex.data() + at);
                if (++sent % kBurst != 0)
                    continue;
                std::error_code missing;
                while (std::filesystem::file_size(path, missing) / kPacketSize + 2 * kBurst < sent + kBurst)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        velk_recorder_remove_timer(middleware.recorder, timer); // the writer empties the buffer first
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        // The iteration's time is the capture's alone (manual time).
        const uint64_t sentNow = static_cast<uint64_t>(seconds) * (multiplex.size() / kPacketSize);
        Content content = compare(path, multiplex, sentNow);
        pushed += sentNow;
        arrived += content.arrived;
        intact = intact && content.sameDigest;
        velk_recorder_remove_recording(middleware.recorder, timer);
        ruda_mem_free(path);
        ruda_mem_free(timer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(pushed * kPacketSize));
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(pushed * kPacketSize) * 8 / kBitsPerSecond, benchmark::Counter::kIsRate);
    state.counters["packets_lost"] = static_cast<double>(pushed - arrived);
    state.counters["digest_equal"] = intact ? 1 : 0;
}
// Each iteration records a minute of the multiplex (225 MB) and deletes it.
BENCHMARK(BM_CaptureToDisk)->Arg(60)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}
