#include "Recording.h"

Recording::Recording(Plugin* plugin, unsigned int contentId, AvType type)
    : RecordingClip(plugin, contentId, type)
{
}

Recording::~Recording() = default;
