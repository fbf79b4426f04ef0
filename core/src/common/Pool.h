#pragma once

#include <map>
#include <string>
#include <vector>

#include "CeDb.h"

class CeMutex;
class Clip;
class Playlist;
class Plugin;
class StreamingPlugin;
class Tag;
struct ruda_db;

enum poolType {
    POOL_TYPE_CLIP = 2,
    POOL_TYPE_LIST = 3
};

// A streaming plug-in's store of the clips or playlists it made, backed by a
// database file of its own in the data directory ("clippool_<id>.dat" or
// "listpool_<id>.dat"). It maps catalogue ids to the plug-in's objects (which
// it never deletes), keeps the stored record behind each, remembers which
// clips belong to which playlist, rebuilds everything through the plug-in
// when initialised and writes the persistent items back when saved.
class Pool {
public:
    // The stored record of a clip; owns its tags.
    struct ClipData {
        ClipData();
        ~ClipData();
        std::string stringId;
        std::string title;
        std::string description;
        std::string uploader;
        std::string friendlyUri;
        std::string httpUri;
        std::string rtspUri;
        unsigned int duration;
        int favoritedTime;
        std::string thumbnail;
        unsigned int viewCount;
        unsigned int id;
        std::vector<Tag*> tags;
        std::string attributes;
        int downloadedTime;
        // For the plug-in's own use; the pool neither fills nor stores it.
        std::map<std::string, std::string> values;

        ClipData(const ClipData&) = delete;
        ClipData& operator=(const ClipData&) = delete;
    };

    // The stored record of a playlist; owns its tags.
    struct PlaylistData {
        PlaylistData();
        ~PlaylistData();
        std::string uri;
        std::string title;
        std::string logoUrl;
        std::string description;
        std::string baseQuery;
        std::string queryParams;
        std::vector<Tag*> tags;
        unsigned int lastRefreshed;

        PlaylistData(const PlaylistData&) = delete;
        PlaylistData& operator=(const PlaylistData&) = delete;
    };

    // Which clips a playlist holds, in insertion order, without duplicates.
    struct RelationData {
        std::string listUrl;
        std::vector<std::string> clipIds;
    };

    // No service or programme pool exists; these records carry nothing.
    struct ServiceData {};
    struct ProgramData {};

    Pool(Plugin* plugin, poolType type);
    virtual ~Pool();

    // Reads the directories from the engine's system properties.
    virtual bool init();
    bool init(const char* dataDir, const char* libraryDir);
    // True when the existing file was opened; a new file gets its tables and answers false.
    bool openPoolDb(std::string fileName);

    Clip* addClip(Pool::ClipData* data);
    Playlist* addPlaylist(Pool::PlaylistData* data);
    Clip* getPoolClip(std::string id);
    Playlist* getPoolPlaylist(std::string uri);
    Pool::ClipData* getPoolClipData(std::string id);
    void removePoolClip(std::string id);
    void removePlaylist(std::string uri);
    bool flush(std::string uri);
    void addRelation(std::string listUrl, std::string clipId);
    void removeRelation(std::string listUrl);
    bool setLogoUrl(Playlist* playlist, std::string url);
    bool setName(Playlist* playlist, std::string name);
    // The new tags belong to the caller.
    std::vector<Tag*> parseTags(std::string text);
    std::string serializeClip(Clip* clip);
    std::string addItem(std::string text, std::string key, std::string value);
    // Writes the persistent items; strip first marks which playlist clips stay.
    bool save(bool strip);
    // Saves when asked and destroys the pool; the caller's pointer is invalid afterwards.
    bool close(bool save);
    bool addService(Pool::ServiceData* data);
    bool addProgram(Pool::ProgramData* data);

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

private:
    StreamingPlugin* streamingPlugin();
    void createTables();
    void loadClipDataPoolDb();
    void loadListDataPoolDb();
    bool saveClipDataPoolDb();
    bool savePlaylistDataPoolDb(bool strip);
    void deleteClipDataPoolDb();
    void deletePlaylistDataPoolDb();
    void stripPlaylistDataPoolDb();
    bool execute(const std::string& sql, std::initializer_list<CeDbValue> values = {});

    std::map<std::string, Clip*> _clips;
    std::map<std::string, Pool::ClipData*> _clipData;
    std::map<std::string, Playlist*> _playlists;
    std::map<std::string, Pool::PlaylistData*> _playlistData;
    std::vector<Pool::RelationData*> _relations;
    poolType _type;
    Plugin* _plugin;
    std::string _pluginId;
    ruda_db* _db;
    bool _existed;
    std::string _directory;
    CeMutex* _mutex;
};
