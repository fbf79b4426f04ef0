#pragma once

#include <string>
#include <vector>

#include "Tag.h"

class Playlist;
class StreamingPlugin;

// One catalogue of a streaming plug-in.
class Provider {
public:
    Provider(StreamingPlugin* plugin, Tag tag, std::string name, std::string logoUri, bool searchable);
    virtual ~Provider();

    virtual Tag getTag();
    virtual void setTag(Tag tag);
    virtual std::string getName();
    virtual void setName(std::string name);
    virtual std::string getLogoUri();
    virtual void setLogoUri(std::string logoUri);
    virtual bool isSearchable();
    // Passes the search to the plug-in, searchable or not.
    virtual Playlist* search(std::string text, std::vector<std::string> keywords);

private:
    StreamingPlugin* _plugin;
    Tag _tag;
    std::string _name;
    std::string _logoUri;
    bool _searchable;
};
