#pragma once

#include "RecordingClip.h"

class Recording;

// A recording timer that is still waiting. The broadcast plug-in's recorder
// derives its schedulings from it, fills and owns them.
class Scheduling : public RecordingClip {
public:
    Scheduling(Plugin* plugin, unsigned int contentId, AvType type);
    virtual ~Scheduling();

    // The recording the timer produced or produces; not owned.
    virtual Recording* getTargetRecording();
    virtual void setTargetRecording(Recording* recording);

protected:
    Recording* _targetRecording;
};
