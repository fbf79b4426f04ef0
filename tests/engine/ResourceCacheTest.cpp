/*
 * Runs the resource cache against a local HTTP server, real files and a real database, and checks
 * what it leaves behind. A test asks for a resource by address and loads it with a caller id, a
 * listener and a policy: 2 keeps the file and a row for it, 0 keeps the file until the engine
 * closes, 1 keeps no file. The load returns before the download ends, so tests wait on the
 * recording listener before they look at the resource, the folder, the rows and the size totals.
 * Rows and files meant to look like an earlier run's must be in place before the working directory
 * is set. Expected file names are computed here independently of the cache.
 */
#include <sys/stat.h>
#include <utime.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "CeResourceLoader.h"
#include "DbRows.h"
#include "EngineTestSupport.h"
#include "HttpTestServer.h"
#include "LogCapture.h"
#include "Resource.h"
#include "ResourceListener.h"
#include "ruda_db.h"

// The resource cache is process-wide; each test's engine starts it empty
// (the engine before closed it).

namespace {

// Stores the callbacks under a mutex, so they may arrive on another thread while the test waits or
// reads. The getters hand out copies, which later callbacks cannot change under the reader. A
// listener must outlive its download, since the loader calls it through a plain pointer.
class RecordingResourceListener : public ResourceListener {
public:
    void notifyResourceLoaded(int callerId, Resource* resource, bool ok) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_loaded.push_back({callerId, resource, ok});
        }
        // Called after the inner block has released the mutex, so a woken waiter does not run
        // straight into a held lock. The entry itself is added under the mutex, so a waiter cannot
        // miss it between its check and its sleep.
        m_changed.notify_all();
    }
    // Keeps the percentage and wakes nobody: waitLoaded waits for finished loads. Tests that need
    // a download to be under way poll percents() through waitUntil instead.
    void notifyResourceProgress(int, Resource*, int percent, int, int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_percents.push_back(percent);
    }

    struct Loaded {
        int callerId;
        Resource* resource;
        bool ok;
    };
    // True as soon as at least count loads have been reported, at once if they came before the
    // call, and false when the time runs out. Tests also use it to show that nothing comes:
    // waitLoaded(1, 100) must then spend its full 100 ms and return false.
    bool waitLoaded(size_t count, int milliseconds = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [&] { return m_loaded.size() >= count; });
    }
    std::vector<Loaded> loaded()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_loaded;
    }
    std::vector<int> percents()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_percents;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Loaded> m_loaded;
    std::vector<int> m_percents;
};

void writeFile(const std::string& path, size_t size)
{
    // The temporary stream is closed at the end of the statement, so the full size is on disk when
    // the function returns. An existing file is cut first: writing 700 bytes over 300 leaves 700,
    // not 1000.
    std::ofstream(path, std::ios::binary) << std::string(size, 'f');
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a deleted file shows up as a
    // difference from its former content and not as an exception.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The cache names its files by the SHA-256 of the address and the extension
// of the address's last path component.
std::string cacheName(const std::string& url, const std::string& extension)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(url.data()), url.size(), digest);
    // Two hex digits for each of the 32 digest bytes and one terminator, 65 characters. Each
    // snprintf writes two digits and a terminator, which the next one overwrites; the width of 2
    // keeps a byte such as 0x0a as "0a", so the digits stay aligned.
    char hex[2 * SHA256_DIGEST_LENGTH + 1];
    for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    // Without an extension the dot is left out too, and the name is the bare 64 digits.
    return std::string(hex) + (extension.empty() ? "" : "." + extension);
}

// Sets the time the file was last read, in seconds since the epoch.
void setAccessTime(const std::string& path, std::time_t accessed)
{
    // The two fields are the access and the modification time, both set to the same moment.
    struct utimbuf times{accessed, accessed};
    utime(path.c_str(), &times);
}

// Writes a row as a finished download of an earlier run would have left it, with isDownloaded 1
// and resourceType 0. Callers do this before setWorkingDirectory points the cache at the database.
void addRow(const std::string& dbPath, const std::string& url, const std::string& path, int policy, int local = 0)
{
    ruda_db_t* db = nullptr;
    // A failed assertion here leaves only this helper, not the calling test, and it needs the
    // helper to return void.
    ASSERT_EQ(ruda_db_open(dbPath.c_str(), &db, 1), RUDA_OK);
    ruda_db_execute(db,
                    "CREATE TABLE IF NOT EXISTS resource (isLocal INTEGER, path TEXT, url TEXT, isDownloaded INTEGER, "
                    "cachePolicy INTEGER, resourceType INTEGER);",
                    nullptr);
    // The texts go into the statement as they are, so neither the address nor the path may contain
    // a single quote.
    std::string sql = "INSERT INTO resource VALUES (" + std::to_string(local) + ", '" + path + "', '" + url +
                      "', 1, " + std::to_string(policy) + ", 0);";
    ruda_db_execute(db, sql.c_str(), nullptr);
    ruda_db_save(db);
    ruda_db_close(db);
}

// The descriptors of this process open on the file.
int openDescriptors(const std::string& path)
{
    int count = 0;
    // On Linux this folder holds a symbolic link for each open descriptor, pointing to the
    // resolved path of the file. The path passed in must therefore be canonical, or the comparison
    // finds nothing.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // A descriptor can be closed by another thread between the listing and this read. The
        // error code form lets such an entry be skipped where the other form would throw.
        std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target == path)
            count++;
    }
    return count;
}

