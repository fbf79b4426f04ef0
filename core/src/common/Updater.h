#pragma once

#include <string>

class UpdateListener;

// The update check the engine hands out. This form knows the build's version
// code; it makes no requests yet.
class Updater {
public:
    explicit Updater(std::string directory);
    virtual ~Updater();

    void checkUpdate(std::string uuid);
    bool downloadUpdate();
    void cancelDownload();
    void registerUpdateListener(UpdateListener* listener);
    int getCurrentVersion();

    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

private:
    std::string _directory;
    UpdateListener* _listener;
};
