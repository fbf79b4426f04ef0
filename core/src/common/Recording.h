#pragma once

#include "RecordingClip.h"

// A recorded (or recording) programme. The broadcast plug-in's recorder
// derives its recordings from it, fills and owns them.
class Recording : public RecordingClip {
public:
    Recording(Plugin* plugin, unsigned int contentId, AvType type);
    virtual ~Recording();

    virtual bool isScheduled() = 0;
    virtual void setScheduled(bool scheduled) = 0;
};
