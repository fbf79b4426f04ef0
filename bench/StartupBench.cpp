// Start of the program to its first window, warm: the data directory holds a
// scanned network of 30 channels (the sample multiplexes and four copies of
// them, ten multiplexes) with their week of guide, and the terms are
// accepted. Each run starts bin/orvik as a process on an Xvfb of its own
// and times from the spawn to the first top-level window the X server maps
// (the start screen), then ends it with SIGTERM (untimed).
//
// Needs Xvfb and ffmpeg (the copies are made by make-samples.sh).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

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

// One Bench, built on first use, prepares what all runs share: the copied multiplexes, the
// databases left by a scan inside this process, and an X server with a connection that watches its
// root window. A step runs only after the one before it succeeded; a failed step leaves its text
// in error, which the benchmark reads before it measures. The scan closes its engine before a
// program is spawned on the same data directory. Each iteration then spawns one program, waits for
// its window and hands the seconds to the benchmark as manual time.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCopies = 4; // 2 + 8 multiplexes, 6 + 24 services
constexpr int kWidth = 1280, kHeight = 720;

// Overrides nothing: scan() follows progress by counting rows in the database, not through player
// events.
class Quiet : public PlayerListener {};

class StateLog : public PluginListener {
public:
    void pluginStateChanged(Plugin*, Plugin::PluginState, Plugin::PluginState state) override { last = state; }
    // Atomic because the state can be reported on another thread while scan() polls it; -1 means
    // that none was reported yet.
    std::atomic<int> last{-1};
};

// Runs a program with extra environment entries; answers its pid, or -1.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
            const std::string& output = "/dev/null", posix_spawn_file_actions_t* actions = nullptr)
{
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry; ++entry) {
        const std::string line(*entry);
        bool replaced = false;
        // The comparison includes the equals sign, so an extra DISPLAY=:5 compares the eight
        // characters "DISPLAY=" and replaces only that variable, not one whose name merely begins
        // the same way.
        for (const std::string& extra : extraEnvironment)
            replaced = replaced || line.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced)
            environment.push_back(line);
    }
    // The arrays point into the strings of arguments and environment, so neither may change until
    // the spawn returns. Both end with a null pointer, as the call requires.
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t own;
    // A caller's own actions replace the redirection altogether; output is then ignored, and
    // destroying the actions stays with the caller.
    if (!actions) {
        posix_spawn_file_actions_init(&own);
        // Appending keeps the logs of earlier runs, as all iterations write to one orvik.log.
        // Standard error is then duplicated from standard output, so both share one file position.
        posix_spawn_file_actions_addopen(&own, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&own, 1, 2);
        actions = &own;
    }
    pid_t pid = -1;
    // The p variant searches PATH for a bare name such as Xvfb and takes a name with a slash as a
    // path. It returns an error number on failure and may leave pid unspecified, hence the reset
    // to -1.
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    if (actions == &own)
        posix_spawn_file_actions_destroy(&own);
    return pid;
}

