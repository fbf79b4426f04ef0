#include "BridgeTestSupport.h"

#include "AbstractPlayerControl.h"
#include "BroadCastPluginHandler.h"
#include "Device.h"
#include "MediaObject.h"
#include "NtfBroadcastStatistics.h"
#include "NtfReceiver.h"
#include "NtfScan.h"
#include "PlaylistGroup.h"
#include "RecorderHandler.h"
#include "ruda_mem.h"
#include "velk_fake_device.h"

#include <memory>

namespace {

using bridgetest::onEngineThread;
using bridgetest::processEvents;

struct ScanReport {
    bool finished;
    bool successful;
    quint32 progress;
    quint32 channelCount;
    quint32 frequency;
    QStringList names;
};

// A player that counts the live ones of its plug-in.
class CountedPlayer : public bridgetest::ReportingPlayer {
public:
    CountedPlayer(PlayerListener* listener, int* live) : ReportingPlayer(listener), _live(live) { ++*_live; }
    ~CountedPlayer() override { --*_live; }

private:
    int* _live;
};

class PlayingPlugin : public FakeBroadcastPlugin {
public:
    Player* createPlayer(AvContent*, void*, PlayerListener* listener) override
    {
        return new CountedPlayer(listener, &players);
    }
    int players = 0;
};

class BroadcastHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler = std::make_unique<BroadCastPluginHandler>(&plugin, QByteArray("data"), QByteArray("lib"));
        ASSERT_TRUE(handler->init(0));
        auto* scan = static_cast<NtfScan*>(handler->getNotifiers()->at(0));
        QObject::connect(scan, &NtfScan::signal_scanStatusUpdate, &receiver,
                         [this](bool finished, bool successful, quint32 progress, quint32 count, quint32 frequency,
                                QStringList names) {
                             reports.push_back({finished, successful, progress, count, frequency, names});
                         });
    }
    void TearDown() override
    {
        handler.reset();
        processEvents();
    }

    // The plug-in reports as its own threads do.
    void setState(Plugin::PluginState state)
    {
        onEngineThread([&] { plugin.setState(state); });
    }
    void report(unsigned int progress, unsigned int found, std::vector<std::string> names, bool finished = false,
                bool successful = true)
    {
        onEngineThread([&] { plugin.sendNotifyDiscover(&plugin, finished, successful, progress, 557000, found, names); });
    }
    NtfBroadcastStatistics* statistics() { return static_cast<NtfBroadcastStatistics*>(handler->getNotifiers()->at(1)); }

    FakeBroadcastPlugin plugin;
    std::unique_ptr<BroadCastPluginHandler> handler;
    QObject receiver;
    std::vector<ScanReport> reports;
};

// Found counts add up over the scan; a new scan starts again at 0.
TEST_F(BroadcastHandlerTest, ScanProgressFromTheEngineThread)
{
    ASSERT_TRUE(handler->start());
    QSignalSpy started(static_cast<NtfScan*>(handler->getNotifiers()->at(0)), &NtfScan::signal_scanningStarted);
    EXPECT_TRUE(handler->discover("Brasil"));
    EXPECT_EQ(plugin.requestedLocation, "Brasil");
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(handler->isDiscovering());

    setState(Plugin::PLUGIN_DISCOVERING);
    report(10, 3, {"TV Um", "Canal Ç"});
    report(40, 5, {"Rede"});
    report(70, 0, {});
    report(100, 0, {}, true, true);
    EXPECT_TRUE(reports.empty());
    processEvents();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].channelCount, 3u);
    EXPECT_EQ(reports[0].names, (QStringList{"TV Um", QString::fromUtf8("Canal Ç")}));
    EXPECT_EQ(reports[0].frequency, 557000u);
    EXPECT_EQ(reports[1].channelCount, 8u);
    EXPECT_EQ(reports[2].channelCount, 8u);
    EXPECT_TRUE(reports[3].finished);
    EXPECT_FALSE(handler->isDiscovering());

    handler->discover("Brasil");
    report(20, 2, {"Nova"});
    processEvents();
    EXPECT_EQ(reports.back().channelCount, 2u);
}

