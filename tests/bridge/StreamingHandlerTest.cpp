/*
 * Runs the streaming plug-in handler against a fake plug-in and checks how searches, playback and
 * playlist reports affect one another. A search reaches the plug-in as words and comes back as a
 * playlist object that fills while events are processed; the next search of that kind replaces it,
 * after stopping it if it plays. Updates from the plug-in's thread come out as notifier signals
 * chosen by the playlist's role. The special playlists depend on the plug-in's name, so the
 * fixture can be restarted under another one.
 */
#include "BridgeTestSupport.h"

#include "AbstractPlayerControl.h"
#include "ClipObject.h"
#include "NtfPlayerStatus.h"
#include "NtfStreamingImpl.h"
#include "PlaylistGroup.h"
#include "StreamingPluginHandler.h"

#include <memory>

namespace {

using bridgetest::onEngineThread;
using bridgetest::processEvents;
using bridgetest::waitFor;

// Its clips play and stop as the player control asks.
class PlayingStreamingPlugin : public FakeStreamingPlugin {
public:
    using FakeStreamingPlugin::FakeStreamingPlugin;
    Player* createPlayer(AvContent*, void*, PlayerListener* listener) override { return new bridgetest::ReportingPlayer(listener); }
};

// Starts every test with a plug-in named "YouTube"; a test that needs another name calls start()
// again.
class StreamingHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { start("YouTube"); }
    void TearDown() override { release(); }

    void start(const std::string& name)
    {
        // The old handler has to be gone before plugin is assigned, since that assignment deletes
        // the plug-in the handler was built on. On the first call there is nothing to release.
        release();
        plugin = std::make_unique<PlayingStreamingPlugin>(name);
        handler = std::make_unique<StreamingPluginHandler>(plugin.get(), "data", "lib");
        // The 3 is the plug-in's id, which the playlists later return from getPluginId().
        ASSERT_TRUE(handler->init(3));
        ASSERT_TRUE(handler->start());
        // An unchecked cast: the streaming notifier has to stay the second entry of the list.
        notifier = static_cast<NtfStreamingImpl*>(handler->getNotifiers()->at(1));
    }
    void release()
    {
        // The playlist collection deletes the playlist objects in the program.
        if (handler)
            handler->getPlaylistsPtr()->clearList();
        // The handler goes before the plug-in it holds a pointer to.
        handler.reset();
        plugin.reset();
    }
    // Plays the first clip of the playlist as the controller does.
    void playFirstClip(PlaylistObject* playlist)
    {
        // Clips are fetched after the playlist is created, so it may still be empty here.
        ASSERT_TRUE(waitFor([&] { return playlist->getSize() > 0; }));
        playlist->setCurrentObject(playlist->getObjectAt(0));
        handler->getPlayerControl(nullptr)->play(playlist->getObjectAt(0));
    }

    std::unique_ptr<FakeStreamingPlugin> plugin;
    std::unique_ptr<StreamingPluginHandler> handler;
    NtfStreamingImpl* notifier = nullptr;
};

