#pragma once

#include <string>
#include <vector>

#include "CeHttpListener.h"

class CeHttpClient;
class CeMutex;
class Playlist;
class Resource;
class ResourceListener;
struct ruda_db;

// The resource cache. Each loader downloads over its own CeHttpClient; the
// static part holds the process-wide store of resources, the database
// "cerl_db.dat" of the persistent ones and the size accounting.
//
// Every file the cache removes is one it downloaded itself into a directory it
// was given (the database's directory or a working directory): local files,
// and files named by a stored row outside those directories, are never touched.
//
// Lock order: the resource lock, then a client's queue lock. The download
// callbacks run on the loaders' worker threads with the resource lock held.
class CeResourceLoader : public CeHttpListener {
public:
    enum CachePolicy {
        // A file in the working directory, removed when the engine closes.
        CACHE_POLICY_DISK = 0,
        // No file: the body is dropped.
        CACHE_POLICY_MEMORY = 1,
        // A file recorded in "cerl_db.dat", counted against the size limits.
        CACHE_POLICY_PERSISTENT = 2
    };

    explicit CeResourceLoader(int cachePolicy);
    virtual ~CeResourceLoader();

    // Worker thread.
    void httpQueryError(CeHttpQuery* query, std::string text, int errorCode) override;
    void httpQueryResponse(CeHttpQuery* query, std::string body) override;
    void httpProgressMessage(CeHttpQuery* query, double downloaded, double total) override;

    // True unless the cache is closed; a downloaded resource needs nothing and hears nothing.
    bool load(Resource* resource, ResourceListener* listener, bool priority, std::string tag);
    // Removes the listener; the last one leaving cancels the download.
    void cancel(Resource* resource, ResourceListener* listener);
    // Cancels the download; the listeners stay registered and hear nothing.
    void cancel(Resource* resource);
    // Hold and continue the transfer of that URL only.
    void pause(std::string url);
    void resume(std::string url);
    void deleteResource(Resource* resource, std::vector<Playlist*> playlists);
    int getCachePolicy();

    static Resource* getResource(std::string url, int type);
    // Null for a policy other than 0, 1, 2, and once the cache is closed.
    static CeResourceLoader* getResourceLoader(int cachePolicy, bool priority);
    // The first call also opens (or creates) "cerl_db.dat" there.
    static void setWorkingDirectory(std::string dir);
    // At engine close (and when the engine is freed): stops every loader and
    // waits for its thread, so that no callback runs afterwards; drops the
    // downloads in flight (their partial files too), removes the
    // disk-policy files (answers how many) and closes "cerl_db.dat". Later
    // loads are refused.
    static int close();
    // A new engine after a closed one: the cache starts empty, with new
    // loaders, and opens its database where the new engine says. Resources
    // handed out before stay valid but load nothing and touch no file.
    static void reopen();
    static int deleteDiskFiles();
    // Removes the files of the working directory that no resource holds. Only
    // in a directory of the cache's own: never in the data directory.
    static void deleteUnreferencedFiles();
    static void resourceFileSizeChanged(std::string path);
    static int getCacheSize(int cachePolicy, bool previews);
    static bool setCacheSize(int size, int cachePolicy, bool previews);
    static int getCurrentCacheSize(int cachePolicy, bool previews);
    static bool isCacheFull(int cachePolicy, bool previews);
    // Removes the least recently read persistent previews until their total
    // is at most half the limit; downloaded videos are never removed.
    static void cleanCache(int cachePolicy, bool previews);
    static void closeResourceLoaders();

    CeResourceLoader(const CeResourceLoader&) = delete;
    CeResourceLoader& operator=(const CeResourceLoader&) = delete;

private:
    friend class Resource;

    static CeMutex* resourceMutex();
    static void loadDb(std::string dir);
    static void createDb(ruda_db* db);
    static void loadResourcesFromDb(ruda_db* db);
    static void addToDb(Resource* resource);
    static void deleteFromDb(const std::string& url);
    static bool isPreview(std::string path);
    static void modifyCurrentCacheSizeCounter(Resource* resource, bool add);
    static bool compareFileAccessed(Resource* a, Resource* b);
    // The file name of a download: the SHA-256 of the URL in hex, and the
    // extension of the URL's last path component when it has a short one.
    static std::string fileNameFor(const std::string& url);
    static std::string filePathFor(const std::string& url);
    // A file this cache downloaded into one of its own directories.
    static bool isOwnFile(Resource* resource);
    // Removes the resource's own file (if any) and takes it out of the totals.
    static void removeOwnFile(Resource* resource);
    static void markClips(const std::string& url);
    static void unmarkClips(const std::string& url);
    static void notifyLoaded(Resource* resource, bool ok);
    // A resource without loader: the row and file of a finished download go.
    static void forgetFile(Resource* resource);
    static Resource* findForQuery(CeHttpQuery* query);
    // The resource is the store's (not one of a closed engine). Lock held.
    static bool isCurrent(Resource* resource);
    void failDownload(Resource* resource, CeHttpQuery* query);

    CeHttpClient* _httpClient;
    int _cachePolicy;
    // One value per loader, shared by its downloads.
    int _lastPercent;
};
