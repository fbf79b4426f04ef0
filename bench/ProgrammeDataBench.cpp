// The guide's data as the program takes it from the provider's database:
// the broadcast plug-in's refresh pass over a guide that did not change and
// over one where a service got a new schedule section, and the guide opened
// on the plug-in's own channels up to its first full paint (1280 x 720).
// The database is the provider's, made by its table handlers from the sample
// multiplexes and their copies (30 and 90 services, a week of guide each).
// Each figure is the median of its rounds; the pass is timed by the wall
// clock on the bench's thread.
//
// Needs ffmpeg (make-samples.sh makes the copies), unless
// ORVIK_BENCH_MULTIPLEXES names a folder made before with 14 copies.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTableWidget>

#include "BroadcastPluginImpl.h"
#include "ContentEngine.h"
#include "DictionaryHandler.h"
#include "ESGView.h"
#include "Eventually.h"
#include "FFServices.h"
#include "ScreenGeometryUtils.h"
#include "ServiceImpl.h"
#include "TempDir.h"
#include "ThemeResources.h"
#include "TsBuilder.h"
#include "VariableHandler.h"
#include "mpeg2_si_events_state.h"
#include "mpeg2_tsdemux.h"
#include "ruda_db.h"
#include "sbtvd_schema.h"
#include "sbtvd_section.h"
#include "sms_tuner.h"
#include "sms_virtual_stick.h"
#include "velk_provider.h"

extern char** environ;

namespace {

// The drawn guide goes to the build's test output, where a person looks.
void savePicture(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral(ORVIK_BENCH_OUTPUT_DIR));
    const QString path = QStringLiteral(ORVIK_BENCH_OUTPUT_DIR "/") + name;
    if (!image.save(path))
        fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
}

using Clock = std::chrono::steady_clock;

constexpr int kCopies = 14; // 2 + 28 multiplexes, 90 services
constexpr int kRounds = 15;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class StateLog : public PluginListener {
public:
    void pluginStateChanged(Plugin*, Plugin::PluginState, Plugin::PluginState state) override { last = state; }
    std::atomic<int> last{-1};
};

// The sample multiplexes with their copies, made once.
struct Network {
    TempDir made;
    std::string folder;
    std::vector<std::string> files; // by frequency
    std::string error;

    Network()
    {
        const char* given = std::getenv("ORVIK_BENCH_MULTIPLEXES");
        folder = given ? given : made.path();
        if (!given) {
            const std::string script = std::string(ORVIK_SOURCE_DIR) + "/tools/sample-multiplexes/make-samples.sh";
            std::vector<std::string> arguments = {script, ORVIK_BUILD_DIR, "", folder, std::to_string(kCopies)};
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            pid_t pid = -1;
            int status = -1;
            if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
                waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                error = "make-samples.sh failed (ffmpeg missing?)";
                return;
            }
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".ts")
                files.push_back(entry.path().string());
        }
        std::sort(files.begin(), files.end());
        if (files.size() < 2 * (kCopies + 1))
            error = "the multiplex folder holds " + std::to_string(files.size()) + " multiplexes";
    }
};

Network& network()
{
    static auto* shared = new Network;
    return *shared;
}

// Hands every section of the stream to the provider's table handlers, as
// its task does for the sections of the multiplex it receives.
struct Ingest {
    ruda_db_t* db = nullptr;
    mpeg2_multiplex_info info{};

    static void onSection(int, uint16_t pid, const uint8_t* section, int length, void* client)
    {
        auto* ingest = static_cast<Ingest*>(client);
        velk_section_filter filter{};
        filter.pid = pid;
        ruda_sbtvd_store_section(ingest->db, &ingest->info, section, length, 0, &filter);
    }

