#include <openssl/evp.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "HttpTestServer.h"
#include "LogCapture.h"
#include "MemorySampler.h"
#include "TestSigningKey.h"
#include "Update.h"
#include "UpdateListener.h"
#include "Updater.h"

namespace {

class RecordingUpdateListener : public UpdateListener {
public:
    struct Check {
        bool found;
        bool available;
        int versionCode;
    };
    struct Download {
        bool ok;
        std::string path;
        int versionCode;
    };

    void updateCheckFinished(bool found, bool updateAvailable, int versionCode) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_checks.push_back({found, updateAvailable, versionCode});
        }
        m_changed.notify_all();
    }
    void downloadFinished(bool ok, std::string path, int versionCode) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_downloads.push_back({ok, path, versionCode});
        }
        m_changed.notify_all();
    }
    void downloadProgress(double downloaded, double) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_progress = downloaded;
    }

    bool waitChecks(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_checks.size() >= count; });
    }
    bool waitDownloads(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_downloads.size() >= count; });
    }
    Check lastCheck()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_checks.back();
    }
    Download lastDownload()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_downloads.back();
    }
    double progress()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_progress;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Check> m_checks;
    std::vector<Download> m_downloads;
    double m_progress = 0;
};

std::string sha256Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    std::ostringstream text;
    for (unsigned int i = 0; i < length; ++i)
        text << std::hex << (digest[i] >> 4) << (digest[i] & 0x0F);
    return text.str();
}

std::string package(const std::string& attributes)
{
    return "<package " + attributes + "/>";
}

const std::string packageBytes(3000, 'P');
const std::string checkPath = "/updates/macx/Orvik_TV_for_SBTVD-HD_Dedarid_-_pid_KX47RW/update.xml?uuid=install-1";

class UpdaterTest : public EngineTest {
protected:
    void SetUp() override
    {
        server = std::make_unique<HttpTestServer>([this](const HttpTestServer::Request& request) {
            HttpTestServer::Response response;
            std::lock_guard<std::mutex> lock(mutex);
            if (request.target == checkPath && checkLength > 0) {
                response.generatedLength = checkLength;
                response.contentLength = checkAnnounced ? checkLength : -2;
            } else if (request.target == checkPath) {
                response.status = checkStatus;
                response.body = description;
            } else if (request.target.find("/pkg/") == 0 || request.target.find("/http2/") == 0) {
                response.body = packageBytes;
                response.contentLength = packageLength;
                // Header names as an HTTP/2 answer carries them.
                response.lowerCaseNames = request.target.find("/http2/") == 0;
            } else if (request.target.find("/short/") == 0) {
                response.body = packageBytes.substr(0, 100);
                response.contentLength = -2;
            } else {
                response.status = 404;
            }
            return response;
        });
        Update::setSigningKey(signingKey.publicKeyHex());
        ContentEngine* engine = startEngine();
        engine->setSystemProperty("system.update_server", server->url("/updates/"));
        updater = engine->getUpdater();
        updater->registerUpdateListener(&listener);
    }

    // Signed with the test's key, as the publisher signs it.
    void setDescription(const std::string& packages, int status = 200)
    {
        setRawDescription(signingKey.sign("<?xml version=\"1.0\"?><update>" + packages + "</update>"), status);
    }
    void setRawDescription(const std::string& text, int status = 200)
    {
        std::lock_guard<std::mutex> lock(mutex);
        description = text;
        checkStatus = status;
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Update::setSigningKey(std::string());
    }

    RecordingUpdateListener::Check check()
    {
        size_t before = checks++;
        updater->checkUpdate("install-1");
        EXPECT_TRUE(listener.waitChecks(before + 1));
        return listener.lastCheck();
    }

    RecordingUpdateListener::Download download()
    {
        size_t before = downloads++;
        updater->downloadUpdate();
        EXPECT_TRUE(listener.waitDownloads(before + 1));
        return listener.lastDownload();
    }

    TestSigningKey signingKey;
    std::unique_ptr<HttpTestServer> server;
    std::mutex mutex;
    std::string description;
    int checkStatus = 200;
    // An answer to the check of this many filler bytes, its length announced or not.
    long long checkLength = 0;
    bool checkAnnounced = false;
    long packageLength = -1;
    Updater* updater = nullptr;
    RecordingUpdateListener listener;
    size_t checks = 0;
    size_t downloads = 0;
};

}

