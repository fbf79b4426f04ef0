#include "Updater.h"

#include "UpdateListener.h"

namespace {

// The build time in seconds since 1970 (2012-05-14 11:48:05 UTC).
const int currentVersion = 1336996085;

}

Updater::Updater(std::string directory)
    : _directory(std::move(directory))
    , _listener(nullptr)
{
}

Updater::~Updater() = default;

void Updater::checkUpdate(std::string)
{
}

bool Updater::downloadUpdate()
{
    return false;
}

void Updater::cancelDownload()
{
}

void Updater::registerUpdateListener(UpdateListener* listener)
{
    _listener = listener;
}

int Updater::getCurrentVersion()
{
    return currentVersion;
}