TEST_F(BroadcastHandlerTest, IncrementalScanSetting)
{
    struct Case {
        const char* properties;
        bool fullScan;
    } cases[] = {
        {"", true},
        {"int:use_incremental_scan:0\n", true},
        {"int:use_incremental_scan:1\n", false},
        {"int:use_incremental_scan:2\n", true},
    };
    for (const Case& c : cases) {
        bridgetest::useGeneralProperties(QString::fromLatin1(c.properties));
        FakeBroadcastPlugin other;
        BroadCastPluginHandler scanner(&other, "data", "lib");
        scanner.init(0);
        scanner.start();
        scanner.discover("");
        EXPECT_EQ(other.requestedFullScan, c.fullScan) << c.properties;
    }
    bridgetest::restoreTheme();
}

TEST_F(BroadcastHandlerTest, WithoutAPluginScansAnswerFalseAndStillSignal)
{
    BroadCastPluginHandler empty(nullptr, "data", "lib");
    EXPECT_FALSE(empty.init(0));
    auto* scan = static_cast<NtfScan*>(empty.getNotifiers()->at(0));
    QSignalSpy started(scan, &NtfScan::signal_scanningStarted);
    QSignalSpy stopped(scan, &NtfScan::signal_scanningStopped);
    EXPECT_FALSE(empty.discover("Brasil"));
    EXPECT_FALSE(empty.isDiscovering());
    EXPECT_FALSE(empty.discoverCancel());
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(empty.getPluginState(), 0);
    EXPECT_TRUE(empty.getCountriesAndFlags().isEmpty());
}

// A report at 100 % ends the scan in the GUI thread even when not finished.
TEST_F(BroadcastHandlerTest, FullProgressEndsDiscovering)
{
    handler->start();
    handler->discover("Brasil");
    handler->slot_notifyDiscoverQT(&plugin, false, true, 100, 4, 0, {});
    EXPECT_FALSE(handler->isDiscovering());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].progress, 100u);
}

TEST_F(BroadcastHandlerTest, StatesReachTheStatisticsNotifierAndTheEngineHandler)
{
    handler->start();
    QList<int> relayed;
    QObject::connect(handler.get(), &BroadCastPluginHandler::signal_notifyPluginStateChanged, &receiver,
                     [&](Plugin*, int, int newState) { relayed.append(newState); });
    QList<int> statuses;
    QObject::connect(statistics(), &NtfBroadcastStatistics::signal_pluginStatusChange, &receiver,
                     [&](int status) { statuses.append(status); });

    setState(Plugin::PLUGIN_ACTIVE_NO_DB);
    setState(Plugin::PLUGIN_DISCOVERING);
    processEvents();
    EXPECT_EQ(relayed, (QList<int>{5, 4}));
    EXPECT_EQ(statuses, QList<int>{5});
    EXPECT_EQ(statistics()->getPluginStatus(), 5);

    // After quit nothing but the player notice goes on.
    handler->quit();
    setState(Plugin::PLUGIN_OFFLINE);
    processEvents();
    EXPECT_EQ(relayed.size(), 2);
    EXPECT_EQ(statistics()->getPluginStatus(), 5);
}

// Between a scan request and its first report, content callbacks are dropped;
// the programme vector, a temporary of the plug-in, never travels.
TEST_F(BroadcastHandlerTest, ContentCallbacksDuringAScanAreDropped)
{
    handler->start();
    FakeService service(&plugin, 1);
    plugin.services = {&service};
    int serviceUpdates = 0;
    QList<TdProgramsList*> programLists;
    QObject::connect(handler.get(), &BroadCastPluginHandler::signal_notifyServiceUpdate, &receiver,
                     [&](Plugin*, std::vector<Service*>*) { ++serviceUpdates; });
    QObject::connect(handler.get(), &BroadCastPluginHandler::signal_notifyProgramUpdate, &receiver,
                     [&](Plugin*, Service*, TdProgramsList* list) { programLists.append(list); });
    auto sendContent = [&] {
        onEngineThread([&] {
            std::vector<Service*> services = plugin.services;
            plugin.sendNotifyServiceUpdate(&plugin, &services);
            auto* programs = new std::vector<Program*>();
            plugin.sendNotifyProgramUpdate(&plugin, &service, programs);
            delete programs;
        });
    };

    setState(Plugin::PLUGIN_ACTIVE);
    handler->discover("Brasil");
    sendContent();
    processEvents();
    EXPECT_EQ(serviceUpdates, 0);

    setState(Plugin::PLUGIN_DISCOVERING);
    report(30, 1, {"Um"});
    setState(Plugin::PLUGIN_ACTIVE);
    sendContent();
    processEvents();
    EXPECT_EQ(serviceUpdates, 1);
    ASSERT_EQ(programLists.size(), 1);
    EXPECT_EQ(programLists[0], nullptr);
}