// Gives a test a running engine and a server whose answer depends on how the requested path
// begins, so a test picks the behaviour it needs by the address it loads.
class ResourceCacheTest : public EngineTest {
protected:
    void SetUp() override
    {
        server = std::make_unique<HttpTestServer>([](const HttpTestServer::Request& request) {
            HttpTestServer::Response response;
            const std::string& target = request.target;
            if (target.find("/error") == 0) {
                response.status = 500;
                response.body = "server error page";
            } else if (target.find("/empty") == 0) {
                response.body = "";
            } else if (target.find("/truncated") == 0) {
                response.body = std::string(100, 'x');
                // Promises 400 bytes and sends 100, so the client can tell the answer is
                // incomplete only by comparing the two.
                response.contentLength = 400;
            } else if (target.find("/huge") == 0) {
                // More than a picture may be, its length not announced.
                response.generatedLength = 64LL * 1024 * 1024;
                response.contentLength = -2;
            } else if (target.find("/announced") == 0) {
                response.body = "x";
                // Announces 3 GiB but sends one byte, so a refusal has to come from the announced
                // length and not from counting. The LL keeps the product out of 32-bit int, which
                // it would overflow.
                response.contentLength = 3LL * 1024 * 1024 * 1024;
            } else if (target.find("/slow") == 0) {
                response.body = std::string(4000, 's');
                response.chunkSize = 200;
                // 4000 bytes in pieces of 200 are 20 pieces, about 300 ms in all: long enough to
                // join, pause or cancel a download while it runs, and short enough to wait for its
                // end.
                response.chunkDelayMs = 15;
            } else if (target.find("/crawl") == 0) {
                response.body = std::string(4000, 'c');
                response.chunkSize = 100;
                // 40 pieces at 100 ms make about 4 seconds, so a test that ends the engine after
                // the first progress is still far from the end of the download.
                response.chunkDelayMs = 100;
            } else {
                // "/size/N/name": N bytes.
                size_t size = 1000;
                // For "/size/2000/fresh.jpg" the text from position 6 is "2000/fresh.jpg", and
                // stoul stops at the slash, giving 2000. A path under /size/ must have digits
                // there, or stoul throws.
                if (target.find("/size/") == 0)
                    size = std::stoul(target.substr(6));
                response.body = std::string(size, 'b');
            }
            return response;
        });
        startEngine();
        // This only builds the path. Tests that place files there first create the folder
        // themselves; the others leave that to setWorkingDirectory and the cache.
        resourceDir = dataDir.path() + "/resources";
    }

    // Repeated calls with the same path yield the same object, as the server's address stays the
    // same during a test. The tests pass type 3 for the .mp4 addresses they download.
    Resource* resource(const std::string& path, int type = 0)
    {
        return CeResourceLoader::getResource(server->url(path), type);
    }

    std::unique_ptr<HttpTestServer> server;
    std::string resourceDir;
};

}

TEST_F(ResourceCacheTest, LookUpsAnswerOneResourcePerTextAndLocalFilesAsLoaded)
{
    Resource* remote = resource("/a.jpg");
    EXPECT_EQ(resource("/a.jpg"), remote);
    // No load has been requested, so these are the values of an untouched resource: state 0 and
    // progress -1, where a finished download has state 2 and progress 100.
    EXPECT_FALSE(remote->isLoaded());
    EXPECT_EQ(remote->getDownloadState(), 0);
    EXPECT_EQ(remote->getUrl(), server->url("/a.jpg"));
    EXPECT_EQ(remote->getType(), 0);
    EXPECT_EQ(remote->getProgress(), -1);
    EXPECT_EQ(remote->getData(), nullptr);

    // The file scheme is accepted in either case and cut off, and a plain absolute path is taken
    // as it is. The test creates none of these files, so a local resource counts as loaded without
    // having been downloaded or put there first.
    const std::vector<std::pair<std::string, std::string>> locals = {
        {"file:///srv/pictures/logo.png", "/srv/pictures/logo.png"},
        {"FILE:///srv/pictures/other.png", "/srv/pictures/other.png"},
        {"/root/logo.png", "/root/logo.png"},
        {dataDir.path() + "/logos/1.png", dataDir.path() + "/logos/1.png"},
    };
    for (const auto& local : locals) {
        Resource* file = CeResourceLoader::getResource(local.first, 0);
        EXPECT_TRUE(file->isLoaded()) << local.first;
        EXPECT_EQ(file->getDownloadState(), 2);
        EXPECT_EQ(file->getPath(), local.second);
        EXPECT_EQ(file->getUrl(), "");
    }
}

TEST_F(ResourceCacheTest, LoadersArePooledFivePerPolicy)
{
    // The first five requests with the same policy and flag are expected to bring new loaders;
    // after that the existing ones are handed out again.
    std::vector<CeResourceLoader*> loaders;
    for (int i = 0; i < 5; ++i)
        loaders.push_back(CeResourceLoader::getResourceLoader(2, true));
    for (int i = 1; i < 5; ++i)
        EXPECT_NE(loaders[i], loaders[i - 1]);
    // The sixth goes to the earliest of the equally idle ones.
    EXPECT_EQ(CeResourceLoader::getResourceLoader(2, true), loaders[0]);
    // The flag selects a separate pool, so the same policy with false must not return a loader
    // from the first one.
    EXPECT_NE(CeResourceLoader::getResourceLoader(2, false), loaders[0]);
    // Policies just outside 0 to 2 yield null, so a caller passing an unchecked policy has to test
    // the result.
    EXPECT_EQ(CeResourceLoader::getResourceLoader(3, false), nullptr);
    EXPECT_EQ(CeResourceLoader::getResourceLoader(-1, false), nullptr);
}