TEST_F(UpdaterTest, CheckReportsTheFirstPackageWithAVersionCode)
{
    LogCapture log;
    struct Case {
        std::string body;
        int status;
        bool found;
        bool available;
        int versionCode;
    };
    const std::vector<Case> cases = {
        {package("id='a' versionCode='0'") + package("id='b' versionCode='1400000000' link='x'"), 200, true, true,
         1400000000},
        {package("id='a' versionCode='1336996085'"), 200, true, false, 1336996085},
        {package("id='a'") + package("id='b' versionCode='soon'"), 200, false, false, 0},
        {"<other versionCode='1400000000'/>", 200, false, false, 0},
        {package("id='a' versionCode='1400000000'"), 500, false, false, 0},
        {"<package versionCode='1400000000'", 200, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        setDescription(c.body, c.status);
        RecordingUpdateListener::Check result = check();
        EXPECT_EQ(result.found, c.found);
        EXPECT_EQ(result.available, c.available);
        EXPECT_EQ(result.versionCode, c.versionCode);
    }
    EXPECT_EQ(server->requests().back().target, checkPath);
    // Logged addresses leave out the query, which carries the installation id.
    std::string checkAddress = server->url(checkPath.substr(0, checkPath.find('?')));
    EXPECT_TRUE(log.contains("update check at " + checkAddress + " answered HTTP 500"));
    EXPECT_FALSE(log.contains("install-1"));
    EXPECT_TRUE(log.contains("update description is not XML"));
    EXPECT_EQ(updater->getCurrentVersion(), 1336996085);
}

// Whoever answers the update address may send far more than a description:
// the check reads at most its bound (64 KiB) and ends as "nothing found", so
// the process grows by no more than a few megabytes, whether the answer
// announces its length (refused before its body) or not (refused once past
// the bound). Before, the whole body was kept, then copied twice.
TEST_F(UpdaterTest, AnAnswerLargerThanADescriptionIsRefusedWithinItsBound)
{
    const long long kAnswer = 512LL * 1024 * 1024;
    const long kGrowthMb = 48; // the stated bound of this test, on a 512 MiB answer
    for (bool announced : {false, true}) {
        SCOPED_TRACE(announced ? "length announced" : "no length");
        {
            std::lock_guard<std::mutex> lock(mutex);
            checkLength = kAnswer;
            checkAnnounced = announced;
        }
        const long long sentBefore = server->bodyBytesSent();
        LogCapture log;
        MemorySampler memory(0);
        RecordingUpdateListener::Check result = check();
        memory.stop();
        EXPECT_FALSE(result.found);
        RecordProperty(announced ? "growth_mb_announced" : "growth_mb_streamed",
                       std::to_string(memory.largestMb() - memory.beforeMb()));
        EXPECT_LT(memory.largestMb() - memory.beforeMb(), kGrowthMb)
            << "from " << memory.beforeMb() << " MB to " << memory.largestMb() << " MB";
        EXPECT_TRUE(log.contains("is larger than the 65536 bytes it may have")) << "the log says why";
        EXPECT_LT(server->bodyBytesSent() - sentBefore, 32LL * 1024 * 1024) << "the answer is not read to its end";
    }
    // The next description within the bound is read as before.
    {
        std::lock_guard<std::mutex> lock(mutex);
        checkLength = 0;
    }
    setDescription(package("id='a' versionCode='1400000000' link='x'"));
    EXPECT_TRUE(check().found);
}

TEST_F(UpdaterTest, UnreachableServerEndsTheCheckAsNotFound)
{
    LogCapture log;
    ContentEngine::getInstance()->setSystemProperty("system.update_server", "http://127.0.0.1:1/");
    RecordingUpdateListener::Check result = check();
    EXPECT_FALSE(result.found);
    EXPECT_TRUE(log.contains("update check at http://127.0.0.1:1/"));
}

TEST_F(UpdaterTest, PackageIsReportedOnlyWhenLengthAndDigestCheckOut)
{
    LogCapture log;
    const std::string updates = dataDir.path() + "/updates/";
    struct Case {
        std::string link;
        std::string digest;
        long declaredLength;
        bool ok;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"/pkg/orvik-1.1.pkg", sha256Hex(packageBytes), -1, true, "orvik-1.1.pkg"},
        {"/pkg/orvik-1.1.pkg", "", -1, true, "orvik-1.1.pkg"},
        {"/http2/orvik-1.2.pkg", sha256Hex(packageBytes), -1, true, "orvik-1.2.pkg"},
        {"/pkg/bad-digest.pkg", sha256Hex("something else"), -1, false, ""},
        {"/short/orvik.pkg", "", -1, false, ""},
        {"/pkg/truncated.pkg", "", 3001, false, ""},
        {"/missing/orvik.pkg", "", -1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link + " " + c.digest);
        {
            std::lock_guard<std::mutex> lock(mutex);
            packageLength = c.declaredLength;
        }
        std::string digest = c.digest.empty() ? "" : " sha256='" + c.digest + "'";
        setDescription(package("id='p' versionCode='1400000000' link='" + server->url(c.link) + "'" + digest));
        ASSERT_TRUE(check().available);
        RecordingUpdateListener::Download result = download();
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.versionCode, 1400000000);
        if (c.ok) {
            EXPECT_EQ(result.path, updates + c.name);
            std::ifstream file(result.path, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), packageBytes);
            EXPECT_GT(listener.progress(), 0);
            std::filesystem::remove(result.path);
        } else {
            EXPECT_EQ(result.path, "");
        }
    }
    // Nothing refused is left behind to be run.
    EXPECT_TRUE(std::filesystem::is_empty(updates));
    EXPECT_TRUE(log.contains("its SHA-256 differs"));
    EXPECT_TRUE(log.contains("length 100 differs from the announced (none)"));
    EXPECT_TRUE(log.contains("update package download from " + server->url("/pkg/truncated.pkg") + " failed"));
}

