#pragma once

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

#include "MediaListGroup.h"
#include "RecorderListener.h"

class AbstractNotifier;
class AvContent;
class ClipObject;
class FFServices;
class NtfRecorderImpl;
class PlaylistGroup;
class PlaylistObject;
class Recorder;
class Recording;
class Scheduling;

// The bridge to one broadcast plug-in's recorder: the recordings and
// schedulings groups, recording, stopping, deleting and time-shift requests
// with their error reports, and the "recorded" marks of the channel model
// kept in step with the recorder's callbacks.
//
// Threads: requests and slots run in the GUI thread; the callbacks on the
// recorder's threads (or inside cancelScheduling and refresh on the
// caller's). A callback touches no media object: it copies what it needs of
// the timer (ids of its service and programmes, its recording) and hands
// that to the GUI thread, which looks the objects up in the channel model
// and sets the marks there. The GUI thread never reads a timer itself, only
// the copy: the end-of-recording callback drops the timer from every table
// before the recorder deletes it, and a scan (which drops the timers without
// a word) resets the tables. Locks: the load lock before the map lock, and no
// recorder call while either is held, since the recorder calls back while
// holding its own lock. A callback never waits for the GUI thread.
class RecorderHandler : public QObject, public RecorderListener {
    Q_OBJECT

public:
    RecorderHandler();
    ~RecorderHandler() override;

    virtual QList<AbstractNotifier*>* getNotifiers();

    void init(Recorder* recorder, int index);
    // Before the engine closes the plug-in that owns the recorder: the
    // handler stops listening, calls the recorder no more and forgets its
    // timers and recordings, which the recorder frees on close.
    void detach();
    void setFFServicesGroup(FFServices* services);
    void setFavoritePlaylist(PlaylistObject* favorites);
    PlaylistGroup* getRecordingsPtr();
    PlaylistGroup* getSchedulingsPtr();
    void loadPlaylists();
    void loadScheduled();
    // Before a channel scan, which drops the recorder's timers without a
    // word: every timer is forgotten.
    void reset();
    bool record(MediaList* list, MediaObject* object);
    bool stopRecording(MediaList* list, MediaObject* object);
    bool deleteRecording(MediaList* list, MediaObject* object);
    // The caller plays the object but does not own it.
    ClipObject* timeshift(MediaObject* object);
    void stopTimeShifting();
    void requestRecord(MediaList* list, MediaObject* object);
    void requestTimeshift(MediaObject* object);
    void requestStopRecording(MediaList* list, MediaObject* object);
    bool recorderAvailable();
    bool isRecording();
    bool stopActiveRecordings();
    std::vector<QString> getActiveRecordingsNamesWithServiceNames();
    int getTimeShiftLength() const { return _timeShiftLength; }

    // Recorder threads; the model follows in the GUI thread.
    void notifyScheduledRecordingUpdated(Scheduling* scheduling) override;
    void notifyRecordingActive(Scheduling* scheduling) override;
    void notifyRecordingActivating(Scheduling* scheduling, unsigned int seconds,
                                   std::vector<Scheduling*> blocking) override;
    // The recorder deletes the scheduling after this returns.
    void notifyRecordingDeactive(Scheduling* scheduling) override;
    void notifyDeviceFull(Scheduling* scheduling) override;
    void notifyPlaylistUpdated(Playlist* playlist, std::vector<Clip*> clips) override;

signals:
    void signal_recordRequested(MediaList* list, MediaObject* obj);
    void signal_timeShiftRequested(MediaObject* obj);
    void signal_recordStopRequested(MediaList* list, MediaObject* obj);

public slots:
    void slot_containedListUpdated(MediaListGroup* group, MediaList* list);
    // Once a night, on the first tick in hour 0 after a tick outside it.
    void slot_refreshTimeout();
    void slot_serviceUpdated(MediaList* list);

private:
    // What the GUI thread needs of a timer, copied while the timer is valid.
    struct TimerFacts {
        // Compared, never read, once copied: the timer may be gone.
        Scheduling* timer = nullptr;
        AvContent* content = nullptr;
        // The timer's object id: tells it from a later timer at the same address.
        int id = -1;
        int serviceId = -1;
        QList<int> programIds;
        Recording* recording = nullptr;
        bool active = false;
    };
    struct ActiveRecording {
        QPointer<MediaObject> object;
        int serviceId = -1;
    };
    using ObjectList = QList<QPointer<MediaObject>>;

    static TimerFacts factsOf(Scheduling* scheduling);
    // Runs the work in the GUI thread: at once when called there, else queued.
    void inGuiThread(std::function<void()> work);
    // Map lock held.
    bool isLive(const TimerFacts& facts) const;
    void markLive(const TimerFacts& facts);
    // Drops the timer from every table (the recorder deletes it next) and
    // answers the objects the map held for it.
    ObjectList retire(const TimerFacts& facts);

    // GUI thread.
    void applyScheduledRecordingUpdated(const TimerFacts& facts);
    void applyRecordingActivating(const TimerFacts& facts);
    void applyRecordingActive(const TimerFacts& facts);
    void applyRecordingDeactive(const TimerFacts& facts, const ObjectList& mapped);
    void applyDeviceFull(const TimerFacts& facts, const ObjectList& mapped);
    void applyPlaylistUpdated(Playlist* playlist);
    MediaObject* serviceObjectWithId(int id);
    // The list that holds the object: its parent, or for a service object
    // (the channel model sets no parent) the services group.
    MediaList* ownerOf(MediaObject* object);
    // The newest object the map holds for the timer, else its service's object.
    MediaObject* objectForTimer(const TimerFacts& facts, const ObjectList& mapped);
    QList<MediaObject*> programObjectsOf(const TimerFacts& facts);
    bool otherActiveRecordingOn(int serviceId, Recording* except);
    void reportError(const QString& heading, const QString& subheading, const QString& text);
    // Drops the engine item and deletes the object once the queued
    // deliveries that name it are done.
    static void dispose(MediaObject* object);
    void ensureRefreshTimer();

    Recorder* _recorder = nullptr;
    bool _initialised = false;
    int _index = -1;
    PlaylistGroup* _recordings = nullptr;
    PlaylistGroup* _schedulings = nullptr;
    // Map lock: the timers the recorder has named and not yet ended.
    QHash<Scheduling*, TimerFacts> _liveTimers;
    // Map lock; keys are live timers. Objects are added in the GUI thread.
    QMultiHash<Scheduling*, QPointer<MediaObject>> _schedulingMap;
    // Map lock.
    QHash<Recording*, ActiveRecording> _activeRecordings;
    // Load lock; live timers.
    QList<Scheduling*> _pendingSchedulings;
    QPointer<FFServices> _services;
    QPointer<PlaylistObject> _favorites;
    // Owned until stopTimeShifting.
    ClipObject* _timeShiftObject = nullptr;
    int _timeShiftLength = 7203;
    QPixmap _defaultLogo;
    QTimer _refreshTimer;
    bool _refreshedTonight = true;
    mutable QMutex _mapLock;
    QMutex _loadLock;
    QList<AbstractNotifier*> _notifiers;
    NtfRecorderImpl* _notifier = nullptr;
};
