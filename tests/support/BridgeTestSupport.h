#pragma once

#include "QtLogCapture.h"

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
#include "velk_device.h"
#include "Clip.h"
#include "InputPlugin.h"
#include "Message.h"
#include "Player.h"
#include "PlayerListener.h"
#include "Playlist.h"
#include "Program.h"
#include "Provider.h"
#include "Recommender.h"
#include "Recorder.h"
#include "Recording.h"
#include "Scheduling.h"
#include "Service.h"
#include "SocialMediaPlugin.h"
#include "StreamingPlugin.h"
#include "StreamingPluginListener.h"

// Shared by the bridge's tests. A global environment makes the QApplication,
// points the theme at the project's default theme, keeps the user settings
// under the build's test output and registers the bridge's meta types.

namespace bridgetest {

// Runs the GUI thread's queued deliveries and deferred deletions.
void processEvents();
// Processes events until the condition holds or the time is up (a bound
// for a loaded machine, not a wait).
bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000);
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

// Plug-ins that the engine loads: each copy of the host fixture library in
// a library directory hands out the next plug-in of this queue from its
// "ce_init", so the engine lists them in queue order. The plug-ins stay
// the test's.
void queuePlugins(const std::vector<Plugin*>& plugins);
// A fresh library directory under the build's test output with one copy of
// the host fixture per plug-in queued, a fresh data directory and a copy of
// the default theme beside it, all published as the program's directories
// (the engine's logo database writes its reports into the theme).
void preparePluginDirectories(const QString& name);
QString dataDirectory();

// A player that reports its start and its stop at once, as a tuned service or
// a loaded clip would a moment later, for tests that play through a player
// control.
class ReportingPlayer : public Player {
public:
    explicit ReportingPlayer(PlayerListener* listener) : _listener(listener)
    {
        // The keep-awake hold of every player finds no desktop service.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent");
    }
    bool start(bool) override
    {
        _listener->playerStarted();
        return true;
    }
    bool stop() override
    {
        _listener->playerStopped();
        return true;
    }
    void setSize(unsigned int, unsigned int) override {}
    void setVolume(unsigned char volume) override { _volume = volume; }
    unsigned char getVolume() override { return _volume; }
    void setMute(bool mute) override { _muted = mute; }
    bool isMuted() override { return _muted; }

private:
    PlayerListener* _listener;
    unsigned char _volume = 50;
    bool _muted = false;
};

// One Wi-Fi receiver on the middleware's fake device list, as the engine's
// Device that a broadcast plug-in offers: its Wi-Fi control opens. Gone,
// with the list emptied, when the object goes.
class FakeWifiDevice {
public:
    FakeWifiDevice();
    ~FakeWifiDevice();
    FakeWifiDevice(const FakeWifiDevice&) = delete;
    FakeWifiDevice& operator=(const FakeWifiDevice&) = delete;
    Device* device() const { return _device; }

private:
    velk_device* _records = nullptr;
    Device* _device = nullptr;
};

} // namespace bridgetest

// Collects the GUI's error lines (Qt's critical level) while it exists.
using CriticalLog = QtLogCapture;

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
    std::vector<Program*> search(std::vector<std::string> words) override
    {
        searchedWords = words;
        return searchResult;
    }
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
    std::vector<std::string> searchedWords;
    std::vector<Program*> searchResult;

private:
    std::string _fakeName;
};

class FakeService : public Service {
public:
    FakeService(Plugin* plugin, int channel, StreamType stream = STREAM_TYPE_VIDEO, std::string name = "");
    using Service::getPrograms;
    std::vector<Program*> getPrograms(bool) override { return programs; }
    Program* getCurrentProgram() override { return current; }
    // STREAM_TYPE_AUDIO: a radio service.
    void setStream(StreamType stream) { _streamType = stream; }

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
    // The timers it made and nobody cancelled go with it, as with a recorder.
    ~FakeRecorder() override;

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

private:
    std::vector<Scheduling*> _made;
};

// A streaming plug-in whose providers search by making a new playlist.
class FakeStreamingPlugin : public StreamingPlugin {
public:
    explicit FakeStreamingPlugin(std::string name = "Clips");
    ~FakeStreamingPlugin() override;

