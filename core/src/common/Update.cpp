/*
 * Looks for a newer installer package on a server and fetches it, as two separate requests through
 * one HTTP client. The check clears the stored result, and its answer is verified, parsed and
 * stored under the mutex on the worker thread. The download uses that stored link, so it needs a
 * completed check before it; it writes to a ".part" file that gets its final name only after its
 * size and digest have been compared. A query handed to the client is deleted in the callback that
 * ends it.
 */
#include "Update.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CeFileQuery.h"
#include "CeHttpClient.h"
#include "ContentEngine.h"
#include "StringUtils.h"
#include "UpdateListener.h"
#include "UpdateSignature.h"
#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_xml.h"

namespace {

// The build time in seconds since 1970 (2012-05-14 11:48:05 UTC).
const int currentVersion = 1336996085;
const char* const downloadSubdirectory = "updates";

// Hex SHA-256 of the file, empty when it cannot be read.
std::string fileSha256(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    std::vector<unsigned char> buffer(65536);
    size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        EVP_DigestUpdate(context, buffer.data(), count);
    // fread returns 0 both at the end and on an error, so the stream is asked before it is closed.
    // Without this, a file read halfway would yield a digest that looks valid.
    bool readOk = !std::ferror(file);
    std::fclose(file);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    if (!readOk)
        return std::string();
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits come first, so the byte 0x3F is written as "3f".
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0x0F];
    }
    return text;
}

std::string lowerCase(std::string text)
{
    // The parameter is an unsigned char because tolower is undefined for negative values, which
    // bytes above 0x7F would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}

Update::Update(std::string directory)
    : _listener(nullptr)
    , _myHttpClient(new CeHttpClient())
    , _directory(std::move(directory))
    , _versionCode(0)
{
    _myHttpClient->setName("Update::_myHttpClient ref");
    _myHttpClient->setListener(this);
}

Update::~Update()
{
    // Cleared before the cancel, so that a callback which loads the pointer from here on finds
    // null and stays silent.
    _listener = nullptr;
    _myHttpClient->cancel(static_cast<void*>(this));
    delete _myHttpClient;
}

void Update::registerUpdateListener(UpdateListener* listener)
{
    _listener = listener;
}

int Update::getCurrentVersion()
{
    return currentVersion;
}

void Update::checkUpdate(std::string uuid)
{
    ContentEngine* engine = ContentEngine::getInstance();
    std::string server = engine->getSystemProperty("system.update_server");
    // The server keeps this product's packages under its platform word and build id.
    const BuildVersion* build = engine->getVersion();
    {
        // The earlier result goes before the new request is sent. A download started before the
        // answer arrives finds an empty link and fails instead of fetching the previous package.
        std::lock_guard<std::mutex> lock(_mutex);
        _versionCode = 0;
        _link.clear();
        _sha256.clear();
        _downloadPath.clear();
    }
    auto* query = new CeHttpQuery();
    query->url = server + build->platform + "/" + build->buildId + "/update.xml?uuid=" + uuid;
    query->userData = this;
    query->id = REQUEST_CHECK;
    query->wantHeaders = true;
    query->maxBodySize = maxDescriptionSize;
    if (server.empty()) {
        ruda_debug_log("engine: no update server set (system.update_server); no update check");
        // The request is still handed over, with an empty address. finishCheck writes no HTTP line
        // for such a query, as the message above has already given the reason.
        query->url.clear();
    }
    // From here the worker thread may finish and delete the query at any moment, so it must not be
    // touched after this call.
    _myHttpClient->httpQuery(query);
}

std::string Update::packageName(const std::string& link)
{
    // The last component of the address's path, without query or fragment.
    std::string path = link;
    if (CURLU* url = curl_url()) {
        char* part = nullptr;
        // When the link cannot be parsed, path keeps the raw link and is cut below in the same
        // way; part is then null, which curl_free accepts.
        if (curl_url_set(url, CURLUPART_URL, link.c_str(), 0) == CURLUE_OK &&
            curl_url_get(url, CURLUPART_PATH, &part, CURLU_URLDECODE) == CURLUE_OK) {
            path = part;
        }
        curl_free(part);
        curl_url_cleanup(url);
    }
    // The cut comes after decoding, so an encoded slash separates too: a path "/a/b%2Fc.bin" gives
    // "c.bin". A path that ends in a slash gives an empty name, which downloadUpdate turns down.
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return name;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.resize(std::min<size_t>(name.size(), 200) + 1, '\0');
    ruda_file_legalize_filename(buffer.data(), buffer.size(), 0);
    return buffer.data();
}

bool Update::downloadUpdate()
{
    std::string link;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        link = _link;
    }
    std::string name = packageName(link);
    // The slash is added only where it is lacking, so "/data" and "/data/" both lead to
    // "/data/updates".
    std::string directory = _directory + (!_directory.empty() && _directory.back() == '/' ? "" : "/") +
                            downloadSubdirectory;
    std::string target = directory + "/" + name;
    auto* query = new CeFileQuery();
    // Without a data directory there is nowhere to keep a package ("/updates" is not one).
    if (!name.empty() && !_directory.empty() && ruda_file_path_create((directory + "/").c_str()) == RUDA_OK)
        query->file = std::fopen((target + ".part").c_str(), "wb");
    if (!query->file) {
        ruda_debug_log("engine: update package from %s cannot be stored",
                       link.empty() ? "(no link)" : loggableUrl(link).c_str());
        // This query never reached the client, so no callback will delete it. The listener hears
        // of the failure on the calling thread, before this method returns.
        delete query;
        // The atomic is read once into a local: a second read for the call could already find
        // null.
        if (UpdateListener* listener = _listener.load())
            listener->downloadFinished(false, std::string(), 0);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _downloadPath = target;
    }
    // This is the final name, while the open file has ".part" appended; finishDownload and
    // httpQueryError build the temporary name again from this field.
    query->filePath = target;
    query->url = link;
    query->userData = this;
    query->id = REQUEST_DOWNLOAD;
    query->wantHeaders = true;
    query->maxBodySize = maxPackageSize;
    query->timeout = 0;
    query->wantProgress = true;
    _myHttpClient->httpQuery(query);
    return true;
}

