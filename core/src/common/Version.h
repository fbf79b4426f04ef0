#pragma once

#include <string>

class Version {
public:
    // "Release: " with the build id, the middleware's version and the build
    // time; empty when the middleware gives no version.
    static std::string getVersionString();
};
