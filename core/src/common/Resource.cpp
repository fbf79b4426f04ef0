#include "Resource.h"

Resource::Resource() = default;
Resource::~Resource() = default;
