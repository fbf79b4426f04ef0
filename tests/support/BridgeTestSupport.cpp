#include "BridgeTestSupport.h"

#include "BridgeMetaTypes.h"
#include "CeClock.h"
#include "Device.h"
#include "SvgTool.h"
#include "ThemeHandler.h"
#include "VariableHandler.h"
#include "ruda_mem.h"
#include "velk_fake_device.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QMutex>
#include <QThread>

#include <memory>
#include <mutex>

namespace {

// Files of this test process, removed when it ends.
QString processDirectory()
{
    // The process id keeps test processes running at the same time apart. It is available without
    // an application object, which SetUp relies on.
    return QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/bridge/process-%1").arg(QCoreApplication::applicationPid());
}

// QApplication keeps references to argc and argv for its whole life, so they are globals and not
// locals of SetUp. The name is a writable array because argv is not const.
int appArgc = 1;
char appName[] = "bridge_tests";
char* appArgv[] = {appName, nullptr};

class BridgeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A platform chosen by the caller is respected; otherwise the tests run without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Per process: CTest runs the cases side by side, and the user
        // settings must not be shared between them.
        userDir = processDirectory();
        QDir().mkpath(userDir + "/config");
        QDir().mkpath(userDir + "/data");
        // The variables and the two names must be set before the first default QSettings is made,
        // since its file path is derived from them.
        qputenv("XDG_CONFIG_HOME", (userDir + "/config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (userDir + "/data").toLocal8Bit());
        QCoreApplication::setOrganizationName(QStringLiteral("OrvikTests"));
        QCoreApplication::setApplicationName(QStringLiteral("bridge_tests"));
        app = new QApplication(appArgc, appArgv);
        registerBridgeMetaTypes();
        bridgetest::restoreTheme();
        bridgetest::clearReceiverSettings();
    }

    void TearDown() override
    {
        // Pending deletions run first, then the theme and SVG caches are emptied while the
        // application still exists. The directory goes last, when nothing here uses its files any
        // more.
        bridgetest::processEvents();
        ThemeHandler::cleanup();
        SvgTool::getInstance()->cleanup();
        delete app;
        app = nullptr;
        QDir(userDir).removeRecursively();
    }

private:
    QApplication* app = nullptr;
    QString userDir;
};

// The initializer registers the environment before main runs, so no test has to do it. GoogleTest
// owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new BridgeEnvironment);

void useThemeDir(const QString& directory)
{
    // Both caches are emptied before the path changes, so that nothing loaded from the previous
    // theme is served for the new one.
    ThemeHandler::cleanup();
    SvgTool::getInstance()->cleanup();
    VariableHandler::getInstance()->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), directory, true);
}

} // namespace

