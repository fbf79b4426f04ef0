/*
 * Takes the ContentEngine singleton through start, use, restart and shutdown, and checks both its
 * answers and the files it leaves in a temporary data directory. Some tests prepare or damage
 * those files before a start, others read or alter the SQLite tables over a connection of their
 * own. Since there is one instance at a time, it has to be closed and freed before a test may
 * tamper with its files and start it again. Pointers obtained from an instance belong to that run.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AudienceMonitor.h"
#include "CeOauth2.h"
#include "CeResourceLoader.h"
#include "DbRows.h"
#include "EngineTestSupport.h"
#include "Logger.h"
#include "LogoDatabase.h"
#include "Pool.h"
#include "Resource.h"
#include "Updater.h"
#include "LogCapture.h"
#include "PropertyListener.h"
#include "ruda_db.h"
#include "ruda_debug.h"

namespace {

// Changes the database over a separate connection, beside the one the engine uses. The ASSERT
// macros need a function returning void, and they leave only this helper: the calling test runs on
// after a failure here.
void execute(const std::string& path, const std::string& sql)
{
    ruda_db_t* db = nullptr;
    ASSERT_EQ(ruda_db_open(path.c_str(), &db, 0), RUDA_OK);
    ASSERT_EQ(ruda_db_execute(db, sql.c_str(), nullptr), RUDA_OK);
    ruda_db_close(db);
}

// Keeps each notification in order of arrival, duplicates included, so that one comparison checks
// the number, order and content of the calls.
class RecordingPropertyListener : public PropertyListener {
public:
    void notifyPropertyChanged(std::string key, std::string value) override { heard.push_back(key + "=" + value); }
    std::vector<std::string> heard;
};

using ContentEngineTest = EngineTest;

}

TEST_F(ContentEngineTest, FreshDataDirectoryGetsTablesAndDefaults)
{
    ContentEngine* engine = startEngine();
    std::string db = dataDir.file("ce_db.dat");
    // The rows come in order of rowid, so the order of creation is checked too. The name filter
    // leaves out SQLite's internal tables. In the results, columns are joined by "|".
    EXPECT_EQ(dbRows(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                        "ORDER BY rowid;"),
              (std::vector<std::string>{"avcontent", "favorite_program", "last_shown_service",
                                        "system_string_property", "string_property"}));
    EXPECT_EQ(dbRows(db, "SELECT key, value FROM string_property ORDER BY rowid;"),
              (std::vector<std::string>{"system.player_volume|100", "system.player_mute|false",
                                        "system.reminder_notification_time|10", "esg_language|fin"}));
    // These values are read through the system property calls; they do not appear among the
    // string_property rows compared above.
    EXPECT_EQ(engine->getSystemProperty("system.library_directory"), libraryDir.path());
    EXPECT_EQ(engine->getSystemProperty("system.data_directory"), dataDir.path());
    EXPECT_TRUE(std::filesystem::exists(dataDir.file("options.dat")));
}

TEST_F(ContentEngineTest, ValuesSurviveARestartAndDefaultsAreNotRewritten)
{
    ContentEngine* engine = startEngine();
    EXPECT_TRUE(engine->setProperty("system.player_volume", "35"));
    // The single quotes in key and value would break an SQL statement that did not escape or bind
    // them.
    EXPECT_TRUE(engine->setProperty("it's", "a 'quoted' value"));
    EXPECT_TRUE(engine->setSystemProperty("system.last_shown_service", "TV Brasil"));
    // A key that was never stored reads as an empty string, which a caller cannot tell from a
    // stored empty value.
    EXPECT_EQ(engine->getProperty("absent"), "");

    restartEngine();
    // The instance is fetched again, because the pointer from before the restart must not be used
    // any more.
    engine = ContentEngine::getInstance();
    EXPECT_EQ(engine->getProperty("system.player_volume"), "35");
    EXPECT_EQ(engine->getProperty("it's"), "a 'quoted' value");
    EXPECT_EQ(engine->getSystemProperty("system.last_shown_service"), "TV Brasil");
    EXPECT_EQ(engine->getProperty("system.player_mute"), "false");
    // Exactly one row shows that the second start neither overwrote 35 nor added another row with
    // the default of 100.
    EXPECT_EQ(dbRows(dataDir.file("ce_db.dat"), "SELECT value FROM string_property WHERE key = 'system.player_volume';"),
              std::vector<std::string>{"35"});
}

TEST_F(ContentEngineTest, PropertyListenersMatchAnyPartOfTheKey)
{
    ContentEngine* engine = startEngine();
    RecordingPropertyListener system;
    RecordingPropertyListener volume;
    engine->addPropertyListener("system.", &system);
    engine->addPropertyListener("volume", &volume);
    // Registering the same pair again is not merged: the listener is called once per registration,
    // so a single volume change is heard twice.
    engine->addPropertyListener("volume", &volume);
    engine->addPropertyListener("x", nullptr);

    engine->setProperty("system.player_volume", "80");
    engine->setSystemProperty("system.last_shown_clip", "clip-1");
    engine->setProperty("esg_language", "por");

    // Plain and system properties notify the same set of listeners. The key "esg_language"
    // contains neither "system." nor "volume", so that change reaches neither list.
    EXPECT_EQ(system.heard, (std::vector<std::string>{"system.player_volume=80", "system.last_shown_clip=clip-1"}));
    EXPECT_EQ(volume.heard, (std::vector<std::string>{"system.player_volume=80", "system.player_volume=80"}));
}

// A write that the database refuses after a successful look-up answers false
// and reaches no listener.
TEST_F(ContentEngineTest, RefusedWriteIsNotReportedAsStored)
{
    ContentEngine* engine = startEngine();
    RecordingPropertyListener listener;
    engine->addPropertyListener("", &listener);
    std::string db = dataDir.file("ce_db.dat");
    // Two triggers are needed because a write takes one of two ways: "new.key" has no row and is
    // inserted, while "system.player_volume" has its default row and is updated. Reading still
    // works, so the failure comes only at the write itself.
    execute(db, "CREATE TRIGGER refuse_insert BEFORE INSERT ON string_property "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    execute(db, "CREATE TRIGGER refuse_update BEFORE UPDATE ON string_property "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    LogCapture log;

    EXPECT_FALSE(engine->setProperty("new.key", "1"));
    EXPECT_FALSE(engine->setProperty("system.player_volume", "1"));
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(engine->getProperty("system.player_volume"), "100");
    // The triggers guard string_property only, so a system property is still stored. Its
    // notification also proves that the listener was registered all along and that the silence
    // before came from the refused writes.
    EXPECT_TRUE(engine->setSystemProperty("system.last_shown_clip", "c"));
    EXPECT_EQ(listener.heard, std::vector<std::string>{"system.last_shown_clip=c"});
}

TEST_F(ContentEngineTest, DamagedDatabaseIsKeptAsideAndReplaced)
{
    {
        // Each temporary stream is destroyed at the end of its statement, which flushes and closes
        // the file before the engine starts. The second file checks that the replacement leaves
        // its neighbours in the directory alone.
        std::ofstream(dataDir.file("ce_db.dat")) << "this is no database";
        std::ofstream(dataDir.file("notes.txt")) << "mine";
    }
    LogCapture log;
    ContentEngine* engine = startEngine();
    EXPECT_TRUE(log.contains("ce_db.dat is damaged"));
    EXPECT_EQ(engine->getProperty("system.player_volume"), "100");
    EXPECT_TRUE(engine->setProperty("esg_language", "por"));
    // The old content must survive unchanged under the added suffix, while the engine already
    // works on a new database with the default values.
    std::ifstream kept(dataDir.file("ce_db.dat.damaged"));
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "this is no database");
    std::ifstream notes(dataDir.file("notes.txt"));
    std::string mine((std::istreambuf_iterator<char>(notes)), std::istreambuf_iterator<char>());
    EXPECT_EQ(mine, "mine");
}

TEST_F(ContentEngineTest, TruncatedDatabaseIsReplacedWithoutCrash)
{
    startEngine()->setProperty("esg_language", "por");
    // Closing and freeing come first, so that the engine no longer uses the file when it is cut.
    ContentEngine::getInstance()->close();
    ContentEngine::freeInstance();
    std::string db = dataDir.file("ce_db.dat");
    // The header of an SQLite file is 100 bytes long, so the file still begins like a database but
    // has lost its tables. This takes another path than a file that is unreadable from its first
    // byte.
    std::filesystem::resize_file(db, 100);
    LogCapture log;
    ContentEngine* engine = startEngine();
    // "fin" is the default; "por" was lost with the old file.
    EXPECT_EQ(engine->getProperty("esg_language"), "fin");
    EXPECT_TRUE(std::filesystem::exists(db + ".damaged"));
}

// A database cut to nothing (a full disk, a failed copy) starts anew: the
// log says which, since the user's settings and reminders are gone.
TEST_F(ContentEngineTest, EmptyDatabasesAreNamedInTheLog)
{
    startEngine()->setProperty("esg_language", "por");
    ContentEngine::getInstance()->close();
    ContentEngine::freeInstance();
    // SQLite accepts an empty file as a new database and reports no error, so the loss would go
    // unnoticed without a check of the size.
    for (const char* name : {"ce_db.dat", "options.dat"})
        std::filesystem::resize_file(dataDir.file(name), 0);
    LogCapture log;
    ContentEngine* engine = startEngine();
    EXPECT_EQ(engine->getProperty("esg_language"), "fin");
    for (const char* name : {"ce_db.dat", "options.dat"})
        EXPECT_TRUE(log.contains(dataDir.file(name) + " was empty (0 bytes)")) << name;
}

TEST_F(ContentEngineTest, BareEngineBeforeTheFirstStartStaysBare)
{
    // This first call names no directories, and the instance it creates is the one startEngine()
    // gets back. The directories passed later have no effect, so no database is created, reads
    // give empty strings and writes answer false.
    ContentEngine* bare = ContentEngine::getInstance();
    EXPECT_EQ(startEngine(), bare);
    EXPECT_FALSE(std::filesystem::exists(dataDir.file("ce_db.dat")));
    EXPECT_EQ(bare->getProperty("system.player_volume"), "");
    EXPECT_FALSE(bare->setProperty("a", "b"));
    EXPECT_TRUE(bare->getPlugins().empty());
    EXPECT_EQ(bare->getAudienceMonitor(), nullptr);
}

TEST_F(ContentEngineTest, CloseIsDoneOnceAndEndsPlaylistsAndPlugins)
{
    ContentEngine* engine = startEngine();
    // Checked before closing, so that the null after it is known to be the work of close().
    EXPECT_NE(engine->getPlaylist("ce_playlist_preview"), nullptr);
    engine->close();
    // The second call must find nothing left to end. Queries after it answer with null or empty
    // results instead of reaching for ended playlists and plug-ins.
    engine->close();
    EXPECT_EQ(engine->getPlaylist("ce_playlist_preview"), nullptr);
    EXPECT_EQ(engine->getPlaylist("ce_playlist_favorite"), nullptr);
    EXPECT_TRUE(engine->getPluginsOfType(Plugin::GENERIC_PLUGIN).empty());
    EXPECT_EQ(engine->createFriendlyUri("http://x"), "");
    // "ce_db.dat" stays usable until the engine is freed.
    EXPECT_TRUE(engine->setProperty("after.close", "yes"));
}

TEST_F(ContentEngineTest, SmallServices)
{
    ContentEngine* engine = startEngine();
    ContentEngine::AvProperties properties = engine->getProperties();
    EXPECT_EQ(properties.audioLanguage, "dut");
    EXPECT_EQ(properties.subtitleMode, "OFF");
    EXPECT_EQ(engine->getVersion()->buildId, "Orvik_TV_for_SBTVD-HD_Dedarid_-_pid_KX47RW");
    std::string version = ContentEngine::getVersionString();
    // rfind() with position 0 can match only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(version.rfind("Release: Orvik TV for SBTVD-HD Dedarid - pid KX47RW ", 0), 0u) << version;
    EXPECT_NE(version.find(" Built on 2012-05-14 11:48"), std::string::npos) << version;
    // 19 is the length of a time such as "1970-01-01T00:00:00".
    EXPECT_EQ(engine->getTime(true).size(), 19u);
    // The result is a vector with one null entry, not an empty vector, so whoever walks through it
    // must check each pointer.
    EXPECT_EQ(engine->loadStaticLibraries(), std::vector<Plugin*>(1, nullptr));
    ASSERT_NE(engine->getUpdater(), nullptr);
    EXPECT_EQ(engine->getUpdater(), engine->getUpdater());
    // The type value 7 gets null instead of a pool, whereas a clip pool is created even without a
    // plug-in.
    EXPECT_EQ(engine->createPool(nullptr, static_cast<poolType>(7)), nullptr);
    EXPECT_NE(engine->createPool(nullptr, POOL_TYPE_CLIP), nullptr);

    // The monitor carries the device id of the moment it is first asked for.
    engine->setProperty("dev_id", "device-7");
    AudienceMonitor* monitor = engine->getAudienceMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->getParameter("dev_id"), "device-7");
    engine->setProperty("dev_id", "device-8");
    EXPECT_EQ(engine->getAudienceMonitor(), monitor);
    EXPECT_EQ(monitor->getParameter("dev_id"), "device-7");
    // The name "unknown" yields the property's present value, device-8, although the monitor's own
    // "dev_id" still holds device-7.
    EXPECT_EQ(monitor->getParameter("unknown"), "device-8");

    // Second zero of the Unix epoch is midnight on 1 January 1970 in UTC. At 1000 ms per clock
    // second there is a full second to read it before it changes.
    CeClock::setTestClock(0, 1000);
    EXPECT_EQ(engine->getTime(false), "1970-01-01T00:00:00");
}

TEST_F(ContentEngineTest, ProfileNamesAreTheLocationFiles)
{
    ContentEngine* engine = startEngine();
    std::string profiles = dataDir.file("profiles");
    // The directory already exists after the start and holds one location file, which is why the
    // streams below can create files in it.
    EXPECT_EQ(engine->loadProfileNames(profiles), std::vector<std::string>{"Global.location"});
    std::ofstream(profiles + "/Brasil.location") << "";
    std::ofstream(profiles + "/readme.txt") << "";
    // This name contains ".location" but does not end in it, so it must not be listed.
    std::filesystem::create_directory(profiles + "/old.location.d");
    std::vector<std::string> names = engine->loadProfileNames(profiles);
    // Sorting keeps the comparison independent of the order in which the names are returned.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Brasil.location", "Global.location"}));
}

// An engine without a data directory writes nothing anywhere: not in the
// working directory, not at the file system's root.
TEST_F(ContentEngineTest, WithoutDataDirectoryNoFileIsWritten)
{
    // An empty directory path goes wrong in two ways: a bare file name lands in the working
    // directory, and "/" plus a name lands at the root. The first is caught by working in an empty
    // directory, the second by the list of root files.
    TempDir working;
    TempDir logoRoot;
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(working.path());
    const std::vector<std::string> rootFiles = {"/ce_debug.log", "/options.dat", "/ce_db.dat", "/cerl_db.dat",
                                                "/clippool_p.dat", "/updates"};
    // The machine may already have files of these names, so their presence is noted now and
    // compared at the end instead of being required to be absent.
    std::vector<bool> existed;
    for (const std::string& file : rootFiles)
        existed.push_back(std::filesystem::exists(file));

    // Writing to a file is switched on deliberately: the logger must be asked to write for its
    // lack of a file to mean anything. The checks up to the restoring lines are EXPECT and not
    // ASSERT, so a failed one does not skip the resetting of this switch and of the working
    // directory.
    Logger::setWriteToFile(true);
    ContentEngine* engine = ContentEngine::getInstance(libraryDir.path().c_str(), "");
    Logger::loggerFactory("no-data-directory")->_log("INFO", __FILE__, __LINE__, "a line");
    EXPECT_FALSE(engine->setProperty("a", "b"));
    TestBroadcastPlugin plugin("p");
    engine->createPool(&plugin, POOL_TYPE_CLIP)->init();
    {
        LogoDatabase logos;
        logos.setPath(logoRoot.path());
        TestService service(1, nullptr, 1, AvContent::STREAM_TYPE_VIDEO, "Missing");
        EXPECT_EQ(logos.getFilename(&service), "");
    }
    // The loopback address with port 1, where normally nothing listens, makes connections fail
    // without leaving the machine.
    CeOauth2ServiceParameters params{"http://127.0.0.1:1/r", "", "", "key", "secret", "client"};
    EXPECT_EQ(CeOauth2::getInstance("u", "s", params, true, true), nullptr);
    Resource* picture = CeResourceLoader::getResource("http://127.0.0.1:1/logo.png", 0);
    EXPECT_TRUE(picture->load(1, nullptr, 2, ""));
    EXPECT_TRUE(picture->load(1, nullptr, 0, ""));
    EXPECT_FALSE(engine->getUpdater()->downloadUpdate());
    // The engine is closed and freed before the directories are examined, so that anything written
    // at shutdown counts as well.
    engine->close();
    ContentEngine::freeInstance();
    Logger::setWriteToFile(false);

    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(working.path()));
    EXPECT_TRUE(std::filesystem::is_empty(logoRoot.path()));
    for (size_t i = 0; i < rootFiles.size(); ++i)
        EXPECT_EQ(std::filesystem::exists(rootFiles[i]), existed[i]) << rootFiles[i];
}
