#pragma once

#include <string>

class Resource;

// The resource cache's downloads and store. This form keeps no resources:
// every look-up answers none.
class CeResourceLoader {
public:
    static Resource* getResource(std::string url, int type);
    // Removes the files of the disk-cached resources; answers how many.
    static int close();
    static void resourceFileSizeChanged(std::string path);
};
