#pragma once

class Resource;

// What a resource download reports, on the engine's download thread while
// it holds its resource lock.
class ResourceListener {
public:
    virtual ~ResourceListener() {}
    virtual void notifyResourceLoaded(int callerId, Resource* resource, bool ok) {}
    virtual void notifyResourceProgress(int callerId, Resource* resource, int percent, int downloaded, int total) {}
};
