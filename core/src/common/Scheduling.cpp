#include "Scheduling.h"

Scheduling::Scheduling(Plugin* plugin, unsigned int contentId, AvType type)
    : RecordingClip(plugin, contentId, type)
    , _targetRecording(nullptr)
{
}

Scheduling::~Scheduling() = default;

Recording* Scheduling::getTargetRecording() { return _targetRecording; }
void Scheduling::setTargetRecording(Recording* recording) { _targetRecording = recording; }
