#pragma once

#include <QCoreApplication>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BroadcastPlugin.h"
#include "Clip.h"
#include "Playlist.h"
#include "Program.h"
#include "Recorder.h"
#include "Recording.h"
#include "Scheduling.h"
#include "Service.h"

// Shared by the bridge's tests. A global environment makes the QApplication,
// points the theme at the project's default theme, keeps the user settings
// under the build's test output and registers the bridge's meta types.

namespace bridgetest {

// Runs the GUI thread's queued deliveries and deferred deletions.
void processEvents();
// Processes events until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000);
// Runs the function on a thread of its own and waits for it: the engine's
// threads call the bridge so.
void onEngineThread(const std::function<void()>& work);
// A UTC time text as the broadcast plug-in writes it.
std::string isoUtc(std::time_t time);
// Local time of day today as seconds since the epoch.
std::time_t localTime(int hour, int minute, int dayOffset = 0);
// Points the theme at a copy of the default one with a "general.properties"
// of these lines; restoreTheme() undoes it.
void useGeneralProperties(const QString& lines);
void restoreTheme();
// Forgets the user settings of the Wi-Fi receiver.
void clearReceiverSettings();

} // namespace bridgetest

// Collects the GUI's error lines (Qt's critical level) while it exists.
class CriticalLog {
public:
    CriticalLog();
    ~CriticalLog();
    CriticalLog(const CriticalLog&) = delete;
    CriticalLog& operator=(const CriticalLog&) = delete;

    QStringList lines() const;
    int count(const QString& text) const;
    bool contains(const QString& text) const { return count(text) > 0; }
    void clear();
};

// A broadcast plug-in whose state, scan and content the test drives.
class FakeBroadcastPlugin : public BroadcastPlugin {
public:
    explicit FakeBroadcastPlugin(std::string name = "Broadcast Plugin");

    PluginType getType() override { return BROADCAST_PLUGIN; }
    std::string getName() override { return _fakeName; }
    std::string getId() override { return "BC_PLUGIN"; }
    bool init(const char*, const char*) override { return initResult; }
    Player* createPlayer(AvContent*, void*, PlayerListener*) override { return nullptr; }
    void update() override {}
    void flush() override {}
    bool discover(std::string, bool) override { return true; }
    bool discover_cancel() override { return cancelResult; }
    bool requestDiscover(std::string location, bool fullScan) override
    {
        requestedLocation = location;
        requestedFullScan = fullScan;
        ++discoverRequests;
        return discoverResult;
    }
    std::vector<Service*> getServices() override { return services; }
    std::vector<Program*> getPrograms() override { return _programs; }
    Program* getProgram(int) override { return nullptr; }
    std::vector<Program*> search(std::vector<std::string>) override { return {}; }
    Recorder* getRecorder() override { return recorder; }
    void setPlayableStatus(Service*) override {}
    std::map<std::string, std::string> getCountriesAndFlags() override { return countries; }
    bool discover(const velk_scan_configuration*, bool) override { return true; }
    std::vector<Device*> getDevices() override { return devices; }

    bool initResult = true;
    bool cancelResult = true;
    bool discoverResult = true;
    std::string requestedLocation;
    bool requestedFullScan = false;
    int discoverRequests = 0;
    std::vector<Service*> services;
    std::map<std::string, std::string> countries;
    Recorder* recorder = nullptr;
    std::vector<Device*> devices;

private:
    std::string _fakeName;
};

class FakeService : public Service {
public:
    FakeService(Plugin* plugin, int channel, StreamType stream = STREAM_TYPE_VIDEO, std::string name = "");
    using Service::getPrograms;
    std::vector<Program*> getPrograms(bool) override { return programs; }
    Program* getCurrentProgram() override { return current; }

    std::vector<Program*> programs;
    Program* current = nullptr;
};

class FakeProgram : public Program {
public:
    FakeProgram(Plugin* plugin, Service* service, std::time_t start, std::time_t end, std::string title = "");
    void setStream(StreamType stream) { _streamType = stream; }
};

class FakeClip : public Clip {
public:
    FakeClip(Plugin* plugin, std::string title = "", std::string uploader = "", int views = 0);
};

class FakeRecording : public Recording {
public:
    FakeRecording(Plugin* plugin, AvContent* service, std::time_t start, std::string name = "");
    bool isScheduled() override { return false; }
    void setScheduled(bool) override {}
    void fillMetadata() override {}
};

class FakeScheduling : public Scheduling {
public:
    FakeScheduling(Plugin* plugin, AvContent* service, std::time_t start);
    void fillMetadata() override {}
};

class FakePlaylist : public Playlist {
public:
    explicit FakePlaylist(Plugin* plugin, int order = 0, std::string name = "");
    // Clips the next refresh swaps in.
    void setWaiting(std::vector<Clip*> clips);
    void removeClipQuietly(Clip* clip);
    void setMore(bool more) { setHasMore(more); }
    int loadMoreCalls = 0;
    void loadMore() override
    {
        ++loadMoreCalls;
        Playlist::loadMore();
    }
};

// A recorder whose answers the test sets; callbacks go to its listeners.
class FakeRecorder : public Recorder {
public:
    explicit FakeRecorder(Plugin* owner) : Recorder(owner) {}

    bool isAvailable() override { return available; }
    void init() override { ++initCalls; }
    void deactivate() override {}
    Scheduling* record(Program* program) override;
    bool cancelScheduling(Scheduling* scheduling) override;
    Scheduling* getSchedulingForProgram(Program*) override { return nullptr; }
    Recording* timeshift(Service* service, int seconds) override;
    bool endTimeshift(Recording* recording) override;
    std::vector<Playlist*> getPlaylists() override { return {}; }
    std::vector<Playlist*> getRecordings() override { return recordingPlaylists; }
    std::vector<Playlist*> getSchedulings() override { return schedulingPlaylists; }
    std::vector<Recording*> getRecorded() override { return {}; }
    std::vector<Scheduling*> getScheduled() override { return scheduled; }
    bool deleteRecording(Recording* recording) override;
    std::vector<Scheduling*> getConflicting(Program*) override { return {}; }
    std::string getLastError() override { return lastError; }
    void refresh() override { ++refreshCalls; }

    bool available = true;
    int initCalls = 0;
    int refreshCalls = 0;
    std::string lastError;
    bool refuseRecord = false;
    std::vector<Playlist*> recordingPlaylists;
    std::vector<Playlist*> schedulingPlaylists;
    std::vector<Scheduling*> scheduled;
    std::vector<Scheduling*> cancelled;
    std::vector<Recording*> deleted;
    Service* timeshiftService = nullptr;
    int timeshiftSeconds = 0;
    int endTimeshiftCalls = 0;
};