TEST_F(ResourceCacheTest, PersistentPreviewIsDownloadedAndRecorded)
{
    Resource::setWorkingDirectory(resourceDir);
    RecordingResourceListener listener, second;
    Resource* preview = resource("/slow/picture.jpg");
    // A true result means that the load was accepted, not that it is finished. The slow address
    // keeps the download running while the next two calls are made, so they join it instead of
    // finding a finished file.
    ASSERT_TRUE(preview->load(7, &listener, 2, "first"));
    // The same listener twice is registered once; a second listener joins the download.
    preview->load(7, &listener, 2, "again");
    preview->load(7, &second, 2, "second");
    ASSERT_TRUE(listener.waitLoaded(1));
    ASSERT_TRUE(second.waitLoaded(1));
    // The listener was given twice, yet must have been told once; a second entry would mean it had
    // been registered twice.
    EXPECT_EQ(listener.loaded().size(), 1u);
    EXPECT_EQ(listener.loaded()[0].callerId, 7);
    EXPECT_TRUE(listener.loaded()[0].ok);
    EXPECT_TRUE(preview->isLoaded());
    EXPECT_EQ(preview->getDownloadState(), 2);
    EXPECT_EQ(preview->getProgress(), 100);

    // Progress only when the whole percent changes, never the final call.
    std::vector<int> percents = listener.percents();
    ASSERT_FALSE(percents.empty());
    for (size_t i = 1; i < percents.size(); ++i)
        EXPECT_GT(percents[i], percents[i - 1]);
    EXPECT_LT(percents.back(), 100);

    // Copied before the delete further down, so the check that the file is gone does not depend on
    // what getPath returns by then.
    std::string path = preview->getPath();
    EXPECT_EQ(path, resourceDir + "/" + cacheName(server->url("/slow/picture.jpg"), "jpg"));
    EXPECT_EQ(std::filesystem::file_size(path), 4000u);
    // The total counts file bytes, 4000 for this answer, in the pool chosen by the flag: true
    // holds the picture, and the false pool stays at 0.
    EXPECT_EQ(CeResourceLoader::getCurrentCacheSize(2, true), 4000);
    EXPECT_EQ(CeResourceLoader::getCurrentCacheSize(2, false), 0);
    EXPECT_EQ(dbRows(resourceDir + "/cerl_db.dat", "SELECT isLocal, path, url, isDownloaded, cachePolicy, "
                                                   "resourceType FROM resource;"),
              (std::vector<std::string>{"0|" + cacheName(server->url("/slow/picture.jpg"), "jpg") + "|" +
                                        server->url("/slow/picture.jpg") + "|1|2|0"}))
        << "stored by its name in the cache's folder, which a copied data folder finds as its own";

    // Loaded: a further load makes no request and calls nobody.
    size_t requests = server->requestCount();
    RecordingResourceListener third;
    EXPECT_TRUE(preview->load(8, &third, 2, ""));
    // Here the timeout is the expected result: true from load with no callback tells the caller
    // that the resource is there already. A caller that waits for its listener regardless would
    // wait in vain.
    EXPECT_FALSE(third.waitLoaded(1, 100));
    EXPECT_EQ(server->requestCount(), requests);

    // One call has to undo four things together: the file, the loaded state, the row and the share
    // of the total. A leftover in one of them would make the cache disagree with its folder.
    preview->deleteResource({});
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(preview->isLoaded());
    EXPECT_TRUE(dbRows(resourceDir + "/cerl_db.dat", "SELECT url FROM resource;").empty());
    EXPECT_EQ(CeResourceLoader::getCurrentCacheSize(2, true), 0);
}

TEST_F(ResourceCacheTest, FailedDownloadsTellTheListenersAndKeepNoFile)
{
    Resource::setWorkingDirectory(resourceDir);
    LogCapture log;
    // Each path fails differently: an error status, an answer with no bytes, one that ends early,
    // one that grows past the limit and one that announces too much. The outcome has to be the
    // same for them all: a callback with false, state 0, progress -1 and no file.
    const std::vector<std::string> paths = {"/error/a.jpg", "/empty/b.jpg", "/truncated/c.jpg", "/huge/e.jpg",
                                            "/announced/f.jpg"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // A new listener for each path, so that waiting for one callback cannot be satisfied by
        // the failure before it.
        RecordingResourceListener listener;
        Resource* failing = resource(path);
        failing->load(1, &listener, 2, "");
        ASSERT_TRUE(listener.waitLoaded(1));
        EXPECT_FALSE(listener.loaded()[0].ok);
        EXPECT_FALSE(failing->isLoaded());
        EXPECT_EQ(failing->getDownloadState(), 0);
        EXPECT_EQ(failing->getProgress(), -1);
        EXPECT_FALSE(std::filesystem::exists(failing->getPath()));
    }
    RecordingResourceListener refused;
    // Port 1 of the local machine is expected to have no listener, so this fails at the
    // connection, before there is an HTTP answer.
    Resource* unreachable = CeResourceLoader::getResource("http://127.0.0.1:1/d.jpg", 0);
    unreachable->load(1, &refused, 0, "");
    ASSERT_TRUE(refused.waitLoaded(1));
    EXPECT_FALSE(refused.loaded()[0].ok);
    EXPECT_TRUE(log.contains("download of " + server->url("/error/a.jpg") + " answered HTTP 500"));
    EXPECT_TRUE(log.contains("download of http://127.0.0.1:1/d.jpg failed"));
    // A picture is held to 16 MiB, announced or not.
    for (const char* path : {"/huge/e.jpg", "/announced/f.jpg"})
        EXPECT_TRUE(log.contains("answer of " + server->url(path) + " refused")) << path;
    // The limit is 16 MiB and the whole answer 64 MiB. The bound of 48 MiB lies between them,
    // because the server may already have handed more than 16 MiB to the socket buffers when the
    // client stops reading.
    EXPECT_LT(server->bodyBytesSent(), 48LL * 1024 * 1024) << "the huge one is not read to its end";
    EXPECT_EQ(CeResourceLoader::getCurrentCacheSize(2, true), 0);
    EXPECT_TRUE(dbRows(resourceDir + "/cerl_db.dat", "SELECT url FROM resource;").empty());
}

