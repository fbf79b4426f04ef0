#pragma once

#include <string>

// What the update check reports, on the HTTP client's worker thread. A check
// or download that fails (below HTTP too) is reported as not found or not ok.
class UpdateListener {
public:
    virtual void updateCheckFinished(bool found, bool updateAvailable, int versionCode) {}
    // ok only for a package whose size (and digest, when the server gives one)
    // checked out; path is then the package file, else empty.
    virtual void downloadFinished(bool ok, std::string path, int versionCode) {}
    virtual void downloadProgress(double downloaded, double total) {}
};
