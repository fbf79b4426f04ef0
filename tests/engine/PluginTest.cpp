/*
 * Tests the plug-in base classes, the recorder and the audience monitor, mainly how each keeps its
 * listeners and passes calls on. Small subclasses fill in what the bases require and leave the
 * rest to them, while listeners write into a shared log or count calls. A test registers
 * listeners, triggers a notification and compares the log, which shows both who was called and in
 * what order. Duplicate, null and unknown listeners are tried throughout, because the classes
 * treat repeated registrations differently on removal.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AudienceMonitor.h"
#include "EngineTestSupport.h"
#include "InputPlugin.h"
#include "Playlist.h"
#include "PluginListener.h"
#include "Provider.h"
#include "Recorder.h"
#include "RecorderListener.h"
#include "StreamingPlugin.h"
#include "StreamingPluginListener.h"

namespace {

// Writes one line per call it hears into a log shared by several listeners.
class LoggingListener : public PluginListener {
public:
    // The log is borrowed and has to outlive the listener. Since several listeners append to the
    // same one, the order of its lines is the order of the calls.
    LoggingListener(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}

    void pluginStateChanged(Plugin*, Plugin::PluginState from, Plugin::PluginState to) override
    {
        add("state " + std::to_string(from) + ">" + std::to_string(to));
    }
    void notifyDiscover(Plugin*, bool, bool, unsigned int, unsigned int, unsigned int,
                        std::vector<std::string> names) override
    {
        add("discover " + std::to_string(names.size()));
        // The names arrive by value, so this grows the listener's own copy. The line above has
        // already logged the size as received.
        names.push_back("changed by " + _name);
    }
    void notifyStatistics(Plugin*, unsigned int, unsigned int, bool, unsigned char, unsigned char) override
    {
        add("statistics");
    }
    void notifyServiceUpdate(Plugin*, std::vector<Service*>*) override { add("services"); }
    void notifyProgramUpdate(Plugin*, Service*, std::vector<Program*>*) override { add("programs"); }
    void notifyProgramStarted(Plugin*, Service*, Program*) override { add("started"); }
    void notifyProgramEnded(Plugin*, Service*, Program*) override { add("ended"); }
    void notifyCurrentProgram(Plugin*, Service*, Program*) override { add("current"); }
    void notifyReminder(Plugin*, AvContent*) override { add("reminder"); }

private:
    void add(const std::string& line) { _log->push_back(_name + ": " + line); }

    std::string _name;
    std::vector<std::string>* _log;
};

// A plug-in that keeps every base default it may keep.
class BarePlugin : public Plugin {
public:
    void close() override {}
    // Calling the base version by its qualified name bypasses virtual dispatch, so the tests see
    // the base class's own answer.
    PluginType getType() override { return Plugin::getType(); }
    std::string getName() override { return Plugin::getName(); }
    std::string getId() override { return Plugin::getId(); }
    bool init() override { return true; }
    bool init(const char*, const char*) override { return true; }
    void update() override {}
    void flush() override {}
};

}

TEST(Plugin, StateChangesReachListenersInOrderAlsoWhenUnchanged)
{
    BarePlugin plugin;
    std::vector<std::string> log;
    LoggingListener first("first", &log);
    LoggingListener second("second", &log);
    plugin.addListener(&first);
    plugin.addListener(&second);
    // A null listener is dropped at registration, otherwise the state changes below would call
    // through it.
    plugin.addListener(nullptr);
    EXPECT_EQ(plugin.getState(), Plugin::PLUGIN_INITIAL);

    plugin.setState(Plugin::PLUGIN_ACTIVE_NO_DB);
    plugin.setState(Plugin::PLUGIN_ACTIVE);
    plugin.setState(Plugin::PLUGIN_ACTIVE);
    // The numbers are the states' enum values: 0 is initial, 5 is active without a database and 3
    // is active. The repeated last call is announced too, as 3>3, so listeners must cope with a
    // change that changes nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"first: state 0>5", "second: state 0>5", "first: state 5>3",
                                             "second: state 5>3", "first: state 3>3", "second: state 3>3"}));
    EXPECT_EQ(plugin.getState(), Plugin::PLUGIN_ACTIVE);
}

TEST(Plugin, ListenerAddedTwiceHearsTwiceAndGoesWithOneRemoval)
{
    BarePlugin plugin;
    std::vector<std::string> log;
    LoggingListener listener("l", &log);
    plugin.addListener(&listener);
    plugin.addListener(&listener);
    // Both registrations are served, which makes two lines from one reminder.
    plugin.notifyReminder(nullptr);
    EXPECT_EQ(log.size(), 2u);
    // One call removes both registrations, so the reminder and the state change that follow add no
    // lines. The recorder and the streaming and input plug-ins drop just one registration for each
    // call.
    plugin.removeListener(&listener);
    plugin.notifyReminder(nullptr);
    plugin.setState(Plugin::PLUGIN_FAILED);
    EXPECT_EQ(log.size(), 2u);
}

TEST(Plugin, BaseDefaultsAndConfiguration)
{
    BarePlugin plugin;
    EXPECT_EQ(plugin.getId(), "velk_default");
    EXPECT_EQ(plugin.getType(), Plugin::GENERIC_PLUGIN);
    EXPECT_EQ(plugin.getName(), "");
    EXPECT_EQ(plugin.createPlayer(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(plugin.getAccountManager(), nullptr);
    EXPECT_TRUE(plugin.getOptions()->empty());

    CeProperties first;
    first.setProperty("b", "1");
    first.setProperty("a", "1");
    // The first value set for a key stays, so "a" keeps "1".
    first.setProperty("a", "ignored");
    EXPECT_TRUE(plugin.configure(&first));
    CeProperties second;
    second.setProperty("a", "2");
    second.setProperty("c", "2");
    // Configuring again adds to what is there and does not replace it: "c" is new and comes in,
    // while "a" keeps "1" against the later "2". The keys come out sorted, although "b" was set
    // before "a".
    EXPECT_TRUE(plugin.configure(&second));

    CeProperties configuration = plugin.getConfiguration();
    EXPECT_EQ(configuration.getKeys(), (std::vector<std::string>{"a", "b", "c"}));
    std::string value;
    EXPECT_TRUE(configuration.getProperty("a", &value));
    EXPECT_EQ(value, "1");
    // A failed lookup returns false and leaves the output string alone, so it still holds "1" from
    // the lookup before.
    EXPECT_FALSE(configuration.getProperty("d", &value));
    EXPECT_EQ(value, "1");
}

// Each fan-out reaches the listeners only in the state it belongs to.
TEST(BroadcastPlugin, FanOutsGoOutOnlyInTheirState)
{
    TestBroadcastPlugin plugin;
    std::vector<std::string> log;
    LoggingListener listener("l", &log);
    plugin.addListener(&listener);
    std::vector<Service*> services;
    std::vector<Program*> programs;

    // Pairs a notification with the line it should produce and the one state that lets it through.
    // Discovery belongs to the discovering state and the other six to the active state.
    struct FanOut {
        const char* heard;
        Plugin::PluginState state;
        std::function<void()> send;
    } fanOuts[] = {
        {"l: discover 1", Plugin::PLUGIN_DISCOVERING,
         [&] { plugin.sendNotifyDiscover(&plugin, false, true, 10, 473142857, 1, {"TV"}); }},
        {"l: statistics", Plugin::PLUGIN_ACTIVE, [&] { plugin.sendNotifyStatistics(&plugin, 1, 2, true, 3, 4); }},
        {"l: services", Plugin::PLUGIN_ACTIVE, [&] { plugin.sendNotifyServiceUpdate(&plugin, &services); }},
        {"l: programs", Plugin::PLUGIN_ACTIVE,
         [&] { plugin.sendNotifyProgramUpdate(&plugin, nullptr, &programs); }},
        {"l: started", Plugin::PLUGIN_ACTIVE, [&] { plugin.sendNotifyProgramStarted(&plugin, nullptr, nullptr); }},
        {"l: ended", Plugin::PLUGIN_ACTIVE, [&] { plugin.sendNotifyProgramEnded(&plugin, nullptr, nullptr); }},
        {"l: current", Plugin::PLUGIN_ACTIVE, [&] { plugin.sendNotifyCurrentProgram(&plugin, nullptr, nullptr); }},
    };
    // PLUGIN_ACTIVE_NO_DB is tried as well, and no fan-out names it, so that state has to stay
    // silent although it counts as a kind of active.
    const Plugin::PluginState states[] = {Plugin::PLUGIN_INITIAL, Plugin::PLUGIN_FAILED, Plugin::PLUGIN_OFFLINE,
                                          Plugin::PLUGIN_ACTIVE, Plugin::PLUGIN_DISCOVERING,
                                          Plugin::PLUGIN_ACTIVE_NO_DB};
    for (Plugin::PluginState state : states) {
        plugin.setState(state);
        for (const FanOut& fanOut : fanOuts) {
            // Cleared before each send, because setState above has itself written a state line to
            // the log.
            log.clear();
            fanOut.send();
            // Stays empty when the states differ, so the comparison also proves that nothing else
            // was heard. In the active state, for example, the discovery entry expects no line and
            // the statistics entry expects one.
            std::vector<std::string> expected;
            if (state == fanOut.state)
                expected.push_back(fanOut.heard);
            EXPECT_EQ(log, expected) << fanOut.heard << " in state " << state;
        }
    }
}

TEST(BroadcastPlugin, EachListenerGetsItsOwnScanNames)
{
    TestBroadcastPlugin plugin;
    // Discovery is passed on only in this state. Setting it before the listeners are added keeps
    // the state change out of the log.
    plugin.setState(Plugin::PLUGIN_DISCOVERING);
    std::vector<std::string> log;
    LoggingListener first("first", &log);
    LoggingListener second("second", &log);
    plugin.addListener(&first);
    plugin.addListener(&second);
    // The first listener grows its copy; the second still sees two names.
    plugin.sendNotifyDiscover(&plugin, true, true, 100, 0, 2, {"A", "B"});
    EXPECT_EQ(log, (std::vector<std::string>{"first: discover 2", "second: discover 2"}));
}

TEST(BroadcastPlugin, BaseDefaults)
{
    TestBroadcastPlugin plugin;
    // Through the base reference, name lookup starts in BroadcastPlugin and not in the test class.
    EXPECT_TRUE(static_cast<BroadcastPlugin&>(plugin).init());
    EXPECT_EQ(plugin.getRecorder(), nullptr);
    EXPECT_TRUE(plugin.getDevices().empty());
    EXPECT_TRUE(plugin.getProgramsWithTitles({"x"}).empty());
    EXPECT_EQ(plugin.getPreferredAudioLanguage(), "");
}

namespace {

// Answers the scheduling and recording calls with empty results, so what the test observes about
// listeners and the recording directory comes from Recorder itself.
class TestRecorder : public Recorder {
public:
    TestRecorder() : Recorder(nullptr) {}
    bool isAvailable() override { return true; }
    void init() override {}
    void deactivate() override {}
    Scheduling* record(Program*) override { return nullptr; }
    bool cancelScheduling(Scheduling*) override { return false; }
    Scheduling* getSchedulingForProgram(Program*) override { return nullptr; }
    Recording* timeshift(Service*, int) override { return nullptr; }
    bool endTimeshift(Recording*) override { return false; }
    std::vector<Playlist*> getPlaylists() override { return {}; }
    std::vector<Playlist*> getRecordings() override { return {}; }
    std::vector<Playlist*> getSchedulings() override { return {}; }
    std::vector<Recording*> getRecorded() override { return {}; }
    std::vector<Scheduling*> getScheduled() override { return {}; }
    bool deleteRecording(Recording*) override { return false; }
    std::vector<Scheduling*> getConflicting(Program*) override { return {}; }
    std::string getLastError() override { return std::string(); }
    void refresh() override {}
};

class NamedRecorderListener : public RecorderListener {
public:
    NamedRecorderListener(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}
    void notifyDeviceFull(Scheduling*) override { _log->push_back(_name + " full"); }
    void notifyRecordingActivating(Scheduling*, unsigned int seconds, std::vector<Scheduling*> blocking) override
    {
        _log->push_back(_name + " activating " + std::to_string(seconds) + " " + std::to_string(blocking.size()));
        // The vector is passed by value, so emptying it affects neither the sender nor the next
        // listener. The size was logged before.
        blocking.clear();
    }

private:
    std::string _name;
    std::vector<std::string>* _log;
};

}

TEST(Recorder, FanOutsReachListenersInRegistrationOrder)
{
    TestRecorder recorder;
    std::vector<std::string> log;
    NamedRecorderListener first("first", &log);
    NamedRecorderListener second("second", &log);
    NamedRecorderListener stranger("stranger", &log);
    recorder.addRecorderListener(&first);
    recorder.addRecorderListener(&second);
    recorder.addRecorderListener(&second);
    // Removing a listener that was never added leaves the others in place.
    recorder.removeRecorderListener(&stranger);
    recorder.sendNotifyDeviceFull(nullptr);
    // The second listener is registered twice and is called twice, at the places where it was
    // added.
    EXPECT_EQ(log, (std::vector<std::string>{"first full", "second full", "second full"}));

    log.clear();
    // Takes away one of the two registrations, which is why one "second" line is left below.
    recorder.removeRecorderListener(&second);
    recorder.removeRecorderListener(&first);
    // The two entries are null because just their number matters here: 60 seconds and 2 blocking
    // schedulings give "activating 60 2".
    recorder.sendNotifyRecordingActivating(nullptr, 60, std::vector<Scheduling*>(2, nullptr));
    EXPECT_EQ(log, std::vector<std::string>{"second activating 60 2"});
    EXPECT_EQ(recorder.getRecordingDirectory(), "");
    // The base class stores no directory: it reports an empty one and refuses a new one.
    EXPECT_FALSE(recorder.setRecordingDirectory("/tmp"));
}

namespace {

class TestStreamingPlugin : public BareStreamingPlugin {
public:
    std::string getName() override { return "streaming"; }
    std::string getId() override { return "streaming"; }
    std::vector<Playlist*> getPlaylists() override { return _playlists; }
    using StreamingPlugin::search;
    // Declaring this overload would hide the inherited ones of the same name. The using line above
    // keeps them callable, and the test needs the one taking a clip.
    Playlist* search(std::string text, std::vector<std::string> keywords) override
    {
        // Logs the text with the number of keywords, so "news" with two keywords becomes "news/2".
        searches.push_back(text + "/" + std::to_string(keywords.size()));
        return nullptr;
    }

    std::vector<std::string> searches;
    size_t listenerCount() { return _streamingListeners.size(); }
    // Returns a copy of the filter list, which the base keeps beside the listener list, so a test
    // can see whether both shrink together.
    std::vector<std::string> filters() { return _streamingListenerFilters; }
};

class TestInputPlugin : public InputPlugin {
public:
    void close() override {}
    std::string getName() override { return "remote"; }
    std::string getId() override { return "remote"; }
    bool init() override { return true; }
    bool init(const char*, const char*) override { return true; }
    void update() override {}
    void flush() override {}
    void send(std::vector<InputPluginEvent> events)
    {
        // Runs through the base class's list directly, so a listener that is in it twice hears the
        // events twice. Each call passes its own copy of the events.
        for (InputPluginListener* listener : _inputListeners)
            listener->notifyInputEventReceived(this, events);
    }
};

class CountingInputListener : public InputPluginListener {
public:
    void notifyInputEventReceived(Plugin*, std::vector<InputPluginEvent> events) override
    {
        // Counts events and not calls, so one call with two events adds 2.
        received += static_cast<int>(events.size());
    }
    int received = 0;
};

class CountingAmListener : public AudienceMonitorListener {
public:
    // The two overloads have separate counters, which shows whether an event was sent with or
    // without a content argument.
    void notifyAmEvent(AvContent*, AmEvent*) override { withContent++; }
    void notifyAmEvent(AmEvent*) override { plain++; }
    int withContent = 0;
    int plain = 0;
};

}

TEST(StreamingPlugin, ListenersAndDefaults)
{
    TestStreamingPlugin plugin;
    StreamingPluginListener listener;
    StreamingPluginListener stranger;
    plugin.addStreamingPluginListener(&listener, "a");
    // The same listener with another filter is a registration of its own, unlike in Playlist. With
    // the null one ignored, the count is 2.
    plugin.addStreamingPluginListener(&listener, "b");
    plugin.addStreamingPluginListener(nullptr, "c");
    plugin.removeStreamingPluginListener(&stranger);
    plugin.removeStreamingPluginListener(nullptr);
    EXPECT_EQ(plugin.listenerCount(), 2u);
    plugin.removeStreamingPluginListener(&listener);
    // One removal drops the earliest registration together with its filter "a", so the lists stay
    // in step and "b" is left.
    EXPECT_EQ(plugin.filters(), std::vector<std::string>{"b"});

    EXPECT_EQ(plugin.getType(), Plugin::STREAMING_PLUGIN);
    EXPECT_FALSE(plugin.createClip("uri", nullptr));
    EXPECT_EQ(plugin.createClip2(nullptr), nullptr);
    EXPECT_EQ(plugin.createPlaylist(nullptr), nullptr);
    EXPECT_EQ(plugin.getClipFromPool("x"), nullptr);
    // The cast selects the overload that takes a clip; the one overridden above would have added a
    // line to the search log.
    EXPECT_EQ(plugin.search("t", static_cast<Clip*>(nullptr)), nullptr);
    EXPECT_EQ(plugin.createPlayer(nullptr, nullptr, nullptr), nullptr);
    Playlist playlist(1, &plugin, 0);
    plugin.addPlaylist(&playlist);
    // The base class does not look for duplicates, so the same playlist is listed twice.
    plugin.addPlaylist(&playlist);
    EXPECT_EQ(plugin.getPlaylists().size(), 2u);

    // A provider passes searches on whether or not it says it can search.
    Provider provider(&plugin, Tag("provider.x", "X"), "X", "logo", false);
    // The null comes from the plug-in's own search, so it is the log that proves the call got
    // through.
    EXPECT_EQ(provider.search("news", {"a", "b"}), nullptr);
    EXPECT_EQ(plugin.searches, std::vector<std::string>{"news/2"});
    EXPECT_EQ(provider.getTag().getId(), "provider.x");
}

TEST(InputPlugin, ListenersAndDefaults)
{
    TestInputPlugin plugin;
    CountingInputListener listener;
    CountingInputListener stranger;
    EXPECT_EQ(plugin.getType(), Plugin::INPUT_PLUGIN);
    EXPECT_TRUE(plugin.getAvailableEventsMap().empty());
    // A null configuration is accepted and reported as success.
    EXPECT_TRUE(plugin.configure(nullptr));
    plugin.addInputPluginListener(&listener);
    plugin.addInputPluginListener(&listener);
    plugin.addInputPluginListener(nullptr);
    plugin.removeInputPluginListener(&stranger);
    // Drops one of the two registrations. The two events sent next are then received once, which
    // gives 2; with both registrations left it would be 4, and with none 0.
    plugin.removeInputPluginListener(&listener);
    plugin.send({INPUT_UP, INPUT_NUMERIC_9});
    EXPECT_EQ(listener.received, 2);
    // Pins the enumerator's number, so a change to the list that shifts it shows up here.
    EXPECT_EQ(INPUT_NUMERIC_9, 40);
}

TEST_F(EngineTest, AudienceMonitorKeepsFirstParameterAndFallsBackToDeviceId)
{
    ContentEngine* engine = startEngine();
    engine->setProperty("dev_id", "device-7");
    // A monitor of its own, not the engine's, yet it reads the device id from the running engine's
    // properties. The engine therefore has to be started first.
    AudienceMonitor monitor;
    // A name that was never set gives the device id, the same answer as asking for dev_id itself.
    EXPECT_EQ(monitor.getParameter("anything"), "device-7");
    EXPECT_EQ(monitor.getParameter("dev_id"), "device-7");
    monitor.setParameter("region", "south");
    monitor.setParameter("region", "north");
    // The first value stays and the later "north" is ignored.
    EXPECT_EQ(monitor.getParameter("region"), "south");

    CountingAmListener listener;
    monitor.registerAmListener(&listener);
    monitor.registerAmListener(&listener);
    // The listener is registered twice and both registrations count, so this single event raises
    // plain to 2.
    monitor.notifyAmEvent(monitor.getEvent(AmEvent::AM_EVENT_BROWSE));
    monitor.unregisterAmListener(&listener);
    // One registration is left after the removal, so the counter goes up by 1. A null content
    // still goes out through the overload with content, which leaves plain at 2.
    monitor.notifyAmEvent(nullptr, monitor.getEvent(AmEvent::AM_EVENT_SEARCH));
    EXPECT_EQ(listener.plain, 2);
    EXPECT_EQ(listener.withContent, 1);
    EXPECT_EQ(monitor.getEvent(AmEvent::AM_EVENT_PLAYING_STOPPED)->getName(), "Playing stopped");
}