void Update::cancelDownload()
{
    // The cast selects the overload that takes a request id, unlike the destructor, which passes a
    // pointer.
    _myHttpClient->cancel(static_cast<unsigned int>(REQUEST_DOWNLOAD));
}

void Update::httpResponse(std::string, void*, std::string)
{
}

void Update::httpProgressMessage(CeHttpQuery* query, double downloaded, double total)
{
    if (query->id != REQUEST_DOWNLOAD)
        return;
    if (UpdateListener* listener = _listener.load())
        listener->downloadProgress(downloaded, total);
}

void Update::httpQueryResponse(CeHttpQuery* query, std::string body)
{
    // Both requests share this callback, and the id tells them apart. It also tells the query's
    // real type: only downloads are created as CeFileQuery, which the casts in the download
    // branches rely on.
    if (query->id == REQUEST_DOWNLOAD)
        finishDownload(query);
    else
        finishCheck(query, body);
    delete query;
}

void Update::httpQueryError(CeHttpQuery* query, std::string, int errorCode)
{
    if (query->id == REQUEST_DOWNLOAD) {
        // The file is closed before it is removed because some systems refuse to delete an open
        // file.
        static_cast<CeFileQuery*>(query)->closeFile();
        std::remove((query->filePath + ".part").c_str());
        ruda_debug_log("engine: update package download from %s failed: %s (%d)", loggableUrl(query->url).c_str(),
                       query->errorText.c_str(), errorCode);
        int versionCode;
        {
            // The version is copied out so that the listener runs without the lock. It may then
            // start a new check, which takes the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(_mutex);
            versionCode = _versionCode;
        }
        if (UpdateListener* listener = _listener.load())
            listener->downloadFinished(false, std::string(), versionCode);
    } else {
        ruda_debug_log("engine: update check at %s failed: %s (%d)", loggableUrl(query->url).c_str(),
                       query->errorText.c_str(), errorCode);
        if (UpdateListener* listener = _listener.load())
            listener->updateCheckFinished(false, false, 0);
    }
    delete query;
}