TEST_F(BroadcastHandlerTest, NotifierOrderPlayerControlAndCountries)
{
    plugin.countries = {{"Brasil", "flag_br.png"}, {"Chile", "flag_cl.png"}};
    handler->start();
    QList<AbstractNotifier*>* notifiers = handler->getNotifiers();
    ASSERT_EQ(notifiers->size(), 3);
    EXPECT_EQ(notifiers->at(0)->getType(), AbstractNotifier::NOTIFIER_SCAN);
    EXPECT_EQ(notifiers->at(1)->getType(), AbstractNotifier::NOTIFIER_BROADCAST_STATISTICS);
    EXPECT_EQ(notifiers->at(2)->getType(), AbstractNotifier::NOTIFIER_PLAYER_STATUS);
    FakeService service(&plugin, 1);
    EXPECT_NE(handler->getPlayerControl(nullptr), nullptr);
    EXPECT_EQ(handler->getPlayerControl(&service), handler->getPlayerControl(nullptr));
    EXPECT_EQ(handler->getCountriesAndFlags().value("Chile"), QStringLiteral("flag_cl.png"));
    EXPECT_EQ(handler->getRecorderHandler(), nullptr);
}

// The engine closes the plug-in, and with it the content that plays, right
// after the handler's quit: the player is gone by then.
TEST_F(BroadcastHandlerTest, QuitEndsThePlayerWhileThePluginLives)
{
    PlayingPlugin playing;
    BroadCastPluginHandler own(&playing, QByteArray("data"), QByteArray("lib"));
    ASSERT_TRUE(own.init(0));
    ASSERT_TRUE(own.start());
    FakeService service(&playing, 1);
    MediaObject object;
    ASSERT_TRUE(object.init(&service, 0));
    own.getPlayerControl(&service)->play(&object);
    ASSERT_EQ(playing.players, 1);

    own.quit();
    EXPECT_EQ(playing.players, 0);
}

// Becoming active reloads the recorder's playlists in the GUI thread.
TEST_F(BroadcastHandlerTest, ActivePluginReloadsTheRecorder)
{
    FakeRecorder recorder(&plugin);
    FakePlaylist today(&plugin, 1, "recordings.playlist.today");
    plugin.recorder = &recorder;
    ASSERT_TRUE(handler->start());
    ASSERT_NE(handler->getRecorderHandler(), nullptr);
    EXPECT_EQ(recorder.initCalls, 1);
    PlaylistGroup* recordings = handler->getRecorderHandler()->getRecordingsPtr();
    EXPECT_FALSE(recordings->updateList());

    recorder.recordingPlaylists = {&today};
    setState(Plugin::PLUGIN_ACTIVE);
    processEvents();
    EXPECT_TRUE(recordings->updateList());
    EXPECT_EQ(recordings->getSize(), 1);
    recordings->clearList();
    handler.reset();
}

// Needs the engine's device controls: skipped while they are the smallest
// bodies, it runs once they are merged.
TEST_F(BroadcastHandlerTest, ReceiverControlOpensOnTheFirstDeviceOnly)
{
    velk_fake_device_clear();
    const uint32_t receiverRequests = (1u << 11) | (1u << 12) | (1u << 13);
    const int firstId = velk_fake_device_add("first", receiverRequests);
    const int secondId = velk_fake_device_add("second", receiverRequests);
    velk_device* records = nullptr;
    int count = 0;
    ASSERT_EQ(velk_device_get(nullptr, &records, &count), 0);
    ASSERT_EQ(count, 2);
    {
        Device first(&records[0]);
        Device second(&records[1]);
        plugin.devices = {&first, &second};
        handler->start();
        ASSERT_NE(handler->getReceiverControl(), nullptr);
        EXPECT_EQ(velk_fake_device_last_request(firstId, 11, nullptr, 0), 1);
        EXPECT_EQ(velk_fake_device_last_request(secondId, 11, nullptr, 0), 0);
        auto* receiverNotifier = static_cast<NtfReceiver*>(handler->getNotifiers()->last());
        EXPECT_EQ(receiverNotifier->getType(), AbstractNotifier::NOTIFIER_RECEIVER);
        EXPECT_TRUE(bridgetest::waitFor([&] { return !receiverNotifier->getReceiverName().isEmpty(); }));
        handler.reset();
    }
    ruda_mem_free(records);
    velk_fake_device_clear();
}

} // namespace
