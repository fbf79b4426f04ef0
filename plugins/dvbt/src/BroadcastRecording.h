#pragma once

#include <vector>

#include "RecordedFeeds.h"
#include "Recording.h"
#include "velk_esg.h"

// A recording of the recording engine (object type 9): a listed recording,
// the recording of a timer or a time-shift. Owns its copy of the object.
class BroadcastRecording : public Recording, public RecordedFeeds {
public:
    BroadcastRecording(const velk_esg_object* object, Plugin* plugin);
    ~BroadcastRecording() override;

    bool isScheduled() override;
    void setScheduled(bool scheduled) override;
    // Reads name, texts, times, service name and rating from the engine.
    void fillMetadata() override;
    // The recorded feeds; empty when the middleware cannot list them.
    std::vector<velk_esg_object> getFeeds() override;
    virtual velk_esg_object* getHandle();

private:
    velk_esg_object* _object;
    bool _scheduled;
};
