// The broadcast player control on the real plug-in: the engine loads
// libtvplugin with the middleware plug-ins, the virtual stick plays the
// sample multiplexes, and a scanned service plays into the control's
// playback widget, reporting its start, its stop and its status.
#include "BridgeTestSupport.h"

#include "BroadCastPlayerControl.h"
#include "BroadcastPlugin.h"
#include "ContentEngine.h"
#include "EngineLogoLookup.h"
#include "MediaObject.h"
#include "NtfPlayerStatus.h"
#include "PlaybackWidget.h"
#include "PluginListener.h"
#include "Service.h"
#include "SvgTool.h"
#include "TempDir.h"
#include "TvPluginHarness.h"
#include "sms_virtual_stick.h"
#include "umc_probe.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

namespace {

using bridgetest::processEvents;
using bridgetest::waitFor;

// Keeps just the latest state of the plug-in. The value is atomic so that a change can be reported
// on one thread while the test polls on another, and it stays at -1 until the first report.
class StateLog : public PluginListener {
public:
    void pluginStateChanged(Plugin*, Plugin::PluginState, Plugin::PluginState state) override { last = state; }
    std::atomic<int> last{-1};
};

// Finds the session that draws into the given window by comparing window ids. Null means that no
// session does, which the test also uses to show that a player has gone.
umc_session* sessionShowing(uintptr_t window)
{
    for (size_t i = 0; i < umc_probe_session_count(); ++i) {
        umc_session* session = umc_probe_session(i);
        if (session && session->display_target == window)
            return session;
    }
    return nullptr;
}

// Builds a fresh engine for each test, with its own library and data folders, and scans before the
// test body runs. The order in SetUp matters: environment, files and stick first, then the engine,
// then the listener, then the scan.
class BroadcastControlOverTheStick : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points both bus addresses at a socket that does not exist, so that nothing loaded later
        // reaches the buses of the machine running the tests.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent");
        // The session library and the scan files are put into the temporary folder before the
        // engine is created with that folder's path.
        std::filesystem::create_symlink(std::string(ORVIK_LIBRARY_DIR) + "/libumcsession.so",
                                        library.path() + "/libumcsession.so");
        library.copyFromBuild("scan_conf.txt");
        library.copyFromBuild("locations/sample-multiplexes.txt");
        sms_virtual_stick_reset();
        sms_virtual_stick_set_folder(ORVIK_SAMPLE_MULTIPLEX_DIR);
        sms_virtual_stick_set_speed(4);
        umc_probe_set_file_speed(0);
        ContentEngine* engine = ContentEngine::getInstance(library.path().c_str(), data.path().c_str());
        for (Plugin* loaded : engine->getPluginsOfType(Plugin::BROADCAST_PLUGIN))
            plugin = dynamic_cast<BroadcastPlugin*>(loaded);
        ASSERT_NE(plugin, nullptr);
        // Added before init and the scan request, so that no state change they cause is missed.
        plugin->addListener(&states);
        // Gives each test the same starting volume and mute; the mute checks below count on
        // starting unmuted.
        engine->setProperty("system.player_volume", "");
        engine->setProperty("system.player_mute", "false");
        plugin->init(data.path().c_str(), library.path().c_str());
        ASSERT_TRUE(plugin->requestDiscover("Sample multiplexes", true));
        ASSERT_TRUE(waitFor([&] { return states.last == Plugin::PLUGIN_ACTIVE; }, 90000)) << "scanned";
    }
    // Googletest also calls this when SetUp has failed, hence the check for a null plug-in. The
    // control goes first, while the engine it plays through still exists, and the listener is
    // removed before the engine closes. Freeing the instance lets the next test create one with
    // its own folders.
    void TearDown() override
    {
        control.reset();
        processEvents();
        if (plugin)
            plugin->removeListener(&states);
        ContentEngine::getInstance()->close();
        ContentEngine::freeInstance();
        sms_virtual_stick_reset();
        umc_probe_set_file_speed(-1);
    }
    // Looks a scanned service up by its exact name and returns null when the scan did not find it,
    // so callers assert before using it.
    Service* service(const std::string& name)
    {
        for (Service* each : plugin->getServices()) {
            if (each->getName() == name)
                return each;
        }
        return nullptr;
    }

    tvtest::PluginLibrary library{true};
    TempDir data;
    BroadcastPlugin* plugin = nullptr;
    StateLog states;
    // Held by the fixture and not by the test body, so TearDown can destroy it ahead of the engine
    // even after a failed assertion.
    std::unique_ptr<BroadCastPlayerControl> control;
};