TEST_F(ResourceCacheTest, FileThatCannotBeWrittenFailsTheDownload)
{
    // The working directory is a file: no download target can be made there.
    writeFile(dataDir.file("not-a-directory"), 10);
    Resource::setWorkingDirectory(dataDir.file("not-a-directory"));
    RecordingResourceListener listener;
    Resource* target = resource("/x.jpg");
    target->load(1, &listener, 2, "");
    // The failure is reported through the listener like a failed transfer, so callers need no
    // second path for errors on disk.
    ASSERT_TRUE(listener.waitLoaded(1));
    EXPECT_FALSE(listener.loaded()[0].ok);
    EXPECT_FALSE(target->isLoaded());
    // The target file is tried before the request goes out, so the server must not have been asked
    // at all.
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(ResourceCacheTest, CancelAndPauseReachOnlyTheirOwnDownload)
{
    Resource::setWorkingDirectory(resourceDir);
    RecordingResourceListener first, second;
    Resource* shared = resource("/slow/shared.mp4", 3);
    shared->load(1, &first, 2, "");
    shared->load(1, &second, 2, "");
    // Waits for the first progress so that the cancel meets a running transfer and not one that is
    // still to start.
    ASSERT_TRUE(waitUntil([&] { return !first.percents().empty(); }));
    // Another listener is still registered: the download goes on for it.
    EXPECT_TRUE(shared->cancel(&first));
    ASSERT_TRUE(second.waitLoaded(1));
    EXPECT_TRUE(second.loaded()[0].ok);
    // The download finished well, but the listener that left must not hear of it.
    EXPECT_TRUE(first.loaded().empty());

    // Two downloads on one loader: pausing the queued one holds only it.
    CeResourceLoader* loader = CeResourceLoader::getResourceLoader(2, false);
    Resource* running = resource("/slow/running.mp4", 3);
    Resource* queued = resource("/slow/queued.mp4", 3);
    RecordingResourceListener runningListener, queuedListener;
    // Both go through the same loader object, so the second waits in its queue behind the first.
    // Pausing by address then has to find the waiting entry and leave the running one alone.
    loader->load(running, &runningListener, false, "");
    loader->load(queued, &queuedListener, false, "");
    loader->pause(queued->getUrl());
    ASSERT_TRUE(runningListener.waitLoaded(1));
    EXPECT_TRUE(runningListener.loaded()[0].ok);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Read after 150 ms, to let a wrongly started transfer show itself. Another 200 ms would bring
    // a running one about 13 pieces of 5 percent, so an unchanged value means that it is held.
    int held = queued->getProgress();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(queued->getProgress(), held);
    EXPECT_FALSE(queued->isLoaded());
    loader->resume(queued->getUrl());
    ASSERT_TRUE(queuedListener.waitLoaded(1));
    EXPECT_TRUE(queuedListener.loaded()[0].ok);

    // The last listener leaving cancels: no callback, no partial file.
    RecordingResourceListener only;
    Resource* cancelled = resource("/slow/cancelled.mp4", 3);
    cancelled->load(1, &only, 2, "");
    ASSERT_TRUE(waitUntil([&] { return !only.percents().empty(); }));
    // Taken while the download runs, since the bytes are written under the resource's own path
    // from the start.
    std::string partial = cancelled->getPath();
    cancelled->cancel(&only);
    EXPECT_EQ(cancelled->getDownloadState(), 0);
    // 300 ms is about what the whole transfer takes, so a download that went on in spite of the
    // cancel would probably report within this time.
    EXPECT_FALSE(only.waitLoaded(1, 300));
    EXPECT_FALSE(std::filesystem::exists(partial));
}

TEST_F(ResourceCacheTest, StoredRowsComeBackWhileTheirFilesExist)
{
    std::filesystem::create_directories(resourceDir);
    std::string db = resourceDir + "/cerl_db.dat";
    std::string kept = resourceDir + "/" + cacheName("http://host/kept.jpg", "jpg");
    std::string video = resourceDir + "/" + cacheName("http://host/video.mp4", "mp4");
    writeFile(kept, 300);
    writeFile(video, 500);
    addRow(db, "http://host/kept.jpg", kept, 2);
    // No file is written for this address; the row alone must not make the resource count as
    // loaded.
    addRow(db, "http://host/gone.jpg", resourceDir + "/" + cacheName("http://host/gone.jpg", "jpg"), 2);
    addRow(db, "http://host/video.mp4", video, 2);
    // Stored by name (as now written): the file in the folder the cache has now.
    std::string named = resourceDir + "/" + cacheName("http://host/by-name.jpg", "jpg");
    writeFile(named, 40);
    addRow(db, "http://host/by-name.jpg", cacheName("http://host/by-name.jpg", "jpg"), 2);
    // A row naming a file the cache did not name (here its own database) is not taken.
    writeFile(resourceDir + "/options.dat", 50);
    // Two forms of the same trap: here the address itself is the name of the database, in the next
    // row an ordinary web address has its path. Were either taken, deleting or cleaning that
    // resource would remove a file the cache does not own.
    addRow(db, "options.dat", resourceDir + "/options.dat", 2);
    addRow(db, "http://host/named.jpg", resourceDir + "/options.dat", 2);
    Resource::setWorkingDirectory(resourceDir);

    Resource* keptResource = CeResourceLoader::getResource("http://host/kept.jpg", 0);
    EXPECT_TRUE(keptResource->isLoaded());
    EXPECT_EQ(keptResource->getPath(), kept);
    Resource* byName = CeResourceLoader::getResource("http://host/by-name.jpg", 0);
    EXPECT_TRUE(byName->isLoaded());
    EXPECT_EQ(byName->getPath(), named);
    EXPECT_FALSE(CeResourceLoader::getResource("http://host/gone.jpg", 0)->isLoaded());
    EXPECT_FALSE(CeResourceLoader::getResource("options.dat", 0)->isLoaded());
    EXPECT_FALSE(CeResourceLoader::getResource("http://host/named.jpg", 0)->isLoaded());
    // 300 bytes of kept.jpg and 40 of by-name.jpg make 340. The refused rows add nothing, though
    // options.dat exists and has a size.
    EXPECT_EQ(CeResourceLoader::getCurrentCacheSize(2, true), 340);
    // The row of video.mp4 has resourceType 0 like the picture rows, so its 500 bytes landing in
    // the other pool shows that the split does not rest on that column.
    EXPECT_EQ(CeResourceLoader::getCurrentCacheSize(2, false), 500);

    writeFile(kept, 700);
    // The new size replaces the old one in the total: 340 less 300 plus 700 is 740. Adding it on
    // top would give 1040.
    CeResourceLoader::resourceFileSizeChanged(kept);
    EXPECT_EQ(CeResourceLoader::getCurrentCacheSize(2, true), 740);
}

TEST_F(ResourceCacheTest, AddressesNamingEngineFilesLeaveThemIntact)
{
    // No working directory: the cache writes into the data directory, beside
    // the engine's own databases.
    ContentEngine* engine = ContentEngine::getInstance();
    ASSERT_TRUE(engine->setProperty("kept", "value"));
    // Opens "cerl_db.dat" there.
    ASSERT_NE(CeResourceLoader::getResourceLoader(2, false), nullptr);
    const std::vector<std::string> names = {"ce_db.dat",      "options.dat",     "cerl_db.dat", "ce_oauthdb.dat",
                                            "ce_oauth2db.dat", "ce_oauth.key",    "ce_debug.log"};
    std::vector<std::string> urls;
    for (const std::string& name : names) {
        // Files the engine has already made are kept with their real content; the missing ones get
        // a known text, so there is something to compare for each name.
        if (!std::filesystem::exists(dataDir.file(name)))
            std::ofstream(dataDir.file(name), std::ios::binary) << "engine file " << name;
        // For "ce_db.dat" this gives the bare name, "./ce_db.dat", "../ce_db.dat",
        // "resources/../ce_db.dat" and "/../ce_db.dat". With the two server addresses below that
        // makes seven addresses per name.
        for (const std::string& form : {std::string(), std::string("./"), std::string("../"),
                                        std::string("resources/../"), std::string("/../")})
            urls.push_back(form + name);
        urls.push_back(server->url("/" + name));
        urls.push_back(server->url("/../" + name));
    }
    std::map<std::string, std::string> before;
    // The resource database itself changes as downloads are recorded; it is
    // checked as a database below.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir.path())) {
        std::string name = entry.path().filename().string();
        // Leaves out names such as "ce_db.dat-wal" as well: SQLite's side files change or vanish
        // in normal use and say nothing about the cache.
        if (name != "cerl_db.dat" && name.find(".dat-") == std::string::npos)
            before[name] = readFile(entry.path().string());
    }

    int policy = 0;
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        RecordingResourceListener listener;
        Resource* named = CeResourceLoader::getResource(url, 0);
        ASSERT_TRUE(named->load(1, &listener, policy, ""));
        // Alternates between the two policies that write files. As there are seven addresses per
        // name, an odd number, each form meets the other policy at the next name.
        policy = policy == 0 ? 2 : 0;
        ASSERT_TRUE(listener.waitLoaded(1));
        // Several of these addresses have no server behind them, so either outcome is accepted.
        // What counts is that a kept file bears the digest of its address, never the name the
        // address asks for; the first 64 characters are that digest.
        if (named->isLoaded()) {
            EXPECT_EQ(std::filesystem::path(named->getPath()).filename().string().substr(0, 64),
                      cacheName(url, "").substr(0, 64));
        }
    }
    for (const auto& file : before)
        EXPECT_TRUE(readFile(dataDir.file(file.first)) == file.second) << file.first << " changed";
    EXPECT_EQ(engine->getProperty("kept"), "value");
    EXPECT_FALSE(dbRows(dataDir.file("cerl_db.dat"), "SELECT url FROM resource;").empty());
    // The disk-policy downloads go at close, the engine's files stay (close
    // stores the options).
    engine->close();
    for (const auto& file : before) {
        // Closing stores the options, so this file may differ in its bytes. It is checked below
        // for still being a database with tables.
        if (file.first != "options.dat") {
            EXPECT_TRUE(readFile(dataDir.file(file.first)) == file.second) << file.first << " changed";
        }
    }
    EXPECT_FALSE(dbRows(dataDir.file("options.dat"), "SELECT name FROM sqlite_master;").empty());
}

