/*
 * A non-copyable handle around the Update that does the work; that class is only declared here, so
 * users of this header need not include it.
 */
#pragma once

#include <string>

class Update;
class UpdateListener;

// The update check the engine hands out (ContentEngine::getUpdater).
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
    // Owned, hence the deleted copy operations: two handles would delete it twice.
    Update* _update;
};
