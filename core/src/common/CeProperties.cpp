/*
 * Lookups copy out of the map and tell a missing key from an empty value by their bool result; a
 * null value pointer only asks whether the key exists, and emplace leaves an earlier value
 * standing.
 */
#include "CeProperties.h"

CeProperties::CeProperties() = default;
CeProperties::~CeProperties() = default;

bool CeProperties::getProperty(std::string key, std::string* value)
{
    auto found = _properties.find(key);
    if (found == _properties.end())
        return false;
    if (value)
        *value = found->second;
    return true;
}

void CeProperties::setProperty(std::string key, std::string value)
{
    _properties.emplace(std::move(key), std::move(value));
}

std::vector<std::string> CeProperties::getKeys()
{
    std::vector<std::string> keys;
    keys.reserve(_properties.size());
    for (const auto& entry : _properties)
        keys.push_back(entry.first);
    return keys;
}
