#pragma once

#include <string>

// What the update check reports, on the HTTP client's worker thread.
class UpdateListener {
public:
    virtual void updateCheckFinished(bool found, bool updateAvailable, int versionCode) {}
    virtual void downloadFinished(bool ok, std::string path, int versionCode) {}
    virtual void downloadProgress(double downloaded, double total) {}
};