// QPointer turns null when its object is deleted, which lets the test see when a replaced result
// really goes.
TEST_F(StreamingHandlerTest, SearchReplacesTheLastResult)
{
    // The two special playlists of the plug-in named "YouTube".
    ASSERT_EQ(handler->getPlaylistsWithRole(PlaylistObject::ROLE_LAST_SEARCH).size(), 1);
    ASSERT_EQ(handler->getPlaylistsWithRole(PlaylistObject::ROLE_RELATED_VIDEOS).size(), 1);
    EXPECT_EQ(handler->getPlaylistsWithRole(PlaylistObject::ROLE_LAST_SEARCH)[0]->getPluginId(), 3);

    EXPECT_EQ(notifier->searchClips(QStringList(), PlaylistObject::ROLE_LAST_SEARCH), nullptr);
    QPointer<PlaylistObject> first = notifier->searchClips({"novela das nove", "novela"},
                                                          PlaylistObject::ROLE_LAST_SEARCH);
    ASSERT_NE(first, nullptr);
    // The provider searched with the first keyword and all of them.
    EXPECT_EQ(plugin->searches.back(), "novela das nove");
    EXPECT_EQ(first->role, PlaylistObject::ROLE_LAST_SEARCH);
    EXPECT_EQ(first->getPluginId(), 3);
    // The fetch may or may not have begun by now, so either state is accepted: still pending, or
    // the plug-in already asked for more.
    EXPECT_TRUE(first->isFetchPending() || plugin->made.back()->loadMoreCalls > 0);
    ASSERT_TRUE(waitFor([&] { return first->getSize() == 2; }));
    // An empty keyword list keeps the last result.
    EXPECT_EQ(handler->searchClips({}, PlaylistObject::ROLE_LAST_SEARCH), nullptr);
    EXPECT_EQ(handler->getLastResult(), first);

    QPointer<PlaylistObject> second = notifier->searchClips({"futebol"}, PlaylistObject::ROLE_LAST_SEARCH);
    ASSERT_NE(second, nullptr);
    processEvents();
    EXPECT_TRUE(first.isNull());
    // The third playlist the plug-in made belongs to the first search, as the two special ones
    // came before it.
    EXPECT_FALSE(handler->getPlaylistsPtr()->contains(int(plugin->made[2]->getObjectId())));

    // Refused roles: null, and the last result is gone all the same.
    CriticalLog log;
    // Unlike the empty keyword list above, which leaves the last result alone, a refused role
    // costs it.
    EXPECT_EQ(handler->searchClips({"x"}, PlaylistObject::ROLE_FAVORITES), nullptr);
    EXPECT_TRUE(log.contains("searchClips() - playlist role not applicable"));
    processEvents();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(handler->getLastResult(), nullptr);
}

// A playing last result is stopped before it is deleted, and a playing
// playlist of the searched role is stopped once.
TEST_F(StreamingHandlerTest, PlaybackStopsBeforeItsPlaylistGoes)
{
    QSignalSpy stopped(handler.get(), &StreamingPluginHandler::signal_streamingPlaybackStopped);
    AbstractPlayerControl* player = handler->getPlayerControl(nullptr);
    PlaylistObject* related = handler->getPlaylistsWithRole(PlaylistObject::ROLE_RELATED_VIDEOS)[0];

    QPointer<PlaylistObject> result = handler->searchClips({"novela"}, PlaylistObject::ROLE_LAST_SEARCH);
    ASSERT_NE(result, nullptr);
    playFirstClip(result);
    ASSERT_TRUE(player->isStarted());
    QPointer<PlaylistObject> next = handler->searchClips({"jornal"}, PlaylistObject::ROLE_LAST_SEARCH);
    // Gone as soon as the call returns, without events being processed in between.
    EXPECT_TRUE(result.isNull());
    EXPECT_FALSE(player->isStarted());
    EXPECT_EQ(stopped.count(), 1);

    // A related-video search stops a related playlist that plays, not the search result.
    plugin->made[1]->addClips({new FakeClip(plugin.get(), "related")});
    plugin->clips.push_back(plugin->made[1]->getClips().back());
    playFirstClip(related);
    // Drops the stop counted for the first search, so the 1 expected below belongs to the related
    // search alone.
    stopped.clear();
    // No service is given, so the search word comes from the clip: its title "related" is what the
    // plug-in receives.
    ASSERT_NE(notifier->searchClips(nullptr, related->getObjectAt(0), PlaylistObject::ROLE_RELATED_VIDEOS), nullptr);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(related->getCurrentObject(), nullptr);
    EXPECT_EQ(plugin->searches.back(), "related");
}

