/*
 * Follows clips from an engine playlist into the PlaylistObject that mirrors it for the GUI, and
 * playlists into their group and the collection of groups. An engine change queues a fill, and the
 * clip objects appear when processEvents() runs it, so the tests call that between a change and
 * the checks on it. The role of a playlist decides its order and whether clips that left the
 * engine are dropped. The fixture owns the engine clips and recordings, which therefore outlive
 * the playlists declared in a test body.
 */
#include "BridgeTestSupport.h"

#include "ClipObject.h"
#include "PlaylistGroup.h"
#include "PlaylistGroupCollection.h"
#include "PlaylistObject.h"

#include <QPointer>

#include <memory>

namespace {

using bridgetest::processEvents;

class PlaylistModelTest : public ::testing::Test {
protected:
    // The playlists are handed bare pointers, so the clip is kept here until the fixture ends.
    FakeClip* clip(std::string title = "")
    {
        clips.push_back(std::make_unique<FakeClip>(&plugin, title));
        return clips.back().get();
    }
    // The null stands where a service could be given; ordering needs only the start time.
    FakeRecording* recording(std::time_t start)
    {
        recordings.push_back(std::make_unique<FakeRecording>(&plugin, nullptr, start));
        return recordings.back().get();
    }
    std::vector<QString> titles(PlaylistObject& playlist)
    {
        std::vector<QString> result;
        for (int i = 0; i < playlist.getSize(); ++i)
            result.push_back(playlist.getObjectAt(i)->getTitle());
        return result;
    }
    std::vector<std::time_t> starts(PlaylistObject& playlist)
    {
        std::vector<std::time_t> result;
        for (int i = 0; i < playlist.getSize(); ++i)
            result.push_back(playlist.getObjectAt(i)->getStartDateTime().toSecsSinceEpoch());
        return result;
    }