// Uses the plain engine fixture, as this test has its own server, which gives the same short
// answer to whatever is asked.
class ResourceCacheNames : public EngineTest {};

TEST_F(ResourceCacheNames, AreTheDigestOfTheAddressAndItsExtension)
{
    startEngine();
    // The extension comes from the last path component alone: query and fragment are cut, upper
    // case is kept, and the dot in the folder "a.b" does not count. A bare host, a trailing slash,
    // a percent sign in the extension or the nine letters of "abcdefghi" leave none.
    struct Case {
        std::string url;
        std::string extension;
    } cases[] = {
        {"http://host/a/picture.jpg", "jpg"},
        {"http://host/a/picture.jpg?size=2&v=.png", "jpg"},
        {"http://host/a/picture.JPG#part", "JPG"},
        {"http://host/a.b/noextension", ""},
        {"http://host", ""},
        {"http://host/clip.mp4/", ""},
        {"http://host/odd.j%70g", ""},
        {"http://host/long.abcdefghi", ""},
        {"cerl_db.dat", "dat"},
        {"../options.dat", "dat"},
    };
    TempDir dir;
    Resource::setWorkingDirectory(dir.path());
    HttpTestServer server([](const HttpTestServer::Request&) {
        HttpTestServer::Response response;
        response.body = "body";
        return response;
    });
    for (const Case& c : cases) {
        std::string url = c.url.find("http://host") == 0 ? server.url(c.url.substr(11)) : c.url;
        RecordingResourceListener listener;
        Resource* resource = CeResourceLoader::getResource(url, 0);
        resource->load(1, &listener, 0, "");
        // The result is not checked, since names such as "cerl_db.dat" have no server to answer
        // them. The path is still expected to be set.
        ASSERT_TRUE(listener.waitLoaded(1)) << url;
        // The digest is taken over the address really loaded, with the test server's host, and not
        // over the text in the table.
        EXPECT_EQ(resource->getPath(), dir.path() + "/" + cacheName(url, c.extension)) << url;
    }
}

