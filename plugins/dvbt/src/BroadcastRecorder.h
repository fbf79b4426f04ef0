#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "CeMutex.h"
#include "CeTimer.h"
#include "PluginListener.h"
#include "Recorder.h"
#include "Tag.h"
#include "velk_callback.h"
#include "velk_provider.h"
#include "velk_recorder.h"

class BroadcastRecorderPlaylist;
class BroadcastRecording;
class BroadcastScheduling;
class Playlist;

// The broadcast plug-in's recorder over the recording engine: schedulings
// for its timers, recordings, time-shift, and the day, week and month
// playlists that group them.
//
// Threads: the GUI thread (requests, getters, init, refresh), the
// middleware's callback thread (timer events 26-30, activate), the plug-in's
// notification timer (notifyProgramUpdate, with the plug-in's listener lock
// held) and the recorder's mark timer. One list lock guards the lists, the time-shift reference and the
// flags; it is held while RecorderListener operations run and around every
// call into the recording engine, whose replies are matched by message id
// only. Nested locks go: this list lock, then the plug-in's locks.
//
// Ownership: every scheduling, recording and playlist handed out belongs to
// the recorder. A scheduling passed to notifyRecordingDeactive or
// notifyDeviceFull is deleted as soon as the listeners return.
class BroadcastRecorder : public Recorder, public PluginListener, public TimerListener {
public:
    // Refusals: translation ids the GUI shows.
    static const char* const ERROR_INSUFFICIENT_DISK_SPACE;
    static const char* const ERROR_TIMER_CONFLICT;
    static const char* const ERROR_INVALID_RECORD_TIME;
    static const char* const ERROR_INIT;
    static const char* const ERROR_INTERNAL;
    // What a recording that failed while it ran reports (event 30).
    static const char* const ERROR_RECORDING;

    static const char* const scheduling_playlist_names_day[7];
    static const char* const recording_playlist_names_week[6];
    static const char* const recording_playlist_names_month[12];
    static const char* const SCHEDULINGS_ALL;
    static const char* const RECORDINGS_OLDER;

    // Registers the recorder's callbacks of the recording engine's events.
    class MwListener {
    public:
        explicit MwListener(BroadcastRecorder* recorder);
        ~MwListener();
        void registerCallbacks();

        static void callback_timer_activating(velk_event_data* event, void* user);
        static void callback_timer_active(velk_event_data* event, void* user);
        static void callback_timer_deactive(velk_event_data* event, void* user);
        static void callback_recorder_device_full(velk_event_data* event, void* user);
        static void callback_recorder_error(velk_event_data* event, void* user);

    private:
        BroadcastRecorder* _recorder;
    };

    explicit BroadcastRecorder(Plugin* plugin);
    ~BroadcastRecorder() override;

    bool isAvailable() override;
    void init() override;
    void deactivate() override;
    Scheduling* record(Program* program) override;
    bool cancelScheduling(Scheduling* scheduling) override;
    Scheduling* getSchedulingForProgram(Program* program) override;
    Recording* timeshift(Service* service, int seconds) override;
    bool endTimeshift(Recording* recording) override;
    std::vector<Playlist*> getPlaylists() override;
    std::vector<Playlist*> getRecordings() override;
    std::vector<Playlist*> getSchedulings() override;
    std::vector<Recording*> getRecorded() override;
    std::vector<Scheduling*> getScheduled() override;
    bool deleteRecording(Recording* recording) override;
    std::vector<Scheduling*> getConflicting(Program* program) override;
    // Cleared by the call.
    std::string getLastError() override;
    // Once a day, when the local hour turns 0.
    void refresh() override;
    bool setRecordingDirectory(std::string directory) override;
    std::string getRecordingDirectory() override;

    virtual bool activate(velk_handle handle, velk_provider* provider);
    virtual Scheduling* record(Service* service, int start, int end);
    // Arrives with the plug-in's listener lock held, so it only notes the
    // service: the marking runs a second later on the recorder's own timer,
    // where taking the list lock cannot close a cycle with the plug-in's locks.
    void notifyProgramUpdate(Plugin* plugin, Service* service, std::vector<Program*>* programs) override;
    // The mark timer's thread: marks the programmes of the noted services.
    void timerExpired(CeTimer* timer, void* cookie) override;
    virtual void updateFavoritePlaylist(Playlist* playlist);

