#include "Recommender.h"

#include "CeResourceLoader.h"

Recommender::Recommender(unsigned int id, Plugin* plugin)
    : Content(id, plugin)
    , _picture(nullptr)
{
}

Recommender::~Recommender() = default;

bool Recommender::hasResource(int kind)
{
    return kind == 0;
}

Resource* Recommender::getResource(int kind)
{
    if (kind != 0)
        return nullptr;
    _picture = CeResourceLoader::getResource(userImageUri, 0);
    return _picture;
}
