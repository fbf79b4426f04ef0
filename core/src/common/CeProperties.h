#pragma once

#include <map>
#include <string>
#include <vector>

// A string map ordered by key; an existing value is never overwritten.
class CeProperties {
public:
    CeProperties();
    virtual ~CeProperties();

    bool getProperty(std::string key, std::string* value);
    // Inserts only when the key is absent.
    void setProperty(std::string key, std::string value);
    std::vector<std::string> getKeys();

private:
    std::map<std::string, std::string> _properties;
};