    // Event handlers (the middleware's callback thread).
    void timerActivating(const velk_event_data* event);
    void timerActive(const velk_event_data* event);
    void timerDeactive(const velk_event_data* event);
    void deviceFull(const velk_event_data* event);
    void recorderError(const velk_event_data* event);
    // The receiver is gone: every running recording stops getting packets.
    void receiverLost();

    // Calendar of the local time zone, at the given instant.
    static std::time_t getStartOfDay(std::time_t now);
    static std::time_t getStartOfWeek(std::time_t now);
    static std::time_t getStartOfMonth(std::time_t now);
    // month 0-11 and year since 1900 as in struct tm; months outside roll over.
    static long getSecondsInMonth(int month, int year);
    static long calculateSecondsInMonths(int first, int n, int year);
    // 2 on days 1-7 ... 6 on days 29-31.
    static int getWeeksThisMonth(std::time_t now);

    static bool sortSchedulingsByTime(Scheduling* a, Scheduling* b);

    BroadcastRecorder(const BroadcastRecorder&) = delete;
    BroadcastRecorder& operator=(const BroadcastRecorder&) = delete;

private:
    static std::time_t now();
    void setLastError(int code);
    bool readyForRequest();
    BroadcastScheduling* findScheduling(unsigned int id);
    BroadcastRecording* findRecording(unsigned int id);
    void sortSchedulings();
    void addScheduling(BroadcastScheduling* scheduling);
    void updatePlayability();
    void handleSchedulingEnd(BroadcastScheduling* scheduling);
    void setIfScheduled(const std::vector<Program*>& programs, Scheduling* scheduling);
    void updateScheduledPrograms();
    void checkImmediatelyStartingRecordings();
    void loadRecordings();
    void loadSchedulings();
    void applyFavorites();
    // The recording of a timer, as a new engine object (freed by the caller), or null.
    velk_esg_object* recordingOf(BroadcastScheduling* scheduling);

    // Playlists.
    BroadcastRecorderPlaylist* newPlaylist(long start, long end);
    void buildSchedulingPlaylists();
    void buildRecordingPlaylists();
    BroadcastRecorderPlaylist* getDayPlaylist(int offset, int days);
    void getWeekPlaylist(BroadcastRecorderPlaylist* playlist, int a, int b);
    void getMonthPlaylist(BroadcastRecorderPlaylist* playlist, int a, int b);
    void setOlderWindow(BroadcastRecorderPlaylist* older);
    void updatePlaylists(Scheduling* scheduling);
    void updatePlaylists(Recording* recording);
    void removeScheduling(Scheduling* scheduling);
    void removeRecordingFromPlaylists(Recording* recording);
    void refreshPlaylists();
    void deleteSchedulingPlaylists();

    CeMutex _listLock;
    velk_recorder_handle* _handle;
    velk_provider* _provider;
    velk_handle _mwHandle;
    std::vector<Scheduling*> _schedulings;
    std::vector<Recording*> _recordings;
    std::vector<BroadcastRecorderPlaylist*> _schedulingPlaylists;
    std::vector<BroadcastRecorderPlaylist*> _recordingPlaylists;
    std::vector<Playlist*> _playlists;
    Playlist* _favorites;
    BroadcastRecording* _timeshift;
    bool _available;
    bool _recordingPlaylistsBuilt;
    bool _schedulingPlaylistsBuilt;
    bool _active;
    bool _created;
    std::string _lastError;
    unsigned int _playlistId;
    Tag _recorded;
    Tag _isActiveRecording;
    MwListener* _mwListener;
    // Names of services whose programmes changed, marked on _markTimer.
    CeMutex _pendingMarksLock;
    std::vector<std::string> _pendingMarks;
    CeTimer* _markTimer;
};
