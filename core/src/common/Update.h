#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "CeHttpListener.h"
#include "VersionInfo.h"

class CeHttpClient;
class UpdateListener;

// The update check and the download of the installer package, over a client
// of its own. Packages land in the "updates" directory under the directory
// given, under a name of one path component, never over an engine file.
class Update : public CeHttpListener {
public:
    enum { REQUEST_CHECK = 1, REQUEST_DOWNLOAD = 2 };
    // What an answer may bring: a description lists a few packages and its
    // signature; a package is an installer.
    static constexpr long long maxDescriptionSize = 64 * 1024;
    static constexpr long long maxPackageSize = 512LL * 1024 * 1024;

    explicit Update(std::string directory);
    // No listener call follows once it has begun.
    virtual ~Update();

    void registerUpdateListener(UpdateListener* listener);
    // The server's base address is the engine's system property "system.update_server".
    void checkUpdate(std::string uuid);
    // False (and downloadFinished(false, "", 0)) when no target file can be made.
    bool downloadUpdate();
    void cancelDownload();
    static int getCurrentVersion();

    // Worker thread.
    void httpResponse(std::string url, void* userData, std::string body) override;
    void httpQueryResponse(CeHttpQuery* query, std::string body) override;
    void httpQueryError(CeHttpQuery* query, std::string text, int errorCode) override;
    void httpProgressMessage(CeHttpQuery* query, double downloaded, double total) override;

    // The package entries of an update description; none for text that is not XML.
    static std::vector<VersionInfo> parseInfo(std::string xml);
    // The public key (64 hexadecimal digits) whose private half signs the
    // update description; the one shipped with the program unless a test
    // sets its own. A description it does not verify is refused.
    static void setSigningKey(const std::string& publicKeyHex);
    static std::string signingKey();
    static VersionInfo getUpdateServerVersion(std::string xml, std::string id);
    static std::string getHeaderString(std::vector<std::string> headerLines, std::string name);
    void logHeaders(std::vector<std::string> headerLines);

    Update(const Update&) = delete;
    Update& operator=(const Update&) = delete;

private:
    void finishCheck(CeHttpQuery* query, const std::string& body);
    void finishDownload(CeHttpQuery* query);
    // The package file name taken from the link: one legal path component, or empty.
    static std::string packageName(const std::string& link);

    std::atomic<UpdateListener*> _listener;
    CeHttpClient* _myHttpClient;
    std::string _directory;
    // Found by the last check; guarded by _mutex (written on the worker thread).
    std::mutex _mutex;
    std::string _link;
    int _versionCode;
    std::string _sha256;
    std::string _downloadPath;
};
