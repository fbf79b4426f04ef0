// Channel change to the first picture over the whole road: the engine and
// its broadcast plug-in, the middleware with the provider, the tuner driver
// and the session player, and the virtual stick playing the sample
// multiplexes at their own pace. A change stops the playing service and
// starts the next; the time runs from the stop to the first picture the
// new decoder session shows. "Same multiplex" changes between the two
// services of one multiplex, "across" between services of the two
// multiplexes (a tune each time). Before each change the bench watches for
// a while (up to a second, drawn from a fixed seed): the samples have a key
// picture every second, and a change made always right after one would
// always wait the longest for the next.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "BroadcastPluginImpl.h"
#include "ContentEngine.h"
#include "Eventually.h"
#include "Player.h"
#include "PlayerListener.h"
#include "ServiceImpl.h"
#include "TempDir.h"
#include "sms_tuner.h"
#include "sms_virtual_stick.h"
#include "umc_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

class Quiet : public PlayerListener {};

class StateLog : public PluginListener {
public:
    void pluginStateChanged(Plugin*, Plugin::PluginState, Plugin::PluginState state) override { last = state; }
    std::atomic<int> last{-1};
};

umc_session* sessionShowing(uintptr_t window)
{
    for (size_t i = 0; i < umc_probe_session_count(); ++i) {
        umc_session* session = umc_probe_session(i);
        if (session && session->display_target == window)
            return session;
    }
    return nullptr;
}

// One engine with a scanned sample network for the whole run.
struct Road {
    TempDir library, data, multiplexes;
    BroadcastPluginImpl* plugin = nullptr;
    StateLog states;
    Quiet quiet;
    std::unique_ptr<Player> player;
    uintptr_t window = 0x1000;

    Road()
    {
        for (const char* name : {"libtvplugin.so", "libsitables.so", "libtuner.so", "libumcsession.so"})
            std::filesystem::create_symlink(std::string(ORVIK_LIBRARY_DIR) + "/" + name, library.file(name));
        std::filesystem::create_directory(library.file("locations"));
        std::ofstream(library.file("scan_conf.txt")) << "lang:por\n";
        std::ofstream(library.file("locations/sample.txt"))
            << "COUNTRY:Sample\nFLAG:br.png\n473000000 6000000\n521000000 6000000\n";
        for (const char* name : {"473142857.ts", "521142857.ts"})
            std::filesystem::copy_file(std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/" + name, multiplexes.file(name));
        sms_tuner_set_backend("virtual"); // the samples, even with a stick plugged in
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(multiplexes.path().c_str());
        sms_virtual_stick_set_speed(4); // the scan at four times the pace
        umc_probe_set_audio_output("null");
        ContentEngine* engine = ContentEngine::getInstance(library.path().c_str(), data.path().c_str());
        for (Plugin* loaded : engine->getPluginsOfType(Plugin::BROADCAST_PLUGIN))
            plugin = dynamic_cast<BroadcastPluginImpl*>(loaded);
        if (!plugin)
            return;
        plugin->addListener(&states);
        plugin->init(data.path().c_str(), library.path().c_str());
        if (!plugin->requestDiscover("Sample", true) ||
            !eventually([&] { return states.last == Plugin::PLUGIN_ACTIVE; }, 90000))
            plugin = nullptr;
        sms_virtual_stick_set_speed(1); // zapping at the broadcast's own pace
    }

    // Changes to the service; answers the seconds to its first picture, or
    // a negative number when none came.
    double zapTo(const std::string& name)
    {
        auto* service = dynamic_cast<ServiceImpl*>(plugin->getService(name));
        if (!service)
            return -1;
        auto begun = Clock::now();
        if (player)
            player->stop();
        player.reset(Player::createPlayer(service, reinterpret_cast<void*>(++window), &quiet));
        if (!player || !player->start(false))
            return -1;
        umc_probe_playback counts{};
        bool shown = eventually(
            [&] {
                umc_session* session = sessionShowing(window);
                return session && umc_probe_get_playback(session, &counts) && counts.pictures_shown > 0;
            },
            10000);
        return shown ? std::chrono::duration<double>(Clock::now() - begun).count() : -1;
    }
};

Road& road()
{
    static Road* shared = new Road; // kept to the end of the process: the engine's threads outlive main's statics
    return *shared;
}

void zap(benchmark::State& state, const char* first, const char* second)
{
    Road& r = road();
    if (!r.plugin) {
        state.SkipWithError("no scanned network");
        return;
    }
    r.zapTo(first);
    bool toSecond = true;
    double worst = 0;
    std::mt19937 random(19);
    std::uniform_int_distribution<int> watch(0, 1000);
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(watch(random)));
        state.ResumeTiming();
        double seconds = r.zapTo(toSecond ? second : first);
        toSecond = !toSecond;
        if (seconds < 0) {
            state.SkipWithError("no picture");
            break;
        }
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_s"] = worst;
}

void BM_ZapSameMultiplex(benchmark::State& state) { zap(state, "Orvik HD", "Orvik Notícias"); }
void BM_ZapAcrossMultiplexes(benchmark::State& state) { zap(state, "Orvik HD", "TV Sul"); }

}

BENCHMARK(BM_ZapSameMultiplex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ZapAcrossMultiplexes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
