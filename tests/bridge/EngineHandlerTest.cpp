#include "BridgeTestSupport.h"

#include "AbstractPluginCfgObject.h"
#include "BroadCastPluginHandler.h"
#include "BuildInfo.h"
#include "CeHandler.h"
#include "ClipObject.h"
#include "ContentEngine.h"
#include "FFService.h"
#include "FFServices.h"
#include "InputPluginHandler.h"
#include "NtfBroadcastFindImpl.h"
#include "NtfReminder.h"
#include "NtfSettingsImpl.h"
#include "NtfUpdateImpl.h"
#include "NtfWifiReceiverImpl.h"
#include "PlaylistGroup.h"
#include "PlaylistGroupCollection.h"
#include "RecorderHandler.h"
#include "SocialMediaPluginHandler.h"
#include "StreamingPluginHandler.h"
#include "UIOptionGroup.h"
#include "UIOptionGroupHandler.h"

#include <memory>

namespace {

using bridgetest::processEvents;
using bridgetest::waitFor;

QStringList configurationNames(CeHandler& handler)
{
    QStringList names;
    for (AbstractPluginCfgObject* configuration : *handler.getPluginConfigurations())
        names.append(QStringLiteral("%1:%2").arg(configuration->getName()).arg(configuration->getPluginType()));
    return names;
}

// The engine loads the plug-ins the test queues, in queue order.
class EngineHandlerTest : public ::testing::Test {
protected:
    void load(const std::vector<Plugin*>& plugins, const char* name)
    {
        bridgetest::queuePlugins(plugins);
        bridgetest::preparePluginDirectories(QString::fromLatin1(name));
        handler = std::make_unique<CeHandler>();
        ASSERT_TRUE(handler->initialize({}));
        ASSERT_TRUE(handler->loadPlugins());
        ASSERT_EQ(ContentEngine::getInstance()->getPlugins().size(), plugins.size());
    }
    void TearDown() override
    {
        if (handler && !handler->isClosing())
            handler->quit();
        handler.reset();
    }

    FakeGenericPlugin generic;
    FakeBroadcastPlugin broadcast;
    FakeRecorder recorder{&broadcast};
    FakeStreamingPlugin streaming{"Clips"};
    FakeSocialPlugin social;
    FakeInputPlugin remote{"remote"};
    FakeInputPlugin pad{"pad"};
    std::unique_ptr<CeHandler> handler;
};

TEST_F(EngineHandlerTest, WithoutPlugins)
{
    load({}, "none");
    ASSERT_EQ(handler->getContent()->size(), 2);
    EXPECT_EQ(handler->getContent()->at(0)->getType(), MediaObject::OBJECT_TYPE_SERVICE_GROUP);
    EXPECT_EQ(handler->getContent()->at(1)->getType(), MediaObject::OBJECT_TYPE_PLAYLIST_GROUP);
    EXPECT_EQ(configurationNames(*handler), (QStringList{"CeHandler:6", "Updater:6", "settingsCfgObject:6"}));
    EXPECT_EQ(handler->getPluginState(Plugin::BROADCAST_PLUGIN), Plugin::PLUGIN_OFFLINE);
    EXPECT_EQ(handler->getPluginState(Plugin::STREAMING_PLUGIN), Plugin::PLUGIN_FAILED);
    EXPECT_EQ(handler->getRecorderHandler(), nullptr);
    // The release line names the version and the build day.
    EXPECT_TRUE(handler->versionString.contains(BuildInfo::version()));
    EXPECT_TRUE(handler->versionString.contains(QString::number(BuildInfo::buildDate().year())));
    // The application notifiers, in order.
    AbstractPluginCfgObject* own = handler->getPluginConfigurations()->at(0);
    ASSERT_EQ(own->getNotifiers()->size(), 2);
    EXPECT_EQ(own->getNotifiers()->at(0)->getType(), AbstractNotifier::NOTIFIER_REMINDER);
    EXPECT_EQ(own->getNotifiers()->at(1)->getType(), AbstractNotifier::NOTIFIER_BROADCAST_FIND);
    auto* settings = static_cast<NtfSettingsImpl*>(
        handler->getPluginConfigurations()->at(2)->getNotifier(AbstractNotifier::NOTIFIER_SETTINGS));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getOptionGroupHandler(), handler->getOptionGroupHandler());
    EXPECT_FALSE(settings->version.isEmpty());

