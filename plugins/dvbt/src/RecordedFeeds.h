#pragma once

#include <vector>

#include "velk_attribute.h"

// What a recording offers the broadcast player: the feeds it was recorded
// with (types 6 to 8), read through the recording engine.
class RecordedFeeds {
public:
    virtual ~RecordedFeeds() {}
    virtual std::vector<velk_esg_object> getFeeds() = 0;
};
