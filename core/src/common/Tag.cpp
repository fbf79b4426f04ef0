/*
 * Implements a plain value of three strings and an ordering of tag pointers by id.
 */
#include "Tag.h"

#include <algorithm>

Tag::Tag() = default;

Tag::Tag(std::string id, std::string name)
    : _id(std::move(id))
    , _name(std::move(name))
{
}

Tag::Tag(std::string id, std::string name, std::string logoUri)
    : _id(std::move(id))
    , _name(std::move(name))
    , _logoUri(std::move(logoUri))
{
}

Tag::~Tag() = default;

std::string Tag::getId() { return _id; }
void Tag::setId(std::string id) { _id = std::move(id); }
std::string Tag::getName() { return _name; }
void Tag::setName(std::string name) { _name = std::move(name); }
std::string Tag::getLogoUri() { return _logoUri; }
void Tag::setLogoUri(std::string logoUri) { _logoUri = std::move(logoUri); }

bool Tag::compareTags(Tag* a, Tag* b)
{
    // Neither pointer is tested, so a null in a list of two or more to be sorted breaks here.
    return a->getId() < b->getId();
}

std::vector<Tag*> Tag::sortTags(std::vector<Tag*> tags)
{
    // Only the caller's vector is copied, not its tags; tags with equal ids may end in either
    // order.
    std::sort(tags.begin(), tags.end(), &Tag::compareTags);
    return tags;
}