namespace bridgetest {

void processEvents()
{
    // Handling one event can post another, so a few rounds are made. The second call is needed
    // because processEvents alone does not carry out deleteLater for objects when no event loop is
    // running.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with 0
    // milliseconds, and one that comes true during the last sleep still counts. It runs on the
    // calling thread, between rounds of event handling.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void onEngineThread(const std::function<void()>& work)
{
    // Returns only when the work is done. Signals it queued for the caller's thread are not
    // delivered yet; that takes processEvents or waitFor. Work that itself waits for the caller's
    // event loop would never finish.
    std::thread worker(work);
    worker.join();
}

std::string isoUtc(std::time_t time)
{
    // Gives text such as 2026-01-01T12:00:00Z.
    return QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(Qt::ISODate).toStdString();
}

std::time_t localTime(int hour, int minute, int dayOffset)
{
    // Hour and minute are in the machine's time zone and the offset counts calendar days from
    // today, so 20, 15, 1 means tomorrow at 20:15 even across a clock change.
    QDateTime local(QDate::currentDate().addDays(dayOffset), QTime(hour, minute));
    return static_cast<std::time_t>(local.toSecsSinceEpoch());
}

void useGeneralProperties(const QString& lines)
{
    const QString directory = processDirectory() + QStringLiteral("/theme-general/");
    // QFile::copy does not overwrite, so the directory left by an earlier call is removed first.
    // The properties file then holds just the given lines.
    QDir(directory).removeRecursively();
    QDir().mkpath(directory + "icons");
    QFile::copy(QStringLiteral(ORVIK_THEME_DIR "icons/icons.svg"), directory + "icons/icons.svg");
    QFile file(directory + "general.properties");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(lines.toUtf8());
    file.close();
    useThemeDir(directory);
}

void restoreTheme()
{
    useThemeDir(QStringLiteral(ORVIK_THEME_DIR));
}

void clearReceiverSettings()
{
    QSettings settings;
    settings.remove(QStringLiteral("receiver"));
    // Writes the removal to disk, so that settings objects made later do not read the old values.
    settings.sync();
}

FakeWifiDevice::FakeWifiDevice()
{
    velk_fake_device_clear();
    velk_fake_device_add("wifi", 0x3FFE);
    int count = 0;
    // The device is built from the first record of the list, which stays allocated beside it. The
    // destructor therefore deletes the device before it frees the records.
    if (velk_device_get(nullptr, &_records, &count) == 0 && count > 0)
        _device = new Device(&_records[0]);
}

FakeWifiDevice::~FakeWifiDevice()
{
    delete _device;
    ruda_mem_free(_records);
    velk_fake_device_clear();
}

} // namespace bridgetest

FakeBroadcastPlugin::FakeBroadcastPlugin(std::string name) : _fakeName(std::move(name)) {}

FakeService::FakeService(Plugin* plugin, int channel, StreamType stream, std::string name) : Service(0, plugin)
{
    _channelNumber = channel;
    _streamType = stream;
    _name = std::move(name);
}

FakeProgram::FakeProgram(Plugin* plugin, Service* service, std::time_t start, std::time_t end, std::string title)
    : Program(0, plugin)
{
    _service = service;
    _startTime = start;
    _endTime = end;
    // Start and end are kept both as numbers and as text made from the same values, so the two
    // forms cannot disagree.
    _startTimeText = bridgetest::isoUtc(start);
    _endTimeText = bridgetest::isoUtc(end);
    _name = std::move(title);
}

FakeClip::FakeClip(Plugin* plugin, std::string title, std::string uploader, int views)
    : Clip(0, plugin, AV_TYPE_CLIP)
{
    _name = std::move(title);
    _uploader = std::move(uploader);
    _viewCount = views;
}

FakeRecording::FakeRecording(Plugin* plugin, AvContent* service, std::time_t start, std::string name)
    : Recording(plugin, 0, AV_TYPE_RECORDING)
{
    setTargetService(service);
    // A recording may have no service; its service name is then left unset.
    if (service)
        setTargetServiceName(service->getName());
    setStartTimeT(start);
    // Every fake recording lasts half an hour: one that starts at 12:00 ends at 12:30.
    setEndTimeT(start + 1800);
    setStartTime(bridgetest::isoUtc(start));
    setEndTime(bridgetest::isoUtc(start + 1800));
    _name = std::move(name);
}

FakeScheduling::FakeScheduling(Plugin* plugin, AvContent* service, std::time_t start)
    : Scheduling(plugin, 0, AV_TYPE_SCHEDULING)
{
    setTargetService(service);
    if (service)
        setTargetServiceName(service->getName());
    setStartTimeT(start);
    setEndTimeT(start + 1800);
    setStartTime(bridgetest::isoUtc(start));
    setEndTime(bridgetest::isoUtc(start + 1800));
}

FakePlaylist::FakePlaylist(Plugin* plugin, int order, std::string name) : Playlist(0, plugin, 0)
{
    _channelNumber = order;
    _name = std::move(name);
}

void FakePlaylist::setWaiting(std::vector<Clip*> clips)
{
    // Replaces the waiting clips only; the playlist's current clips in _clips are untouched.
    _newClips = std::move(clips);
}

void FakePlaylist::removeClipQuietly(Clip* clip)
{
    // Works on the list directly and not through removeClip. The clip is not deleted, and nothing
    // happens if it is not in the list.
    _clips.erase(std::remove(_clips.begin(), _clips.end(), clip), _clips.end());
}

FakeRecorder::~FakeRecorder()
{
    // Only timers that were not cancelled are left here, since cancelScheduling takes its timer
    // out of the list.
    for (Scheduling* timer : _made)
        delete timer;
}

Scheduling* FakeRecorder::record(Program* program)
{
    // A refusal comes before anything is changed: no timer is made and the program is not marked
    // as scheduled.
    if (refuseRecord)
        return nullptr;
    auto* timer = new FakeScheduling(_owner, program->getService(), program->getStartTimeT());
    timer->addTargetProgram(program);
    program->setScheduledForRecording(true);
    _made.push_back(timer);
    return timer;
}

bool FakeRecorder::cancelScheduling(Scheduling* scheduling)
{
    // The timer leaves the list first so that the destructor does not delete it again, and
    // listeners are told while it still exists. The pointer kept in cancelled is good only for
    // comparing afterwards.
    _made.erase(std::remove(_made.begin(), _made.end(), scheduling), _made.end());
    cancelled.push_back(scheduling);
    sendNotifyRecordingDeactive(scheduling);
    delete scheduling;
    return true;
}

Recording* FakeRecorder::timeshift(Service* service, int seconds)
{
    timeshiftService = service;
    timeshiftSeconds = seconds;
    // The recorder keeps no pointer to this recording; it is deleted when it is handed to
    // endTimeshift.
    return new FakeRecording(_owner, service, CeClock::now(), "timeshift");
}

bool FakeRecorder::endTimeshift(Recording* recording)
{
    ++endTimeshiftCalls;
    delete recording;
    return true;
}

bool FakeRecorder::deleteRecording(Recording* recording)
{
    deleted.push_back(recording);
    // The recording is taken out of both groups of playlists before it is deleted, or they would
    // keep a dangling pointer.
    for (std::vector<Playlist*>* lists : {&recordingPlaylists, &schedulingPlaylists}) {
        for (Playlist* playlist : *lists)
            playlist->removeClip(recording);
    }
    delete recording;
    return true;
}


namespace {

// Guards the queue and its counter, as the plug-in libraries may ask from another thread than the
// one that filled it.
std::mutex queueMutex;
std::vector<Plugin*> pluginQueue;
size_t pluginsHandedOut = 0;

QString pluginRoot;

} // namespace

// The host fixture library's "ce_init" asks the test program for its plug-in.
extern "C" __attribute__((visibility("default"))) Plugin* orvik_test_next_plugin()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    // Plug-ins are handed out once each, in queue order; a request beyond the last gets null.
    if (pluginsHandedOut >= pluginQueue.size())
        return nullptr;
    return pluginQueue[pluginsHandedOut++];
}

