// The engine with its real plug-ins over the virtual stick playing the
// sample multiplexes: engine start (getInstance loading the broadcast
// plug-in, whose init starts the middleware with the provider and the tuner
// driver) and close on a data directory that holds a scanned network; and
// the process's wake-ups while it idles (started, active, not playing), per
// second and thread, from the kernel's context-switch counts.
#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "BroadcastPluginImpl.h"
#include "ContentEngine.h"
#include "Eventually.h"
#include "TempDir.h"
#include "sms_tuner.h"
#include "sms_virtual_stick.h"

namespace {

class StateLog : public PluginListener {
public:
    void pluginStateChanged(Plugin*, Plugin::PluginState, Plugin::PluginState state) override { last = state; }
    std::atomic<int> last{-1};
};

// A library directory with the real plug-ins, the sample location and the
// sample multiplexes for the virtual stick.
struct Directories {
    TempDir library, data, multiplexes;

    Directories()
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
    }
};

Directories& directories()
{
    static auto* shared = new Directories; // the engine's threads may outlive main's statics
    return *shared;
}

BroadcastPluginImpl* broadcastPlugin(ContentEngine* engine)
{
    for (Plugin* loaded : engine->getPluginsOfType(Plugin::BROADCAST_PLUGIN)) {
        if (auto* plugin = dynamic_cast<BroadcastPluginImpl*>(loaded))
            return plugin;
    }
    return nullptr;
}

// Starts the engine and its broadcast plug-in; with scan, scans the sample
// network (at four times the pace) and waits for the plug-in to be active.
BroadcastPluginImpl* start(StateLog* states, bool scan)
{
    Directories& dirs = directories();
    ContentEngine* engine = ContentEngine::getInstance(dirs.library.path().c_str(), dirs.data.path().c_str());
    BroadcastPluginImpl* plugin = broadcastPlugin(engine);
    if (!plugin)
        return nullptr;
    if (states)
        plugin->addListener(states);
    plugin->init(dirs.data.path().c_str(), dirs.library.path().c_str());
    if (!scan)
        return plugin;
    sms_virtual_stick_set_speed(4);
    bool active = plugin->requestDiscover("Sample", true) &&
                  eventually([&] { return states->last == Plugin::PLUGIN_ACTIVE; }, 90000);
    sms_virtual_stick_set_speed(1);
    return active ? plugin : nullptr;
}

void stop()
{
    ContentEngine::getInstance(directories().library.path().c_str(), directories().data.path().c_str())->close();
    ContentEngine::freeInstance();
}

// A network scanned once, so that the runs start on its databases.
bool scanned()
{
    static bool done = [] {
        StateLog states;
        bool active = start(&states, true) != nullptr;
        if (auto* plugin = broadcastPlugin(ContentEngine::getInstance(directories().library.path().c_str(),
                                                                      directories().data.path().c_str())))
            plugin->removeListener(&states);
        stop();
        return active;
    }();
    return done;
}

void BM_EngineStart(benchmark::State& state)
{
    if (!scanned()) {
        state.SkipWithError("the sample network was not scanned");
        return;
    }
    for (auto _ : state) {
        BroadcastPluginImpl* plugin = start(nullptr, false);
        state.PauseTiming();
        if (!plugin)
            state.SkipWithError("the broadcast plug-in did not load");
        stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_EngineClose(benchmark::State& state)
{
    if (!scanned()) {
        state.SkipWithError("the sample network was not scanned");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        start(nullptr, false);
        state.ResumeTiming();
        stop();
    }
}
BENCHMARK(BM_EngineClose)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Context switches of every thread of the process: a sleeping thread that
// wakes counts one each time.
std::map<std::string, long> switchesByThread()
{
    std::map<std::string, long> counts;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return counts;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string base = std::string("/proc/self/task/") + entry->d_name;
        std::string name;
        std::getline(std::ifstream(base + "/comm"), name);
        std::ifstream status(base + "/status");
        long switches = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                switches += std::stol(line.substr(line.find(':') + 1));
        }
        counts[name + "/" + entry->d_name] = switches;
    }
    closedir(tasks);
    return counts;
}

// Started, active on the scanned network, not playing; the stick goes on
// delivering the multiplex, as a tuned stick does.
void BM_IdleWakeups(benchmark::State& state)
{
    if (!scanned()) {
        state.SkipWithError("the sample network was not scanned");
        return;
    }
    StateLog states;
    BroadcastPluginImpl* plugin = start(&states, false);
    if (!plugin || !eventually([&] { return states.last == Plugin::PLUGIN_ACTIVE; }, 30000)) {
        state.SkipWithError("the plug-in did not become active");
        stop();
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(5)); // the start's own work settles
    const double seconds = static_cast<double>(state.range(0));
    std::map<std::string, double> perSecond;
    double total = 0;
    for (auto _ : state) {
        std::map<std::string, long> before = switchesByThread();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        std::map<std::string, long> after = switchesByThread();
        for (const auto& [thread, count] : after) {
            auto known = before.find(thread);
            double rate = static_cast<double>(count - (known != before.end() ? known->second : 0)) / seconds;
            perSecond[thread.substr(0, thread.find('/'))] += rate;
            total += rate;
        }
    }
    plugin->removeListener(&states);
    stop();
    state.counters["wakeups/s"] = total;
    for (const auto& [thread, rate] : perSecond) {
        if (rate >= 0.5)
            state.counters[thread] = rate;
    }
}
BENCHMARK(BM_IdleWakeups)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}