TEST_F(ResourceCacheTest, CleaningRemovesOldestPreviewsOfItsOwnDirectoryOnly)
{
    TempDir outside;
    std::filesystem::create_directories(resourceDir);
    std::string db = resourceDir + "/cerl_db.dat";
    // Four stored previews of 2000 bytes, read 400 to 100 seconds ago, and a video.
    std::time_t now = std::time(nullptr);
    auto stored = [&](const std::string& dir, const std::string& name, const std::string& extension) {
        return dir + "/" + cacheName("http://host/" + name, extension);
    };
    for (int i = 0; i < 4; ++i) {
        std::string name = stored(resourceDir, "old" + std::to_string(i) + ".jpg", "jpg");
        writeFile(name, 2000);
        // old0 gets now - 400 and old3 now - 100, so a higher number means read more recently and
        // the order of removal is fixed.
        setAccessTime(name, now - 400 + i * 100);
        addRow(db, "http://host/old" + std::to_string(i) + ".jpg", name, 2);
    }
    std::string clip = stored(resourceDir, "clip.mp4", "mp4");
    writeFile(clip, 5000);
    // Older than the four previews, so the clip would be the first to go if age alone decided.
    setAccessTime(clip, now - 10000);
    addRow(db, "http://host/clip.mp4", clip, 2);
    // A row whose path leads out of the resource directory, and a local picture.
    std::string victim = stored(outside.path(), "victim.jpg", "jpg");
    writeFile(victim, 2000);
    setAccessTime(victim, now - 100000);
    addRow(db, "http://host/victim.jpg", victim, 2);
    writeFile(outside.file("local.jpg"), 2000);
    setAccessTime(outside.file("local.jpg"), now - 100000);

    CeResourceLoader::setCacheSize(12000, 2, true);
    CeResourceLoader::setCacheSize(4000, 2, false);
    Resource::setWorkingDirectory(resourceDir);
    Resource* local = CeResourceLoader::getResource("file://" + outside.file("local.jpg"), 0);
    // Four previews and the victim make 5 times 2000. The victim's row counts towards the total
    // although its file may not be removed; the local picture and the clip are not in it.
    EXPECT_EQ(CeResourceLoader::getCurrentCacheSize(2, true), 10000);

    // A new 2000-byte preview brings the total to the limit of 12000: the
    // oldest of the cache's own previews go until at most 6000 remain.
    RecordingResourceListener listener;
    Resource* fresh = resource("/size/2000/fresh.jpg");
    fresh->load(1, &listener, 2, "");
    ASSERT_TRUE(listener.waitLoaded(1));
    EXPECT_TRUE(listener.loaded()[0].ok);
    // Removing old0, old1 and old2 takes 12000 down to 6000, left by old3, the victim and the new
    // file. This is read right after the callback, so room has to be made before the listener is
    // told.
    EXPECT_EQ(CeResourceLoader::getCurrentCacheSize(2, true), 6000);
    for (int i = 0; i < 4; ++i) {
        bool removed = i < 3;
        EXPECT_EQ(std::filesystem::exists(stored(resourceDir, "old" + std::to_string(i) + ".jpg", "jpg")), !removed)
            << i;
        EXPECT_EQ(CeResourceLoader::getResource("http://host/old" + std::to_string(i) + ".jpg", 0)->isLoaded(),
                  !removed);
    }
    EXPECT_TRUE(std::filesystem::exists(fresh->getPath()));
    EXPECT_TRUE(std::filesystem::exists(victim));
    EXPECT_TRUE(std::filesystem::exists(outside.file("local.jpg")));
    EXPECT_TRUE(local->isLoaded());
    // The rows of the three removed previews have gone with their files, while the victim keeps
    // both its row and its file.
    EXPECT_EQ(dbRows(db, "SELECT url FROM resource ORDER BY url;"),
              (std::vector<std::string>{server->url("/size/2000/fresh.jpg"), "http://host/clip.mp4",
                                        "http://host/old3.jpg", "http://host/victim.jpg"}));
    // Downloaded videos are never removed to make room, even above their limit.
    EXPECT_TRUE(CeResourceLoader::isCacheFull(2, false));
    // The clip's 5000 bytes exceed the 4000 set for this pool, so cleaning is requested when it
    // would have a reason to remove something.
    CeResourceLoader::cleanCache(2, false);
    EXPECT_TRUE(std::filesystem::exists(clip));
}

