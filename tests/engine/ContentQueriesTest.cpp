/*
 * Checks the lists that ContentEngine builds from plug-ins, playlists and stored rows: services,
 * catalogs, providers, favourites and reminders. Plug-ins, programmes and clips are test objects
 * on the stack, handed to the engine by pointer, and many results are compared by address. What
 * was persisted is checked either by reading the table directly or by asking again after a
 * restart, when nothing in the engine's memory can supply the answer.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Clip.h"
#include "DbRows.h"
#include "EngineTestSupport.h"
#include "Playlist.h"

namespace {

// Each row reads content_id|plugin_id|reminder. With the order by entry_id, a comparison also
// shows whether rows kept their places.
std::vector<std::string> reminderRows(const std::string& path)
{
    return dbRows(path, "SELECT content_id, plugin_id, reminder FROM avcontent ORDER BY entry_id;");
}

std::vector<int> channelsOf(const std::vector<Service*>& services)
{
    std::vector<int> channels;
    for (Service* service : services)
        channels.push_back(service->getChannelNumber());
    return channels;
}

class TestClip : public Clip {
public:
    // The string id is assigned in the body because an inherited member cannot be set in the
    // initializer list.
    TestClip(unsigned int id, std::string stringId) : Clip(id, nullptr, AV_TYPE_CLIP) { _stringId = stringId; }
};

using ContentQueriesTest = EngineTest;

}

TEST_F(ContentQueriesTest, ServicesOfActiveBroadcastPluginsInChannelOrder)
{
    ContentEngine* engine = startEngine();
    TestBroadcastPlugin first("first"), second("second"), inactive("inactive");
    TestService v5(1, &first, 5), a2(2, &first, 2, AvContent::STREAM_TYPE_AUDIO), v1(3, &first, 1);
    TestService v3(4, &second, 3), a1(5, &second, 1, AvContent::STREAM_TYPE_AUDIO),
        data(6, &second, 0, AvContent::STREAM_TYPE_NONE), v3b(7, &second, 3);
    TestService v0(8, &inactive, 0);
    first.services = {&v5, &a2, &v1};
    second.services = {&v3, &a1, &data, &v3b};
    inactive.services = {&v0};
    first.setState(Plugin::PLUGIN_ACTIVE);
    second.setState(Plugin::PLUGIN_ACTIVE);
    inactive.setState(Plugin::PLUGIN_ACTIVE_NO_DB);

    std::vector<Service*> services = engine->getServices({&first, &second, &inactive}, {});
    // Video services come first by channel (1, 3, 3, 5), then audio services by channel (1, 2).
    // The two on channel 3 stay in the order given. The service with STREAM_TYPE_NONE is left out,
    // and so is the one on channel 0, because its plug-in is in state PLUGIN_ACTIVE_NO_DB and not
    // PLUGIN_ACTIVE.
    EXPECT_EQ(services, (std::vector<Service*>{&v1, &v3, &v3b, &v5, &a1, &a2}));
    // With these flags only the channel counts: the audio service on channel 2 falls between 1 and
    // 5 instead of going to the end.
    EXPECT_EQ(channelsOf(engine->sortServices({&a2, &v5, &v1}, true, false)), (std::vector<int>{1, 2, 5}));
    // The last shown service is kept by name; without a loaded broadcast
    // plug-in that has it, there is no first or last shown service.
    EXPECT_EQ(engine->getFirstService(), nullptr);
    // The escapes are the two UTF-8 bytes of one accented letter, and they must come back from the
    // property store unchanged.
    TestService named(9, &first, 9, AvContent::STREAM_TYPE_VIDEO, "Canal Tr\xC3\xAAs");
    engine->setLastShownService(&named);
    EXPECT_EQ(engine->getSystemProperty("system.last_shown_service"), "Canal Tr\xC3\xAAs");
    EXPECT_EQ(engine->getLastShownService(), nullptr);
    engine->setLastShownService(nullptr);
    EXPECT_EQ(engine->getSystemProperty("system.last_shown_service"), "Canal Tr\xC3\xAAs") << "null changes nothing";
}

TEST_F(ContentQueriesTest, BuiltInPlaylists)
{
    ContentEngine* engine = startEngine();
    Playlist* preview = engine->getPlaylist("ce_playlist_preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getId(), 1003u);
    EXPECT_EQ(preview->getName(), "contentengine.playlist.preview");
    EXPECT_FALSE(preview->hasTag("catalog.personal"));
    Playlist* favorites = engine->getPlaylist("ce_playlist_favorite");
    ASSERT_NE(favorites, nullptr);
    EXPECT_EQ(favorites->getId(), 1000u);
    EXPECT_TRUE(favorites->hasTag("catalog.personal"));
    EXPECT_EQ(engine->getPlaylist("ce_playlist_downloads")->getId(), 1002u);
    // Without a social-media plug-in there are no recommendations.
    EXPECT_EQ(engine->getPlaylist("ce_playlist_recommended"), nullptr);
    EXPECT_EQ(engine->getPlaylist("no such playlist"), nullptr);

    Tag personal("catalog.personal", "Personal");
    // The tag passed in is an object of this test, so playlists are matched by its content and not
    // by its address. Two playlists carry it, yet getCatalogs() below lists it once.
    EXPECT_EQ(engine->getPlaylists(std::vector<Tag*>{&personal}).size(), 2u);
    std::vector<Tag*> catalogs = engine->getCatalogs();
    ASSERT_EQ(catalogs.size(), 1u);
    EXPECT_EQ(catalogs[0]->getId(), "catalog.personal");
}

TEST_F(ContentQueriesTest, ProvidersComeBreakFirstThenYoutube)
{
    ContentEngine* engine = startEngine();
    Playlist* favorites = engine->getPlaylist("ce_playlist_favorite");
    // The tags are added in an order that differs from the expected one: plain collecting would
    // put "provider.abc" first. That id sits on two playlists under different names and is still
    // listed once.
    favorites->addTag(Tag("provider.abc", "ABC"));
    favorites->addTag(Tag("provider.youtube", "YouTube"));
    Playlist* downloads = engine->getPlaylist("ce_playlist_downloads");
    downloads->addTag(Tag("provider.break", "Break"));
    downloads->addTag(Tag("provider.abc", "ABC again"));
    std::vector<std::string> ids;
    for (Tag* tag : engine->getProviders())
        ids.push_back(tag->getId());
    EXPECT_EQ(ids, (std::vector<std::string>{"provider.break", "provider.youtube", "provider.abc"}));
}

TEST_F(ContentQueriesTest, LastShownPlaylistAndClip)
{
    ContentEngine* engine = startEngine();
    EXPECT_EQ(engine->getLastShownClip(), nullptr);
    Playlist* favorites = engine->getPlaylist("ce_playlist_favorite");
    TestClip one(1, "one"), two(2, "two");
    favorites->addClip(&one);
    // The second clip is the one marked as last shown, so an answer that merely took the
    // playlist's first clip would fail.
    favorites->addClip(&two);
    engine->setLastShownPlaylist(favorites);
    engine->setLastShownClip(&two);
    // The playlist is remembered by its name, which is not the key "ce_playlist_favorite" that
    // getPlaylist() takes.
    EXPECT_EQ(engine->getSystemProperty("system.last_shown_playlist"), "contentengine.playlist.favorite");
    EXPECT_EQ(engine->getLastShownPlaylist(), favorites);
    EXPECT_EQ(engine->getLastShownClip(), &two);
}

TEST_F(ContentQueriesTest, FavouriteProgrammesByTitle)
{
    startEngine();
    TestBroadcastPlugin plugin;
    // Two programmes with different ids share a title, since a favourite is stored by title:
    // marking one marks the other. The quote in the third title has to survive its way into the
    // database.
    TestProgram news(1, &plugin, 0, "News at 8"), rerun(2, &plugin, 0, "News at 8"), film(3, &plugin, 0, "O'Film");
    EXPECT_FALSE(news.isFavorite());
    news.setFavorite(true, 0);
    // Marking twice must not store the title twice, or the single removal below would leave it a
    // favourite.
    news.setFavorite(true, 0);
    film.setFavorite(true, 0);
    EXPECT_TRUE(rerun.isFavorite());
    EXPECT_TRUE(film.isFavorite());

    restartEngine();
    // The programme object is the same as before, but the engine is new, so the answer has to come
    // from the stored rows.
    EXPECT_TRUE(news.isFavorite());
    rerun.setFavorite(false, 0);
    EXPECT_FALSE(news.isFavorite());
    EXPECT_TRUE(film.isFavorite());
    // Without a loaded broadcast plug-in there are no favourite programmes to list.
    EXPECT_TRUE(ContentEngine::getInstance()->getFavoritePrograms().empty());
}

TEST_F(ContentQueriesTest, StoredRemindersPerPlugin)
{
    ContentEngine* engine = startEngine();
    TestBroadcastPlugin mine("mine"), theirs("theirs");
    // The first and third programmes share content id 11 under different plug-ins, so a row is
    // identified by both values together.
    TestProgram a(11, &mine, 0), b(12, &mine, 0), c(11, &theirs, 0);
    engine->dbInsertReminder(&a, true);
    // The second call for the same programme changes the flag of its row from 1 to 0 and adds no
    // row.
    engine->dbInsertReminder(&a, false);
    engine->dbInsertReminder(&b, true);
    engine->dbInsertReminder(&c, true);
    std::string db = dataDir.file("ce_db.dat");
    EXPECT_EQ(reminderRows(db), (std::vector<std::string>{"11|mine|0", "12|mine|1", "11|theirs|1"}));

    // Only the flags of this plug-in's rows are cleared; the rows themselves stay.
    engine->removeReminders(&mine);
    EXPECT_EQ(reminderRows(db), (std::vector<std::string>{"11|mine|0", "12|mine|0", "11|theirs|1"}));

    // Deletion goes by content id alone, so the rows of both plug-ins with id 11 disappear.
    engine->dbDeleteAvcontent(11);
    EXPECT_EQ(reminderRows(db), std::vector<std::string>{"12|mine|0"});
}

// Stored reminders are armed again for the programmes the plug-in holds,
// each once however often it is asked (programmes arrive over time); one
// whose programme begins within the lead time is kept (reminded at once),
// one whose programme began is dropped. A channel search forgets the
// programmes and keeps the rows, which arm the programmes that come again.
TEST_F(ContentQueriesTest, UpdateRemindersRearmsStoredReminders)
{
    // The clock starts at a fixed time but runs at normal speed, so margins of 60 s and more
    // cannot be crossed during the test.
    CeClock::setTestClock(1000000, 1000);
    ContentEngine* engine = startEngine();
    TestBroadcastPlugin plugin;
    std::time_t now = CeClock::now();
    TestProgram upcoming(21, &plugin, now + 3600), started(22, &plugin, now - 60), other(23, &plugin, now + 3600),
        soon(24, &plugin, now + 300);
    EXPECT_TRUE(engine->updateReminders(&plugin)->empty());

    plugin.addProgram(&upcoming);
    plugin.addProgram(&started);
    plugin.addProgram(&other);
    engine->dbInsertReminder(&upcoming, true);
    engine->dbInsertReminder(&started, true);
    engine->dbInsertReminder(&other, false);
    // This row is stored before the plug-in holds the programme. The first update therefore cannot
    // arm it and must leave its flag at 1 for later.
    engine->dbInsertReminder(&soon, true);

    std::vector<AvContent*>* reminders = engine->updateReminders(&plugin);
    // The started programme is listed, yet its reminder is off and its row goes to 0. The one
    // stored with flag 0 is not listed at all.
    EXPECT_EQ(*reminders, (std::vector<AvContent*>{&upcoming, &started}));
    EXPECT_TRUE(upcoming.hasReminder());
    EXPECT_FALSE(started.hasReminder());
    EXPECT_TRUE(engine->isReminder(&upcoming));
    EXPECT_FALSE(engine->isReminder(&other));
    EXPECT_EQ(reminderRows(dataDir.file("ce_db.dat")),
              (std::vector<std::string>{"21|test_broadcast|1", "22|test_broadcast|0", "23|test_broadcast|0",
                                        "24|test_broadcast|1"}));

    // The programme that starts within the lead time arrives later.
    plugin.addProgram(&soon);
    reminders = engine->updateReminders(&plugin);
    // The list grows from call to call: the started programme is still in it although its row has
    // been 0 since the first update, and the upcoming one is not entered again.
    EXPECT_EQ(*reminders, (std::vector<AvContent*>{&upcoming, &started, &soon}));
    EXPECT_TRUE(soon.hasReminder());

    engine->forgetReminders(&plugin);
    // Passing null reads the list without arming the reminders of a plug-in, so it shows the
    // emptied state.
    EXPECT_TRUE(engine->updateReminders(nullptr)->empty());
    EXPECT_EQ(reminderRows(dataDir.file("ce_db.dat")),
              (std::vector<std::string>{"21|test_broadcast|1", "22|test_broadcast|0", "23|test_broadcast|0",
                                        "24|test_broadcast|1"}));
    // The programmes live on the stack, so their reminders are taken back before they go out of
    // scope. The started one needs no such call, its reminder having been dropped above.
    EXPECT_TRUE(upcoming.setReminder(false));
    EXPECT_TRUE(soon.setReminder(false));
}
