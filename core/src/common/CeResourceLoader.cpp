/*
 * Keeps one Resource per address, downloads it through a pooled loader's HTTP client, and holds
 * files, database rows and size totals in step. load opens a file and hands a query to the client;
 * the client's callbacks find the resource by the query's key, settle its state and tell its
 * listeners. The loaders share one CacheState under its mutex, which nested calls take again, so
 * it must be re-entrant. close stops the workers before it removes files and closes the database,
 * and after it reopen must run before another load is accepted.
 */
#include "CeResourceLoader.h"

#include <sys/stat.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "CeClock.h"
#include "CeDb.h"
#include "CeFileQuery.h"
#include "CeHttpClient.h"
#include "CeMutex.h"
#include "Clip.h"
#include "ContentEngine.h"
#include "Playlist.h"
#include "Resource.h"
#include "ResourceListener.h"
#include "StringUtils.h"
#include "ruda_db.h"
#include "ruda_debug.h"
#include "ruda_file.h"

namespace {

// Run at each opening, hence IF NOT EXISTS. addToDb writes the six resource columns and
// loadResourcesFromDb reads them by name, so a renamed column must change in all three places.
const char* const cerl_db_schema[] = {
    "CREATE TABLE IF NOT EXISTS resource (isLocal INTEGER, path TEXT, url TEXT, isDownloaded INTEGER, "
    "cachePolicy INTEGER, resourceType INTEGER);",
    "CREATE TABLE IF NOT EXISTS resourceLoader (workingDir TEXT);",
};

// A pool grows to this many loaders, each with its own HTTP client; after that, requests share the
// least busy one.
const size_t maxLoadersPerPool = 5;
// Longest extension kept on a file name.
const size_t maxExtensionLength = 8;
// Bytes of finished persistent downloads, limited separately for previews and for everything else.
const int64_t defaultLimitPreviews = 5120000;
const int64_t defaultLimitVideos = 1024000000;
// The largest picture (a logo, a preview) a download may bring; anything
// else (a clip) may be as large as the whole cache of downloaded videos.
const int64_t maxPictureBytes = 16 * 1024 * 1024;

// What the loaders share. Read or change it with the mutex held, since client threads enter
// through the callbacks.
struct CacheState {
    CeMutex mutex;
    // Keyed by the string given to getResource, for local files too, although their _url stays
    // empty. The store owns its resources until reopen moves them to retiredResources.
    std::map<std::string, Resource*> store;
    std::string dir;
    ruda_db* db = nullptr;
    // Set once opening has been tried, whether or not it worked, so that a database that cannot be
    // opened is not tried again at each request.
    bool dbInit = false;
    // Each pool serves one policy; the persistent policy has a second pool for priority requests.
    std::vector<CeResourceLoader*> diskLoaders;
    std::vector<CeResourceLoader*> memoryLoaders;
    std::vector<CeResourceLoader*> persistentLoaders;
    std::vector<CeResourceLoader*> priorityLoaders;
    int64_t limitPreviews = defaultLimitPreviews;
    int64_t limitVideos = defaultLimitVideos;
    // Stored and returned by setCacheSize and getCacheSize; isCacheFull looks at the persistent
    // limits alone.
    int limitDisk = -1;
    int limitMemory = -1;
    // Sums of _size over the resources whose _counted is set. modifyCurrentCacheSizeCounter
    // changes them file by file and reopen sets them to 0.
    int64_t currentPreviews = 0;
    int64_t currentVideos = 0;
    // The directories the cache has written into, lexically normal.
    std::set<std::string> ownDirs;
    // Set by close: no load is taken and no loader runs until a new engine reopens.
    bool closed = false;
    // Stopped loaders of a closed cache; resources may still name them.
    std::vector<CeResourceLoader*> retired;
    // Resources of an earlier engine: their holders may still ask them, but
    // they are no longer the cache's.
    std::vector<Resource*> retiredResources;
};

// Never destroyed: loader threads may still run while the process exits.
CacheState& cache()
{
    // Built on first use, and once even if several threads arrive together, as C++ guarantees for
    // local statics.
    static CacheState* state = new CacheState;
    return *state;
}

// Gives one spelling per directory so that strings can be compared: "/data/x/../cache//" becomes
// "/data/cache". A lone "/" keeps its slash. The work is on the text only, so symbolic links are
// not resolved.
std::string normalDirectory(const std::string& dir)
{
    std::string normal = std::filesystem::path(dir).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

// Empty without an engine: the cache never makes one.
std::string dataDirectory()
{
    ContentEngine* engine = ContentEngine::currentInstance();
    return engine ? engine->getSystemProperty("system.data_directory") : std::string();
}

// A downloaded file lies in the cache's folder and is stored by its name
// only, so that a data folder copied elsewhere finds its own files; rows
// stored with the whole path before are read as they are.
std::string storedPath(const std::string& path, const std::string& dir)
{
    std::filesystem::path file = std::filesystem::path(path).lexically_normal();
    // With dir "/data/cache/", the path "/data/cache/ab.jpg" is stored as "ab.jpg". A path in
    // another folder, or any path while dir is empty, is stored whole.
    if (!dir.empty() && normalDirectory(file.parent_path().string()) == normalDirectory(dir))
        return file.filename().string();
    return path;
}

// The reverse of storedPath: "ab.jpg" with dir "/data/cache" gives "/data/cache/ab.jpg", while a
// stored path that begins with a slash comes back unchanged.
std::string readPath(const std::string& stored, const std::string& dir)
{
    if (stored.empty() || stored[0] == '/' || dir.empty())
        return stored;
    return dir + (dir.back() == '/' ? "" : "/") + stored;
}

// Fails for an empty path, a missing file or anything but a regular file, and then leaves *size
// alone, so callers set it to 0 beforehand.
bool fileSize(const std::string& path, int64_t* size)
{
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    *size = info.st_size;
    return true;
}

std::string sha256Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Each byte becomes two digits, high half first: 0xA7 gives "a7". The 32 bytes of SHA-256 thus
    // make 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    return out;
}

// The extension of the address's last path component ("jpg" of
// "http://host/a/b.jpg?x=1"), when it is a short run of letters and digits;
// empty otherwise.
std::string urlExtension(const std::string& url)
{
    std::string path = url.substr(0, url.find_first_of("?#"));
    size_t scheme = path.find("://");
    if (scheme != std::string::npos) {
        size_t slash = path.find('/', scheme + 3);
        // An address that ends with its host has no file name; without this case the ending of the
        // host name would pass for an extension.
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    size_t dot = name.rfind('.');
    // "b.tar.gz" yields "gz" because the last dot counts; "b." and a name without a dot yield
    // nothing. Eight characters are still kept, nine are not.
    if (dot == std::string::npos || dot + 1 == name.size() || name.size() - dot - 1 > maxExtensionLength)
        return std::string();
    std::string extension = name.substr(dot + 1);
    for (char c : extension) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return std::string();
    }
    return extension;
}

// An empty prefix matches nothing. getResource relies on that: without an engine the data
// directory is empty, and every address would otherwise count as a local file.
bool startsWith(const std::string& text, const std::string& prefix)
{
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// A text column of the row that holds a value (NULL counts as missing).
bool presentText(ruda_db_result* result, const char* column, std::string* value)
{
    const char* text = nullptr;
    if (ruda_db_result_get_str(result, column, &text) != RUDA_OK || !text || !*text)
        return false;
    *value = text;
    return true;
}

}

CeResourceLoader::CeResourceLoader(int cachePolicy)
    : _httpClient(new CeHttpClient())
    , _cachePolicy(cachePolicy)
    , _lastPercent(0)
{
    _httpClient->setName("CeResourceLoader::_httpClient obj");
    // Makes this loader the receiver of progress, response and error for each query it sends, so
    // it must outlive the client's worker.
    _httpClient->setListener(this);
}

CeResourceLoader::~CeResourceLoader()
{
    delete _httpClient;
}

CeMutex* CeResourceLoader::resourceMutex()
{
    return &cache().mutex;
}

int CeResourceLoader::getCachePolicy()
{
    return _cachePolicy;
}

// The counters, the check after a download and cleanCache all use this one test, so a file is
// added, subtracted and cleaned under the same total. The answer comes from the path, which
// therefore must not change while a resource is counted.
bool CeResourceLoader::isPreview(std::string path)
{
    return path.find("jpg") != std::string::npos;
}

// The same address always gives the same name, 64 hex digits plus the extension, so 68 characters
// for a jpg. isOwnFile and loadResourcesFromDb compute it again to recognise a file; changing the
// rule would disown the files of earlier runs.
std::string CeResourceLoader::fileNameFor(const std::string& url)
{
    // The address never becomes a path: a name such as "cerl_db.dat" or
    // "../options.dat" would otherwise open one of the engine's own files.
    std::string extension = urlExtension(url);
    return sha256Hex(url) + (extension.empty() ? "" : "." + extension);
}

std::string CeResourceLoader::filePathFor(const std::string& url)
{
    const std::string& dir = cache().dir;
    return dir + (!dir.empty() && dir.back() == '/' ? "" : "/") + fileNameFor(url);
}

// removeOwnFile, deleteDiskFiles and cleanCache ask this before removing anything. Both parts must
// fit: the name must be the one computed from the address, and the folder one that the cache has
// used, which may be an earlier working directory.
bool CeResourceLoader::isOwnFile(Resource* resource)
{
    if (resource->_local || resource->_path.empty() || resource->_url.empty())
        return false;
    std::filesystem::path path = std::filesystem::path(resource->_path).lexically_normal();
    if (path.filename() != fileNameFor(resource->_url))
        return false;
    return cache().ownDirs.count(normalDirectory(path.parent_path().string())) > 0;
}

// Adds or takes back a file's size once: _counted remembers the last direction, so a repeated call
// does nothing. A preview of 200000 bytes raises currentPreviews by 200000 and later lowers it by
// the same. Call it with add false before changing the size, path or policy of a counted resource,
// or the totals drift.
void CeResourceLoader::modifyCurrentCacheSizeCounter(Resource* resource, bool add)
{
    if (resource->_cachePolicy != CACHE_POLICY_PERSISTENT || resource->_counted == add)
        return;
    int64_t& total = isPreview(resource->_path) ? cache().currentPreviews : cache().currentVideos;
    total += add ? resource->_size : -resource->_size;
    resource->_counted = add;
}

void CeResourceLoader::removeOwnFile(Resource* resource)
{
    // Must precede the next line, since it subtracts the _size that is cleared there.
    modifyCurrentCacheSizeCounter(resource, false);
    resource->_size = 0;
    if (isOwnFile(resource) && ruda_file_exists(resource->_path.c_str()) == 0)
        ruda_file_remove(resource->_path.c_str());
}

// Called when a download starts as well as when the resource is already present, so a clip enters
// the downloads playlist while it is still loading; failing or cancelling undoes this through
// unmarkClips. The search does not stop at the first match, as several clips may share one
// address.
void CeResourceLoader::markClips(const std::string& url)
{
    ContentEngine* engine = ContentEngine::currentInstance();
    if (url.empty() || !engine)
        return;
    Playlist* downloads = engine->getPlaylist("ce_playlist_downloads");
    if (!downloads)
        return;
    for (Playlist* playlist : engine->getPlaylists(engine->getPlugins(), std::vector<std::string>())) {
        for (Clip* clip : playlist->getClips()) {
            std::string clipUrl = clip->getStreamingUrlHttp();
            if (!clipUrl.empty() && clipUrl == url) {
                clip->setDownloadedTime(static_cast<long>(CeClock::now()));
                downloads->addClip(clip);
            }
        }
    }
}

// Searches the downloads playlist alone, because that is where markClips puts the clips it stamps.
void CeResourceLoader::unmarkClips(const std::string& url)
{
    ContentEngine* engine = ContentEngine::currentInstance();
    if (url.empty() || !engine)
        return;
    Playlist* downloads = engine->getPlaylist("ce_playlist_downloads");
    if (!downloads)
        return;
    for (Clip* clip : downloads->getClips()) {
        if (clip->getStreamingUrlHttp() == url) {
            downloads->removeClip(clip);
            clip->setDownloadedTime(0);
        }
    }
}

// Settle the resource's state before calling this, as a listener may act on it at once. A listener
// hears one outcome and must register through load again for the next.
void CeResourceLoader::notifyLoaded(Resource* resource, bool ok)
{
    // Cleared first, so that a listener may load the resource again from its callback.
    std::vector<ResourceListener*> listeners;
    listeners.swap(resource->_listeners);
    resource->_listenerTags.clear();
    for (ResourceListener* listener : listeners)
        listener->notifyResourceLoaded(resource->_callerId, resource, ok);
}

// Returns the one resource for the address, making it on the first request without starting a
// download. The type counts only then; a later call with another type gets the existing resource
// unchanged. The store keeps ownership.
Resource* CeResourceLoader::getResource(std::string url, int type)
{
    CacheState& state = cache();
    CeMutexLocker lock(&state.mutex);
    auto found = state.store.find(url);
    if (found != state.store.end())
        return found->second;
    auto* resource = new Resource();
    resource->_type = type;
    std::string dataDir = dataDirectory();
    if (startsWith(url, "FILE://") || startsWith(url, "file://")) {
        resource->_local = true;
        resource->_path = url.substr(7);
    } else if (startsWith(url, "/ROOT/") || startsWith(url, "/root/") || startsWith(url, dataDir)) {
        resource->_local = true;
        resource->_path = url;
    } else {
        resource->_url = url;
    }
    // A local file needs no transfer: marked as downloaded, it makes load return at once. Being
    // local it also fails isOwnFile, so cleaning does not remove it.
    if (resource->_local) {
        resource->_loaded = true;
        resource->_downloadState = Resource::DOWNLOAD_STATE_DOWNLOADED;
        resource->_cachePolicy = CACHE_POLICY_PERSISTENT;
    }
    state.store[url] = resource;
    return resource;
}

// Returns null for an unknown policy and for a closed cache, so callers must check. The loader
// remains the pool's and is not to be deleted.
CeResourceLoader* CeResourceLoader::getResourceLoader(int cachePolicy, bool priority)
{
    if (cachePolicy < CACHE_POLICY_DISK || cachePolicy > CACHE_POLICY_PERSISTENT)
        return nullptr;
    CacheState& state = cache();
    CeMutexLocker lock(&state.mutex);
    if (state.closed)
        return nullptr;
    // With no working directory set, the engine's data directory serves, and the database is
    // opened there. Without an engine the directory stays empty and the next request tries again.
    if (state.dir.empty()) {
        state.dir = dataDirectory();
        if (!state.dir.empty()) {
            state.ownDirs.insert(normalDirectory(state.dir));
            if (!state.dbInit)
                loadDb(state.dir);
        }
    }
    std::vector<CeResourceLoader*>* pool;
    switch (cachePolicy) {
    case CACHE_POLICY_PERSISTENT:
        pool = priority ? &state.priorityLoaders : &state.persistentLoaders;
        break;
    case CACHE_POLICY_MEMORY:
        pool = &state.memoryLoaders;
        break;
    default:
        pool = &state.diskLoaders;
        break;
    }
    if (pool->size() < maxLoadersPerPool) {
        pool->push_back(new CeResourceLoader(cachePolicy));
        return pool->back();
    }
    // A full pool lends the loader with the shortest queue. With queues of 3, 1, 1, 2 and 4 the
    // second is taken, since only a strictly smaller size replaces the best so far.
    CeResourceLoader* best = pool->front();
    unsigned int shortest = best->_httpClient->getQueueSize();
    for (CeResourceLoader* loader : *pool) {
        unsigned int size = loader->_httpClient->getQueueSize();
        if (size < shortest) {
            shortest = size;
            best = loader;
        }
    }
    return best;
}

void CeResourceLoader::setWorkingDirectory(std::string dir)
{
    CacheState& state = cache();
    CeMutexLocker lock(&state.mutex);
    // A closed cache opens nothing; the next engine starts it afresh.
    if (state.closed)
        return;
    // Set before loadDb, which resolves the stored file names against it.
    state.dir = dir;
    if (dir.empty())
        return;
    ruda_file_path_create((dir + "/").c_str());
    // Earlier directories stay in the set, so files already downloaded there still count as the
    // cache's own.
    state.ownDirs.insert(normalDirectory(dir));
    if (!state.dbInit)
        loadDb(dir);
}

void CeResourceLoader::createDb(ruda_db* db)
{
    for (const char* statement : cerl_db_schema)
        ruda_db_execute(db, statement, nullptr);
    ruda_db_save(db);
}

// The directory must not be empty, as back() on an empty string is undefined; both callers check
// this. After a failure db stays null, and addToDb, deleteFromDb and close test for that:
// downloads still work but leave no record.
void CeResourceLoader::loadDb(std::string dir)
{
    CacheState& state = cache();
    state.dbInit = true;
    std::string path = dir + (dir.back() == '/' ? "" : "/") + "cerl_db.dat";
    if (path.size() > 254) {
        ruda_debug_log("engine: resource database path too long: %s", path.c_str());
        return;
    }
    bool created = false;
    state.db = ceDbOpen(path, &created);
    if (!state.db) {
        ruda_debug_log("engine: resource database %s cannot be opened; downloads are not remembered", path.c_str());
        return;
    }
    state.ownDirs.insert(normalDirectory(dir));
    createDb(state.db);
    if (!created)
        loadResourcesFromDb(state.db);
}

void CeResourceLoader::loadResourcesFromDb(ruda_db* db)
{
    CacheState& state = cache();
    ruda_db_result* rows = nullptr;
    if (ruda_db_execute(db, "SELECT * FROM resource;", &rows) == RUDA_OK) {
        while (ruda_db_result_next_row(rows) == RUDA_OK) {
            std::string path, url, type, policy, downloaded, local;
            int64_t size = 0;
            // Rows whose file is gone, or that lack a value, do not come back.
            if (!presentText(rows, "path", &path) || !presentText(rows, "url", &url) ||
                !presentText(rows, "resourceType", &type) || !presentText(rows, "cachePolicy", &policy) ||
                !presentText(rows, "isDownloaded", &downloaded) || !presentText(rows, "isLocal", &local)) {
                continue;
            }
            // Rows of local files hold whole paths, as addToDb writes them; the others may hold a
            // bare name below the working directory.
            if (std::atoi(local.c_str()) == 0)
                path = readPath(path, state.dir);
            if (!fileSize(path, &size))
                continue;
            // Only files the cache named itself: a row naming any other file
            // would let cleaning remove it.
            if (std::filesystem::path(path).filename() != fileNameFor(url)) {
                ruda_debug_log("engine: stored resource %s names a file the cache did not make; not used",
                               loggableUrl(url).c_str());
                continue;
            }
            auto* resource = new Resource();
            resource->_url = url;
            resource->_path = path;
            resource->_type = std::atoi(type.c_str());
            resource->_cachePolicy = std::atoi(policy.c_str());
            resource->_loaded = std::atoi(downloaded.c_str()) != 0;
            resource->_local = std::atoi(local.c_str()) != 0;
            resource->_downloadState = Resource::DOWNLOAD_STATE_DOWNLOADED;
            resource->_size = size;
            // Comes after path, policy and size are set, because the counter reads all three.
            modifyCurrentCacheSizeCounter(resource, true);
            auto earlier = state.store.find(url);
            // When two rows share an address the later one wins. The earlier one's size comes off
            // the total before it is deleted, or the file would count twice.
            if (earlier != state.store.end()) {
                // Nobody holds a resource yet while the database is read.
                modifyCurrentCacheSizeCounter(earlier->second, false);
                delete earlier->second;
            }
            state.store[url] = resource;
        }
    }
    ruda_db_result_free(rows);
}

void CeResourceLoader::addToDb(Resource* resource)
{
    ruda_db* db = cache().db;
    if (!db)
        return;
    // The table has no unique key, so the old row goes first; otherwise each new download of an
    // address would add another row.
    deleteFromDb(resource->_url);
    std::string path = resource->_local ? resource->_path : storedPath(resource->_path, cache().dir);
    // The values are bound to the placeholders, so a quote in an address cannot end the SQL text.
    if (ceDbExecute(db,
                    "INSERT INTO resource (isLocal, path, url, isDownloaded, cachePolicy, resourceType) "
                    "VALUES (?, ?, ?, ?, ?, ?);",
                    {resource->_local ? 1 : 0, path, resource->_url, resource->_loaded ? 1 : 0,
                     resource->_cachePolicy, resource->_type}) != RUDA_OK)
        ruda_debug_log("engine: resource %s not recorded in cerl_db.dat", loggableUrl(resource->_url).c_str());
    ruda_db_save(db);
}

void CeResourceLoader::deleteFromDb(const std::string& url)
{
    ruda_db* db = cache().db;
    if (!db)
        return;
    ceDbExecute(db, "DELETE FROM resource WHERE url = ?;", {url});
    ruda_db_save(db);
}

// Call with the lock held. Null means the store has no such address, and each callback must allow
// for that.
Resource* CeResourceLoader::findForQuery(CeHttpQuery* query)
{
    // The key is the resource's URL; the query's own URL is empty when no file could be made.
    auto found = cache().store.find(query->key);
    return found == cache().store.end() ? nullptr : found->second;
}

// True when the store's entry for the address is this very object. After reopen the same address
// may belong to a new resource, and the old object then fails the test. Local resources have no
// _url and pass.
bool CeResourceLoader::isCurrent(Resource* resource)
{
    if (resource->_url.empty())
        return true;
    auto found = cache().store.find(resource->_url);
    return found != cache().store.end() && found->second == resource;
}

// True means the resource is loaded or on its way, false that the request was refused. A transfer
// that fails later still returned true here; its failure reaches the listener through
// notifyResourceLoaded.
bool CeResourceLoader::load(Resource* resource, ResourceListener* listener, bool priority, std::string tag)
{
    CacheState& state = cache();
    CeMutexLocker lock(&state.mutex);
    if (state.closed)
        return false;
    if (!isCurrent(resource)) {
        ruda_debug_log_category(RUDA_DEBUG_INFO, "engine: %s is a resource of an engine that closed; not loaded",
                                loggableUrl(resource->_url).c_str());
        return false;
    }
    // A listener is entered once however often it asks. The two lists run in parallel: a tag
    // belongs to the listener at the same index, so both must grow and shrink together.
    if (listener &&
        std::find(resource->_listeners.begin(), resource->_listeners.end(), listener) == resource->_listeners.end()) {
        resource->_listeners.push_back(listener);
        resource->_listenerTags.push_back(tag);
    }
    // A second request joins the running transfer; another one would write to the same file.
    if (resource->_downloadState == Resource::DOWNLOAD_STATE_DOWNLOADING)
        return true;
    // Nothing is left to wait for here, so no completion callback follows.
    if (resource->_downloadState == Resource::DOWNLOAD_STATE_DOWNLOADED) {
        markClips(resource->_url);
        return true;
    }
    auto* query = new CeFileQuery();
    query->timeout = 0;
    query->followLocation = true;
    query->wantProgress = true;
    query->key = resource->_url;
    query->url = resource->_url;
    bool picture = resource->_type == 0 || resource->_type == 1 || _cachePolicy == CACHE_POLICY_MEMORY;
    // A small video limit does not push the bound below that of a picture: with limitVideos at
    // 5000000 it is 16777216, with the default it is 1024000000.
    query->maxBodySize = picture ? maxPictureBytes : std::max<int64_t>(state.limitVideos, maxPictureBytes);
    // A memory load has no file and leaves the download state and _activeQuery untouched, which is
    // why the callbacks match such a load by address alone.
    if (_cachePolicy != CACHE_POLICY_MEMORY) {
        if (!state.dir.empty()) {
            std::string path = filePathFor(resource->_url);
            if (priority)
                query->priority = 1;
            // Opening for writing empties a file left from before, so a download that then fails
            // has no older copy to fall back on.
            query->file = std::fopen(path.c_str(), "wb");
            if (query->file) {
                query->filePath = path;
                resource->_path = path;
            } else {
                ruda_debug_log("engine: cannot write the resource file %s", path.c_str());
            }
        }
        // Without a file there is nothing to download into: the empty
        // address ends at once and the completion reports the failure.
        if (!query->file)
            query->url.clear();
        resource->_downloadState = Resource::DOWNLOAD_STATE_DOWNLOADING;
        // The callbacks obey only the query named here, so an earlier, cancelled one that still
        // reports cannot touch the new download.
        resource->_activeQuery = query;
        markClips(resource->_url);
    }
    // Do not use the query after this call: the response and error callbacks delete it.
    _httpClient->httpQuery(query);
    return true;
}

void CeResourceLoader::cancel(Resource* resource, ResourceListener* listener)
{
    CeMutexLocker lock(resourceMutex());
    auto found = std::find(resource->_listeners.begin(), resource->_listeners.end(), listener);
    if (found != resource->_listeners.end()) {
        // The tag goes first, because its index is computed from the iterator that erasing the
        // listener makes invalid.
        resource->_listenerTags.erase(resource->_listenerTags.begin() + (found - resource->_listeners.begin()));
        resource->_listeners.erase(found);
    }
    // Others still waiting keep the download going; when the last one leaves, it ends.
    if (resource->_listeners.empty())
        cancel(resource);
}

// Acts on this loader's own client, so call it on the loader that started the transfer. With
// _activeQuery cleared, a late callback of the cancelled query cannot mark the resource as loaded.
// Listeners are not told.
void CeResourceLoader::cancel(Resource* resource)
{
    CeMutexLocker lock(resourceMutex());
    if (resource->_downloadState != Resource::DOWNLOAD_STATE_DOWNLOADING)
        return;
    _httpClient->cancel(resource->_url);
    resource->_downloadState = Resource::DOWNLOAD_STATE_NOT_LOADED;
    resource->_activeQuery = nullptr;
    removeOwnFile(resource);
    unmarkClips(resource->_url);
}

void CeResourceLoader::pause(std::string url)
{
    CeMutexLocker lock(resourceMutex());
    _httpClient->pause(url);
}

void CeResourceLoader::resume(std::string url)
{
    CeMutexLocker lock(resourceMutex());
    _httpClient->resume(url);
}

void CeResourceLoader::deleteResource(Resource* resource, std::vector<Playlist*>)
{
    if (!resource)
        return;
    CeMutexLocker lock(resourceMutex());
    // forgetFile ends no transfer and removes only finished downloads, so a running one has to be
    // cancelled first.
    if (resource->_downloadState == Resource::DOWNLOAD_STATE_DOWNLOADING)
        resource->cancel();
    forgetFile(resource);
}

// Puts the resource back to not loaded but leaves the object in the store, so pointers to it stay
// valid and load can fetch it again.
void CeResourceLoader::forgetFile(Resource* resource)
{
    CeMutexLocker lock(resourceMutex());
    // A local file is the user's, not the cache's; a resource of an earlier
    // engine must not take the row or file of the current one's.
    if (resource->_local || !isCurrent(resource))
        return;
    if (resource->_cachePolicy != CACHE_POLICY_MEMORY &&
        resource->_downloadState == Resource::DOWNLOAD_STATE_DOWNLOADED) {
        // Only persistent downloads get a row; httpQueryResponse writes none for the other
        // policies.
        if (resource->_cachePolicy == CACHE_POLICY_PERSISTENT)
            deleteFromDb(resource->_url);
        removeOwnFile(resource);
    }
    unmarkClips(resource->_url);
    resource->_loaded = false;
    resource->_downloadState = Resource::DOWNLOAD_STATE_NOT_LOADED;
    resource->_progress = -1;
}

// The file is closed before it is removed, and the state and _activeQuery are reset before the
// listeners hear of it, so one of them can start a new load from its callback. The query is not
// deleted here; the response or error callback does that.
void CeResourceLoader::failDownload(Resource* resource, CeHttpQuery* query)
{
    unmarkClips(resource->_url);
    static_cast<CeFileQuery*>(query)->closeFile();
    removeOwnFile(resource);
    resource->_loaded = false;
    resource->_downloadState = Resource::DOWNLOAD_STATE_NOT_LOADED;
    resource->_progress = -1;
    resource->_activeQuery = nullptr;
    notifyLoaded(resource, false);
}

void CeResourceLoader::httpProgressMessage(CeHttpQuery* query, double downloaded, double total)
{
    CeMutexLocker lock(resourceMutex());
    Resource* resource = findForQuery(query);
    // A file download listens only to its active query. Memory loads have none set and skip that
    // test.
    if (!resource || (_cachePolicy != CACHE_POLICY_MEMORY && resource->_activeQuery != query))
        return;
    // 512 of 2048 bytes give 25. A total of 0 gives 0 and avoids the division by zero.
    int percent = total > 0 ? static_cast<int>(100.0 * downloaded / total) : 0;
    if (percent == _lastPercent)
        return;
    if (percent >= 0 && percent <= 100) {
        resource->_progress = percent;
        _lastPercent = percent;
        // No progress is sent once downloaded equals total; the end is announced through
        // notifyResourceLoaded.
        if (resource->_downloadState == Resource::DOWNLOAD_STATE_DOWNLOADING && downloaded != total) {
            for (ResourceListener* listener : resource->_listeners)
                listener->notifyResourceProgress(resource->_callerId, resource, percent, static_cast<int>(downloaded),
                                                 static_cast<int>(total));
        }
        return;
    }
    // Reached for example with 150 bytes of an announced 100, which gives 150 percent. Later
    // progress of a file download is then ignored, as failDownload has cleared _activeQuery.
    ruda_debug_log("engine: download of %s delivered more than announced; dropped", loggableUrl(resource->_url).c_str());
    failDownload(resource, query);
}

void CeResourceLoader::httpQueryResponse(CeHttpQuery* query, std::string)
{
    CacheState& state = cache();
    CeMutexLocker lock(&state.mutex);
    Resource* resource = findForQuery(query);
    // An empty address means load could open no file. It passes as a good status so that no HTTP
    // code is logged for a request never made; the missing file then fails the download below.
    bool statusOk = query->url.empty() || (query->responseCode >= 200 && query->responseCode < 300);
    if (resource && _cachePolicy == CACHE_POLICY_MEMORY) {
        if (!statusOk)
            ruda_debug_log("engine: download of %s answered HTTP %ld", loggableUrl(resource->_url).c_str(),
                           query->responseCode);
        notifyLoaded(resource, statusOk);
    } else if (resource && resource->_activeQuery == query) {
        // Only the transfer that owns the running download decides its outcome.
        bool opened = query->file != nullptr;
        // Closing comes before measuring, since buffered bytes reach the file only then. A close
        // that reports an error makes the download fail even if a file exists.
        bool written = opened && static_cast<CeFileQuery*>(query)->closeFile();
        int64_t size = 0;
        if (!statusOk) {
            ruda_debug_log("engine: download of %s answered HTTP %ld", loggableUrl(resource->_url).c_str(),
                           query->responseCode);
            failDownload(resource, query);
        } else if (!written || !fileSize(query->filePath, &size)) {
            ruda_debug_log("engine: download of %s left no readable file", loggableUrl(resource->_url).c_str());
            failDownload(resource, query);
        } else if (size == 0) {
            ruda_debug_log("engine: download of %s is empty", loggableUrl(resource->_url).c_str());
            failDownload(resource, query);
        } else {
            // State, size and total are complete before addToDb, isCacheFull and the listeners
            // look at them.
            resource->_activeQuery = nullptr;
            resource->_loaded = true;
            resource->_downloadState = Resource::DOWNLOAD_STATE_DOWNLOADED;
            resource->_size = size;
            resource->_progress = 100;
            modifyCurrentCacheSizeCounter(resource, true);
            if (resource->_cachePolicy == CACHE_POLICY_PERSISTENT) {
                addToDb(resource);
                bool preview = isPreview(resource->_path);
                // The new file is counted already, so the download that reaches the limit triggers
                // the cleaning itself.
                if (isCacheFull(CACHE_POLICY_PERSISTENT, preview))
                    cleanCache(CACHE_POLICY_PERSISTENT, preview);
            }
            notifyLoaded(resource, true);
        }
    }
    // Also frees a query whose resource is gone or has moved on to another query; such a response
    // changes nothing else.
    delete query;
}

void CeResourceLoader::httpQueryError(CeHttpQuery* query, std::string, int errorCode)
{
    CeMutexLocker lock(resourceMutex());
    Resource* resource = findForQuery(query);
    // An error from a file query that is no longer the active one, after a cancel for instance, is
    // dropped without touching the resource.
    if (resource && (_cachePolicy == CACHE_POLICY_MEMORY || resource->_activeQuery == query)) {
        ruda_debug_log("engine: download of %s failed: %s (%d)", loggableUrl(resource->_url).c_str(),
                       query->errorText.c_str(), errorCode);
        if (_cachePolicy == CACHE_POLICY_MEMORY)
            notifyLoaded(resource, false);
        else
            failDownload(resource, query);
    }
    delete query;
}

// Runs in phases because the lock cannot be held while workers are joined: shut the cache and
// collect the loaders, stop them, reset downloads cut short, then remove disk-policy files and
// close the database. Returns how many files were removed. A second call finds no loaders to stop
// and no database to close.
int CeResourceLoader::close()
{
    CacheState& state = cache();
    std::vector<CeResourceLoader*> loaders;
    {
        CeMutexLocker lock(&state.mutex);
        if (!state.closed) {
            // Set in the same locked step that empties the pools, so getResourceLoader cannot add
            // a loader that would escape being stopped.
            state.closed = true;
            for (auto* pool : {&state.diskLoaders, &state.memoryLoaders, &state.persistentLoaders,
                               &state.priorityLoaders}) {
                loaders.insert(loaders.end(), pool->begin(), pool->end());
                pool->clear();
            }
            state.retired.insert(state.retired.end(), loaders.begin(), loaders.end());
        }
    }
    // Without the resource lock: a callback may be waiting for it on a worker
    // that is to end. Once joined, no callback of these loaders can run.
    for (CeResourceLoader* loader : loaders) {
        loader->_httpClient->cancelAll();
        loader->_httpClient->workerStop(true);
    }
    {
        CeMutexLocker lock(&state.mutex);
        // Downloads cut short by the stop: their queries are gone, their
        // partial files go too, and their listeners hear nothing more.
        for (auto& entry : state.store) {
            Resource* resource = entry.second;
            if (resource->_downloadState != Resource::DOWNLOAD_STATE_DOWNLOADING)
                continue;
            resource->_activeQuery = nullptr;
            removeOwnFile(resource);
            resource->_loaded = false;
            resource->_downloadState = Resource::DOWNLOAD_STATE_NOT_LOADED;
            resource->_progress = -1;
            resource->_listeners.clear();
            resource->_listenerTags.clear();
        }
    }
    // After the joins, so that no worker of these loaders can still be writing a file.
    int removed = deleteDiskFiles();
    CeMutexLocker lock(&state.mutex);
    if (state.db) {
        ruda_db_save(state.db);
        ruda_db_close(state.db);
        state.db = nullptr;
    }
    return removed;
}

void CeResourceLoader::reopen()
{
    CacheState& state = cache();
    CeMutexLocker lock(&state.mutex);
    // Without a close before it there may be working loaders and an open database, and clearing
    // the fields would lose track of them.
    if (!state.closed)
        return;
    // Nothing of the closed engine's cache carries over: its directories,
    // database and totals were its own. Its resources stay allocated for
    // whoever still holds them.
    for (auto& entry : state.store)
        state.retiredResources.push_back(entry.second);
    state.store.clear();
    state.dir.clear();
    state.ownDirs.clear();
    // Lets the next engine open the database of its own directory.
    state.dbInit = false;
    state.currentPreviews = 0;
    state.currentVideos = 0;
    state.limitPreviews = defaultLimitPreviews;
    state.limitVideos = defaultLimitVideos;
    state.limitDisk = -1;
    state.limitMemory = -1;
    state.closed = false;
}

// Disk-policy downloads have no database row, so a later run could not find them again. Removals
// that fail are left out of the count.
int CeResourceLoader::deleteDiskFiles()
{
    CeMutexLocker lock(resourceMutex());
    int removed = 0;
    for (auto& entry : cache().store) {
        Resource* resource = entry.second;
        if (resource->_cachePolicy == CACHE_POLICY_DISK &&
            resource->_downloadState == Resource::DOWNLOAD_STATE_DOWNLOADED && isOwnFile(resource) &&
            ruda_file_remove(resource->_path.c_str()) == RUDA_OK) {
            removed++;
        }
    }
    return removed;
}

void CeResourceLoader::deleteUnreferencedFiles()
{
    CacheState& state = cache();
    CeMutexLocker lock(&state.mutex);
    std::string dataDir = dataDirectory();
    // The data directory also holds other files of the engine, so the sweep refuses to run there.
    // With no data directory known, "/" is the directory refused.
    if (state.dir.empty() || normalDirectory(state.dir) == normalDirectory(dataDir.empty() ? "/" : dataDir)) {
        ruda_debug_log("engine: no resource directory of its own; unreferenced files are kept");
        return;
    }
    std::set<std::string> kept;
    for (auto& entry : state.store) {
        // Downloads in progress are kept as well, since their state is no longer not loaded.
        if (entry.second->_downloadState != Resource::DOWNLOAD_STATE_NOT_LOADED && !entry.second->_path.empty())
            kept.insert(std::filesystem::path(entry.second->_path).lexically_normal().string());
    }
    std::vector<std::string> doomed;
    ruda_file_directory_entry_t entry{};
    while (ruda_file_directory_read(state.dir.c_str(), &entry) == RUDA_OK) {
        std::string name = entry.name;
        std::string path = (std::filesystem::path(state.dir) / name).lexically_normal().string();
        // Searching inside the name spares the database and also files named after it, such as
        // "cerl_db.dat-journal". Both paths were normalised the same way, so comparing the strings
        // is enough.
        if (entry.type == RUDA_FILE_ENTRY_FILE && name.find("cerl_db.dat") == std::string::npos && !kept.count(path))
            doomed.push_back(path);
    }
    ruda_file_directory_close(&entry);
    // Removal waits until the directory is closed, so the listing does not change while it is
    // being read.
    for (const std::string& path : doomed)
        ruda_file_remove(path.c_str());
}

// The old size comes off before the new one is stored: a counted file grown from 1000 to 1500
// bytes changes the total by -1000 and then by +1500. If the file is gone the resource stays
// uncounted with size 0. The first resource with this path ends the search.
void CeResourceLoader::resourceFileSizeChanged(std::string path)
{
    CeMutexLocker lock(resourceMutex());
    for (auto& entry : cache().store) {
        Resource* resource = entry.second;
        if (resource->_path != path)
            continue;
        modifyCurrentCacheSizeCounter(resource, false);
        int64_t size = 0;
        if (fileSize(path, &size)) {
            resource->_size = size;
            modifyCurrentCacheSizeCounter(resource, true);
        } else {
            resource->_size = 0;
        }
        return;
    }
}

// Returns the limit, not the use. The memory and disk policies give -1 until a limit is set, an
// unknown policy 0.
int CeResourceLoader::getCacheSize(int cachePolicy, bool previews)
{
    CeMutexLocker lock(resourceMutex());
    switch (cachePolicy) {
    case CACHE_POLICY_PERSISTENT:
        return static_cast<int>(previews ? cache().limitPreviews : cache().limitVideos);
    case CACHE_POLICY_MEMORY:
        return cache().limitMemory;
    case CACHE_POLICY_DISK:
        return cache().limitDisk;
    default:
        return 0;
    }
}

// Stores the limit without cleaning. A lower persistent limit takes effect when the next
// persistent download finishes.
bool CeResourceLoader::setCacheSize(int size, int cachePolicy, bool previews)
{
    CeMutexLocker lock(resourceMutex());
    switch (cachePolicy) {
    case CACHE_POLICY_PERSISTENT:
        (previews ? cache().limitPreviews : cache().limitVideos) = size;
        return true;
    case CACHE_POLICY_MEMORY:
        cache().limitMemory = size;
        return true;
    case CACHE_POLICY_DISK:
        cache().limitDisk = size;
        return true;
    default:
        return false;
    }
}

int CeResourceLoader::getCurrentCacheSize(int cachePolicy, bool previews)
{
    CeMutexLocker lock(resourceMutex());
    if (cachePolicy != CACHE_POLICY_PERSISTENT)
        return -1;
    int64_t total = previews ? cache().currentPreviews : cache().currentVideos;
    // Capped because the total has 64 bits: 3000000000 comes back as 2147483647 instead of turning
    // negative.
    return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

bool CeResourceLoader::isCacheFull(int cachePolicy, bool previews)
{
    CeMutexLocker lock(resourceMutex());
    if (cachePolicy != CACHE_POLICY_PERSISTENT)
        return false;
    // Reaching the limit exactly already counts as full, for example 5120000 bytes of previews
    // under the default.
    return previews ? cache().currentPreviews >= cache().limitPreviews
                    : cache().currentVideos >= cache().limitVideos;
}

// Puts the files read longest ago first. The comparison is strict, as sorting requires, and files
// of equal age keep the order of the store.
bool CeResourceLoader::compareFileAccessed(Resource* a, Resource* b)
{
    return a->_age > b->_age;
}

// Handles the persistent policy whatever policy is passed, as that parameter is not used.
// Resources stay in the store as not loaded, so load can fetch them again.
void CeResourceLoader::cleanCache(int, bool previews)
{
    CacheState& state = cache();
    CeMutexLocker lock(&state.mutex);
    std::time_t now = std::time(nullptr);
    std::vector<Resource*> candidates;
    for (auto& entry : state.store) {
        Resource* resource = entry.second;
        // Only finished downloads of the persistent policy in the cache's own directories.
        if (resource->_cachePolicy != CACHE_POLICY_PERSISTENT ||
            resource->_downloadState != Resource::DOWNLOAD_STATE_DOWNLOADED || !isOwnFile(resource) ||
            isPreview(resource->_path) != previews) {
            continue;
        }
        struct stat info;
        if (stat(resource->_path.c_str(), &info) != 0)
            continue;
        // Seconds since the last access the file system recorded. Worked out once before sorting,
        // so that the order cannot shift during the sort.
        resource->_age = static_cast<int>(now - info.st_atime);
        candidates.push_back(resource);
    }
    // Videos are only examined: downloaded clips are never removed to make room.
    if (!previews)
        return;
    std::stable_sort(candidates.begin(), candidates.end(), &CeResourceLoader::compareFileAccessed);
    for (Resource* resource : candidates) {
        // Goes down to half the limit, so the next few downloads do not set off another cleaning.
        // With the default it stops at 2560000 or less: from 5200000 bytes in files of 1000000,
        // three removals leave 2200000.
        if (state.currentPreviews <= state.limitPreviews / 2)
            break;
        deleteFromDb(resource->_url);
        // Also lowers currentPreviews, which the loop tests next.
        removeOwnFile(resource);
        resource->_loaded = false;
        resource->_downloadState = Resource::DOWNLOAD_STATE_NOT_LOADED;
        resource->_progress = -1;
    }
}

void CeResourceLoader::closeResourceLoaders()
{
}