TEST_F(UpdaterTest, HostilePackageNamesStayInTheDownloadDirectory)
{
    std::ofstream(dataDir.file("ce_db.dat"), std::ios::app).flush();
    auto before = std::filesystem::file_size(dataDir.file("ce_db.dat"));
    const std::vector<std::pair<std::string, std::string>> links = {
        {"/pkg/ce_db.dat", "ce_db.dat"},
        {"/pkg/..%2F..%2Fce_db.dat", "ce_db.dat"},
        {"/pkg/%2E%2E", "__"},
        {"/pkg/x?name=../../options.dat", "x"},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.first);
        setDescription(package("versionCode='1400000000' link='" + server->url(link.first) + "'"));
        check();
        RecordingUpdateListener::Download result = download();
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.path, dataDir.path() + "/updates/" + link.second);
    }
    EXPECT_EQ(std::filesystem::file_size(dataDir.file("ce_db.dat")), before);
    EXPECT_FALSE(std::filesystem::exists(dataDir.file("options.dat.part")));
}

TEST_F(UpdaterTest, DownloadWithoutUsableLinkFailsAtOnce)
{
    // Before any check there is no link; a link ending in "/" names no file.
    EXPECT_FALSE(updater->downloadUpdate());
    ASSERT_TRUE(listener.waitDownloads(1));
    EXPECT_FALSE(listener.lastDownload().ok);
    EXPECT_EQ(listener.lastDownload().versionCode, 0);
    setDescription(package("versionCode='1400000000' link='" + server->url("/pkg/") + "'"));
    check();
    EXPECT_FALSE(updater->downloadUpdate());
    ASSERT_TRUE(listener.waitDownloads(2));
    EXPECT_EQ(listener.lastDownload().path, "");
}

// Only a description that the program's public key verifies is used: an
// unsigned one, one signed with another key, one changed after signing or
// with text after its signature is refused with a log line.
TEST_F(UpdaterTest, OnlyADescriptionSignedWithTheProgramsKeyIsUsed)
{
    const std::string body = "<?xml version=\"1.0\"?><update>" + package("id='a' versionCode='1400000000'") +
                             "</update>";
    TestSigningKey otherKey;
    std::string signedBody = signingKey.sign(body);
    std::string changed = signedBody;
    changed.replace(changed.find("1400000000"), 10, "1500000000");
    struct Case {
        const char* name;
        std::string text;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"unsigned", body, "not signed"},
        {"other key", otherKey.sign(body), "does not match"},
        {"changed", changed, "does not match"},
        {"text after it", signedBody + "<x/>", "text follows"},
        {"malformed", body + "<!--signature:AAAA-->", "malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        setRawDescription(c.text);
        RecordingUpdateListener::Check result = check();
        EXPECT_FALSE(result.found);
        EXPECT_FALSE(result.available);
        EXPECT_TRUE(log.contains("update description from")) << "refused with a log line";
        EXPECT_TRUE(log.contains(c.why));
    }
    setRawDescription(signedBody);
    RecordingUpdateListener::Check result = check();
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.versionCode, 1400000000);
}

TEST_F(UpdaterTest, ParsesPackageEntries)
{
    std::vector<VersionInfo> packages = Update::parseInfo(
        "<u><package id='a' versionName='1.1' versionCode='7' date='2013-01-01' link='http://h/a'/><note/>"
        "<package id='b'/></u>");
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].versionName, "1.1");
    EXPECT_EQ(packages[0].versionCode, 7);
    EXPECT_EQ(packages[0].date, "2013-01-01");
    EXPECT_EQ(packages[0].link, "http://h/a");
    EXPECT_EQ(packages[1].versionCode, 0);
    EXPECT_EQ(packages[1].link, "");
    EXPECT_EQ(Update::getUpdateServerVersion("<u><package id='b' versionCode='3'/></u>", "b").versionCode, 3);
    EXPECT_EQ(Update::getHeaderString({"Content-Type: a\r\n", "Content-Length: 42\r\n"}, "Content-Length"), "42");
    EXPECT_EQ(Update::getHeaderString({"Content-Length: \r\n"}, "Content-Length"), "");
    EXPECT_EQ(Update::getHeaderString({"content-length: 7\r\n"}, "Content-Length"), "7");
    // Cut inside a UTF-8 sequence: refused before the parser reads past its end.
    EXPECT_TRUE(Update::parseInfo(std::string("<update>abcdefg\xF0\x9F", 17)).empty());
    EXPECT_TRUE(Update::parseInfo("<u><package id='\xC3'/></u>").empty());
    // Nested beyond what is read (TinyXML recurses per level): refused, not a crash.
    std::string deep = "<u><package id='d' versionCode='4'/>";
    for (int i = 0; i < 40000; ++i)
        deep += "<n>";
    EXPECT_TRUE(Update::parseInfo(deep).empty());
}
