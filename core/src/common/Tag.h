#pragma once

#include <string>
#include <vector>

// An id, name and logo; ids beginning "catalog." name catalogues and those
// beginning "provider." content providers. Copied by value.
class Tag {
public:
    Tag();
    Tag(std::string id, std::string name);
    Tag(std::string id, std::string name, std::string logoUri);
    virtual ~Tag();

    virtual std::string getId();
    virtual void setId(std::string id);
    virtual std::string getName();
    virtual void setName(std::string name);
    virtual std::string getLogoUri();
    virtual void setLogoUri(std::string logoUri);

    // Byte order of the ids.
    static bool compareTags(Tag* a, Tag* b);
    static std::vector<Tag*> sortTags(std::vector<Tag*> tags);

private:
    std::string _id;
    std::string _name;
    std::string _logoUri;
};
