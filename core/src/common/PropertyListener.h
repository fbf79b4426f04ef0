#pragma once

#include <string>

// Told of every property write whose key contains the registered text, on
// the writing thread.
class PropertyListener {
public:
    virtual ~PropertyListener() {}
    virtual void notifyPropertyChanged(std::string key, std::string value) {}
};
