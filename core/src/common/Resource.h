#pragma once

// An image or file that content points to, kept by the resource cache.
class Resource {
public:
    Resource();
    virtual ~Resource();
};
