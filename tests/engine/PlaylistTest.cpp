/*
 * Tests playlists as reference-counting containers of clips: adding, removing, ordering, paging,
 * refreshing and notifying listeners. Most tests build a Playlist directly with clips owned by the
 * test, then compare its list, the clips' reference counts and the number of updates heard. The
 * refresh test uses a playlist whose fetch only parks new clips, so the steps check, fetch, notify
 * and release can be driven one at a time. Tests based on the engine fixture cover the built-in
 * playlists, whose favourite state lives in engine properties and outlasts a restart.
 */
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Clip.h"
#include "EngineTestSupport.h"
#include "Playlist.h"
#include "PlaylistListener.h"

namespace {

class TestClip : public Clip {
public:
    // The string id follows from the number, so clip 7 becomes "clip7" and clips with different
    // numbers stay distinct.
    explicit TestClip(unsigned int id) : Clip(id, nullptr, AV_TYPE_CLIP) { _stringId = "clip" + std::to_string(id); }
};

class CountingPlaylistListener : public PlaylistListener {
public:
    void notifyPlaylistUpdated(Playlist*) override { updates++; }
    void notifyPlaylistError(Playlist*, std::string message, int code) override
    {
        errors.push_back(message + "/" + std::to_string(code));
    }
    // Atomic because the concurrent test adds clips, and so triggers updates, from two threads.
    // The error list has no such protection and is used from one thread.
    std::atomic<int> updates{0};
    std::vector<std::string> errors;
};

// A playlist whose refresh the test completes by hand.
class FetchingPlaylist : public Playlist {
public:
    FetchingPlaylist() : Playlist(1, nullptr, 0) {}
    // Only parks the clips in _newClips. The visible list stays as it was until releaseClips swaps
    // them in.
    void fetchNew() override
    {
        fetches++;
        _newClips = fetched;
    }
    int fetches = 0;
    std::vector<Clip*> fetched;
};

// The returned vector owns the clips, and a playlist gets bare pointers to them. Different first
// ids keep two batches from sharing ids.
std::vector<std::unique_ptr<TestClip>> makeClips(int count, unsigned int firstId = 1)
{
    std::vector<std::unique_ptr<TestClip>> clips;
    for (int i = 0; i < count; ++i)
        clips.push_back(std::make_unique<TestClip>(firstId + static_cast<unsigned int>(i)));
    return clips;
}

// The pointers are borrowed and stay valid only as long as the vector of owners keeps its clips.
std::vector<Clip*> pointers(const std::vector<std::unique_ptr<TestClip>>& clips)
{
    std::vector<Clip*> list;
    for (const auto& clip : clips)
        list.push_back(clip.get());
    return list;
}

using PlaylistEngineTest = EngineTest;

}

TEST(Playlist, SameClipIsAddedOnce)
{
    Playlist playlist(1, nullptr, 0);
    CountingPlaylistListener listener;
    playlist.addListener(&listener, "filter");
    // A second registration of the same listener has no effect, even with another filter: the
    // first clip added below counts as one update, not two. A null listener is ignored.
    playlist.addListener(&listener, "again");
    playlist.addListener(nullptr, "");
    TestClip clip(1);
    EXPECT_TRUE(playlist.addClip(&clip));
    // A refused duplicate takes no second reference and sends no update, so both numbers stay at
    // 1.
    EXPECT_FALSE(playlist.addClip(&clip));
    EXPECT_EQ(playlist.getSize(), 1);
    EXPECT_EQ(clip.getReferenceCount(), 1);
    EXPECT_EQ(listener.updates, 1);
    EXPECT_EQ(playlist.indexOf(&clip), 0);

    playlist.removeClip(&clip);
    EXPECT_EQ(clip.getReferenceCount(), 0);
    EXPECT_EQ(playlist.indexOf(&clip), -1);
    EXPECT_EQ(listener.updates, 2);
    playlist.removeListener(&listener);
    // The clip goes in again, but the count stays at 2 because the listener has been removed.
    playlist.addClip(&clip);
    EXPECT_EQ(listener.updates, 2);
}

