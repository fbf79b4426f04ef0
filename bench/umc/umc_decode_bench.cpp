// Decoding time per picture of a decoder session that reads a file as fast
// as it decodes (sound to no device, pictures to the probe), against
// Debian's ffmpeg decoding the same file to its null output, in the same
// run: the sample multiplex's HD service (looped to two minutes) and a
// 1080p25 H.264 stream made by ffmpeg. Counter "s_per_picture".
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "umc_probe.h"
#include "umc_session.h"

namespace {

const char* const kSample = ORVIK_SAMPLE_MULTIPLEX_DIR "/473142857.ts";

std::string tempPath(const char* name)
{
    return std::string("/tmp/orvik-umc-bench-") + name;
}

// The sample looped to two minutes, so that start-up counts little.
const std::string& loopedSample()
{
    static const std::string path = [] {
        std::ifstream in(kSample, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::string out = tempPath("sample-2min.ts");
        std::ofstream file(out, std::ios::binary);
        for (int i = 0; i < 12; ++i)
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return out;
    }();
    return path;
}

const std::string& hdStream()
{
    static const std::string path = [] {
        std::string out = tempPath("hd-1080p.ts");
        std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 "
                              "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 20 -c:v libx264 -preset veryfast "
                              "-b:v 8M -g 25 -bf 2 -pix_fmt yuv420p -c:a aac -ac 2 -b:a 128k -f mpegts " +
                              out;
        if (std::system(command.c_str()) != 0)
            return std::string();
        return out;
    }();
    return path;
}

struct Ended {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    static void record(umc_session*, int status, void* user)
    {
        auto* self = static_cast<Ended*>(user);
        if (status != UMC_STATUS_STOPPED && status != UMC_STATUS_ERROR)
            return;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->ended = true;
        self->changed.notify_all();
    }
};

// Plays the file to its end; answers the pictures decoded.
uint64_t playSession(const std::string& path)
{
    Ended ended;
    umc_session* session = nullptr;
    umc_session_create(&session);
    session->mode = UMC_MODE_FILE;
    session->file_path = path.c_str();
    session->status_report = Ended::record;
    session->status_user = &ended;
    umc_session_start(session);
    {
        std::unique_lock<std::mutex> lock(ended.mutex);
        ended.changed.wait(lock, [&] { return ended.ended; });
    }
    umc_probe_playback counts{};
    umc_probe_get_playback(session, &counts);
    umc_session_delete(session);
    return counts.pictures;
}

void setUp()
{
    umc_probe_set_file_speed(0);
    umc_probe_set_audio_output("null");
}

void run(benchmark::State& state, const std::string& path, bool ffmpeg)
{
    if (path.empty()) {
        state.SkipWithError("no input (ffmpeg missing?)");
        return;
    }
    setUp();
    uint64_t counted = playSession(path); // warms the page cache; counts the pictures
    for (auto _ : state) {
        if (ffmpeg) {
            std::string command = "ffmpeg -hide_banner -loglevel error -i " + path + " -f null -";
            if (std::system(command.c_str()) != 0)
                state.SkipWithError("ffmpeg failed");
        } else {
            counted = playSession(path);
        }
    }
    state.counters["pictures"] = static_cast<double>(counted);
    state.counters["s_per_picture"] =
        benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

void BM_SampleSession(benchmark::State& state) { run(state, loopedSample(), false); }
void BM_SampleFfmpeg(benchmark::State& state) { run(state, loopedSample(), true); }
void BM_Hd1080Session(benchmark::State& state) { run(state, hdStream(), false); }
void BM_Hd1080Ffmpeg(benchmark::State& state) { run(state, hdStream(), true); }

}

BENCHMARK(BM_SampleSession)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SampleFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Hd1080Session)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Hd1080Ffmpeg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