namespace bridgetest {

void queuePlugins(const std::vector<Plugin*>& plugins)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    // Replaces the whole queue and starts again from its first entry. The queue only points to the
    // plug-ins and never deletes them.
    pluginQueue = plugins;
    pluginsHandedOut = 0;
}

void preparePluginDirectories(const QString& name)
{
    pluginRoot = processDirectory() + QStringLiteral("/engine-") + name;
    QDir(pluginRoot).removeRecursively();
    QDir().mkpath(pluginRoot + "/lib");
    QDir().mkpath(pluginRoot + "/data");
    size_t count;
    {
        // The lock covers only the reading of the count, not the copying of files below.
        std::lock_guard<std::mutex> lock(queueMutex);
        count = pluginQueue.size();
    }
    // The dynamic loader opens a given file once only, so each queued plug-in needs a copy of its
    // own: two of them give plugin0.so and plugin1.so.
    for (size_t i = 0; i < count; ++i)
        QFile::copy(QStringLiteral(ORVIK_HOST_PLUGIN), pluginRoot + QStringLiteral("/lib/plugin%1.so").arg(i));
    // The engine's logo database writes its reports into the theme's logo
    // directory: the program runs on a copy of the theme, not the project's.
    const QString theme = pluginRoot + QStringLiteral("/theme/");
    QDirIterator files(QStringLiteral(ORVIK_THEME_DIR), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The path relative to the theme keeps subdirectories in place. They are made first
        // because QFile::copy does not create them.
        const QString target = theme + QDir(QStringLiteral(ORVIK_THEME_DIR)).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
    useThemeDir(theme);
    VariableHandler* variables = VariableHandler::getInstance();
    variables->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_LIB_PATH"), pluginRoot + "/lib", false);
    variables->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_LIB_PATH"), pluginRoot + "/lib", true);
    variables->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_DATA_PATH"), pluginRoot + "/data", false);
}

QString dataDirectory()
{
    // Meaningful only after preparePluginDirectories has set the root.
    return pluginRoot + "/data";
}

} // namespace bridgetest

FakeStreamingPlugin::FakeStreamingPlugin(std::string name) : _fakeName(std::move(name))
{
    providers.push_back(new Provider(this, Tag("search", "Search"), "Search", "", true));
}

FakeStreamingPlugin::~FakeStreamingPlugin()
{
    for (Provider* provider : providers)
        delete provider;
    // Playlists hold pointers to the clips, so they are deleted before them.
    for (FakePlaylist* playlist : made)
        delete playlist;
    for (Clip* clip : clips)
        delete clip;
}

Playlist* FakeStreamingPlugin::search(std::string text, std::vector<std::string> keywords)
{
    searches.push_back(text);
    // The order number is the count of playlists made so far, so the first search gets 0.
    auto* playlist = new FakePlaylist(this, int(made.size()), text);
    made.push_back(playlist);
    // The special playlists start empty; searches find clips.
    if (!keywords.empty()) {
        std::vector<Clip*> found;
        // Clips are numbered from 0, as in "news 0" and "news 1". The plug-in keeps them in clips
        // and deletes them itself, so callers must not.
        for (int i = 0; i < clipsPerSearch; ++i)
            found.push_back(new FakeClip(this, text + " " + std::to_string(i)));
        clips.insert(clips.end(), found.begin(), found.end());
        playlist->addClips(found);
    }
    return playlist;
}

void FakeStreamingPlugin::report(Playlist* playlist)
{
    // Listeners get the address of this local copy, so the list is valid only during the call.
    std::vector<Clip*> clips = playlist->getClips();
    for (StreamingPluginListener* listener : _streamingListeners)
        listener->notifyPlaylistUpdate(this, playlist, 0, 0, &clips);
}

std::vector<Recommender*> FakeSocialPlugin::make(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<Recommender*> made;
    for (const auto& entry : entries) {
        // The number is the entry's position, starting at 0. The plug-in keeps no list of these
        // objects; the caller receives the only pointers.
        auto* recommender = new Recommender(static_cast<unsigned int>(made.size()), this);
        recommender->userName = entry.first;
        recommender->userImageUri = "http://pictures/" + entry.first;
        recommender->note = "http://profiles/" + entry.first;
        recommender->serviceName = "Canal 5";
        recommender->contentTitle = entry.second;
        made.push_back(recommender);
    }
    return made;
}