    // The provider database of the two sample multiplexes and their first
    // copies, six services a pair (copy k lies k channels above its
    // original, from the eighth on eight more).
    static bool make(const std::string& path, int pairs)
    {
        Ingest ingest;
        if (ruda_db_open(path.c_str(), &ingest.db, 1) != 0)
            return false;
        ruda_sbtvd_create_db(ingest.db);
        ruda_mpeg2_events_init_state(nullptr);
        ruda_mpeg2_ts_init(onSection, nullptr);
        const uint8_t none[MPEG2_TS_FILTER_BYTES] = {};
        ruda_mpeg2_ts_add_section_filter(1, MPEG2_TS_ALL_PIDS, none, none, none, 0, &ingest);
        std::vector<std::string> files;
        for (int k = 0; k < pairs; ++k) {
            const long shift = (k < 8 ? k : k + 8) * 6000000L;
            for (long original : {473142857L, 521142857L})
                files.push_back(network().folder + "/" + std::to_string(original + shift) + ".ts");
        }
        for (size_t i = 0; i < files.size(); ++i) {
            if (!std::filesystem::exists(files[i]))
                return false;
            const long tuned = std::stol(std::filesystem::path(files[i]).stem().string());
            ingest.info = mpeg2_multiplex_info{};
            ingest.info.frequency = static_cast<int>(tuned / 1000000 * 1000000);
            ingest.info.tune_offset = static_cast<int>(tuned % 1000000);
            ingest.info.bandwidth = 6000000;
            ingest.info.multiplex_id = ingest.info.network_id = ingest.info.cell_id = ingest.info.ts_id =
                ingest.info.on_id = -1;
            std::ifstream in(files[i], std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ruda_mpeg2_ts_handle_buffer(1, bytes.data(), static_cast<int>(bytes.size()));
            ruda_mpeg2_ts_reset(1);
        }
        ruda_mpeg2_ts_remove_section_filter(1, MPEG2_TS_ALL_PIDS, none, none, none);
        ruda_db_close(ingest.db);
        return true;
    }
};

long long scalar(ruda_db_t* db, const std::string& sql, const char* column)
{
    ruda_db_result_t* result = nullptr;
    int value = -1;
    if (ruda_db_execute(db, sql.c_str(), &result) != 0 || ruda_db_result_next_row(result) != 0 ||
        ruda_db_result_get_int(result, column, &value) != 0)
        value = -1;
    ruda_db_result_free(result);
    return value;
}

// The engine with the broadcast plug-in active on a provider database of the
// given number of services.
struct Guide {
    TempDir library, data;
    BroadcastPluginImpl* plugin = nullptr;
    StateLog states;
    std::string error;
    int services = 0;
    size_t programmes = 0;

    explicit Guide(int serviceCount)
    {
        Network& net = network();
        if (!net.error.empty()) {
            error = net.error;
            return;
        }
        for (const char* name : {"libtvplugin.so", "libsitables.so", "libtuner.so", "libumcsession.so"})
            std::filesystem::create_symlink(std::string(ORVIK_LIBRARY_DIR) + "/" + name, library.file(name));
        std::filesystem::create_directory(library.file("locations"));
        std::ofstream(library.file("scan_conf.txt")) << "lang:por\n";
        std::ofstream(library.file("locations/sample.txt")) << "COUNTRY:Sample\nFLAG:br.png\n473000000 6000000\n";
        sms_tuner_set_backend("virtual");
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(net.folder.c_str());
        // A scan of one multiplex makes the provider; its database is then
        // replaced by the whole network's, made by the table handlers.
        sms_virtual_stick_set_speed(4);
        if (!start(true))
            return;
        stop();
        sms_virtual_stick_set_speed(1);
        std::filesystem::remove(data.file("provider_1.dat"));
        if (!Ingest::make(data.file("provider_1.dat"), serviceCount / 6)) {
            error = "the provider database was not made";
            return;
        }
        if (!start(false))
            return;
        // The first pass (the one activation started, or this one) makes every programme.
        plugin->updatePrograms();
        services = static_cast<int>(plugin->getServices().size());
        programmes = plugin->getPrograms().size();
    }

    bool start(bool scan)
    {
        ContentEngine* engine = ContentEngine::getInstance(library.path().c_str(), data.path().c_str());
        plugin = nullptr;
        for (Plugin* loaded : engine->getPluginsOfType(Plugin::BROADCAST_PLUGIN))
            plugin = plugin ? plugin : dynamic_cast<BroadcastPluginImpl*>(loaded);
        if (!plugin) {
            error = "the broadcast plug-in did not load";
            ContentEngine::freeInstance();
            return false;
        }
        states.last = -1;
        plugin->addListener(&states);
        plugin->init(data.path().c_str(), library.path().c_str());
        if (scan && !plugin->requestDiscover("Sample", true)) {
            error = "the scan did not start";
            return false;
        }
        if (!eventually([&] { return states.last == Plugin::PLUGIN_ACTIVE; }, 120000)) {
            error = std::string("the plug-in did not become active ") + (scan ? "after its scan" : "on the database") +
                    " (state " + std::to_string(states.last) + ")";
            return false;
        }
        return true;
    }

    void stop()
    {
        if (!plugin)
            return;
        plugin->removeListener(&states);
        plugin = nullptr;
        ContentEngine::getInstance(library.path().c_str(), data.path().c_str())->close();
        ContentEngine::freeInstance();
    }

    ~Guide() { stop(); }

