#include "CeResourceLoader.h"

Resource* CeResourceLoader::getResource(std::string, int)
{
    return nullptr;
}

int CeResourceLoader::close()
{
    return 0;
}

void CeResourceLoader::resourceFileSizeChanged(std::string)
{
}
