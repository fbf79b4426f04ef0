#pragma once

class Resource;

// Callbacks of a resource download, on the loader's worker thread with the
// resource lock held: a listener must not wait for another thread that calls
// into the resource cache.
class ResourceListener {
public:
    virtual ~ResourceListener() {}
    virtual void notifyResourceLoaded(int callerId, Resource* resource, bool ok) {}
    // Bytes, cut to int.
    virtual void notifyResourceProgress(int callerId, Resource* resource, int percent, int downloaded, int total) {}
};
