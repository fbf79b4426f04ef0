/*
 * Forwards the engine's update calls to one Update object, made in the constructor and deleted in
 * the destructor; getCurrentVersion alone goes to a static method of Update.
 */
#include "Updater.h"

#include "Update.h"

Updater::Updater(std::string directory)
    : _update(new Update(std::move(directory)))
{
}

Updater::~Updater()
{
    delete _update;
}

void Updater::checkUpdate(std::string uuid)
{
    _update->checkUpdate(std::move(uuid));
}

bool Updater::downloadUpdate()
{
    return _update->downloadUpdate();
}

void Updater::cancelDownload()
{
    _update->cancelDownload();
}

void Updater::registerUpdateListener(UpdateListener* listener)
{
    _update->registerUpdateListener(listener);
}

int Updater::getCurrentVersion()
{
    return Update::getCurrentVersion();
}