TEST_F(BroadcastControlOverTheStick, AServiceStartsInTheWidgetAndStops)
{
    Service* hd = service("Orvik HD");
    ASSERT_NE(hd, nullptr);
    MediaObject object;
    object.init(hd, 0);

    control = std::make_unique<BroadCastPlayerControl>();
    NtfPlayerStatus* notifier = control->getPlayerNotifier();
    // Both spies are connected before play is called, so the first signal cannot slip past them.
    QSignalSpy started(notifier, &NtfPlayerStatus::signal_playbackStarted);
    QSignalSpy status(notifier, &NtfPlayerStatus::signal_playbackStatus);
    PlaybackWidget* widget = control->getWidget();
    widget->resize(640, 360);
    widget->show();
    control->play(&object);
    ASSERT_TRUE(waitFor([&] { return !started.isEmpty(); }, 60000));
    EXPECT_TRUE(started.first().at(0).toBool());
    EXPECT_TRUE(control->isStarted());
    // The session is found by the widget's window id, which ties the picture to this widget and
    // not merely to some running session.
    umc_session* session = sessionShowing(static_cast<uintptr_t>(widget->winId()));
    ASSERT_NE(session, nullptr) << "the picture goes into the widget's window";

    // A live service does not pause.
    control->pause();
    // Lets queued signals arrive first; without this, an empty spy would not show that pausing had
    // no effect.
    processEvents();
    EXPECT_TRUE(status.isEmpty());

    // Passing false flips the mute state here instead of clearing it: from unmuted, the first call
    // mutes and the second unmutes.
    control->mute(false);
    EXPECT_TRUE(control->isMuted());
    control->mute(false);
    EXPECT_FALSE(control->isMuted());

    // Emptied so that the first entry read below belongs to the stop, whose argument is false
    // where the start's was true.
    started.clear();
    control->stop();
    processEvents();
    EXPECT_FALSE(control->isStarted());
    ASSERT_FALSE(started.isEmpty());
    EXPECT_FALSE(started.first().at(0).toBool());
    // Exactly one status is expected over the whole run, so it must come from the stop and not
    // from the earlier pause.
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.first().at(1).toUInt(), 0u);
    EXPECT_EQ(sessionShowing(static_cast<uintptr_t>(widget->winId())), nullptr) << "the player went";

    // Another service plays through a new widget.
    Service* news = service("Orvik Not\xC3\xAD" "cias");
    // The name's literal is split in two because a hex escape takes every hex digit that follows,
    // and the letter c would be read as part of it.
    ASSERT_NE(news, nullptr);
    MediaObject other;
    other.init(news, 0);
    started.clear();
    PlaybackWidget* next = control->getWidget();
    next->resize(320, 180);
    next->show();
    control->play(&other);
    // Looks at the latest signal and requires true, so an entry that reports a stop does not end
    // the wait.
    ASSERT_TRUE(waitFor([&] { return !started.isEmpty() && started.last().at(0).toBool(); }, 60000));
    EXPECT_NE(sessionShowing(static_cast<uintptr_t>(next->winId())), nullptr);
}

// The default theme has a logo for every service of the sample multiplexes,
// where the engine's logo database looks for it.
TEST_F(BroadcastControlOverTheStick, EveryServiceHasALogoInTheDefaultTheme)
{
    // Installed before the first icon is asked for, so that the icons are looked up through the
    // engine.
    EngineLogoLookup::install();
    std::vector<Service*> services = plugin->getServices();
    EXPECT_EQ(services.size(), 6u);
    for (Service* each : services)
        EXPECT_FALSE(SvgTool::getInstance()->getChannelIcon(each, 100, 56).isNull()) << each->getName();
}

} // namespace
