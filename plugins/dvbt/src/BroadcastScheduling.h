#pragma once

#include "Scheduling.h"
#include "velk_esg.h"

// A recording timer of the recording engine (object type 8). Owns its copy
// of the object.
class BroadcastScheduling : public Scheduling {
public:
    BroadcastScheduling(const velk_esg_object* object, Plugin* plugin);
    ~BroadcastScheduling() override;

    void fillMetadata() override;
    virtual velk_esg_object* getHandle();

private:
    velk_esg_object* _object;
};
