#include "Content.h"

#include <atomic>

namespace {

// Plug-in threads and the GUI thread create content at the same time.
std::atomic<int> UNIQUE_OBJECT_ID{0};

}

Content::Content(unsigned int id, Plugin* plugin)
    : _objectId(UNIQUE_OBJECT_ID++)
    , _contentType(0)
    , _id(id)
    , _plugin(plugin)
{
}

Content::~Content() = default;

bool Content::hasResource(int)
{
    return false;
}

Resource* Content::getResource(int)
{
    return nullptr;
}