namespace {

std::mutex g_keyMutex;
std::string g_signingKey = ORVIK_UPDATE_PUBLIC_KEY;

} // namespace

// The key is shared by all instances and is read when an answer arrives, so a change also affects
// a check already under way. An empty argument brings back the built-in key.
void Update::setSigningKey(const std::string& publicKeyHex)
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    g_signingKey = publicKeyHex.empty() ? std::string(ORVIK_UPDATE_PUBLIC_KEY) : publicKeyHex;
}

std::string Update::signingKey()
{
    // The worker thread reads the key while another thread may set it, so a copy is returned under
    // the lock.
    std::lock_guard<std::mutex> lock(g_keyMutex);
    return g_signingKey;
}

void Update::finishCheck(CeHttpQuery* query, const std::string& body)
{
    bool found = false;
    bool available = false;
    int versionCode = 0;
    std::string signedBody, refused;
    if (query->responseCode == 200 && !UpdateSignature::verify(body, signingKey(), &signedBody, &refused)) {
        ruda_debug_log("engine: update description from %s refused: %s", loggableUrl(query->url).c_str(),
                       refused.c_str());
    } else if (query->responseCode == 200) {
        // Only the text that the signature covers is parsed, never the raw body.
        std::vector<VersionInfo> packages = parseInfo(signedBody);
        // The first usable entry wins, not the highest: version codes 0, 5, 9 give 5. parseInfo
        // stores 0 for a missing or unreadable code, so such entries are passed over.
        auto first = std::find_if(packages.begin(), packages.end(),
                                  [](const VersionInfo& info) { return info.versionCode > 0; });
        if (first != packages.end()) {
            found = true;
            versionCode = first->versionCode;
            // A package with the same or a lower version still counts as found and has its link
            // stored; it is merely reported as not available.
            available = versionCode > currentVersion;
            std::lock_guard<std::mutex> lock(_mutex);
            _link = first->link;
            _versionCode = versionCode;
            // fileSha256 writes lower-case digits and the later comparison is exact, so an
            // announced digest in capitals would otherwise never match.
            _sha256 = lowerCase(first->sha256);
        } else {
            ruda_debug_log("engine: update description from %s holds no package", loggableUrl(query->url).c_str());
        }
    } else if (!query->url.empty()) {
        ruda_debug_log("engine: update check at %s answered HTTP %ld", loggableUrl(query->url).c_str(),
                       query->responseCode);
    }
    if (UpdateListener* listener = _listener.load())
        listener->updateCheckFinished(found, available, versionCode);
}

