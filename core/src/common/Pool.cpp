#include "Pool.h"

#include "Tag.h"

namespace {

void deleteTags(std::vector<Tag*>& tags)
{
    for (Tag* tag : tags)
        delete tag;
    tags.clear();
}

}

Pool::ClipData::ClipData()
    : duration(0)
    , favoritedTime(0)
    , viewCount(0)
    , id(0)
    , downloadedTime(0)
{
}

Pool::ClipData::~ClipData()
{
    deleteTags(tags);
}

Pool::PlaylistData::PlaylistData()
    : lastRefreshed(0)
{
}

Pool::PlaylistData::~PlaylistData()
{
    deleteTags(tags);
}

Pool::Pool(Plugin* plugin, poolType type)
    : _plugin(plugin)
    , _type(type)
{
}

Pool::~Pool() = default;

bool Pool::init()
{
    return false;
}

bool Pool::save(bool)
{
    return false;
}

bool Pool::close(bool)
{
    delete this;
    return false;
}
