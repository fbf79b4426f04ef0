#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BroadcastPlugin.h"
#include "CeClock.h"
#include "ContentEngine.h"
#include "Program.h"
#include "Service.h"
#include "StreamingPlugin.h"
#include "TempDir.h"

// Polls until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 5000)
{
    // The steady clock is independent of CeClock, so the limit holds in real time even while a
    // test clock runs.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is tried before the time is checked, so it runs at least once, even with a
    // limit of 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A data and a library directory of the test's own; the engine singleton
// and the clock are reset afterwards.
class EngineTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The engine goes first: the directories it was started on are members and are removed
        // only after TearDown().
        ContentEngine::freeInstance();
        CeClock::useSystemClock();
    }

    // Hands the engine this test's directories; a test calls it before restartEngine().
    ContentEngine* startEngine()
    {
        return ContentEngine::getInstance(libraryDir.path().c_str(), dataDir.path().c_str());
    }

    // Closes and frees the engine, then starts a new one on the same two directories, so that the
    // new engine meets the files the old one left. Engine pointers taken earlier are invalid
    // afterwards and must be fetched again.
    void restartEngine()
    {
        ContentEngine* engine = ContentEngine::getInstance();
        engine->close();
        ContentEngine::freeInstance();
        startEngine();
    }

    TempDir dataDir;
    TempDir libraryDir;
};

// Sets the protected fields of a Program directly. The length is fixed at 1800 seconds, so a start
// of 1000 gives an end of 2800.
class TestProgram : public Program {
public:
    TestProgram(unsigned int id, Plugin* plugin, std::time_t start, std::string title = std::string())
        : Program(id, plugin)
    {
        _startTime = start;
        _endTime = start + 1800;
        _name = std::move(title);
    }
    // Stores the pointer only; the programme is not added to the service's own list.
    void setService(Service* service) { _service = service; }
};

class TestService : public Service {
public:
    TestService(unsigned int id, Plugin* plugin, int channel, StreamType stream = STREAM_TYPE_VIDEO,
                std::string name = std::string())
        : Service(id, plugin)
    {
        _channelNumber = channel;
        _streamType = stream;
        _name = std::move(name);
    }
    using Service::getPrograms;
    // Ignores its argument and returns a copy of the public list. The using line above keeps the
    // other getPrograms() overloads visible, which this override would otherwise hide.
    std::vector<Program*> getPrograms(bool) override { return programs; }

    std::vector<Program*> programs;
};

// A broadcast plug-in whose services and programmes the test sets.
class TestBroadcastPlugin : public BroadcastPlugin {
public:
    // The id serves as the name too, so two plug-ins in one test need different ids.
    explicit TestBroadcastPlugin(std::string id = "test_broadcast") : _id(std::move(id)) {}

    PluginType getType() override { return BROADCAST_PLUGIN; }
    std::string getName() override { return _id; }
    std::string getId() override { return _id; }
    bool init(const char*, const char*) override { return true; }
    // Offers no playback: callers get a null player.
    Player* createPlayer(AvContent*, void*, PlayerListener*) override { return nullptr; }
    void update() override {}
    void flush() override {}
    bool discover(std::string, bool) override { return true; }
    bool discover_cancel() override { return true; }
    bool requestDiscover(std::string, bool) override { return true; }
    std::vector<Service*> getServices() override { return services; }
    std::vector<Program*> getPrograms() override { return _programs; }
    // Searches in the order of adding, so with duplicate ids the first one wins; an unknown id
    // gives null. The cast matches the unsigned programme id to the int parameter.
    Program* getProgram(int id) override
    {
        for (Program* program : _programs) {
            if (static_cast<int>(program->getId()) == id)
                return program;
        }
        return nullptr;
    }
    std::vector<Program*> search(std::vector<std::string>) override { return {}; }
    void setPlayableStatus(Service*) override {}
    std::map<std::string, std::string> getCountriesAndFlags() override { return {}; }
    bool discover(const velk_scan_configuration*, bool) override { return true; }

    // Adds to the inherited list that getPrograms() returns and getProgram() searches.
    void addProgram(Program* program) { _programs.push_back(program); }

    std::vector<Service*> services;

private:
    std::string _id;
};

// A streaming plug-in with nothing of its own; tests derive the ones whose
// calls they watch.
class BareStreamingPlugin : public StreamingPlugin {
public:
    void close() override {}
    std::string getName() override { return "owner"; }
    std::string getId() override { return "owner"; }
    bool init() override { return true; }
    bool init(const char*, const char*) override { return true; }
    void update() override {}
    void flush() override {}
    std::vector<Playlist*> getPlaylists() override { return {}; }
    std::string createFriendlyUri(std::string) override { return std::string(); }
    std::vector<Provider*> getProviders() override { return {}; }
};