// Blocks until the child ends. A child killed by a signal gives -1, not an exit code, so callers
// that test for 0 treat it as failed.
int finish(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Answers the first column of the first row, or -1 when the file does not open or the statement
// fails or yields no row. Read-only access keeps a count from creating the file.
long long scalar(const std::string& database, const char* sql)
{
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    // SQLite can hand out a handle even when opening fails, so the close stands outside the
    // success branch.
    sqlite3_close(db);
    return value;
}

struct Bench {
    // library holds links to the plug-ins and the scan settings, data receives the databases,
    // config serves as the program's XDG_CONFIG_HOME, and output keeps the logs that the error
    // texts point to.
    TempDir library, data, config, multiplexes, output;
    std::string display;
    pid_t xvfb = -1;
    xcb_connection_t* connection = nullptr;
    std::string error;
    long long services = 0, programmes = 0;

    Bench()
    {
        if (!makeNetwork() || !scan() || !startXvfb())
            return;
        // Folder and file name repeat the -c and -p values in startToWindow(); they have to change
        // together.
        std::filesystem::create_directories(config.file("OrvikBench"));
        std::ofstream(config.file("OrvikBench/Startup.conf")) << "[application]\ngeneral\\eula-accepted=true\n";
    }

    // Returns false so that a step can record its reason and leave in one statement.
    bool fail(const std::string& what)
    {
        error = what;
        return false;
    }

    bool makeNetwork()
    {
        const std::string script = std::string(ORVIK_SOURCE_DIR) + "/tools/sample-multiplexes/make-samples.sh";
        pid_t pid = spawn({script, ORVIK_BUILD_DIR, "", multiplexes.path(), std::to_string(kCopies)}, {},
                          output.file("make-samples.log"));
        // The sign is tested first because waitpid with -1 would wait for whichever child ends
        // next.
        if (pid < 0 || finish(pid) != 0)
            return fail("make-samples.sh failed (ffmpeg missing?), see " + output.file("make-samples.log"));
        for (const char* name : {"libtvplugin.so", "libsitables.so", "libtuner.so", "libumcsession.so",
                                 "librecorder.so", "libpipeline.so", "libumcsink.so"})
            std::filesystem::create_symlink(std::string(ORVIK_LIBRARY_DIR) + "/" + name, library.file(name));
        std::filesystem::create_directory(library.file("locations"));
        std::ofstream(library.file("scan_conf.txt")) << "lang:por\n";
        std::ofstream locations(library.file("locations/sample.txt"));
        locations << "COUNTRY:Sample\nFLAG:br.png\n";
        // k = 0 is the original pair, so the loop includes kCopies: k = 4 writes 497000000 and
        // 545000000, ten frequencies in all.
        for (int k = 0; k <= kCopies; ++k)
            locations << 473000000 + k * 6000000 << " 6000000\n" << 521000000 + k * 6000000 << " 6000000\n";
        return true;
    }

    // The engine scans the network once and stays on it until the guide
    // stops growing.
    bool scan()
    {
        sms_tuner_set_backend("virtual");
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(multiplexes.path().c_str());
        sms_virtual_stick_set_speed(4);
        StateLog states;
        ContentEngine* engine = ContentEngine::getInstance(library.path().c_str(), data.path().c_str());
        BroadcastPluginImpl* plugin = nullptr;
        for (Plugin* loaded : engine->getPluginsOfType(Plugin::BROADCAST_PLUGIN))
            plugin = plugin ? plugin : dynamic_cast<BroadcastPluginImpl*>(loaded);
        if (!plugin)
            return fail("the broadcast plug-in did not load");
        // Listening starts before init, so that no state change it causes is missed.
        plugin->addListener(&states);
        plugin->init(data.path().c_str(), library.path().c_str());
        // A refused scan skips the wait. With active false the playing loop is skipped too, but
        // the engine is still closed below before the failure is returned.
        bool active = plugin->requestDiscover("Sample", true) &&
                      eventually([&] { return states.last == Plugin::PLUGIN_ACTIVE; }, 300000);
        // The provider keeps the guide of the multiplex it receives: a
        // service of each multiplex plays until no programme comes in for a
        // while.
        const std::string provider = data.file("provider_1.dat");
        umc_probe_set_audio_output("null");
        Quiet quiet;
        uintptr_t window = 0x1000;
        for (int k = 0; active && k <= kCopies; ++k) {
            for (std::string name : {"Orvik HD", "TV Sul"}) {
                // The originals have no suffix and copies count from 2, so k = 1 looks for "Orvik
                // HD 2" and k = 4 for "Orvik HD 5".
                if (k > 0)
                    name += " " + std::to_string(k + 1);
                auto* service = dynamic_cast<ServiceImpl*>(plugin->getService(name));
                if (!service)
                    continue;
                // Each player gets its own nonzero number in place of a window handle, the first
                // 0x1001. The player is destroyed at the end of each pass, before quiet and the
                // engine go.
                std::unique_ptr<Player> player(Player::createPlayer(service, reinterpret_cast<void*>(++window), &quiet));
                if (!player || !player->start(false))
                    continue;
                long long last = -1;
                // Ends after three samples in a row equal to the one before, or after 30 samples,
                // about a minute. Counts of 100, 140, 140, 140, 140 stop at the fifth sample,
                // after ten seconds.
                for (int still = 0, round = 0; still < 3 && round < 30; ++round) {
                    std::this_thread::sleep_for(std::chrono::seconds(2));
                    programmes = scalar(provider, "select count(*) from events");
                    still = programmes == last ? still + 1 : 0;
                    last = programmes;
                }
                player->stop();
            }
        }
        programmes = scalar(provider, "select count(*) from events");
        services = scalar(provider, "select count(*) from program");
        // states is local, so the plug-in must let go of it before this method returns.
        plugin->removeListener(&states);
        engine->close();
        ContentEngine::freeInstance();
        sms_virtual_stick_set_speed(1);
        return active ? true : fail("the scan did not end");
    }

    bool startXvfb()
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return fail("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child drops the read end but inherits the write end under the same number, which is
        // what -displayfd names. Xvfb picks a free display and writes its number there once it is
        // ready.
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        xvfb = spawn({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                      std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24", "-nolisten", "tcp"},
                     {}, "", &actions);
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's write end still open, the read below would never see end of file if
        // Xvfb died without writing.
        close(pipe[1]);
        char number[16] = {};
        ssize_t got = xvfb > 0 ? read(pipe[0], number, sizeof number - 1) : -1;
        close(pipe[0]);
        if (got <= 0)
            return fail("Xvfb did not start");
        // Drops the trailing newline: "99\n" becomes ":99". The zeroed buffer and the byte held
        // back from the read keep the text terminated.
        display = ":" + std::string(number, std::strlen(number) - (number[std::strlen(number) - 1] == '\n'));
        // An exit handler is a plain function and cannot capture, so the pid is kept in a static.
        // The Bench is never destroyed, which leaves this handler to end the server.
        static pid_t server = xvfb;
        std::atexit([] { kill(server, SIGTERM); });
        for (int attempt = 0; attempt < 50; ++attempt) {
            // xcb_connect returns an object even on failure, and that too has to be released
            // before the next try. Fifty tries with 100 ms pauses allow about five seconds.
            if (connection)
                xcb_disconnect(connection);
            connection = xcb_connect(display.c_str(), nullptr);
            if (!xcb_connection_has_error(connection))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (xcb_connection_has_error(connection))
            return fail("cannot open " + display);
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // On the root window this mask reports the mapping of its direct children, the top-level
        // windows, and not of widgets nested inside them.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        // Sends the request now; left in the buffer, it could reach the server after the program
        // had mapped its window.
        xcb_flush(connection);
        return true;
    }

    // Seconds from the spawn to the first top-level window of at least a
    // quarter of the screen mapped; negative when none came in 60 s.
    double startToWindow()
    {
        // Events left from the previous run would otherwise end this measurement at once.
        while (xcb_generic_event_t* stale = xcb_poll_for_event(connection))
            std::free(stale);
        const auto begun = Clock::now();
        const std::string build = ORVIK_BUILD_DIR;
        // The stick settings made in scan() belong to this process, so the child gets the backend
        // and the folder through its environment.
        pid_t program = spawn({build + "/bin/orvik", "-c", "OrvikBench", "-p", "Startup", "-d", data.path(), "-l",
                               library.path(), "-t", build + "/bin/themes/default/"},
                              {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + config.path(),
                               "ORVIK_TUNER=virtual", "ORVIK_VIRTUAL_STICK_DIR=" + multiplexes.path(),
                               "ORVIK_UMC_AUDIO=null"},
                              output.file("orvik.log"));
        double seconds = -1;
        while (program > 0 && seconds < 0 && Clock::now() - begun < std::chrono::seconds(60)) {
            // Polling instead of blocking lets the 60 s limit take effect, and the 200 microsecond
            // pause bounds the delay it adds to the result.
            xcb_generic_event_t* event = xcb_poll_for_event(connection);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            // The mask removes the high bit, which marks events sent by another client.
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                xcb_get_geometry_reply_t* geometry =
                    xcb_get_geometry_reply(connection, xcb_get_geometry(connection, map->window), nullptr);
                // The reply is null if the window is already gone. Both sides must reach half the
                // screen: 640 x 360 counts, 1280 x 300 does not.
                if (geometry && geometry->width * 2 >= kWidth && geometry->height * 2 >= kHeight)
                    seconds = std::chrono::duration<double>(Clock::now() - begun).count();
                std::free(geometry);
            }
            std::free(event);
        }
        if (program > 0) {
            // Also ends a program that showed no window in time. The pid test matters here, as
            // kill with -1 would signal every process it may reach.
            kill(program, SIGTERM);
            // The program has to handle SIGTERM and exit with 0; dying from the signal counts as
            // an error, which also stops the remaining iterations.
            if (finish(program) != 0)
                error = "the program did not end cleanly, see " + output.file("orvik.log");
        }
        return seconds;
    }
};

Bench& bench()
{
    static auto* shared = new Bench; // the engine's threads may outlive main's statics
    return *shared;
}

void BM_StartToFirstWindow(benchmark::State& state)
{
    // The first call does the whole preparation, before the measuring loop begins.
    Bench& b = bench();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        const double seconds = b.startToWindow();
        // A run that showed its window but ended badly is rejected too. Leaving by break still
        // fills in the counters below.
        if (seconds < 0 || !b.error.empty()) {
            state.SkipWithError(b.error.empty() ? "no window within 60 s" : b.error.c_str());
            break;
        }
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_s"] = worst;
    state.counters["services"] = static_cast<double>(b.services);
    state.counters["programmes"] = static_cast<double>(b.programmes);
}
// Manual time makes the reported figure the seconds set in the loop, leaving out the wait for the
// program to end.
BENCHMARK(BM_StartToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