TEST_F(ResourceCacheTest, DeletingNeverReachesFilesOutsideTheResourceDirectory)
{
    TempDir outside;
    writeFile(outside.file("own.jpg"), 100);
    writeFile(dataDir.file("ce_keep.dat"), 100);
    Resource::setWorkingDirectory(resourceDir);
    std::vector<std::string> texts = {"file://" + outside.file("own.jpg"), dataDir.file("ce_keep.dat"),
                                      dataDir.file("ce_db.dat")};
    for (const std::string& text : texts) {
        Resource* local = CeResourceLoader::getResource(text, 0);
        // For a local file the call has to be without effect: the resource remains loaded and the
        // file stays, even when it lies in the engine's own data folder.
        local->deleteResource({});
        EXPECT_TRUE(local->isLoaded()) << text;
    }
    EXPECT_TRUE(std::filesystem::exists(outside.file("own.jpg")));
    EXPECT_TRUE(std::filesystem::exists(dataDir.file("ce_keep.dat")));
    EXPECT_TRUE(std::filesystem::exists(dataDir.file("ce_db.dat")));

    // Unreferenced files go only from the resource directory, the database stays.
    writeFile(resourceDir + "/stray.bin", 10);
    CeResourceLoader::deleteUnreferencedFiles();
    EXPECT_FALSE(std::filesystem::exists(resourceDir + "/stray.bin"));
    EXPECT_TRUE(std::filesystem::exists(resourceDir + "/cerl_db.dat"));
    EXPECT_TRUE(std::filesystem::exists(dataDir.file("ce_keep.dat")));
}

TEST_F(ResourceCacheTest, DiskFilesGoWhenTheEngineCloses)
{
    Resource::setWorkingDirectory(resourceDir);
    RecordingResourceListener listener;
    Resource* temporary = resource("/size/50/temp.png");
    temporary->load(1, &listener, 0, "");
    ASSERT_TRUE(listener.waitLoaded(1));
    // Checked before the close, so that the missing file at the end proves a removal and not a
    // download that never wrote anything.
    ASSERT_TRUE(std::filesystem::exists(temporary->getPath()));
    // This policy writes a file but no row, so a later run would not learn of the file from the
    // database.
    EXPECT_TRUE(dbRows(resourceDir + "/cerl_db.dat", "SELECT url FROM resource;").empty());

    // Memory loads keep nothing and report the answer.
    RecordingResourceListener memory;
    Resource* inMemory = resource("/size/10/m.png");
    inMemory->load(2, &memory, 1, "");
    ASSERT_TRUE(memory.waitLoaded(1));
    EXPECT_TRUE(memory.loaded()[0].ok);
    EXPECT_EQ(inMemory->getData(), nullptr);

    ContentEngine::getInstance()->close();
    EXPECT_FALSE(std::filesystem::exists(temporary->getPath()));
}