TEST(Playlist, ProviderPlaylistBecomesTheClipsOrigin)
{
    Playlist provider(1, nullptr, 0);
    provider.addTag(Tag("provider.news", "News"));
    Playlist plain(2, nullptr, 0);
    TestClip first(1), second(2);
    plain.addClip(&first);
    provider.addClip(&first);
    provider.addClip(&second);
    // The provider tag decides and not the order of adding. The first clip was already in the
    // plain playlist when the provider took it, and the second keeps the provider when the plain
    // playlist adds it later.
    EXPECT_EQ(first.getOriginalPlaylist(), &provider);
    plain.addClips({&second});
    EXPECT_EQ(second.getOriginalPlaylist(), &provider);
}

TEST_F(PlaylistEngineTest, FavouritesAreNewestFirst)
{
    ContentEngine* engine = startEngine();
    Playlist* favorites = engine->getPlaylist("ce_playlist_favorite");
    ASSERT_NE(favorites, nullptr);
    auto clips = makeClips(4);
    clips[0]->setFavorite(true, 100);
    clips[1]->setFavorite(true, 300);
    clips[2]->setFavorite(true, 200);
    // Times 100, 300 and 200 sort downwards to 300, 200, 100, which are clips 1, 2 and 0.
    EXPECT_EQ(favorites->getClips(), (std::vector<Clip*>{clips[1].get(), clips[2].get(), clips[0].get()}));
    EXPECT_EQ(clips[1]->getFavoritedTime(), 300);

    // The GUI shows the built-in under a translated name; it stays sorted.
    favorites->setName("Favoritos");
    CeClock::setTestClock(250, 1000);
    // Time 0 stands for the current clock, so this clip gets 250 and lands between 300 and 200.
    clips[3]->setFavorite(true, 0);
    EXPECT_EQ(clips[3]->getFavoritedTime(), 250);
    EXPECT_EQ(favorites->getClips(),
              (std::vector<Clip*>{clips[1].get(), clips[3].get(), clips[2].get(), clips[0].get()}));

    // Taking the mark away also resets the time, removes the clip from the built-in playlist and
    // drops the reference held there.
    clips[2]->setFavorite(false, 0);
    EXPECT_FALSE(clips[2]->isFavorite());
    EXPECT_EQ(clips[2]->getFavoritedTime(), 0);
    EXPECT_EQ(favorites->indexOf(clips[2].get()), -1);
    EXPECT_EQ(clips[2]->getReferenceCount(), 0);
}

TEST(Playlist, AddingToTheFrontKeepsTheCapacity)
{
    // The third argument is the capacity. Other tests pass 0 and add up to 4000 clips without
    // losing one.
    Playlist playlist(1, nullptr, 50);
    CountingPlaylistListener listener;
    playlist.addListener(&listener, "");
    auto clips = makeClips(51);
    for (int i = 0; i < 50; ++i)
        playlist.addClip(clips[static_cast<size_t>(i)].get());
    // The list is full with clips 0 to 49. Clip 50 goes to the front and clip 49 falls off the end
    // with its reference, which leaves clip 48 last.
    EXPECT_TRUE(playlist.addClipToFront(clips[50].get()));
    EXPECT_EQ(playlist.getSize(), 50);
    EXPECT_EQ(playlist.getClips().front(), clips[50].get());
    EXPECT_EQ(playlist.getClips().back(), clips[48].get());
    EXPECT_EQ(clips[49]->getReferenceCount(), 0);
    EXPECT_EQ(clips[50]->getReferenceCount(), 1);
    EXPECT_FALSE(playlist.addClipToFront(clips[50].get()));
    // 50 additions and one at the front make 51. Neither the dropped clip nor the refused repeat
    // sends an update of its own.
    EXPECT_EQ(listener.updates, 51);
}