void Update::finishDownload(CeHttpQuery* query)
{
    std::string partPath = query->filePath + ".part";
    bool ok = query->responseCode == 200;
    long size = -1;
    // The size is taken while the file is still open. Without a file, or when seeking fails, it
    // stays -1.
    if (query->file && std::fseek(query->file, 0, SEEK_END) == 0)
        size = std::ftell(query->file);
    if (!static_cast<CeFileQuery*>(query)->closeFile())
        ok = false;
    std::string reason;
    std::string expectedDigest;
    int versionCode;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        expectedDigest = _sha256;
        versionCode = _versionCode;
    }
    if (!ok) {
        reason = "HTTP " + std::to_string(query->responseCode);
    } else {
        std::string length = query->responseHeader("Content-Length");
        char* end = nullptr;
        long declared = length.empty() ? -1 : std::strtol(length.c_str(), &end, 10);
        // A missing length refuses the package, and being tested first it also keeps the null end
        // from being read. The test of end catches trailing text: "1000x" parses as 1000 but stops
        // at the x.
        if (length.empty() || *end != '\0' || declared != size) {
            ok = false;
            // The whole file is read for its digest only once the sizes agree. If that reading
            // fails, the empty result differs from the announced digest and the package is
            // refused.
            reason = "length " + std::to_string(size) + " differs from the announced " + (length.empty() ? "(none)" : length);
        } else if (!expectedDigest.empty() && fileSha256(partPath) != expectedDigest) {
            ok = false;
            reason = "its SHA-256 differs from the announced one";
        }
    }
    // Only a package that checked out gets its name; nothing else is kept to be run.
    if (ok && std::rename(partPath.c_str(), query->filePath.c_str()) != 0) {
        ok = false;
        reason = "it cannot be renamed";
    }
    if (!ok) {
        // A failed rename leaves the ".part" file in place, so this removal serves that case as
        // well as the failed checks.
        std::remove(partPath.c_str());
        ruda_debug_log("engine: update package from %s refused: %s", loggableUrl(query->url).c_str(), reason.c_str());
    }
    if (UpdateListener* listener = _listener.load())
        listener->downloadFinished(ok, ok ? query->filePath : std::string(), versionCode);
}

std::vector<VersionInfo> Update::parseInfo(std::string xml)
{
    std::vector<VersionInfo> packages;
    // Bounded in size and depth, well-formed UTF-8, before TinyXML recurses into it.
    if (ruda_xml_check(xml.data(), xml.size(), "the update description") != RUDA_OK)
        return packages;
    TiXmlDocument document;
    document.Parse(xml.c_str());
    if (document.Error()) {
        ruda_debug_log("engine: update description is not XML: %s (row %d)", document.ErrorDesc(),
                       document.ErrorRow());
        return packages;
    }
    TiXmlElement* root = document.RootElement();
    if (!root)
        return packages;
    // Only direct children of the root are read, and their order is kept because finishCheck takes
    // the first usable one.
    for (TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (child->ValueStr() != "package")
            continue;
        VersionInfo info;
        auto text = [child](const char* name) {
            // Attribute gives null for a missing attribute, and a std::string must not be built
            // from null.
            const char* value = child->Attribute(name);
            return std::string(value ? value : "");
        };
        info.id = text("id");
        info.versionName = text("versionName");
        if (child->QueryIntAttribute("versionCode", &info.versionCode) != TIXML_SUCCESS)
            info.versionCode = 0;
        info.date = text("date");
        info.link = text("link");
        info.sha256 = text("sha256");
        packages.push_back(info);
    }
    return packages;
}

VersionInfo Update::getUpdateServerVersion(std::string xml, std::string id)
{
    for (const VersionInfo& info : parseInfo(std::move(xml))) {
        if (info.id == id)
            return info;
    }
    // An id that is not listed gives a default VersionInfo, the same as for text that cannot be
    // parsed.
    return VersionInfo();
}

std::string Update::getHeaderString(std::vector<std::string> headerLines, std::string name)
{
    // Header names are case-insensitive; HTTP/2 sends them in lower case.
    std::string wanted = lowerCase(name);
    for (const std::string& line : headerLines) {
        // The size test asks for at least one character after the name and its two separator
        // characters, and so keeps the substr below within the line. For "ETag", the line "ETag:
        // x" has 7 characters, more than 6, and yields "x".
        if (line.size() <= name.size() + 2 || lowerCase(line.substr(0, name.size())) != wanted)
            continue;
        std::string value = line.substr(name.size() + 2);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
            value.pop_back();
        value.erase(std::remove(value.begin(), value.end(), '\n'), value.end());
        return value;
    }
    return std::string();
}

void Update::logHeaders(std::vector<std::string>)
{
}
