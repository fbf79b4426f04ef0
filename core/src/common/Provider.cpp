/*
 * Holds the descriptive data of one catalogue and hands searches on to the plug-in behind it,
 * which it does not own.
 */
#include "Provider.h"

#include "StreamingPlugin.h"

// The tag is rebuilt from its id, name and logo, as in getTag() and setTag(), so nothing else a
// caller's tag may carry is kept.
Provider::Provider(StreamingPlugin* plugin, Tag tag, std::string name, std::string logoUri, bool searchable)
    : _plugin(plugin)
    , _tag(tag.getId(), tag.getName(), tag.getLogoUri())
    , _name(std::move(name))
    , _logoUri(std::move(logoUri))
    , _searchable(searchable)
{
}

Provider::~Provider() = default;

Tag Provider::getTag() { return Tag(_tag.getId(), _tag.getName(), _tag.getLogoUri()); }

void Provider::setTag(Tag tag)
{
    _tag.setId(tag.getId());
    _tag.setName(tag.getName());
    _tag.setLogoUri(tag.getLogoUri());
}

std::string Provider::getName() { return _name; }
void Provider::setName(std::string name) { _name = std::move(name); }
std::string Provider::getLogoUri() { return _logoUri; }
void Provider::setLogoUri(std::string logoUri) { _logoUri = std::move(logoUri); }
bool Provider::isSearchable() { return _searchable; }

Playlist* Provider::search(std::string text, std::vector<std::string> keywords)
{
    // Callers must expect null, which is the answer when there is no plug-in.
    return _plugin ? _plugin->search(text, keywords) : nullptr;
}
