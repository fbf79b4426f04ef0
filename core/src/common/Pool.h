#pragma once

#include <string>
#include <vector>

class Plugin;
class Tag;

enum poolType {
    POOL_TYPE_CLIP = 2,
    POOL_TYPE_LIST = 3
};

// A streaming plug-in's store of the clips or playlists it made, backed by a
// database file of its own. This form only keeps the engine's calls whole:
// it stores nothing.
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
    };

    Pool(Plugin* plugin, poolType type);
    virtual ~Pool();

    virtual bool init();
    bool save(bool strip);
    // Saves when asked and destroys the pool; the caller's pointer is invalid afterwards.
    bool close(bool save);

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

private:
    Plugin* _plugin;
    poolType _type;
};