    QSignalSpy stopped(handler.get(), &CeHandler::signal_stop);
    EXPECT_TRUE(handler->discover(""));
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_TRUE(handler->isDiscovering());
    EXPECT_TRUE(handler->discoverCancel());
    EXPECT_FALSE(handler->isDiscovering());
    // Loading without an engine fails and says so.
    CriticalLog log;
    CeHandler bare;
    EXPECT_FALSE(bare.loadPlugins());
    EXPECT_TRUE(log.contains("No content Engine loaded. Run CeHandler::initialize first!"));
}

TEST_F(EngineHandlerTest, ListsFollowThePluginOrder)
{
    broadcast.recorder = &recorder;
    load({&generic, &broadcast, &streaming, &social, &remote, &pad}, "lists");

    // One handler per plug-in of a known kind; the input plug-ins share one.
    const QList<AbstractPluginHandler*>& handlers = handler->getHandlers();
    ASSERT_EQ(handlers.size(), 5);
    EXPECT_EQ(handlers[0]->getPluginId(), 1);
    EXPECT_EQ(handlers[0]->getPluginPtr(), &broadcast);
    EXPECT_EQ(handlers[1], handler->getStreamingHandler());
    EXPECT_EQ(handlers[2], handler->getSocialMediaHandlers().value(0));
    EXPECT_EQ(handlers[3], handler->getInputHandler());
    EXPECT_EQ(handlers[4], handler->getInputHandler());
    EXPECT_EQ(handler->getInputHandler()->getPlugins().size(), 2u);

    EXPECT_EQ(configurationNames(*handler),
              (QStringList{"CeHandler:6", "Broadcast Plugin:1", "Clips:2", "Friends:3", "remote:4", "pad:4",
                           "Updater:6", "settingsCfgObject:6"}));
    AbstractPluginCfgObject* broadcastConfiguration = handler->getPluginConfigurations()->at(1);
    EXPECT_EQ(broadcastConfiguration->getPluginId(), QStringLiteral("BC_PLUGIN"));
    EXPECT_NE(broadcastConfiguration->getNotifier(AbstractNotifier::NOTIFIER_RECORDER), nullptr);
    EXPECT_NE(broadcastConfiguration->getNotifier(AbstractNotifier::NOTIFIER_SCAN), nullptr);

    RecorderHandler* recorderHandler = handler->getRecorderHandler();
    ASSERT_NE(recorderHandler, nullptr);
    ASSERT_EQ(handler->getContent()->size(), 4);
    EXPECT_EQ(handler->getContent()->at(2), recorderHandler->getRecordingsPtr());
    EXPECT_EQ(handler->getContent()->at(3), recorderHandler->getSchedulingsPtr());

    // The built-in favourites and, with a social-media plug-in, the recommended playlist.
    PlaylistGroup* streamingGroup = handler->getStreamingHandler()->getPlaylistsPtr();
    ASSERT_EQ(streamingGroup->getPlaylistsWithRole(PlaylistObject::ROLE_FAVORITES).size(), 1);
    EXPECT_EQ(streamingGroup->getPlaylistsWithRole(PlaylistObject::ROLE_FAVORITES)[0], handler->getFavoritesPlaylist());
    EXPECT_FALSE(handler->getFavoritesPlaylist()->moreContentEnabled);
    EXPECT_EQ(streamingGroup->getPlaylistsWithRole(PlaylistObject::ROLE_PLAYLIST_ORDER).size(), 1);
    EXPECT_TRUE(handler->getPlaylistCollection()->contains(handler->getFavoritesPlaylist()->getId()));
    // The favourite icon is set once the queued logo request ran.
    ASSERT_TRUE(waitFor([&] { return !handler->getFavoritesPlaylist()->getDefaultLogo().isNull(); }));

    // The engine's option groups are wrapped once each.
    QStringList groups;
    for (UIOptionGroup* group : handler->getOptionGroupHandler()->getGroups())
        groups.append(group->getId());
    EXPECT_EQ(groups, (QStringList{"ContentEngine"}));
}

