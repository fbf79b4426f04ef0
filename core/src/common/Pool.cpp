/*
 * Keeps a plug-in's clips or playlists in memory and in one database file, the pool's type
 * deciding which. init opens the file and loads its rows into data records, from which the plug-in
 * makes the live objects; save replaces the stored rows with those of the objects marked
 * persistent. Live objects and records sit in two maps under the same key, and the pool owns the
 * records. Relations, the clip ids listed under a playlist's address, are held apart from both.
 * close ends the pool's life by deleting it.
 */
#include "Pool.h"

#include <algorithm>

#include "CeDb.h"
#include "CeMutex.h"
#include "Clip.h"
#include "ContentEngine.h"
#include "Playlist.h"
#include "Resource.h"
#include "StreamingPlugin.h"
#include "StringUtils.h"
#include "Tag.h"
#include "ruda_db.h"
#include "ruda_debug.h"
#include "ruda_file.h"

namespace {

const char* const clipTables[] = {
    "CREATE TABLE IF NOT EXISTS plugin_clip (stringid TEXT, urihttp TEXT, urirtsp TEXT, urifriend TEXT, "
    "title TEXT, description TEXT, uploader TEXT, viewcount UNSIGNED INTEGER, duration UNSIGNED INTEGER, "
    "id UNSIGNED INTEGER, fav INTEGER, loaded INTEGER, thumbnail TEXT, tags TEXT, attributes TEXT);",
};

const char* const listTables[] = {
    "CREATE TABLE IF NOT EXISTS ce_playlist (id UNSIGNED INTEGER, custom UNSIGNED INTEGER, uri TEXT, title TEXT, "
    "logourl TEXT, description TEXT, basequery TEXT, queryparams TEXT, tags TEXT, last_refreshed UNSIGNED INTEGER);",
    "CREATE TABLE IF NOT EXISTS ce_playlist_clip (list_url TEXT, plugin_id UNSIGNED INTEGER, clip_id TEXT);",
    "CREATE TABLE IF NOT EXISTS ce_plugin (id UNSIGNED INTEGER AUTOINCREMENT, name TEXT);",
};

// The value of every stored playlist's last_refreshed column.
const unsigned int lastRefreshedMark = 0x1E240;
// Kept clips of a playlist that is not the user's own.
const int keptPlaylistClips = 10;

void deleteTags(std::vector<Tag*>& tags)
{
    for (Tag* tag : tags)
        delete tag;
    // Leaves no dangling pointers behind, so a second call on the same vector does nothing.
    tags.clear();
}

// At most limit bytes, not cutting a UTF-8 character in two.
std::string cut(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte (binary
    // 10xxxxxx). For "abcé", five bytes, and a limit of 4, text[4] is such a byte and text[3] is
    // not, so end stops at 3 and "abc" remains.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Writes three pieces for each tag, the grouping parseTags reads back. Tags a and b, named A and B
// and without logos, give "a,A,,b,B,"; the empty pieces have to stay, or the groups would shift.
std::string tagsText(const std::vector<Tag*>& tags)
{
    std::string text;
    for (Tag* tag : tags) {
        if (!text.empty())
            text += ",";
        text += tag->getId() + "," + tag->getName() + "," + tag->getLogoUri();
    }
    return text;
}

std::string column(ruda_db_result* row, const char* name)
{
    const char* value = nullptr;
    // A failed read and a NULL value both come back as an empty string, so callers cannot tell
    // them from stored empty text.
    if (ruda_db_result_get_str(row, name, &value) != RUDA_OK || !value)
        return std::string();
    return value;
}

long long number(ruda_db_result* row, const char* name)
{
    // atoll gives 0 for empty text, so a NULL time or count loads as 0.
    return std::atoll(column(row, name).c_str());
}

}

Pool::ClipData::ClipData()
    : duration(0)
    , favoritedTime(0)
    , viewCount(0)
    , id(0)
    , downloadedTime(0)
{
}

Pool::ClipData::~ClipData()
{
    // The record owns its Tag objects, which parseTags allocates during loading.
    deleteTags(tags);
}

Pool::PlaylistData::PlaylistData()
    : lastRefreshed(0)
{
}

Pool::PlaylistData::~PlaylistData()
{
    deleteTags(tags);
}

Pool::Pool(Plugin* plugin, poolType type)
    : _type(type)
    , _plugin(plugin)
    , _pluginId(plugin ? plugin->getId() : std::string())
    , _db(nullptr)
    , _existed(false)
    , _mutex(new CeMutex())
{
}

Pool::~Pool()
{
    // Only records and relations are deleted here; the Clip and Playlist objects in _clips and
    // _playlists are left alone.
    for (auto& entry : _clipData)
        delete entry.second;
    for (auto& entry : _playlistData)
        delete entry.second;
    for (RelationData* relation : _relations)
        delete relation;
    if (_db) {
        // This works on rows the database already holds. Records changed since the last save(bool)
        // are not turned into rows here.
        ruda_db_save(_db);
        ruda_db_close(_db);
    }
    delete _mutex;
}

StreamingPlugin* Pool::streamingPlugin()
{
    // Null without a plug-in or when it is of another class. New clips and playlists cannot be
    // made then, and addClip and addPlaylist return null for unknown keys.
    return dynamic_cast<StreamingPlugin*>(_plugin);
}

bool Pool::execute(const std::string& sql, std::initializer_list<CeDbValue> values)
{
    // Without an open database this is false and nothing runs, so a pool whose file could not be
    // opened still works in memory.
    return _db && ceDbExecute(_db, sql, values) == RUDA_OK;
}

bool Pool::init()
{
    ContentEngine* engine = ContentEngine::getInstance();
    // Any temporary strings behind these pointers live until the call returns, and the other init
    // copies the data directory.
    return init(engine->getSystemProperty("system.data_directory").c_str(),
                engine->getSystemProperty("system.library_directory").c_str());
}

bool Pool::init(const char* dataDir, const char* libraryDir)
{
    if (_type != POOL_TYPE_CLIP && _type != POOL_TYPE_LIST)
        return false;
    // A null directory becomes an empty one, which openPoolDb refuses.
    _directory = dataDir ? dataDir : "";
    // The type prefix keeps the two pools of one plug-in in separate files: the id velk_default
    // gives clippool_velk_default.dat and listpool_velk_default.dat.
    std::string name = (_type == POOL_TYPE_CLIP ? "clippool_" : "listpool_") + _pluginId + ".dat";
    // The result is not needed: without a database the loaders return at once, and init still
    // succeeds with an empty pool.
    openPoolDb(name);
    if (_type == POOL_TYPE_CLIP)
        loadClipDataPoolDb();
    else
        loadListDataPoolDb();
    return true;
}

bool Pool::openPoolDb(std::string fileName)
{
    // Never the working directory or the root: nothing is written outside the data directory.
    if (_directory.empty()) {
        ruda_debug_log("engine: no data directory for the pool %s; it keeps nothing", fileName.c_str());
        return false;
    }
    // The plug-in's id becomes part of one file name, never a path of its own.
    std::vector<char> name(fileName.begin(), fileName.end());
    name.resize(std::min<size_t>(fileName.size(), RUDA_FILE_PATH_SIZE - 1) + 1, '\0');
    ruda_file_legalize_filename(name.data(), name.size(), 0);
    char path[RUDA_FILE_PATH_SIZE];
    if (ruda_file_path_join(path, sizeof path, _directory.c_str(), name.data(), 0) != RUDA_OK) {
        ruda_debug_log("engine: pool file name too long in %s", _directory.c_str());
        return false;
    }
    bool created = false;
    _db = ceDbOpen(path, &created);
    if (!_db) {
        ruda_debug_log("engine: pool %s cannot be opened or created; it keeps nothing", path);
        return false;
    }
    // Runs on every successful open. IF NOT EXISTS leaves present tables and their rows alone, so
    // an older file just gains the tables it lacks.
    createTables();
    _existed = !created;
    // False for a newly created database as well: the result tells whether there was an earlier
    // file, not whether the pool can store.
    return _existed;
}

void Pool::createTables()
{
    if (_type == POOL_TYPE_CLIP) {
        for (const char* statement : clipTables)
            execute(statement);
    } else {
        for (const char* statement : listTables)
            execute(statement);
    }
    if (_db)
        ruda_db_save(_db);
}

// On success the pool takes over data; on null the caller still owns it and has to delete it. A
// known stringId returns the existing clip, which is not rebuilt: just its record is exchanged for
// the new one.
Clip* Pool::addClip(Pool::ClipData* data)
{
    CeMutexLocker lock(_mutex);
    if (!data || data->stringId.empty())
        return nullptr;
    Clip* clip = nullptr;
    auto known = _clips.find(data->stringId);
    if (known != _clips.end()) {
        clip = known->second;
        Pool::ClipData*& stored = _clipData[data->stringId];
        // Adding the very record that is stored already must not free it.
        if (stored != data)
            delete stored;
        stored = data;
    } else {
        StreamingPlugin* plugin = streamingPlugin();
        // The plug-in makes the live object while the pool's mutex is held. Nothing is entered in
        // the maps until that has worked, so a refusal leaves both unchanged.
        clip = plugin ? plugin->createClip2(data) : nullptr;
        if (!clip)
            return nullptr;
        _clips[data->stringId] = clip;
        _clipData[data->stringId] = data;
    }
    // Applies to a known clip too: its flag is cleared again. Whoever wants the clip stored has to
    // set the flag after this call, as loadClipDataPoolDb does, because the save skips clips
    // without it.
    clip->setPersistence(false);
    return clip;
}

// Follows the ownership rule of addClip, with the uri as the key: data belongs to the pool after a
// non-null result and to the caller after null.
Playlist* Pool::addPlaylist(Pool::PlaylistData* data)
{
    CeMutexLocker lock(_mutex);
    if (!data)
        return nullptr;
    Playlist* playlist = nullptr;
    auto known = _playlists.find(data->uri);
    if (known != _playlists.end()) {
        playlist = known->second;
        Pool::PlaylistData*& stored = _playlistData[data->uri];
        if (stored != data)
            delete stored;
        stored = data;
    } else {
        StreamingPlugin* plugin = streamingPlugin();
        playlist = plugin ? plugin->createPlaylist(data) : nullptr;
        if (!playlist)
            return nullptr;
        _playlists[data->uri] = playlist;
        _playlistData[data->uri] = data;
    }
    // Done for a known playlist as well, so the tags of a replacing record reach the existing
    // object.
    playlist->addTags(data->tags);
    return playlist;
}

Clip* Pool::getPoolClip(std::string id)
{
    auto found = _clips.find(id);
    return found == _clips.end() ? nullptr : found->second;
}

Playlist* Pool::getPoolPlaylist(std::string uri)
{
    auto found = _playlists.find(uri);
    return found == _playlists.end() ? nullptr : found->second;
}

// The record stays the pool's. It is deleted by removePoolClip, or by addClip when another record
// comes in under the same id, so callers should not keep the pointer.
Pool::ClipData* Pool::getPoolClipData(std::string id)
{
    CeMutexLocker lock(_mutex);
    auto found = _clipData.find(id);
    return found == _clipData.end() ? nullptr : found->second;
}

void Pool::removePoolClip(std::string id)
{
    CeMutexLocker lock(_mutex);
    // The Clip object itself is not deleted, just forgotten. Its database row goes at the next
    // save, which rewrites the whole table.
    _clips.erase(id);
    auto found = _clipData.find(id);
    if (found != _clipData.end()) {
        delete found->second;
        _clipData.erase(found);
    }
}

void Pool::removePlaylist(std::string uri)
{
    CeMutexLocker lock(_mutex);
    // Relations under this address stay; removeRelation is the call that drops them.
    _playlists.erase(uri);
    auto found = _playlistData.find(uri);
    if (found != _playlistData.end()) {
        delete found->second;
        _playlistData.erase(found);
    }
}

bool Pool::flush(std::string uri)
{
    if (_type == POOL_TYPE_LIST)
        removePlaylist(uri);
    return true;
}

// Keeps one relation for each address and each clip id once in it. Adding u/1, u/2 and u/1 again
// leaves a single relation u with the ids 1 and 2, in the order they first came.
void Pool::addRelation(std::string listUrl, std::string clipId)
{
    CeMutexLocker lock(_mutex);
    for (RelationData* relation : _relations) {
        if (relation->listUrl != listUrl)
            continue;
        if (std::find(relation->clipIds.begin(), relation->clipIds.end(), clipId) == relation->clipIds.end())
            relation->clipIds.push_back(clipId);
        return;
    }
    auto* relation = new RelationData();
    relation->listUrl = listUrl;
    relation->clipIds.push_back(clipId);
    _relations.push_back(relation);
}

void Pool::removeRelation(std::string listUrl)
{
    CeMutexLocker lock(_mutex);
    auto found = std::find_if(_relations.begin(), _relations.end(),
                              [&](RelationData* relation) { return relation->listUrl == listUrl; });
    if (found == _relations.end())
        return;
    RelationData* relation = *found;
    StreamingPlugin* plugin = streamingPlugin();
    for (const std::string& clipId : relation->clipIds) {
        // A clip leaves the plug-in's pool only if no other relation lists it. With list A holding
        // 1 and 2 and list B holding 2, removing A gives up clip 1 and keeps clip 2.
        bool elsewhere = std::any_of(_relations.begin(), _relations.end(), [&](RelationData* other) {
            return other != relation &&
                   std::find(other->clipIds.begin(), other->clipIds.end(), clipId) != other->clipIds.end();
        });
        if (!elsewhere && plugin)
            plugin->removeClipFromPool(clipId);
    }
    // Looked up again instead of reusing found: a plug-in call in the loop might have changed
    // _relations, which would invalidate the iterator.
    _relations.erase(std::find(_relations.begin(), _relations.end(), relation));
    delete relation;
}

bool Pool::setLogoUrl(Playlist* playlist, std::string url)
{
    CeMutexLocker lock(_mutex);
    if (_type != POOL_TYPE_LIST || !playlist)
        return false;
    auto found = _playlistData.find(playlist->getUri());
    // The uri alone is not enough: the pool must also map it to this very object, or another
    // playlist with the same address could change the record.
    if (found == _playlistData.end() || _playlists[found->first] != playlist)
        return false;
    found->second->logoUrl = url;
    return true;
}

bool Pool::setName(Playlist* playlist, std::string name)
{
    CeMutexLocker lock(_mutex);
    if (_type != POOL_TYPE_LIST || !playlist)
        return false;
    auto found = _playlistData.find(playlist->getUri());
    if (found == _playlistData.end() || _playlists[found->first] != playlist)
        return false;
    // Changes the record, not the playlist object. The save takes the title from the record, so
    // this is how a new name gets into the database.
    found->second->title = name;
    return true;
}

// The caller owns the returned tags. Text without a comma cannot hold a whole tag and gives an
// empty list.
std::vector<Tag*> Pool::parseTags(std::string text)
{
    CeMutexLocker lock(_mutex);
    std::vector<Tag*> tags;
    if (text.find(',') == std::string::npos)
        return tags;
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Takes whole groups of three and drops a shorter tail, which can arise when the stored text
    // was cut. "a,A,x,b,B" has five pieces: i = 0 makes one tag, and i = 3 fails because 3 + 2 is
    // not below 5.
    for (size_t i = 0; i + 2 < pieces.size(); i += 3)
        tags.push_back(new Tag(pieces[i], pieces[i + 1], pieces[i + 2]));
    return tags;
}

std::string Pool::addItem(std::string text, std::string key, std::string value)
{
    return text + "&" + key + "=" + value;
}

// Every pair starts with "&", the first included: a clip titled News begins "&title=News".
std::string Pool::serializeClip(Clip* clip)
{
    std::string text;
    text = addItem(text, "title", clip->getTitle());
    text = addItem(text, "description", clip->getDescription());
    text = addItem(text, "url", clip->getUri(Clip::URI_TYPE_DEFAULT));
    text = addItem(text, "logoUrl", clip->getLogoUri());
    return text;
}

void Pool::loadClipDataPoolDb()
{
    if (!_db)
        return;
    ruda_db_result* rows = nullptr;
    if (ruda_db_execute(_db, "SELECT * FROM plugin_clip;", &rows) == RUDA_OK) {
        while (ruda_db_result_next_row(rows) == RUDA_OK) {
            std::string stringId = column(rows, "stringid");
            // The id is the key of both maps, and addClip refuses a record without one.
            if (stringId.empty())
                continue;
            auto* data = new ClipData();
            data->stringId = stringId;
            data->httpUri = column(rows, "urihttp");
            data->rtspUri = column(rows, "urirtsp");
            data->friendlyUri = column(rows, "urifriend");
            data->title = column(rows, "title");
            data->description = column(rows, "description");
            data->uploader = column(rows, "uploader");
            data->viewCount = static_cast<unsigned int>(number(rows, "viewcount"));
            data->duration = static_cast<unsigned int>(number(rows, "duration"));
            data->id = static_cast<unsigned int>(number(rows, "id"));
            data->favoritedTime = static_cast<int>(number(rows, "fav"));
            data->downloadedTime = static_cast<int>(number(rows, "loaded"));
            data->thumbnail = column(rows, "thumbnail");
            data->tags = parseTags(column(rows, "tags"));
            data->attributes = column(rows, "attributes");
            // Read out here because the record passes to the pool with addClip.
            int favorited = data->favoritedTime;
            int downloaded = data->downloadedTime;
            Clip* clip = addClip(data);
            if (!clip) {
                // addClip returned null, so the record was not taken over and is still owned here.
                delete data;
                continue;
            }
            if (favorited > 0) {
                clip->setFavorite(true, favorited);
                // addClip has just cleared the flag; unless it is set again, the next save would
                // leave this row out.
                clip->setPersistence(true);
            }
            clip->setDownloadedTime(downloaded);
            if (downloaded > 0) {
                // If the engine has no such playlist, the clip still keeps its download time and
                // stays persistent.
                if (Playlist* downloads = ContentEngine::getInstance()->getPlaylist("ce_playlist_downloads"))
                    downloads->addClip(clip);
                clip->setPersistence(true);
            }
        }
    }
    ruda_db_result_free(rows);
}

void Pool::loadListDataPoolDb()
{
    if (!_db)
        return;
    ruda_db_result* rows = nullptr;
    if (ruda_db_execute(_db, "SELECT * FROM ce_playlist;", &rows) == RUDA_OK) {
        while (ruda_db_result_next_row(rows) == RUDA_OK) {
            std::string title = column(rows, "title");
            if (title.empty())
                continue;
            auto* data = new PlaylistData();
            data->uri = column(rows, "uri");
            data->title = title;
            data->logoUrl = column(rows, "logourl");
            data->description = column(rows, "description");
            data->baseQuery = column(rows, "basequery");
            data->queryParams = column(rows, "queryparams");
            data->tags = parseTags(column(rows, "tags"));
            data->lastRefreshed = static_cast<unsigned int>(number(rows, "last_refreshed"));
            // The save writes 1 for a custom playlist and -1 for others. A NULL reads as 0 and so
            // counts as not custom.
            bool custom = number(rows, "custom") == 1;
            Playlist* playlist = addPlaylist(data);
            if (!playlist) {
                delete data;
                continue;
            }
            if (custom)
                playlist->setCustom(true);
        }
    }
    ruda_db_result_free(rows);
    // Reset so that a second query failing without a result cannot lead to freeing the first one
    // again.
    rows = nullptr;
    StreamingPlugin* plugin = streamingPlugin();
    // Has to follow the playlist rows: getPoolPlaylist below finds a playlist only once it is in
    // the map.
    if (ruda_db_execute(_db, "SELECT * FROM ce_playlist_clip;", &rows) == RUDA_OK) {
        while (ruda_db_result_next_row(rows) == RUDA_OK) {
            std::string listUrl = column(rows, "list_url");
            if (listUrl.empty())
                continue;
            std::string clipId = column(rows, "clip_id");
            // Recorded before either side is looked up, so the relation is known even if its
            // playlist or clip cannot be found now.
            addRelation(listUrl, clipId);
            Playlist* playlist = getPoolPlaylist(listUrl);
            // A clip the plug-in cannot supply at this moment is left out of the playlist, while
            // its relation remains.
            Clip* clip = playlist && plugin ? plugin->getClipFromPool(clipId) : nullptr;
            if (clip)
                playlist->addClip(clip);
        }
    }
    ruda_db_result_free(rows);
}

void Pool::deleteClipDataPoolDb()
{
    execute("DELETE FROM plugin_clip;");
}

void Pool::deletePlaylistDataPoolDb()
{
    execute("DELETE FROM ce_playlist_clip;");
    execute("DELETE FROM ce_playlist;");
    execute("DELETE FROM ce_plugin;");
}

bool Pool::saveClipDataPoolDb()
{
    // One transaction: a crash half-way keeps the previous contents.
    execute("BEGIN;");
    // The table is emptied and refilled from the records, so a row skipped on loading, or one
    // whose clip is no longer persistent, disappears here.
    deleteClipDataPoolDb();
    for (auto& entry : _clipData) {
        auto found = _clips.find(entry.first);
        Clip* clip = found == _clips.end() ? nullptr : found->second;
        if (!clip || !clip->getPersistence())
            continue;
        Pool::ClipData* data = entry.second;
        long fav = clip->isFavorite() ? clip->getFavoritedTime() : 0;
        long loaded = 0;
        Resource* download = clip->getResource(2);
        // Loading takes any value above 0 as downloaded, so a finished download without a time is
        // stored as 1. A time of 500 is stored as 500, and a clip not fully downloaded as 0.
        if (download && download->getDownloadState() == Resource::DOWNLOAD_STATE_DOWNLOADED)
            loaded = clip->getDownloadedTime() != 0 ? clip->getDownloadedTime() : 1;
        // View count, duration, tags and the two times come from the live clip, which may have
        // changed since loading; the id and texts come from the record. cut counts bytes, so
        // accented text keeps fewer characters than the limits suggest.
        bool stored = execute(
            "INSERT INTO plugin_clip (stringid, urihttp, urirtsp, urifriend, title, description, uploader, viewcount, "
            "duration, id, fav, loaded, thumbnail, tags, attributes) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
            {cut(data->stringId, 1023), cut(data->httpUri, 511), cut(data->rtspUri, 511), cut(data->friendlyUri, 511),
             cut(data->title, 255), cut(data->description, 1023), cut(data->uploader, 255),
             static_cast<unsigned int>(clip->getViewCount()), static_cast<unsigned int>(clip->getDuration()),
             data->id, fav, loaded, cut(data->thumbnail, 255), cut(tagsText(clip->getTags()), 1023),
             "attr1,attr2,attr3"});
        // One failed row is logged and the remaining clips are still tried; the result of the
        // function depends on the commit.
        if (!stored)
            ruda_debug_log("engine: clip %s not stored in its pool", data->stringId.c_str());
    }
    bool ok = execute("COMMIT;");
    if (_db)
        ruda_db_save(_db);
    return ok;
}

void Pool::stripPlaylistDataPoolDb()
{
    StreamingPlugin* plugin = streamingPlugin();
    if (!plugin)
        return;
    for (Playlist* playlist : plugin->getPlaylists()) {
        if (!playlist)
            continue;
        // Comes before the custom test, so the user's own playlists are halted too, though their
        // clips are left as they are.
        playlist->halt();
        if (playlist->isCustom())
            continue;
        std::vector<Clip*> clips = playlist->getClips();
        for (size_t i = 0; i < clips.size(); ++i) {
            // Indexes 0 to 9 are kept: of 12 clips, the first ten are marked persistent and the
            // last two go on to the reference test below.
            if (static_cast<int>(i) < keptPlaylistClips) {
                clips[i]->setPersistence(true);
                continue;
            }
            clips[i]->referenceRemove(std::vector<Playlist*>());
            // A clip beyond the kept ones is stored only if something still refers to it. A clip
            // pool saved after this one goes by the flags set here.
            clips[i]->setPersistence(clips[i]->getReferenceCount() > 0);
        }
    }
}

bool Pool::savePlaylistDataPoolDb(bool strip)
{
    // Stripping has to come first, because it sets the clip flags that the relation loop below
    // tests.
    if (strip)
        stripPlaylistDataPoolDb();
    execute("BEGIN;");
    deletePlaylistDataPoolDb();
    for (auto& entry : _playlistData) {
        auto found = _playlists.find(entry.first);
        Playlist* playlist = found == _playlists.end() ? nullptr : found->second;
        if (!playlist || !playlist->getPersistence())
            continue;
        Pool::PlaylistData* data = entry.second;
        bool stored = execute("INSERT INTO ce_playlist (custom, uri, title, logourl, description, basequery, "
                              "queryparams, tags, last_refreshed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);",
                              {playlist->isCustom() ? 1 : -1, cut(data->uri, 255), cut(data->title, 255),
                               cut(data->logoUrl, 255), cut(data->description, 1023), cut(data->baseQuery, 255),
                               cut(data->queryParams, 255), cut(tagsText(playlist->getTags()), 255),
                               lastRefreshedMark});
        if (!stored)
            ruda_debug_log("engine: playlist %s not stored in its pool", loggableUrl(data->uri).c_str());
    }
    StreamingPlugin* plugin = streamingPlugin();
    for (RelationData* relation : _relations) {
        auto found = _playlists.find(relation->listUrl);
        // Passes over a relation when its playlist is in the pool and not persistent. One whose
        // address has no playlist here goes on to the clip test.
        if (found != _playlists.end() && found->second && !found->second->getPersistence())
            continue;
        for (const std::string& clipId : relation->clipIds) {
            Clip* clip = plugin ? plugin->getClipFromPool(clipId) : nullptr;
            // Without a stored clip, the row would name an id that the next load cannot find.
            if (!clip || !clip->getPersistence())
                continue;
            execute("INSERT INTO ce_playlist_clip (list_url, clip_id) VALUES (?, ?);",
                    {relation->listUrl, cut(clipId, 1023)});
        }
    }
    bool ok = execute("COMMIT;");
    if (_db)
        ruda_db_save(_db);
    return ok;
}

bool Pool::save(bool strip)
{
    CeMutexLocker lock(_mutex);
    switch (_type) {
    case POOL_TYPE_CLIP:
        saveClipDataPoolDb();
        return true;
    case POOL_TYPE_LIST:
        savePlaylistDataPoolDb(strip);
        return true;
    default:
        return false;
    }
}

bool Pool::close(bool saveFirst)
{
    bool result = false;
    {
        // save locks this mutex again, and so does the pool's work inside it; that requires
        // CeMutex to be recursive.
        CeMutexLocker lock(_mutex);
        if (_plugin)
            _plugin->halt();
        if (saveFirst)
            result = save(true);
    }
    // The locker's scope has to end first, since the destructor deletes the mutex. The pool must
    // have been created with new, and the caller may not touch it after this call.
    delete this;
    return result;
}

// Takes nothing over: the record stays with the caller, and false says that it was not stored.
// addProgram follows the same rule.
bool Pool::addService(Pool::ServiceData*)
{
    CeMutexLocker lock(_mutex);
    return false;
}

bool Pool::addProgram(Pool::ProgramData*)
{
    CeMutexLocker lock(_mutex);
    return false;
}
