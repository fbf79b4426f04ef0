#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CeHttpQuery;
class CeResourceLoader;
class Playlist;
class ResourceListener;

// An image or file that content points to, identified by its URL and kept as
// a file by the resource cache (CeResourceLoader), which owns every resource
// for the rest of the process. Its fields are guarded by the cache's lock.
class Resource {
public:
    enum DownloadState {
        DOWNLOAD_STATE_NOT_LOADED = 0,
        DOWNLOAD_STATE_DOWNLOADING = 1,
        DOWNLOAD_STATE_DOWNLOADED = 2
    };

    Resource();
    virtual ~Resource();

    int getCachePolicy();
    int getType();
    int getProgress();
    int getDownloadState();
    bool isLoaded();
    bool isPaused();
    std::string getUrl();
    std::string getPath();
    // No resource keeps its bytes in memory.
    void* getData();

    static void setWorkingDirectory(std::string dir);

    // False when the policy has no loader. Callers check isLoaded first.
    bool load(int callerId, ResourceListener* listener, int cachePolicy, std::string tag);
    bool load(int callerId, ResourceListener* listener, int cachePolicy, bool unused, std::string tag);
    bool cancel(ResourceListener* listener);
    bool cancel();
    void pause();
    void resume();
    void deleteResource(std::vector<Playlist*> playlists);

    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

private:
    friend class CeResourceLoader;

    int _cachePolicy;
    int _type;
    std::string _url;
    bool _loaded;
    bool _local;
    bool _paused;
    int _downloadState;
    int _progress;
    int _age;
    std::vector<ResourceListener*> _listeners;
    std::vector<std::string> _listenerTags;
    std::string _path;
    int _callerId;
    int _serial;
    CeResourceLoader* _loader;
    int64_t _size;
    // The size is part of the cache totals.
    bool _counted;
    // The transfer that owns the file of a running download; answers of any
    // other (cancelled, superseded) transfer are dropped.
    CeHttpQuery* _activeQuery;

    static std::atomic<int> _intIdCounter;
};
