#pragma once

#include <string>
#include <vector>

class Playlist;
class Plugin;
class Program;
class Recording;
class RecorderListener;
class Scheduling;
class Service;
class Clip;

// Recording, scheduled recording and time-shift, implemented by the broadcast
// plug-in. The fan-outs take no lock and need no state: listeners are added
// and removed by the GUI thread while no notification runs.
class Recorder {
public:
    explicit Recorder(Plugin* owner);
    virtual ~Recorder();

    virtual bool isAvailable() = 0;
    virtual void init() = 0;
    virtual void deactivate() = 0;
    virtual Scheduling* record(Program* program) = 0;
    virtual bool cancelScheduling(Scheduling* scheduling) = 0;
    virtual Scheduling* getSchedulingForProgram(Program* program) = 0;
    virtual Recording* timeshift(Service* service, int seconds) = 0;
    virtual bool endTimeshift(Recording* recording) = 0;
    virtual std::vector<Playlist*> getPlaylists() = 0;
    virtual std::vector<Playlist*> getRecordings() = 0;
    virtual std::vector<Playlist*> getSchedulings() = 0;
    virtual std::vector<Recording*> getRecorded() = 0;
    virtual std::vector<Scheduling*> getScheduled() = 0;
    virtual bool deleteRecording(Recording* recording) = 0;
    virtual std::vector<Scheduling*> getConflicting(Program* program) = 0;
    virtual void addRecorderListener(RecorderListener* listener);
    virtual void removeRecorderListener(RecorderListener* listener);
    virtual std::string getLastError() = 0;
    virtual void refresh() = 0;
    virtual bool setRecordingDirectory(std::string directory);
    virtual std::string getRecordingDirectory();
    virtual void sendNotifyScheduledRecordingUpdated(Scheduling* scheduling);
    virtual void sendNotifyRecordingActive(Scheduling* scheduling);
    virtual void sendNotifyRecordingActivating(Scheduling* scheduling, unsigned int seconds,
                                               std::vector<Scheduling*> blocking);
    virtual void sendNotifyRecordingDeactive(Scheduling* scheduling);
    virtual void sendNotifyDeviceFull(Scheduling* scheduling);
    virtual void sendNotifyPlaylistUpdated(Playlist* playlist, std::vector<Clip*> clips);
    virtual void sendNotifyRecordingError(Recording* recording, std::string error);

    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

protected:
    Plugin* _owner;
    std::vector<RecorderListener*> _listeners;
};