    // A schedule section of a new version for the first service, with one
    // programme more than the last one (the day after the week, an hour later
    // each time), stored by the provider's handler as its task would.
    void changeOneService(int round)
    {
        auto* service = static_cast<ServiceImpl*>(plugin->getServices().front());
        const velk_esg_object* object = service->getDataPtr();
        ruda_db_t* db = static_cast<const velk_object_owner*>(object->owner)->database;
        const std::string where = " FROM program JOIN multiplex ON multiplex.id = program.fk_multiplex_id WHERE "
                                  "program.id = " + std::to_string(object->id) + ";";
        const auto ts = static_cast<uint16_t>(scalar(db, "SELECT multiplex.ts_id AS v" + where, "v"));
        const auto on = static_cast<uint16_t>(scalar(db, "SELECT multiplex.on_id AS v" + where, "v"));
        const auto number = static_cast<uint16_t>(scalar(db, "SELECT program.program_number AS v" + where, "v"));
        const long long last = scalar(db, "SELECT MAX(start_time) AS v FROM events WHERE fk_program_id = " +
                                              std::to_string(object->id) + ";",
                                      "v");
        mpeg2_multiplex_info info{};
        info.multiplex_id = info.network_id = info.cell_id = info.ts_id = info.on_id = -1;
        tsbuilder::EitEvent added{static_cast<uint16_t>(0xF000 + round), last + 86400 + round * 3600, 1800, 1,
                                  tsbuilder::shortEventDescriptor("por", "Extra " + std::to_string(round), "")};
        const tsbuilder::Bytes section =
            tsbuilder::eit(0x5F, number, ts, on, 0, 0, {added}, static_cast<uint8_t>(round % 32));
        ruda_sbtvd_store_section(db, &info, section.data(), static_cast<int>(section.size()), 0, nullptr);
    }
};

void BM_UpdaterPass(benchmark::State& state)
{
    const int serviceCount = static_cast<int>(state.range(0));
    auto guide = std::make_unique<Guide>(serviceCount);
    if (!guide->error.empty()) {
        state.SkipWithError(guide->error.c_str());
        return;
    }
    std::vector<double> unchanged, oneChanged;
    size_t before = guide->plugin->getPrograms().size();
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            Clock::time_point start = Clock::now();
            guide->plugin->updatePrograms();
            unchanged.push_back(msSince(start));
            guide->changeOneService(round);
            start = Clock::now();
            guide->plugin->updatePrograms();
            oneChanged.push_back(msSince(start));
        }
    }
    const size_t after = guide->plugin->getPrograms().size();
    if (after != before + kRounds)
        state.SkipWithError(("the changed service gained " + std::to_string(after - before) + " programmes, not " +
                             std::to_string(kRounds))
                                .c_str());
    state.counters["services"] = guide->services;
    state.counters["programmes"] = static_cast<double>(guide->programmes);
    state.counters["unchanged ms"] = median(unchanged);
    state.counters["one changed ms"] = median(oneChanged);
}
BENCHMARK(BM_UpdaterPass)->Arg(30)->Arg(90)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening the guide on the plug-in's channels: the table pass, the cells in
// view written and the scene drawn.
void BM_GuideFirstFullPaint(benchmark::State& state)
{
    const int serviceCount = static_cast<int>(state.range(0));
    auto guide = std::make_unique<Guide>(serviceCount);
    if (!guide->error.empty()) {
        state.SkipWithError(guide->error.c_str());
        return;
    }
    FFServices model;
    model.updateContent(guide->plugin->getServices(), nullptr, 0);
    model.waitForUpdaterStop();
    QCoreApplication::processEvents();
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paints;
    int rows = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            QGraphicsScene scene;
            auto* view = new ESGView(nullptr);
            scene.addItem(view);
            view->show();
            const Clock::time_point start = Clock::now();
            view->setServices(&model);
            view->setPrimeTime(MediaObject::currentDateTime());
            QPainter painter(&image);
            scene.render(&painter, QRectF(0, 0, 1280, 720), QRectF(0, 0, 1280, 720));
            painter.end();
            paints.push_back(msSince(start));
            rows = view->getTable()->rowCount();
            scene.removeItem(view);
            delete view;
        }
    }
    savePicture(image, QStringLiteral("programme_data_bench-%1.png").arg(serviceCount));
    model.waitForUpdaterStop();
    model.clearList();
    state.counters["services"] = guide->services;
    state.counters["programmes"] = static_cast<double>(guide->programmes);
    state.counters["rows"] = rows;
    state.counters["paint ms"] = median(paints);
}
BENCHMARK(BM_GuideFirstFullPaint)->Arg(30)->Arg(90)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    VariableHandler::getInstance()->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"),
                                                QStringLiteral(ORVIK_THEME_DIR), true);
    ScreenGeometryUtils::setScreenSize(QSize(1280, 720));
    ThemeResources::loadApplicationFonts();
    // The texts the program shows, not their translation ids.
    DictionaryHandler dictionary;
    dictionary.loadTranslations();
    if (!dictionary.getTranslations().contains(QStringLiteral("en_US")))
        fprintf(stderr, "no English translation in %s: the pictures show ids\n", qUtf8Printable(QCoreApplication::applicationDirPath()));
    dictionary.setLanguage(QStringLiteral("en_US"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