TEST(Playlist, PagesAreWholeOrEmpty)
{
    Playlist playlist(1, nullptr, 0);
    auto clips = makeClips(12);
    playlist.addClips(pointers(clips));
    // A page has to fit completely into the 12 clips. 10 + 2 = 12 fits, while 10 + 5 = 15 gives
    // nothing instead of the two clips that are left. Negative values also give an empty page.
    struct Case {
        int first;
        int count;
        size_t size;
    } cases[] = {
        {10, 5, 0}, {10, 2, 2}, {0, 12, 12}, {0, 13, 0}, {-1, 2, 0}, {11, 1, 1}, {12, 0, 0}, {3, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(playlist.getClips2(c.first, c.count).size(), c.size) << c.first << "+" << c.count;
    EXPECT_EQ(playlist.getClips2(10, 2).front(), clips[10].get());
}

TEST(Playlist, RefreshCycle)
{
    CeClock::setTestClock(100000, 1000);
    FetchingPlaylist playlist;
    CountingPlaylistListener listener;
    playlist.addListener(&listener, "");
    auto clips = makeClips(3);
    playlist.addClip(clips[0].get());
    playlist.fetched = {clips[1].get(), clips[2].get()};

    EXPECT_TRUE(playlist.checkNew());
    // While a refresh is pending, checkNew still answers true but starts no second fetch.
    EXPECT_TRUE(playlist.checkNew());
    EXPECT_EQ(playlist.fetches, 1);
    EXPECT_TRUE(playlist.hasNew());
    // This completes the refresh. With the clock barely moved, the next check finds that nothing
    // is due and returns false.
    playlist.notifyPlaylistUpdated();
    EXPECT_FALSE(playlist.checkNew());

    // Swaps the fetched clips in and moves the references along: the old clip drops to 0 and the
    // new ones rise to 1. The pending mark is cleared with it.
    playlist.releaseClips();
    EXPECT_EQ(playlist.getClips(), (std::vector<Clip*>{clips[1].get(), clips[2].get()}));
    EXPECT_FALSE(playlist.hasNew());
    EXPECT_TRUE(playlist.hasMore());
    EXPECT_EQ(clips[0]->getReferenceCount(), 0);
    EXPECT_EQ(clips[1]->getReferenceCount(), 1);

    // A failed refresh allows the next one at once.
    CeClock::setTestClock(100000 + 601, 1000);
    // The clock now stands 601 seconds after the start, and the check that was refused right after
    // the last refresh starts a fetch again.
    EXPECT_TRUE(playlist.checkNew());
    EXPECT_EQ(playlist.fetches, 2);
    playlist.notifyPlaylistError("offline", 7);
    EXPECT_EQ(listener.errors, std::vector<std::string>{"offline/7"});
    EXPECT_TRUE(playlist.checkNew());
    EXPECT_EQ(playlist.fetches, 3);
    CeClock::useSystemClock();
}

TEST(Playlist, ReleasingWithoutNewClipsEmptiesIt)
{
    Playlist playlist(1, nullptr, 0);
    auto clips = makeClips(2);
    playlist.addClips(pointers(clips));
    // Nothing was fetched, so there is nothing to swap in and the old clips just go, together with
    // their references.
    playlist.releaseClips();
    EXPECT_EQ(playlist.getSize(), 0);
    EXPECT_TRUE(playlist.hasMore());
    EXPECT_EQ(clips[0]->getReferenceCount(), 0);
    // Without plug-in, saving only marks it persistent and releasing does nothing.
    playlist.setPersistence(false);
    playlist.save();
    EXPECT_TRUE(playlist.getPersistence());
    playlist.addClips(pointers(clips));
    playlist.release();
    EXPECT_EQ(playlist.getSize(), 2);
    EXPECT_EQ(clips[0]->getReferenceCount(), 1);
    playlist.releaseClips();
}

// A streaming plug-in's playlist hands its saving and releasing to the plug-in.
TEST(Playlist, SavingAndReleasingReachTheOwningStreamingPlugin)
{
    class Owner : public BareStreamingPlugin {
    public:
        void addPlaylist(Playlist* playlist) override { calls.push_back({"add", playlist}); }
        void release(Playlist* playlist) override { calls.push_back({"release", playlist}); }
        std::vector<std::pair<std::string, Playlist*>> calls;
    } owner;
    Playlist playlist(2, &owner, 0);
    playlist.save();
    playlist.release();
    EXPECT_EQ(owner.calls, (std::vector<std::pair<std::string, Playlist*>>{{"add", &playlist}, {"release", &playlist}}));
    // Passing the playlist to the plug-in comes on top of the persistence mark and does not
    // replace it.
    EXPECT_TRUE(playlist.getPersistence());
}

TEST_F(PlaylistEngineTest, FavouriteStateOfPlaylists)
{
    ContentEngine* engine = startEngine();
    Playlist mine(5, nullptr, 0);
    EXPECT_FALSE(mine.isFavorite());
    // For an ordinary playlist the favourite state shows as the tag catalog.favorite.
    mine.setFavorite(true, 0);
    EXPECT_TRUE(mine.isFavorite());
    EXPECT_TRUE(mine.hasTag("catalog.favorite"));
    mine.setFavorite(false, 0);
    EXPECT_FALSE(mine.isFavorite());

    Playlist* downloads = engine->getPlaylist("ce_playlist_downloads");
    ASSERT_NE(downloads, nullptr);
    EXPECT_FALSE(downloads->isFavorite());
    // For this built-in playlist the property is the source of the state: changing it changes
    // isFavorite without touching the playlist, and setFavorite writes the property back as text.
    engine->setProperty("favorite.downloads_playlist", "true");
    EXPECT_TRUE(downloads->isFavorite());
    downloads->setFavorite(false, 0);
    EXPECT_EQ(engine->getProperty("favorite.downloads_playlist"), "false");
    EXPECT_FALSE(downloads->isFavorite());
}

// The built-in playlists of a later engine get their stored favourite mark
// back, whatever the engine before asked for.
TEST_F(PlaylistEngineTest, FavouriteMarksComeBackWithTheNextEngine)
{
    ContentEngine* engine = startEngine();
    engine->getPlaylist("ce_playlist_downloads")->setFavorite(true, 0);
    EXPECT_EQ(engine->getPlaylist("no such playlist"), nullptr);
    restartEngine();
    // Fetches the instance anew, because the pointer from before the restart belongs to the
    // earlier engine.
    Playlist* downloads = ContentEngine::getInstance()->getPlaylist("ce_playlist_downloads");
    ASSERT_NE(downloads, nullptr);
    EXPECT_TRUE(downloads->hasTag("catalog.favorite"));
}

// Clips added from two threads while a third reads: none is lost.
TEST(Playlist, ConcurrentAddAndReadLoseNothing)
{
    Playlist playlist(1, nullptr, 0);
    CountingPlaylistListener listener;
    playlist.addListener(&listener, "");
    const int perThread = 2000;
    auto first = makeClips(perThread, 1);
    // Ids 1 to 2000 and 100000 to 101999 do not overlap, so no addition is refused as a duplicate.
    auto second = makeClips(perThread, 100000);
    std::atomic<bool> adding{true};
    std::thread reader([&] {
        while (adding) {
            std::vector<Clip*> copy = playlist.getClips();
            for (Clip* clip : copy)
                ASSERT_NE(clip, nullptr);
            // The list only grows during this loop, so a range based on a slightly older size
            // still fits. The result is dropped, since the point is to read while others write.
            playlist.getClips2(0, playlist.getSize());
        }
    });
    std::thread other([&] {
        for (auto& clip : second)
            playlist.addClip(clip.get());
    });
    for (auto& clip : first)
        playlist.addClip(clip.get());
    other.join();
    // Cleared after both writers have finished, so the reader runs alongside them for as long as
    // they add.
    adding = false;
    reader.join();
    EXPECT_EQ(playlist.getSize(), 2 * perThread);
    EXPECT_EQ(listener.updates, 2 * perThread);
    for (auto& clip : first)
        ASSERT_EQ(clip->getReferenceCount(), 1);
}

TEST(Playlist, SortedByTitle)
{
    Playlist b(1, nullptr, 0), a(2, nullptr, 0), c(3, nullptr, 0);
    b.setName("b");
    a.setName("a");
    c.setName("c");
    EXPECT_EQ(Playlist::sortPlaylists({&b, &c, &a}), (std::vector<Playlist*>{&a, &b, &c}));
    EXPECT_EQ(a.getAvType(), AvContent::AV_TYPE_PLAYLIST);
    EXPECT_EQ(a.getResource(0), nullptr);
    EXPECT_FALSE(a.hasResource(1));
}
