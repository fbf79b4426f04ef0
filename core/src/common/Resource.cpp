#include "Resource.h"

#include "CeMutex.h"
#include "CeResourceLoader.h"

std::atomic<int> Resource::_intIdCounter{0};

Resource::Resource()
    : _cachePolicy(0)
    , _type(3)
    , _loaded(false)
    , _local(false)
    , _paused(false)
    , _downloadState(DOWNLOAD_STATE_NOT_LOADED)
    , _progress(-1)
    , _age(0)
    , _callerId(0)
    , _serial(_intIdCounter++)
    , _loader(nullptr)
    , _size(0)
    , _counted(false)
    , _activeQuery(nullptr)
{
}

Resource::~Resource() = default;

int Resource::getCachePolicy()
{
    CeMutexLocker lock(CeResourceLoader::resourceMutex());
    return _cachePolicy;
}

int Resource::getType()
{
    return _type;
}

int Resource::getProgress()
{
    CeMutexLocker lock(CeResourceLoader::resourceMutex());
    return _progress;
}

int Resource::getDownloadState()
{
    CeMutexLocker lock(CeResourceLoader::resourceMutex());
    return _downloadState;
}

bool Resource::isLoaded()
{
    CeMutexLocker lock(CeResourceLoader::resourceMutex());
    return _loaded;
}

bool Resource::isPaused()
{
    CeMutexLocker lock(CeResourceLoader::resourceMutex());
    return _paused;
}

std::string Resource::getUrl()
{
    CeMutexLocker lock(CeResourceLoader::resourceMutex());
    return _url;
}

std::string Resource::getPath()
{
    CeMutexLocker lock(CeResourceLoader::resourceMutex());
    return _path;
}

void* Resource::getData()
{
    return nullptr;
}

void Resource::setWorkingDirectory(std::string dir)
{
    CeResourceLoader::setWorkingDirectory(std::move(dir));
}

bool Resource::load(int callerId, ResourceListener* listener, int cachePolicy, std::string tag)
{
    bool priority = _type < 2;
    CeResourceLoader* loader = CeResourceLoader::getResourceLoader(cachePolicy, priority);
    if (!loader)
        return false;
    {
        CeMutexLocker lock(CeResourceLoader::resourceMutex());
        _callerId = callerId;
        _cachePolicy = cachePolicy;
        _loader = loader;
    }
    return loader->load(this, listener, priority, std::move(tag));
}

bool Resource::load(int callerId, ResourceListener* listener, int cachePolicy, bool, std::string tag)
{
    return load(callerId, listener, cachePolicy, std::move(tag));
}

bool Resource::cancel(ResourceListener* listener)
{
    CeResourceLoader* loader;
    {
        CeMutexLocker lock(CeResourceLoader::resourceMutex());
        loader = _loader;
    }
    if (!loader)
        return false;
    loader->cancel(this, listener);
    return true;
}

bool Resource::cancel()
{
    CeMutexLocker lock(CeResourceLoader::resourceMutex());
    if (!_loader)
        return false;
    _loader->cancel(this);
    _progress = -1;
    return true;
}

void Resource::pause()
{
    CeMutexLocker lock(CeResourceLoader::resourceMutex());
    if (_downloadState != DOWNLOAD_STATE_DOWNLOADING || !_loader)
        return;
    _loader->pause(_url);
    _paused = true;
}

void Resource::resume()
{
    CeMutexLocker lock(CeResourceLoader::resourceMutex());
    if (_downloadState != DOWNLOAD_STATE_DOWNLOADING || !_loader)
        return;
    _loader->resume(_url);
    _paused = false;
}

void Resource::deleteResource(std::vector<Playlist*> playlists)
{
    CeMutexLocker lock(CeResourceLoader::resourceMutex());
    if (_loader)
        _loader->deleteResource(this, std::move(playlists));
    else
        CeResourceLoader::forgetFile(this);
}