    // Declared first, so it is destroyed after the clips and recordings that were given its
    // address.
    FakeBroadcastPlugin plugin;
    std::vector<std::unique_ptr<FakeClip>> clips;
    std::vector<std::unique_ptr<FakeRecording>> recordings;
};

// Recordings list latest first, timers earliest first.
TEST_F(PlaylistModelTest, SortedRolesOrderByStart)
{
    const std::time_t base = 1700000000;
    for (PlaylistObject::PlaylistRole role : {PlaylistObject::ROLE_SORTED_DESCENDING, PlaylistObject::ROLE_SORTED_ASCENDING}) {
        FakePlaylist engine(&plugin);
        PlaylistObject playlist;
        ASSERT_TRUE(playlist.init(&engine, 0));
        // Has to be set before the fill runs, since the role decides where each clip is placed.
        playlist.role = role;
        // 10, 12, 11 is sorted neither way, so both roles have to move something: the results are
        // 12, 11, 10 and 10, 11, 12.
        for (int hour : {10, 12, 11})
            engine.addClip(recording(base + hour * 3600));
        processEvents();
        const std::vector<std::time_t> expected =
            role == PlaylistObject::ROLE_SORTED_DESCENDING
                ? std::vector<std::time_t>{base + 12 * 3600, base + 11 * 3600, base + 10 * 3600}
                : std::vector<std::time_t>{base + 10 * 3600, base + 11 * 3600, base + 12 * 3600};
        EXPECT_EQ(starts(playlist), expected) << role;
        playlist.clearList();
    }
}

// The engine's change arrives on its thread; the clip objects are made in
// the GUI thread when the queued fill runs.
TEST_F(PlaylistModelTest, EngineThreadUpdateBecomesGuiThreadFill)
{
    FakePlaylist engine(&plugin);
    PlaylistObject playlist;
    // The 4 is the plug-in id, which the clip objects made by the fill take over.
    playlist.init(&engine, 4);
    playlist.role = PlaylistObject::ROLE_PLAYLIST_ORDER;
    FakeClip* first = clip("first");
    FakeClip* second = clip("second");
    bridgetest::onEngineThread([&] { engine.addClips({first, second}); });
    // The engine call has already returned, yet the mirror stays empty until this thread processes
    // its events.
    EXPECT_EQ(playlist.getSize(), 0);
    processEvents();
    ASSERT_EQ(playlist.getSize(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(playlist.getObjectAt(i)->thread(), QThread::currentThread());
        EXPECT_EQ(playlist.getObjectAt(i)->getPluginId(), 4);
    }

    // Playlist order: a clip the engine puts first goes to the top.
    FakeClip* top = clip("top");
    // The notice follows the insertion, so the queued fill finds the clip already at the front.
    bridgetest::onEngineThread([&] { engine.addClipToFront(top); engine.notifyPlaylistUpdated(); });
    processEvents();
    EXPECT_EQ(titles(playlist), (std::vector<QString>{"top", "first", "second"}));

    // No new clip: false, and the list still says it was refreshed.
    QSignalSpy updated(&playlist, &MediaList::signal_listUpdated);
    // Called directly in the GUI thread, so the fill runs at once and the signal can be counted
    // without processEvents().
    EXPECT_FALSE(playlist.slot_updateClips());
    EXPECT_EQ(updated.count(), 1);
    playlist.clearList();
}

// An index outside the list appends instead of corrupting it.
TEST_F(PlaylistModelTest, InsertAtAnIndexOutsideTheListAppends)
{
    FakePlaylist engine(&plugin);
    PlaylistObject playlist;
    playlist.init(&engine, 0);
    // Index 0 is the end of an empty list. 7 and -1 both lie outside the list, so b and c go to
    // the end, giving a, b, c before d is put first.
    playlist.createAndInsertAt(clip("a"), 0);
    playlist.createAndInsertAt(clip("b"), 7);
    playlist.createAndInsertAt(clip("c"), -1);
    playlist.createClipAndInsertFirst(clip("d"));
    EXPECT_EQ(titles(playlist), (std::vector<QString>{"d", "a", "b", "c"}));
    playlist.clearList();
}

// Favourites drop clips that left the engine playlist; search results keep
// them. Dropped objects stay readable until the queued deliveries naming
// them have run, then go.
TEST_F(PlaylistModelTest, DroppedClipsGoAfterTheirQueuedSignals)
{
    // The steps are the same for both roles, and only the outcome checked at the end differs.
    for (PlaylistObject::PlaylistRole role : {PlaylistObject::ROLE_FAVORITES, PlaylistObject::ROLE_LAST_SEARCH}) {
        FakePlaylist engine(&plugin);
        PlaylistObject playlist;
        playlist.init(&engine, 0);
        playlist.role = role;
        FakeClip* kept = clip("kept");
        FakeClip* leaving = clip("leaving");
        engine.addClips({kept, leaving});
        processEvents();
        ASSERT_EQ(playlist.getSize(), 2);
        // A QPointer turns null when its object is deleted, which tells a deleted object from one
        // merely taken off the list.
        QPointer<MediaObject> leavingObject = playlist.getObjectAt(1);

        // A view in the GUI thread reads every object it is told about.
        QStringList seen;
        QObject view;
        // The title is read through the pointer when the signal is delivered, so an object freed
        // too early would be read after its end.
        QObject::connect(&playlist, &MediaList::signal_objectIsToRemoved, &view,
                         [&seen](MediaList*, MediaObject* object) { seen.append(object->getTitle()); });
        bridgetest::onEngineThread([&] {
            // The clip leaves first and updateClips() follows on the same thread, so the update
            // already sees the playlist without it.
            engine.removeClipQuietly(leaving);
            playlist.updateClips();
        });
        processEvents();
        if (role == PlaylistObject::ROLE_FAVORITES) {
            EXPECT_EQ(titles(playlist), (std::vector<QString>{"kept"}));
            // One notice for the one dropped clip. The object is deleted after that delivery, but
            // within the same processEvents().
            EXPECT_EQ(seen.size(), 1);
            EXPECT_TRUE(leavingObject.isNull());
        } else {
            EXPECT_EQ(titles(playlist), (std::vector<QString>{"kept", "leaving"}));
            EXPECT_FALSE(leavingObject.isNull());
        }
        playlist.clearList();
    }
}

TEST_F(PlaylistModelTest, WaitingSetReplacesTheList)
{
    FakePlaylist engine(&plugin);
    PlaylistObject playlist;
    playlist.init(&engine, 0);
    playlist.role = PlaylistObject::ROLE_PLAYLIST_ORDER;
    engine.addClips({clip("old one"), clip("old two")});
    processEvents();
    // The waiting set is not merged with what is there: both old clips go, although no step here
    // removes them one by one.
    engine.setWaiting({clip("new")});
    bridgetest::onEngineThread([&] { playlist.updateClips(); });
    processEvents();
    EXPECT_EQ(titles(playlist), (std::vector<QString>{"new"}));
    playlist.clearList();
}

TEST_F(PlaylistModelTest, FetchStopsAtTheLimitAndWhilePending)
{
    FakePlaylist engine(&plugin);
    PlaylistObject playlist;
    playlist.init(&engine, 0);
    // 51 clips are over the limit, so no load is asked for although the engine has more to give.
    // The 50 clips further down are still within it.
    for (int i = 0; i < 51; ++i)
        playlist.createAndInsertAt(clip(), i);
    engine.setMore(true);
    playlist.fetchClips();
    EXPECT_EQ(engine.loadMoreCalls, 0);
    playlist.clearList();

    for (int i = 0; i < 50; ++i)
        playlist.createAndInsertAt(clip(), i);
    // The first call starts a load and marks it as pending. While it is pending a further call
    // does nothing, so the count stays at 1.
    playlist.fetchClips();
    EXPECT_EQ(engine.loadMoreCalls, 1);
    EXPECT_TRUE(playlist.isFetchPending());
    playlist.fetchClips();
    EXPECT_EQ(engine.loadMoreCalls, 1);
    playlist.clearList();
}

TEST_F(PlaylistModelTest, ClipObjectsTakeClipsRecordingsAndTimersOnly)
{
    FakeService service(&plugin, 1);
    FakeProgram program(&plugin, &service, 0, 60);
    FakeScheduling timer(&plugin, &service, 0);
    FakeClip video(&plugin, "video", "uploader", 12);
    CriticalLog log;
    // Used twice: the refused program leaves the object fit for a second init(), which takes the
    // timer.
    ClipObject object;
    EXPECT_FALSE(object.init(&program, 0));
    // The message gives the type number of the refused content, here 2 for the program.
    EXPECT_TRUE(log.contains("The type is :2"));
    EXPECT_TRUE(object.init(&timer, 0));
    EXPECT_EQ(object.getType(), MediaObject::OBJECT_TYPE_SCHEDULING);
    ClipObject clipObject;
    EXPECT_TRUE(clipObject.init(&video, 0));
    EXPECT_EQ(clipObject.getUploader(), QStringLiteral("uploader"));
    EXPECT_EQ(clipObject.getViewCount(), 12);
}

TEST_F(PlaylistModelTest, GroupOrderAndCollectionMirror)
{
    // The numbers 3, 1 and 2 set the order within the group: first leads although it is passed
    // second, and later ends up between the two at index 1.
    FakePlaylist third(&plugin, 3, "third");
    FakePlaylist first(&plugin, 1, "first");
    FakePlaylist later(&plugin, 2, "later");
    PlaylistGroup group;
    PlaylistGroupCollection collection;
    collection.addPlaylistGroup(&group);
    // Adding a group twice must not mirror its playlists twice: the collection holds 2 below, not
    // 4.
    collection.addPlaylistGroup(&group);
    group.updateContent(std::vector<Playlist*>{&third, &first}, 0);
    group.startListUpdates();
    ASSERT_EQ(group.getSize(), 2);
    EXPECT_EQ(group.getPlaylistAt(0)->getAvContent(), &first);
    EXPECT_EQ(group.getPlaylistAt(0)->role, PlaylistObject::ROLE_DEFAULT);
    EXPECT_EQ(collection.getSize(), 2);

    // Made on an engine thread, the new playlist joins both at once.
    std::vector<Clip*> none;
    // No processEvents() follows: the playlist must be in place when the call returns, and its
    // object must belong to the GUI thread all the same.
    bridgetest::onEngineThread([&] { group.updateContent(&later, &none, 0); });
    EXPECT_EQ(group.getPlaylistAt(1)->getAvContent(), &later);
    EXPECT_EQ(collection.getSize(), 3);
    EXPECT_EQ(group.getPlaylistAt(1)->thread(), QThread::currentThread());
    // The group already holds this list, so the size stays at 3.
    group.insertList(group.getPlaylistAt(1));
    EXPECT_EQ(group.getSize(), 3);

    // Both updaters have to be at rest before the lists are cleared, so that neither works on an
    // object being freed.
    group.waitForUpdaterStop();
    collection.waitForUpdaterStop();
    // The collection owns the playlist objects.
    collection.clearList();
    EXPECT_EQ(collection.getSize(), 0);
}

} // namespace