// Both ways an engine ends stop the downloads in flight before anything
// their callbacks reach goes; ASan sees any callback that runs later.
class ResourceCacheEndTest : public ResourceCacheTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ResourceCacheEndTest, DownloadsInFlightStopWithTheEngine)
{
    // True closes the engine and then frees it, false frees it without a close; the expectations
    // after that are the same for both.
    bool closeFirst = GetParam();
    Resource::setWorkingDirectory(resourceDir);
    RecordingResourceListener listener;
    Resource* slow = resource("/crawl/film.mp4", 3);
    Resource* queued = resource("/crawl/second.mp4", 3);
    CeResourceLoader* loader = CeResourceLoader::getResourceLoader(2, false);
    // One download runs and the other waits in the same loader's queue, so the shutdown has to
    // deal with both kinds.
    ASSERT_TRUE(loader->load(slow, &listener, false, ""));
    ASSERT_TRUE(loader->load(queued, &listener, false, ""));
    ASSERT_TRUE(waitUntil([&] { return !listener.percents().empty(); }));
    std::string partial = slow->getPath();
    ASSERT_TRUE(std::filesystem::exists(partial));

    if (closeFirst)
        ContentEngine::getInstance()->close();
    ContentEngine::freeInstance();
    // Counted once the engine is gone. The following 300 ms would bring about three more pieces of
    // 2.5 percent each, enough to raise the count if the transfer were still alive.
    size_t heard = listener.percents().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(listener.percents().size(), heard) << "a callback ran after the engine ended";
    // Stopping with the engine is silent: the listener gets no failure callback either.
    EXPECT_TRUE(listener.loaded().empty());
    EXPECT_EQ(ContentEngine::currentInstance(), nullptr) << "a late callback made a bare engine";
    // Resources and loaders are still used after the engine has been freed, so they must outlive
    // it and answer with their reset state.
    EXPECT_EQ(slow->getDownloadState(), 0);
    EXPECT_EQ(queued->getDownloadState(), 0);
    EXPECT_FALSE(std::filesystem::exists(partial));
    // A closed cache takes no load.
    EXPECT_FALSE(loader->load(slow, &listener, false, ""));
    EXPECT_EQ(CeResourceLoader::getResourceLoader(2, false), nullptr);

    // A new engine downloads again.
    startEngine();
    RecordingResourceListener again;
    Resource* later = resource("/size/20/later.png");
    ASSERT_TRUE(later->load(1, &again, 0, ""));
    ASSERT_TRUE(again.waitLoaded(1));
    EXPECT_TRUE(again.loaded()[0].ok);
}

INSTANTIATE_TEST_SUITE_P(CloseOrFree, ResourceCacheEndTest, ::testing::Values(true, false));

// The database is closed with the engine; the next engine starts an empty
// cache in its own data directory, and the resources of the first touch
// nothing of it.
TEST_F(ResourceCacheTest, TheDatabaseClosesWithTheEngineAndTheNextStartsAfresh)
{
    TempDir otherData;
    Resource::setWorkingDirectory(resourceDir);
    const std::string url = server->url("/size/30/first.jpg");
    RecordingResourceListener listener;
    Resource* first = CeResourceLoader::getResource(url, 0);
    ASSERT_TRUE(first->load(1, &listener, 2, ""));
    ASSERT_TRUE(listener.waitLoaded(1));
    // Resolved to its real path while the file exists, because openDescriptors compares it with
    // the targets of the links.
    const std::string db = std::filesystem::canonical(resourceDir + "/cerl_db.dat").string();
    // Guards the check after the close: if no descriptor were found now, finding none later would
    // prove nothing.
    ASSERT_GT(openDescriptors(db), 0);

    ContentEngine::getInstance()->close();
    EXPECT_EQ(openDescriptors(db), 0);
    // SQLite removes its write-ahead log when the last connection closes properly, so a remaining
    // one would point to a connection still open.
    EXPECT_FALSE(std::filesystem::exists(db + "-wal"));
    ContentEngine::freeInstance();

    ContentEngine::getInstance(libraryDir.path().c_str(), otherData.path().c_str());
    const std::string otherResources = otherData.path() + "/resources";
    Resource::setWorkingDirectory(otherResources);
    EXPECT_EQ(CeResourceLoader::getCurrentCacheSize(2, true), 0);
    Resource* again = CeResourceLoader::getResource(url, 0);
    // The same address must give a new object. The first one is still used below, so it has to
    // stay valid beside it.
    EXPECT_NE(again, first);
    EXPECT_FALSE(again->isLoaded());
    RecordingResourceListener second;
    ASSERT_TRUE(again->load(1, &second, 2, ""));
    ASSERT_TRUE(second.waitLoaded(1));
    EXPECT_EQ(again->getPath(), otherResources + "/" + cacheName(url, "jpg"));
    EXPECT_EQ(CeResourceLoader::getCurrentCacheSize(2, true), 30);
    EXPECT_EQ(dbRows(otherResources + "/cerl_db.dat", "SELECT url FROM resource;"), std::vector<std::string>{url});

    EXPECT_FALSE(first->load(1, &listener, 2, ""));
    // Both resources have the same address and so the same file name and row key. A delete that
    // looked these up in the present cache would hit the new engine's file and row, which the next
    // two checks rule out.
    first->deleteResource({});
    EXPECT_TRUE(std::filesystem::exists(again->getPath()));
    EXPECT_EQ(dbRows(otherResources + "/cerl_db.dat", "SELECT url FROM resource;"), std::vector<std::string>{url});
    // The first engine's database also still has its row: the late delete reached neither the new
    // cache nor the closed one.
    EXPECT_EQ(dbRows(db, "SELECT url FROM resource;"), std::vector<std::string>{url});
    ContentEngine::getInstance()->close();
    ContentEngine::freeInstance();
}
