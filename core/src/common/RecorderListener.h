#pragma once

#include <string>
#include <vector>

class Clip;
class Playlist;
class Recording;
class Scheduling;

// What a recorder reports, on the recorder implementation's threads.
class RecorderListener {
public:
    virtual ~RecorderListener() {}
    // A scheduling was added, changed or removed.
    virtual void notifyScheduledRecordingUpdated(Scheduling* scheduling) {}
    virtual void notifyRecordingActive(Scheduling* scheduling) {}
    // Starts in seconds; blocking lists active recordings that keep the receiver busy.
    virtual void notifyRecordingActivating(Scheduling* scheduling, unsigned int seconds,
                                           std::vector<Scheduling*> blocking) {}
    virtual void notifyRecordingDeactive(Scheduling* scheduling) {}
    virtual void notifyDeviceFull(Scheduling* scheduling) {}
    virtual void notifyPlaylistUpdated(Playlist* playlist, std::vector<Clip*> clips) {}
    // A recording failed while it ran (capture, file or feeds); recording is
    // the one it left, or null. error is a translation id.
    virtual void notifyRecordingError(Recording* recording, std::string error) {}
};
