#pragma once

#include <string>

class ResourceListener;

// An image or file that content points to, kept by the resource cache.
// Smallest body until the resource cache lands: nothing is ever loaded.
class Resource {
public:
    Resource();
    virtual ~Resource();

    bool isLoaded() { return false; }
    std::string getPath() { return std::string(); }
    bool load(int callerId, ResourceListener* listener, int cachePolicy, std::string tag) { return false; }
    bool cancel(ResourceListener* listener) { return false; }
};