// Every media object carries the engine's plug-in index, and the player
// control is found by it, also after a plug-in that got no handler.
TEST_F(EngineHandlerTest, PlayerControlByThePluginIndex)
{
    broadcast.recorder = &recorder;
    FakeService one(&broadcast, 1, AvContent::STREAM_TYPE_VIDEO, "Um");
    FakeService two(&broadcast, 2, AvContent::STREAM_TYPE_VIDEO, "Dois");
    broadcast.services = {&one, &two};
    load({&generic, &broadcast, &streaming, &social}, "players");
    auto* broadcastHandler = handler->getBroadcastHandlers().value(0);
    ASSERT_NE(broadcastHandler, nullptr);
    AbstractPlayerControl* live = broadcastHandler->getPlayerControl(nullptr);
    AbstractPlayerControl* clips = handler->getStreamingHandler()->getPlayerControl(nullptr);

    broadcast.setState(Plugin::PLUGIN_ACTIVE);
    FFServices* services = handler->getServicesGroup();
    ASSERT_TRUE(waitFor([&] { return services->getSize() == 2; }));
    MediaObject* channel = services->getObjectAt(0);
    EXPECT_EQ(channel->getPluginId(), 1);
    EXPECT_EQ(handler->getPlayerControl(channel), live);

    // The recorder's time-shift clip is played by the broadcast control, not
    // by the streaming handler that follows it in the handler list.
    ClipObject* buffer = handler->getRecorderHandler()->timeshift(channel);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getPluginId(), 1);
    EXPECT_EQ(handler->getPlayerControl(buffer), live);

    struct Case {
        const char* name;
        int pluginId;
        AvContent* content;
        AbstractPlayerControl* expected;
    };
    FakeClip clip(&streaming, "clip");
    FakeRecording recording(&broadcast, &one, 0);
    const Case cases[] = {
        {"unknown id, service", 5, &one, live},
        {"unknown id, recording", 7, &recording, live},
        {"unknown id, clip", 5, &clip, clips},
        {"unknown id, no content", 5, nullptr, nullptr},
        {"generic plug-in without handler", 0, &one, live},
        {"social-media plug-in: no fallback", 3, &one, nullptr},
        {"streaming plug-in", 2, &one, clips},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaObject object;
        if (c.content)
            object.init(c.content, c.pluginId);
        object.setPluginId(c.pluginId);
        EXPECT_EQ(handler->getPlayerControl(&object), c.expected);
    }
    EXPECT_EQ(handler->getPlayerControl(nullptr), nullptr);

    // The last shown service goes through the engine.
    handler->setLastShownService(channel);
    EXPECT_EQ(handler->getLastShownService(), &one);
    // Only a service object is remembered.
    handler->setLastShownService(buffer);
    EXPECT_EQ(handler->getLastShownService(), &one);
    handler->getRecorderHandler()->stopTimeShifting();
}

TEST_F(EngineHandlerTest, EngineCallbacksOnTheGuiThread)
{
    FakeService one(&broadcast, 1);
    broadcast.services = {&one};
    load({&broadcast}, "callbacks");
    QSignalSpy content(handler.get(), &CeHandler::signal_pluginContentUpdated);
    QSignalSpy noDb(handler.get(), &CeHandler::signal_pluginActiveNoDB);
    FFServices* services = handler->getServicesGroup();

    bridgetest::onEngineThread([&] { broadcast.setState(Plugin::PLUGIN_ACTIVE_NO_DB); });
    ASSERT_TRUE(waitFor([&] { return noDb.count() == 1; }));
    EXPECT_EQ(handler->getPluginState(Plugin::BROADCAST_PLUGIN), Plugin::PLUGIN_ACTIVE_NO_DB);

    bridgetest::onEngineThread([&] { broadcast.setState(Plugin::PLUGIN_ACTIVE); });
    ASSERT_TRUE(waitFor([&] { return services->getSize() == 1; }));
    EXPECT_EQ(content.count(), 1);
    // The same count again raises nothing.
    bridgetest::onEngineThread([&] { broadcast.sendNotifyServiceUpdate(&broadcast, &broadcast.services); });
    processEvents();
    EXPECT_EQ(content.count(), 1);

    // While a scan starts or runs, service updates are dropped; clearing the
    // channel model is itself a content update.
    QSignalSpy stopped(handler.get(), &CeHandler::signal_stop);
    EXPECT_TRUE(handler->discover(""));
    EXPECT_EQ(broadcast.discoverRequests, 1);
    EXPECT_EQ(services->getSize(), 0);
    EXPECT_EQ(content.count(), 2);
    FakeService two(&broadcast, 2);
    broadcast.services = {&one, &two};
    EXPECT_TRUE(handler->getServices().empty());
    handler->slot_notifyServiceUpdate(&broadcast, &broadcast.services);
    processEvents();
    EXPECT_EQ(services->getSize(), 0);
    // The active state after the scan refills it.
    bridgetest::onEngineThread([&] { broadcast.setState(Plugin::PLUGIN_ACTIVE); });
    ASSERT_TRUE(waitFor([&] { return services->getSize() == 2; }));
    EXPECT_FALSE(handler->isDiscovering());
    EXPECT_EQ(content.count(), 3);

    // A reminder reaches the reminder notifier as the channel model's object.
    QSignalSpy reminded(handler->getReminderNotifier(), &NtfReminder::signal_reminderEvent);
    handler->slot_notifyReminder(&broadcast, &one);
    ASSERT_EQ(reminded.count(), 1);
    EXPECT_EQ(reminded.at(0).at(0).value<MediaObject*>()->getAvContent(), &one);
    // A programme the channel model does not hold yet (a reminder armed
    // again at a start) still comes, with its title.
    FakeProgram film(&broadcast, &two, std::time(nullptr) + 300, std::time(nullptr) + 3600, "Filme");
    QString title;
    QObject::connect(handler->getReminderNotifier(), &NtfReminder::signal_reminderEvent,
            [&title](MediaObject* object) { title = object->getTitle(); });
    handler->slot_notifyReminder(&broadcast, &film);
    EXPECT_EQ(reminded.count(), 2);
    EXPECT_EQ(title, QStringLiteral("Filme"));

    // A search text is one search word.
    auto* find = static_cast<NtfBroadcastFindImpl*>(
        handler->getPluginConfigurations()->at(0)->getNotifier(AbstractNotifier::NOTIFIER_BROADCAST_FIND));
    QSignalSpy found(find, &NtfBroadcastFind::signal_programsFound);
    find->slot_findPrograms(QStringList({"jornal", "nacional"}).join(' '));
    EXPECT_EQ(broadcast.searchedWords, (std::vector<std::string>{"jornal nacional"}));
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(1).toString(), QStringLiteral("jornal nacional"));

    // After quit every callback is dropped.
    handler->quit();
    handler->slot_notifyReminder(&broadcast, &one);
    EXPECT_EQ(reminded.count(), 2);
    find->slot_findPrograms(QStringLiteral("jornal"));
    EXPECT_TRUE(found.at(1).at(0).value<QList<FFProgram*>>().isEmpty());
}

