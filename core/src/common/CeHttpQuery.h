#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// One HTTP request and its result. In query mode the caller makes it with new,
// hands it to a CeHttpClient and gets it back in a listener callback, from
// which on it owns it again; plain requests are made and deleted by the client.
class CeHttpQuery {
public:
    enum {
        METHOD_GET = 0,
        METHOD_POST = 1,
        // Header lines delivered as the response text (used by resolveUrl).
        METHOD_HEAD = 2
    };

    CeHttpQuery() {}
    virtual ~CeHttpQuery() {}

    // The value of the last response's first header field of that name, in
    // any letter case; empty when there is none.
    std::string responseHeader(const std::string& name) const
    {
        for (const auto& field : responseHeaderFields) {
            if (field.first.size() == name.size() &&
                std::equal(name.begin(), name.end(), field.first.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                }))
                return field.second;
        }
        return std::string();
    }

    int method = METHOD_GET;
    std::string url;
    std::string postData;
    // Complete request header lines ("Name: value").
    std::vector<std::string> headers;
    // Multipart form fields: name and value alternating.
    std::vector<std::string> formFields;
    // Raw response header lines with their line ends, when wantHeaders.
    std::vector<std::string> responseHeaders;
    // The header fields of the last response as libcurl parsed them (names as
    // sent; HTTP/2 sends them in lower case), when wantHeaders.
    std::vector<std::pair<std::string, std::string>> responseHeaderFields;
    long responseCode = 0;
    // Download target: the body goes here and the response text is empty. Not owned.
    FILE* file = nullptr;
    // The most body bytes the caller can use, in memory or in its file. An
    // answer that announces more (Content-Length) is refused before its body,
    // one that brings more as soon as it passes the bound: the query fails
    // with errorCode tooLarge.
    long long maxBodySize = defaultMaxBodySize;
    static constexpr long long defaultMaxBodySize = 4 * 1024 * 1024;
    static constexpr int tooLarge = 63; // libcurl's CURLE_FILESIZE_EXCEEDED
    std::string filePath;
    bool wantHeaders = false;
    bool wantProgress = false;
    // The last attempt ended with a transport error.
    bool failed = false;
    // libcurl's result code of the failed attempt (47: too many redirects).
    int errorCode = 0;
    std::string errorText;
    bool followLocation = false;
    unsigned int id = 0;
    std::string key;
    void* userData = nullptr;
    // Limit for the whole transfer in engine-clock seconds; 0: none.
    int timeout = 30;
    // Higher runs first; 0 is the lowest.
    unsigned int priority = 0;
    // Further attempts after a transport error.
    int retries = 0;
    // Engine-clock seconds between a failure and the next attempt (at least 1).
    int retryDelay = 20;
    // Added to timeout before each further attempt.
    int timeoutStep = 0;
    // As libcurl reports it; -1 when unknown.
    double contentLength = 0;
    bool cancelled = false;
    bool queryMode = true;
    // The transfer has ended (written under the client's queue lock).
    bool done = false;
    // Resolve redirects by hand (set by resolveUrl).
    bool resolve = false;
    // The transfer is to be held (pause by key); the client reads it when the query starts.
    bool paused = false;

    CeHttpQuery(const CeHttpQuery&) = delete;
    CeHttpQuery& operator=(const CeHttpQuery&) = delete;
};
