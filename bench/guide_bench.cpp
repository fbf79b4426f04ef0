// Opening the programme guide: 30 channels with a week of programmes shaped
// like the sample multiplexes' guide (their lineups' lengths, from 06:00 for
// seven days), handed to the guide view as the engine bridge hands them over.
// Measured: the table pass alone, and opening the guide up to its first full
// paint (the pass, the cells in view written, the scene drawn at 1280 x 720).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTableWidget>

#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CeClock.h"
#include "ESGTableProcessThread.h"
#include "DictionaryHandler.h"
#include "ESGView.h"
#include "FFServices.h"
#include "Plugin.h"
#include "Program.h"
#include "ScreenGeometryUtils.h"
#include "Service.h"
#include "ThemeResources.h"
#include "VariableHandler.h"

namespace {

// The drawn guide goes to the build's test output, where a person looks.
void savePicture(const QImage& image, const QString& name)
{
    // mkpath makes missing parent directories too and succeeds when the directory is already
    // there, so the save below also works in a fresh build tree.
    QDir().mkpath(QStringLiteral(ORVIK_BENCH_OUTPUT_DIR));
    const QString path = QStringLiteral(ORVIK_BENCH_OUTPUT_DIR "/") + name;
    if (!image.save(path))
        fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
}

// The least a concrete Plugin needs: both init calls report success and the rest does nothing. It
// only serves as the owner handed to the channels and programmes below.
class BenchPlugin : public Plugin {
public:
    void close() override {}
    PluginType getType() override { return BROADCAST_PLUGIN; }
    std::string getName() override { return "bench"; }
    std::string getId() override { return "BENCH"; }
    bool init() override { return true; }
    bool init(const char*, const char*) override { return true; }
    void update() override {}
    void flush() override {}
};

// Writes epoch seconds as UTC text, so 0 becomes 1970-01-01T00:00:00Z. Those 20 characters and the
// terminator fit the 32-byte buffer.
std::string utcText(std::time_t time)
{
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Fills the inherited fields directly instead of parsing guide data. Times are in seconds: a
// 90-minute programme gets a duration of 5400 and ends at start + 5400, which is where Week starts
// the next one.
class BenchProgramme : public Program {
public:
    BenchProgramme(Plugin* plugin, Service* service, std::string title, std::time_t start, int minutes)
        : Program(0, plugin)
    {
        _service = service;
        _name = std::move(title);
        _description = "Um programa da semana, com uma descrição de duas linhas na grade.";
        _startTime = start;
        _endTime = start + minutes * 60;
        _startTimeText = utcText(_startTime);
        _endTimeText = utcText(_endTime);
        _duration = minutes * 60;
        _playable = true;
    }
};

class BenchChannel : public Service {
public:
    BenchChannel(Plugin* plugin, int number)
        : Service(0, plugin)
    {
        _name = "Canal " + std::to_string(number);
        _channelNumber = number;
        _streamType = STREAM_TYPE_VIDEO;
        _playable = true;
    }
    // Ignores the flag and returns a copy of the list. The pointers do not own: the programmes
    // belong to Week::programmes.
    std::vector<Program*> getPrograms(bool) override { return programs; }
    std::vector<Program*> programs;
};

// The lengths in minutes of the sample multiplexes' six lineups.
const std::vector<std::vector<int>> lineups = {
    {90, 120, 60, 60, 45, 135, 90}, {60, 30, 60, 45, 75}, {120, 60, 90},
    {60, 60, 50, 120, 105},         {45, 45, 30, 30, 60}, {90, 120, 60, 60, 45, 135, 90},
};

// The data both benchmarks share. Members are destroyed in reverse order, so the model goes first,
// then the programmes, the channels and last the plugin they point to; keep the model declared
// last.
struct Week {
    Week()
    {
        const std::time_t first = QDateTime(QDate(2026, 12, 17), QTime(6, 0)).toSecsSinceEpoch();
        // Sets the clock to eight hours after the first programme's start, so that "now" falls
        // inside the generated week whatever day the benchmark runs.
        CeClock::setTestClock(first + 8 * 3600, 100000000);
        for (int c = 0; c < 30; ++c) {
            channels.push_back(std::make_unique<BenchChannel>(&plugin, c + 1));
            const std::vector<int>& lengths = lineups[size_t(c) % lineups.size()];
            std::time_t at = first;
            // A lineup repeats until a programme would start after the seven days; the last one
            // may run past them. The first lineup lasts 600 minutes: 16 repeats give 9600 of the
            // week's 10080, six more programmes reach 10110, so the channel gets 118.
            for (size_t k = 0; at < first + 7 * 24 * 3600; ++k) {
                const int minutes = lengths[k % lengths.size()];
                programmes.push_back(std::make_unique<BenchProgramme>(
                    &plugin, channels.back().get(), "Programa " + std::to_string(k + 1), at, minutes));
                // The raw pointer stays good when the vector grows, because only the unique_ptr
                // moves and not the programme.
                channels.back()->programs.push_back(programmes.back().get());
                at += minutes * 60;
            }
        }
        std::vector<Service*> list;
        for (auto& channel : channels)
            list.push_back(channel.get());
        model.updateContent(list, nullptr, 0);
        // The updater has to be done before anything is measured; the events it left queued for
        // this thread are then delivered here and not inside a timed loop.
        model.waitForUpdaterStop();
        QCoreApplication::processEvents();
    }
    // The model holds raw pointers to the channels, so the updater is stopped and the list emptied
    // while they still exist.
    ~Week()
    {
        model.waitForUpdaterStop();
        model.clearList();
    }

    BenchPlugin plugin;
    std::vector<std::unique_ptr<BenchChannel>> channels;
    std::vector<std::unique_ptr<BenchProgramme>> programmes;
    FFServices model;
};

// Built on the first call, which must come after main has made the QApplication. The library may
// call a benchmark function several times to settle its iteration count; the week is built just
// once.
Week& week()
{
    static Week instance;
    return instance;
}

void BM_TablePass(benchmark::State& state)
{
    Week& data = week();
    for (auto _ : state) {
        // A new builder for each iteration, so no pass finds rows left by the one before. Its
        // construction and destruction are timed too.
        ESGTableProcessThread builder;
        builder.setServices(&data.model);
        builder.startUpdates();
        benchmark::DoNotOptimize(builder.rowCount());
    }
    state.counters["programmes"] = double(data.programmes.size());
}
BENCHMARK(BM_TablePass)->Unit(benchmark::kMillisecond);

void BM_OpenToFirstFullPaint(benchmark::State& state)
{
    Week& data = week();
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Making the empty scene and view is left out of the time; the clock runs again from the
        // moment the services are handed over.
        state.PauseTiming();
        QGraphicsScene scene;
        auto* view = new ESGView(nullptr);
        scene.addItem(view);
        view->show();
        state.ResumeTiming();
        view->setServices(&data.model);
        view->setPrimeTime(MediaObject::currentDateTime());
        QPainter painter(&image);
        // Source and target have the same size, so one scene unit is one pixel and no scaling is
        // measured.
        scene.render(&painter, QRectF(0, 0, 1280, 720), QRectF(0, 0, 1280, 720));
        painter.end();
        state.PauseTiming();
        state.counters["rows"] = view->getTable()->rowCount();
        // removeItem gives the view back to the caller, who deletes it untimed. The scene itself
        // is destroyed at the end of the loop body, after timing resumes, but is empty by then.
        scene.removeItem(view);
        delete view;
        state.ResumeTiming();
    }
    savePicture(image, QStringLiteral("guide_bench.png"));
}
BENCHMARK(BM_OpenToFirstFullPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform when constructed. A platform set by
    // the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    VariableHandler::getInstance()->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"),
                                                QStringLiteral(ORVIK_THEME_DIR), true);
    // The same size as the image and the rendered area in BM_OpenToFirstFullPaint; change them
    // together.
    ScreenGeometryUtils::setScreenSize(QSize(1280, 720));
    ThemeResources::loadApplicationFonts();
    // The texts the program shows, not their translation ids.
    DictionaryHandler dictionary;
    dictionary.loadTranslations();
    if (!dictionary.getTranslations().contains(QStringLiteral("en_US")))
        fprintf(stderr, "no English translation in %s: the pictures show ids\n", qUtf8Printable(QCoreApplication::applicationDirPath()));
    dictionary.setLanguage(QStringLiteral("en_US"));
    // Called after QApplication has taken Qt's own options out of argv, so the library sees only
    // what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CeClock::useSystemClock();
    return 0;
}
