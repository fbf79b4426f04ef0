#include "Recorder.h"

#include <algorithm>

#include "RecorderListener.h"

Recorder::Recorder(Plugin* owner)
    : _owner(owner)
{
}

Recorder::~Recorder() = default;

void Recorder::addRecorderListener(RecorderListener* listener)
{
    _listeners.push_back(listener);
}

void Recorder::removeRecorderListener(RecorderListener* listener)
{
    auto found = std::find(_listeners.begin(), _listeners.end(), listener);
    if (found != _listeners.end())
        _listeners.erase(found);
}

bool Recorder::setRecordingDirectory(std::string)
{
    return false;
}

std::string Recorder::getRecordingDirectory()
{
    return std::string();
}

void Recorder::sendNotifyScheduledRecordingUpdated(Scheduling* scheduling)
{
    for (RecorderListener* listener : _listeners)
        listener->notifyScheduledRecordingUpdated(scheduling);
}

void Recorder::sendNotifyRecordingActive(Scheduling* scheduling)
{
    for (RecorderListener* listener : _listeners)
        listener->notifyRecordingActive(scheduling);
}

void Recorder::sendNotifyRecordingActivating(Scheduling* scheduling, unsigned int seconds,
                                             std::vector<Scheduling*> blocking)
{
    for (RecorderListener* listener : _listeners)
        listener->notifyRecordingActivating(scheduling, seconds, blocking);
}

void Recorder::sendNotifyRecordingDeactive(Scheduling* scheduling)
{
    for (RecorderListener* listener : _listeners)
        listener->notifyRecordingDeactive(scheduling);
}

void Recorder::sendNotifyDeviceFull(Scheduling* scheduling)
{
    for (RecorderListener* listener : _listeners)
        listener->notifyDeviceFull(scheduling);
}

void Recorder::sendNotifyPlaylistUpdated(Playlist* playlist, std::vector<Clip*> clips)
{
    for (RecorderListener* listener : _listeners)
        listener->notifyPlaylistUpdated(playlist, clips);
}

void Recorder::sendNotifyRecordingError(Recording* recording, std::string error)
{
    for (RecorderListener* listener : _listeners)
        listener->notifyRecordingError(recording, error);
}