    void close() override {}
    std::string getName() override { return _fakeName; }
    std::string getId() override { return "STREAM_" + _fakeName; }
    bool init() override { return true; }
    bool init(const char*, const char*) override { return initResult; }
    void update() override {}
    void flush() override {}
    std::vector<Playlist*> getPlaylists() override { return {}; }
    std::string createFriendlyUri(std::string) override { return ""; }
    std::vector<Provider*> getProviders() override { return providers; }
    // The named searches of the special playlists and the provider's searches.
    Playlist* search(std::string text, std::vector<std::string> keywords) override;
    using StreamingPlugin::search;
    // Reports the playlist with its clips, as a plug-in does from its thread.
    void report(Playlist* playlist);

    bool initResult = true;
    std::vector<Provider*> providers;
    std::vector<std::string> searches;
    std::vector<FakePlaylist*> made;
    std::vector<Clip*> clips;
    // Clips each new search playlist starts with.
    int clipsPerSearch = 2;

private:
    std::string _fakeName;
};

// A social-media plug-in whose answers and reports the test drives.
class FakeSocialPlugin : public SocialMediaPlugin {
public:
    explicit FakeSocialPlugin(std::string name = "Friends") : _fakeName(std::move(name)) {}

    void close() override {}
    std::string getName() override { return _fakeName; }
    std::string getId() override { return "SOCIAL_" + _fakeName; }
    bool init() override { return true; }
    bool init(const char*, const char*) override { return initResult; }
    void update() override {}
    void flush() override {}
    bool sendRecommendation(AvContent* content, std::string message) override
    {
        recommended.push_back(content);
        recommendationTexts.push_back(message);
        return acceptRecommendation;
    }
    bool sendComment(Message*) override { return true; }
    bool sendStatus(Message*) override { return true; }
    std::string getUserName() override { return userName; }
    std::string getUserImage() override { return userImage; }
    bool receiveRecommendations(std::string) override { return true; }
    bool startLogin(std::string text) override
    {
        loginTexts.push_back(text);
        return true;
    }
    bool finalizeLogin(std::string text) override
    {
        verifiers.push_back(text);
        return true;
    }
    bool isLoggedIn() override { return loggedIn; }
    std::vector<Recommender*> getRecommendations(AvContent*, int, std::string) override { return make(stored); }
    std::vector<Recommender*> getRecommendationsByType(AvContent::AvType, int, std::string) override { return {}; }
    int getRecommendationsCount(AvContent*, int, std::string) override { return int(stored.size()); }
    void timerExpired(CeTimer*, void*) override {}

    // Recommenders with these names (first text) and programme titles.
    std::vector<Recommender*> make(const std::vector<std::pair<std::string, std::string>>& entries);
    std::vector<SocialMediaPluginListener*> listeners() const { return _socialListeners; }

    bool initResult = true;
    bool acceptRecommendation = true;
    bool loggedIn = false;
    std::string userName;
    std::string userImage;
    std::vector<std::pair<std::string, std::string>> stored;
    std::vector<AvContent*> recommended;
    std::vector<std::string> recommendationTexts;
    std::vector<std::string> loginTexts;
    std::vector<std::string> verifiers;

private:
    std::string _fakeName;
};

// An input plug-in whose events the test sends.
class FakeInputPlugin : public InputPlugin {
public:
    explicit FakeInputPlugin(std::string name = "remote") : _fakeName(std::move(name)) {}

    void close() override {}
    std::string getName() override { return _fakeName; }
    std::string getId() override { return "INPUT_" + _fakeName; }
    bool init() override { return true; }
    bool init(const char*, const char*) override
    {
        ++initCalls;
        return initResult;
    }
    void update() override {}
    void flush() override {}
    void send(std::vector<InputPluginEvent> events)
    {
        for (InputPluginListener* listener : _inputListeners)
            listener->notifyInputEventReceived(this, events);
    }
    size_t listenerCount() const { return _inputListeners.size(); }

    bool initResult = true;
    int initCalls = 0;

private:
    std::string _fakeName;
};

// A plug-in of no kind the GUI serves.
class FakeGenericPlugin : public Plugin {
public:
    void close() override {}
    PluginType getType() override { return GENERIC_PLUGIN; }
    std::string getName() override { return "Generic"; }
    std::string getId() override { return "GENERIC"; }
    bool init() override { return true; }
    bool init(const char*, const char*) override { return true; }
    void update() override {}
    void flush() override {}
};