TEST_F(StreamingHandlerTest, RelatedSearchWordsAndReports)
{
    CriticalLog log;
    // With neither a service nor an object there is nothing to take a search word from.
    EXPECT_EQ(notifier->searchClips(nullptr, nullptr, PlaylistObject::ROLE_RELATED_VIDEOS), nullptr);
    EXPECT_TRUE(log.contains("NtfStreamingImpl::searchClips() - invalid service"));
    FakeBroadcastPlugin broadcast;
    FakeService service(&broadcast, 1);
    FakeProgram untitled(&broadcast, &service, 0, 10, "");
    MediaObject programme;
    programme.init(&untitled, 0);
    PlaylistObject* related = notifier->searchClips(nullptr, &programme, PlaylistObject::ROLE_RELATED_VIDEOS);
    ASSERT_NE(related, nullptr);
    // The programme has an empty title, yet a search is still made, with this word in its place.
    EXPECT_EQ(plugin->searches.back(), "Orvik");

    // Reports from the plug-in's thread reach the views through the notifier.
    QSignalSpy relatedUpdated(notifier, &NtfStreaming::signal_relatedContentUpdated);
    QSignalSpy resultsUpdated(notifier, &NtfStreaming::signal_searchResultsUpdated);
    // The last playlist made is the one from the related search, so its report has to raise the
    // related signal and not the one for search results.
    onEngineThread([&] { plugin->report(plugin->made.back()); });
    ASSERT_TRUE(waitFor([&] { return relatedUpdated.count() == 1; }));
    EXPECT_EQ(resultsUpdated.count(), 0);
    EXPECT_FALSE(related->isFetchPending());

    // Made by the test and not known to the handler, so its report is logged instead of passed on.
    FakePlaylist stranger(plugin.get());
    onEngineThread([&] { plugin->report(&stranger); });
    EXPECT_TRUE(log.contains("notifyPlaylistUpdate() - unknown media object"));

    // After quit: plug-in reports are dropped quietly, playlist reports are logged.
    handler->quit();
    // The report of the stranger has already logged "unknown media object"; without clearing, the
    // count of 0 below would fail.
    log.clear();
    onEngineThread([&] { plugin->report(plugin->made.back()); });
    handler->notifyPlaylistUpdated(&stranger);
    handler->updateCePlaylists();
    EXPECT_EQ(log.count("unknown media object"), 0);
    EXPECT_TRUE(log.contains("notifyPlaylistUpdated() - playlist update callback received while handler not active!"));
    EXPECT_TRUE(log.contains("updateCePlaylists() - playlist update callback received while handler not active!"));
}

TEST_F(StreamingHandlerTest, OnlyTheNamedPluginHasSpecialPlaylists)
{
    // Replaces the "YouTube" handler from SetUp().
    start("Clips");
    EXPECT_EQ(handler->getPlaylistsPtr()->getSize(), 0);
    EXPECT_TRUE(plugin->searches.empty());
    // Engine playlists handed in are listened to until the handler stops listening.
    auto* favourites = new FakePlaylist(plugin.get(), 0, "ce_playlist_favorite");
    plugin->made.push_back(favourites);
    auto* object = new PlaylistObject();
    object->init(favourites, -1);
    object->role = PlaylistObject::ROLE_FAVORITES;
    // The object joins the handler's playlist collection, which deletes it in release(), so the
    // test does not.
    handler->addPlaylist(object);
    EXPECT_EQ(handler->getPlaylistsWithRole(PlaylistObject::ROLE_FAVORITES).size(), 1);
    auto* clip = new FakeClip(plugin.get(), "kept");
    plugin->clips.push_back(clip);
    // Added on the engine's side after the playlist was handed in. That the object grows to 1
    // shows the handler is listening.
    favourites->addClip(clip);
    ASSERT_TRUE(waitFor([&] { return object->getSize() == 1; }));
    // Ends the listening while the handler and both playlists still exist; TearDown() takes them
    // apart right after.
    handler->stopListeningCePlaylistUpdates();
}

} // namespace
