/*
 * Drives the engine's clip and playlist pools through a small streaming plug-in, then checks the
 * objects in memory and the rows in the two database files. A pool takes a data record and asks
 * the plug-in to build the matching clip or playlist; the plug-in owns those objects and hands out
 * raw pointers. The pools must be created and initialised through init() before a clip or playlist
 * is added. The restart test builds a second plug-in on the same data directory, so whatever that
 * one holds was read back from disk.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CeResourceLoader.h"
#include "Clip.h"
#include "DbRows.h"
#include "EngineTestSupport.h"
#include "Playlist.h"
#include "Pool.h"
#include "StreamingPlugin.h"
#include "Tag.h"

namespace {

class PoolClip : public Clip {
public:
    // Copies the record's fields once, at construction. A newer record for the same id therefore
    // leaves an existing clip's title as it was, which the record test below relies on.
    PoolClip(unsigned int id, Plugin* plugin, const Pool::ClipData& data)
        : Clip(id, plugin, AV_TYPE_CLIP)
    {
        _stringId = data.stringId;
        _name = data.title;
        _streamingUrlHttp = data.httpUri;
        _viewCount = static_cast<int>(data.viewCount);
        _duration = static_cast<int>(data.duration);
        addTags(data.tags);
    }
    // A downloaded clip's file: any resource in the downloaded state will do.
    Resource* getResource(int kind) override
    {
        return kind == 2 && downloaded ? CeResourceLoader::getResource("file:///srv/clips/" + _stringId, 0) : nullptr;
    }
    bool downloaded = false;
};

// A streaming plug-in that keeps its clips and playlists in the engine's pools.
class PoolPlugin : public StreamingPlugin {
public:
    void close() override {}
    std::string getName() override { return "pooled"; }
    std::string getId() override { return "pooled"; }
    bool init() override
    {
        ContentEngine* engine = ContentEngine::getInstance();
        // Clips first: the playlists' relations look their clips up.
        clipPool = engine->createPool(this, POOL_TYPE_CLIP);
        listPool = engine->createPool(this, POOL_TYPE_LIST);
        // The && initialises the list pool only after the clip pool has succeeded, so the clips
        // are in place when relations are resolved.
        return clipPool->init() && listPool->init();
    }
    bool init(const char*, const char*) override { return init(); }
    void update() override {}
    void flush() override {}
    std::vector<Playlist*> getPlaylists() override
    {
        std::vector<Playlist*> list;
        for (auto& playlist : playlists)
            list.push_back(playlist.get());
        return list;
    }
    Clip* createClip2(Pool::ClipData* data) override
    {
        // Ids count up from 1. Holding each clip by unique_ptr keeps its address fixed while the
        // vector grows, so the returned pointers stay valid for the plug-in's lifetime.
        clips.push_back(std::make_unique<PoolClip>(static_cast<unsigned int>(clips.size() + 1), this, *data));
        return clips.back().get();
    }
    Playlist* createPlaylist(Pool::PlaylistData* data) override
    {
        // Playlist ids start at 100 and stay apart from the clip ids as long as there are fewer
        // than 100 clips.
        playlists.push_back(std::make_unique<Playlist>(static_cast<unsigned int>(playlists.size() + 100), this, 0));
        playlists.back()->setUri(data->uri);
        playlists.back()->setName(data->title);
        playlists.back()->setPersistence(true);
        return playlists.back().get();
    }
    // The pool pointer is null until init() has run; a lookup before that finds nothing.
    Clip* getClipFromPool(std::string id) override { return clipPool ? clipPool->getPoolClip(id) : nullptr; }
    // Only notes the id and leaves the clip alive, so a test can read which clips the pool let go.
    void removeClipFromPool(std::string id) override { removed.push_back(id); }
    std::string createFriendlyUri(std::string) override { return ""; }
    std::vector<Provider*> getProviders() override { return {}; }

    PoolClip* newClip(const std::string& id)
    {
        // The record must outlive this call: the pool keeps the pointer and returns the same one
        // from getPoolClipData().
        auto* data = new Pool::ClipData();
        data->stringId = id;
        data->title = "Clip " + id;
        data->httpUri = "http://clips.example/" + id;
        data->tags.push_back(new Tag("catalog.music", "Music", "http://logo"));
        return static_cast<PoolClip*>(clipPool->addClip(data));
    }
    Playlist* newPlaylist(const std::string& uri, int clipCount, bool custom)
    {
        auto* data = new Pool::PlaylistData();
        data->uri = uri;
        data->title = "List " + uri;
        Playlist* playlist = listPool->addPlaylist(data);
        playlist->setCustom(custom);
        for (int i = 0; i < clipCount; ++i) {
            std::string id = uri + "#" + std::to_string(i);
            Clip* clip = newClip(id);
            // The plug-in keeps the clips of the user's own lists.
            clip->setPersistence(custom);
            playlist->addClip(clip);
            // The playlist object and the pool's relation are filled separately; removeRelation()
            // goes by the relation.
            listPool->addRelation(uri, id);
        }
        return playlist;
    }

    Pool* clipPool = nullptr;
    Pool* listPool = nullptr;
    std::vector<std::unique_ptr<PoolClip>> clips;
    std::vector<std::unique_ptr<Playlist>> playlists;
    std::vector<std::string> removed;
};

using PoolTest = EngineTest;

std::vector<std::string> tableNames(const std::string& path)
{
    // Leaves out SQLite's own tables and sorts by name, so the result can be compared with a fixed
    // list.
    return dbRows(path, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                        "ORDER BY name;");
}

}

TEST_F(PoolTest, FavouritesDownloadsAndFirstPlaylistClipsSurviveARestart)
{
    startEngine();
    auto first = std::make_unique<PoolPlugin>();
    ASSERT_TRUE(first->init());
    EXPECT_EQ(tableNames(dataDir.file("clippool_pooled.dat")), (std::vector<std::string>{"plugin_clip"}));
    EXPECT_EQ(tableNames(dataDir.file("listpool_pooled.dat")),
              (std::vector<std::string>{"ce_playlist", "ce_playlist_clip", "ce_plugin"}));

    // The first list has more clips than the ten expected back. The second is custom and its clips
    // are persistent, so all 12 should return.
    first->newPlaylist("list://news", 15, false);
    first->newPlaylist("list://mine", 12, true);
    PoolClip* favourite = first->newClip("fav");
    favourite->setFavorite(true, 1300000000);
    favourite->setPersistence(true);
    PoolClip* downloaded = first->newClip("dl");
    downloaded->downloaded = true;
    downloaded->setDownloadedTime(1300000500);
    downloaded->setPersistence(true);
    // Neither persistent nor in a list: the clip that should be gone after the restart.
    first->newClip("plain");

    restartEngine();
    auto second = std::make_unique<PoolPlugin>();
    ASSERT_TRUE(second->init());

    // 10 of the news clips, all 12 of the user's list, the favourite and the download.
    EXPECT_EQ(second->clips.size(), 24u);
    EXPECT_EQ(second->getClipFromPool("plain"), nullptr);
    // Index 10 is the first clip past the ten that are kept.
    EXPECT_EQ(second->getClipFromPool("list://news#10"), nullptr);
    Clip* fav = second->getClipFromPool("fav");
    ASSERT_NE(fav, nullptr);
    EXPECT_TRUE(fav->isFavorite());
    EXPECT_EQ(fav->getFavoritedTime(), 1300000000);
    EXPECT_TRUE(fav->getPersistence());
    EXPECT_EQ(ContentEngine::getInstance()->getPlaylist("ce_playlist_favorite")->indexOf(fav), 0);
    Clip* dl = second->getClipFromPool("dl");
    ASSERT_NE(dl, nullptr);
    EXPECT_EQ(dl->getDownloadedTime(), 1300000500);
    EXPECT_GE(ContentEngine::getInstance()->getPlaylist("ce_playlist_downloads")->indexOf(dl), 0);
    ASSERT_NE(second->getClipFromPool("list://news#0"), nullptr);
    EXPECT_EQ(second->getClipFromPool("list://news#0")->getTags().size(), 1u);

    Playlist* news = second->listPool->getPoolPlaylist("list://news");
    Playlist* mine = second->listPool->getPoolPlaylist("list://mine");
    ASSERT_NE(news, nullptr);
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(news->isCustom());
    EXPECT_TRUE(mine->isCustom());
    EXPECT_EQ(news->getSize(), 10);
    EXPECT_EQ(mine->getSize(), 12);
    EXPECT_EQ(news->getClips().front()->getStringId(), "list://news#0");
    // DISTINCT folds equal values, so a single row means both lists carry the same stored value.
    EXPECT_EQ(dbRows(dataDir.file("listpool_pooled.dat"), "SELECT DISTINCT last_refreshed FROM ce_playlist;"),
              (std::vector<std::string>{"123456"}));
}

TEST_F(PoolTest, RecordsRelationsAndTags)
{
    startEngine();
    PoolPlugin plugin;
    ASSERT_TRUE(plugin.init());
    Pool* pool = plugin.clipPool;

    // The same id twice: the same clip, the newer record.
    auto* firstRecord = new Pool::ClipData();
    firstRecord->stringId = "same";
    firstRecord->title = "first";
    auto* secondRecord = new Pool::ClipData();
    secondRecord->stringId = "same";
    secondRecord->title = "second";
    Clip* clip = pool->addClip(firstRecord);
    EXPECT_EQ(pool->addClip(secondRecord), clip);
    EXPECT_EQ(pool->getPoolClipData("same"), secondRecord);
    EXPECT_EQ(clip->getTitle(), "first");
    EXPECT_EQ(pool->addClip(nullptr), nullptr);
    // A record without an id is refused like a null one and stays with the caller, hence the
    // delete.
    auto* noId = new Pool::ClipData();
    EXPECT_EQ(pool->addClip(noId), nullptr);
    delete noId;

    struct TagCase {
        std::string text;
        size_t tags;
    };
    // Tags are read in groups of three pieces, and an incomplete group is dropped: "a,b,c,d" gives
    // one tag from a, b and c, while six pieces give two. The caller deletes the tags.
    for (const TagCase& c : std::vector<TagCase>{{"", 0}, {"a", 0}, {"a,b", 0}, {"a,b,c,d", 1}, {"a,b,c,d,e,f", 2}}) {
        std::vector<Tag*> tags = pool->parseTags(c.text);
        EXPECT_EQ(tags.size(), c.tags) << c.text;
        if (!tags.empty()) {
            EXPECT_EQ(tags[0]->getId(), "a");
            EXPECT_EQ(tags[0]->getLogoUri(), "c");
        }
        for (Tag* tag : tags)
            delete tag;
    }

    Pool* lists = plugin.listPool;
    lists->addRelation("list://a", "x");
    lists->addRelation("list://a", "y");
    // The repeated relation must not make x appear twice among the removed ids.
    lists->addRelation("list://a", "x");
    lists->addRelation("list://b", "y");
    lists->removeRelation("list://a");
    // y is still held by list://b.
    EXPECT_EQ(plugin.removed, (std::vector<std::string>{"x"}));

    // Never added to a pool, so both pools must refuse to rename it.
    Playlist stranger(1, &plugin, 0);
    EXPECT_FALSE(lists->setName(&stranger, "name"));
    EXPECT_FALSE(pool->setName(&stranger, "name"));
    Playlist* own = plugin.newPlaylist("list://own", 0, true);
    EXPECT_TRUE(lists->setName(own, "renamed"));
    EXPECT_TRUE(lists->setLogoUrl(own, "http://logo"));

    // Empty fields keep their keys in the text.
    EXPECT_EQ(pool->serializeClip(clip), "&title=first&description=&url=&logoUrl=");
    EXPECT_FALSE(pool->addService(nullptr));
    EXPECT_FALSE(pool->addProgram(nullptr));
}

TEST_F(PoolTest, LongTextsAreCutToTheirColumns)
{
    startEngine();
    PoolPlugin plugin;
    ASSERT_TRUE(plugin.init());
    auto* data = new Pool::ClipData();
    data->stringId = "long";
    // 300 two-byte characters: the title column keeps 255 bytes, whole characters only.
    for (int i = 0; i < 300; ++i)
        data->title += "\xC3\xA9";
    // The apostrophe shows that a quote in a text reaches the table unchanged.
    data->description = "it's quoted";
    Clip* clip = plugin.clipPool->addClip(data);
    clip->setPersistence(true);
    ASSERT_TRUE(plugin.clipPool->save(false));
    // On text, length() counts characters; the cast to BLOB makes it count bytes. The title is 600
    // bytes long, and byte 255 would be the first half of the 128th character, so 127 characters
    // or 254 bytes remain.
    std::vector<std::string> rows =
        dbRows(dataDir.file("clippool_pooled.dat"), "SELECT length(CAST(title AS BLOB)), description FROM plugin_clip;");
    EXPECT_EQ(rows, (std::vector<std::string>{"254|it's quoted"}));
}