TEST_F(EngineHandlerTest, FailingPluginsAreLeftOut)
{
    broadcast.initResult = false;
    streaming.initResult = false;
    social.initResult = false;
    pad.initResult = false;
    load({&broadcast, &streaming, &social, &remote, &pad}, "failing");
    EXPECT_TRUE(handler->getBroadcastHandlers().isEmpty());
    EXPECT_EQ(handler->getStreamingHandler(), nullptr);
    EXPECT_TRUE(handler->getSocialMediaHandlers().isEmpty());
    // The input handler made for the first plug-in stays after the second failed.
    ASSERT_NE(handler->getInputHandler(), nullptr);
    EXPECT_EQ(configurationNames(*handler),
              (QStringList{"CeHandler:6", "remote:4", "Updater:6", "settingsCfgObject:6"}));
    EXPECT_EQ(social.listeners().size(), 0u);
}

// A Wi-Fi receiver whose control opens only when the plug-in becomes
// active: its notifier reaches the broadcast configuration object that the
// views read, as the first receiver notifier there, the configurations are
// handed out again, and it leaves the object before it is deleted.
TEST_F(EngineHandlerTest, WifiNotifierPublishedLaterReachesTheConfiguration)
{
    bridgetest::FakeWifiDevice wifi;
    ASSERT_NE(wifi.device(), nullptr);
    load({&broadcast}, "wifi-later");
    AbstractPluginCfgObject* configuration = handler->getPluginConfigurations()->at(1);
    ASSERT_EQ(configuration->getPluginType(), AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST);
    EXPECT_EQ(configuration->getNotifier(AbstractNotifier::NOTIFIER_RECEIVER), nullptr);

    QSignalSpy updated(handler.get(), &CeHandler::signal_configurationsUpdated);
    broadcast.devices = {wifi.device()};
    bridgetest::onEngineThread([&] { broadcast.setState(Plugin::PLUGIN_ACTIVE); });
    ASSERT_TRUE(waitFor([&] { return updated.count() > 0; }));
    AbstractNotifier* receiver = configuration->getNotifier(AbstractNotifier::NOTIFIER_RECEIVER);
    EXPECT_NE(dynamic_cast<NtfWifiReceiverImpl*>(receiver), nullptr);
    // The handler's own notifiers keep their order, the recorder's none here.
    const QList<AbstractNotifier*> published = *handler->getHandlers().at(0)->getNotifiers();
    EXPECT_EQ(*configuration->getNotifiers(), published);

    handler->quit();
    EXPECT_FALSE(configuration->getNotifiers()->contains(receiver));
    handler.reset();
}

} // namespace
