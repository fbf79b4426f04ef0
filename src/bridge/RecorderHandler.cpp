/*
 * Keeps the GUI's recording marks and lists in step with the engine's recorder. The timer
 * callbacks copy a timer's facts while it exists, update the shared containers under their locks
 * and leave the rest to an apply method on the GUI thread, which works from the copy. _liveTimers
 * holds the timers not yet ended, _schedulingMap the objects shown for them, _pendingSchedulings
 * those still waiting for program objects and _activeRecordings the running recordings. Where both
 * locks are needed, _loadLock is taken before _mapLock. init comes before any recording request,
 * and detach before the recorder goes away.
 */
#include "RecorderHandler.h"

#include "BridgeMetaTypes.h"
#include "ClipObject.h"
#include "FFServices.h"
#include "Logging.h"
#include "MediaList.h"
#include "NtfRecorderImpl.h"
#include "Playlist.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"
#include "Program.h"
#include "Properties.h"
#include "Recorder.h"
#include "Recording.h"
#include "Scheduling.h"
#include "Service.h"
#include "SvgTool.h"
#include "ThemeHandler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {
const char* const kSource = "src/bridge/RecorderHandler";
// Fifteen minutes, short enough that a running timer does not skip the hour after midnight, which
// slot_refreshTimeout waits for.
const int kRefreshIntervalMs = 900000;

// Every failure id the recorder reports, so that the translation tools
// find them.
[[maybe_unused]] const char* const kRecorderErrors[] = {
    QT_TRANSLATE_NOOP("RecorderHandler", "recorder.error.insufficientdiskspace"),
    QT_TRANSLATE_NOOP("RecorderHandler", "recorder.error.conflictingtimer"),
    QT_TRANSLATE_NOOP("RecorderHandler", "recorder.error.invalidtime"),
    QT_TRANSLATE_NOOP("RecorderHandler", "recorder.error.init"),
    QT_TRANSLATE_NOOP("RecorderHandler", "recorder.error.internal"),
    QT_TRANSLATE_NOOP("RecorderHandler", "recorder.error.recording"),
};

// Gives an empty list for a null pointer, so callers can loop without a check; single entries are
// still tested for null.
std::vector<AvContent*> targetPrograms(Scheduling* scheduling)
{
    std::vector<AvContent*>* programs = scheduling->getTargetPrograms();
    return programs ? *programs : std::vector<AvContent*>();
}
} // namespace

RecorderHandler::RecorderHandler() : QObject(nullptr), _refreshTimer(this)
{
    // The refresh timer is a child of this object and moves along with it. inGuiThread relies on
    // the move, since it takes the object's own thread for the GUI thread.
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
    registerBridgeMetaTypes();
    Properties* general = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("general.properties"));
    _timeShiftLength = general->getInt("timeshift_duration", 7203);
    _notifier = new NtfRecorderImpl(this);
    _notifiers.append(_notifier);
    _defaultLogo = SvgTool::getInstance()->getDefaultChannelIconForAvType(AvContent::AV_TYPE_RECORDING, 0, 0);

    _recordings = new PlaylistGroup;
    _recordings->setType(MediaObject::OBJECT_TYPE_RECORDINGS_GROUP);
    _recordings->setDefaultLogo(_recordings, _defaultLogo);
    _recordings->setTitle(QStringLiteral("RecordingsGroup"));
    _recordings->setDefaultRole(PlaylistObject::ROLE_SORTED_DESCENDING);

    _schedulings = new PlaylistGroup;
    _schedulings->setType(MediaObject::OBJECT_TYPE_SCHEDULINGS_GROUP);
    _schedulings->setDefaultLogo(_schedulings, _defaultLogo);
    _schedulings->setTitle(QStringLiteral("SchedulingsGroup"));
    _schedulings->setDefaultRole(PlaylistObject::ROLE_SORTED_ASCENDING);

    _refreshTimer.setInterval(kRefreshIntervalMs);
    // The timer is only set up here; the first playlist update starts it through
    // ensureRefreshTimer.
    connect(&_refreshTimer, &QTimer::timeout, this, &RecorderHandler::slot_refreshTimeout);
}

RecorderHandler::~RecorderHandler()
{
    // The listener goes first, so that no new callback starts work on the members freed below.
    if (_recorder)
        _recorder->removeRecorderListener(this);
    _refreshTimer.stop();
    // Both updaters must have stopped before the groups are deleted, or they could still be
    // working on a freed list.
    _recordings->waitForUpdaterStop();
    _schedulings->waitForUpdaterStop();
    delete _recordings;
    delete _schedulings;
    if (_services)
        disconnect(_services, nullptr, this, nullptr);
    delete _timeShiftObject;
    delete _notifier;
}

QList<AbstractNotifier*>* RecorderHandler::getNotifiers() { return &_notifiers; }
PlaylistGroup* RecorderHandler::getRecordingsPtr() { return _recordings; }
PlaylistGroup* RecorderHandler::getSchedulingsPtr() { return _schedulings; }
void RecorderHandler::setFavoritePlaylist(PlaylistObject* favorites) { _favorites = favorites; }

// Cuts the ties to the recorder while this object lives on; later requests find a null recorder
// and fail or return early. The refresh timer and the listener stop first, so that neither starts
// new work during the clearing.
void RecorderHandler::detach()
{
    _refreshTimer.stop();
    if (_recorder)
        _recorder->removeRecorderListener(this);
    _recorder = nullptr;
    // The plug-in frees its playlists on close too: the lists let go of them
    // (and of their clips) while they live, and an update already queued for
    // a list finds it gone.
    for (PlaylistGroup* group : {_recordings, _schedulings}) {
        group->waitForUpdaterStop();
        group->clearList();
    }
    // The recorder frees its timers and recordings when its plug-in closes.
    {
        // _loadLock before _mapLock, the same order as in retire, which can run on the recorder's
        // thread; the reverse order here could deadlock with it.
        QMutexLocker load(&_loadLock);
        _pendingSchedulings.clear();
        QMutexLocker map(&_mapLock);
        _schedulingMap.clear();
        _liveTimers.clear();
        _activeRecordings.clear();
    }
}

void RecorderHandler::init(Recorder* recorder, int index)
{
    // The index is kept even without a recorder; _initialised then stays false.
    _index = index;
    if (!recorder)
        return;
    _recorder = recorder;
    _initialised = true;
    // Registered before the recorder's init, so that callbacks raised during it are received.
    _recorder->addRecorderListener(this);
    _recorder->init();
    loadPlaylists();
    loadScheduled();
}

void RecorderHandler::setFFServicesGroup(FFServices* services)
{
    // Dropping the old connections first keeps a second call from feeding the slots twice or from
    // two groups. A null group just ends the connection.
    if (_services)
        disconnect(_services, nullptr, this, nullptr);
    _services = services;
    if (!services)
        return;
    // The first connection feeds the slot that matches pending timers to program objects, the
    // second the one that marks the services of active pending timers.
    connect(services, &MediaListGroup::signal_containedListUpdated, this, &RecorderHandler::slot_containedListUpdated);
    connect(services, &MediaList::signal_listUpdated, this, &RecorderHandler::slot_serviceUpdated);
}

void RecorderHandler::loadPlaylists()
{
    std::vector<Playlist*> recordings;
    std::vector<Playlist*> schedulings;
    if (_recorder) {
        // The recorder is asked before _loadLock is taken, so a callback that needs the lock in
        // retire is not held up by this call. Without a recorder both groups are given empty
        // lists.
        recordings = _recorder->getRecordings();
        schedulings = _recorder->getSchedulings();
    }
    QMutexLocker load(&_loadLock);
    _recordings->updateContent(recordings, _index);
    _schedulings->updateContent(schedulings, _index);
}

// Must run while the scheduling exists, as it does inside a recorder callback. Afterwards the ids
// can be used freely, but the timer pointer serves only as a key until isLive has confirmed it.
RecorderHandler::TimerFacts RecorderHandler::factsOf(Scheduling* scheduling)
{
    TimerFacts facts;
    facts.timer = scheduling;
    facts.content = scheduling;
    facts.id = scheduling->getObjectId();
    if (AvContent* service = scheduling->getTargetService())
        facts.serviceId = service->getObjectId();
    for (AvContent* program : targetPrograms(scheduling)) {
        if (program)
            facts.programIds.append(program->getObjectId());
    }
    facts.recording = scheduling->getTargetRecording();
    facts.active = scheduling->isActive();
    return facts;
}

// Runs the work at once on this object's thread and otherwise posts it there. Work posted from one
// thread keeps its order, so a timer's start is applied before its end; if this object is deleted
// first, Qt discards what is still queued.
void RecorderHandler::inGuiThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// Address and id must both match, because a new timer can be created at the address of a deleted
// one. Facts with id 7 fail against a live entry with id 9 under the same pointer. The caller
// holds _mapLock.
bool RecorderHandler::isLive(const TimerFacts& facts) const
{
    const auto found = _liveTimers.constFind(facts.timer);
    return found != _liveTimers.constEnd() && found->id == facts.id;
}

// Replaces earlier facts of the same timer, so a repeated callback refreshes its recording and
// active state. It takes _mapLock itself: the caller may hold _loadLock but not _mapLock.
void RecorderHandler::markLive(const TimerFacts& facts)
{
    QMutexLocker map(&_mapLock);
    _liveTimers.insert(facts.timer, facts);
}

// Removes a timer from all four containers under both locks, so no other thread sees it half gone.
// The mapped objects are read before their entries go, because the queued end handling still needs
// them. The caller must hold neither lock.
RecorderHandler::ObjectList RecorderHandler::retire(const TimerFacts& facts)
{
    QMutexLocker load(&_loadLock);
    _pendingSchedulings.removeAll(facts.timer);
    QMutexLocker map(&_mapLock);
    const ObjectList mapped = _schedulingMap.values(facts.timer);
    _schedulingMap.remove(facts.timer);
    if (facts.recording)
        _activeRecordings.remove(facts.recording);
    _liveTimers.remove(facts.timer);
    return mapped;
}

// A negative id and a missing services group both give null, which callers treat as not found.
MediaObject* RecorderHandler::serviceObjectWithId(int id)
{
    return (_services && id >= 0) ? _services->getObjectWithId(id) : nullptr;
}

// Prefers the list that is the object's parent; an object without one may still be an entry of the
// services group itself. Null means no list can set its mark.
MediaList* RecorderHandler::ownerOf(MediaObject* object)
{
    if (auto* parent = qobject_cast<MediaList*>(object->getParent()))
        return parent;
    if (_services && _services->indexOf(object) >= 0)
        return _services;
    return nullptr;
}

// Takes over the timers the recorder already has. One whose program objects are loaded is mapped
// to them; one whose service is there but shows none of its programs is kept pending until
// slot_containedListUpdated finds them.
void RecorderHandler::loadScheduled()
{
    const std::vector<Scheduling*> timers = _recorder ? _recorder->getScheduled() : std::vector<Scheduling*>();
    QMutexLocker load(&_loadLock);
    for (Scheduling* timer : timers) {
        if (!timer)
            continue;
        const TimerFacts facts = factsOf(timer);
        markLive(facts);
        auto* service = qobject_cast<MediaList*>(serviceObjectWithId(facts.serviceId));
        if (!service)
            continue;
        bool found = false;
        for (int programId : facts.programIds) {
            MediaObject* object = service->getObjectWithId(programId);
            if (!object)
                continue;
            QMutexLocker map(&_mapLock);
            // A timer can have several entries: with programs 11 and 12 both loaded, it is mapped
            // to two objects.
            _schedulingMap.insert(timer, object);
            found = true;
        }
        if (!found && !_pendingSchedulings.contains(timer))
            _pendingSchedulings.append(timer);
    }
}

void RecorderHandler::reportError(const QString& heading, const QString& subheading, const QString& text)
{
    _notifier->output_error(heading, subheading, text);
}

// For objects that have already left their list. Freeing is deferred, so callers further up the
// stack may still read the object; clips take their own releaseLater path.
void RecorderHandler::dispose(MediaObject* object)
{
    if (auto* clip = dynamic_cast<ClipObject*>(object)) {
        clip->releaseLater();
        return;
    }
    object->deleteLater();
}

// Returns true only when the recorder has made a timer. An object without the broadcast bit is
// refused without a message, while the other failures are reported through the notifier.
bool RecorderHandler::record(MediaList* list, MediaObject* object)
{
    // Only logged: without init the recorder is null, and the next check ends the call.
    if (!_initialised)
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "RecorderHandler not initialized!");
    if (!list || !object || !_recorder) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "New Recording start failed!");
        reportError(tr("recording.timer.setting.failed.heading"), tr("recording.timer.setting.failed.no.program"),
                    QString());
        return false;
    }
    if (!(object->getType() & MediaObject::OBJECT_TYPE_BROADCAST_BIT))
        return false;
    // The type bit does not tell what the engine content is, so the cast decides; null content
    // fails here as well.
    auto* program = dynamic_cast<Program*>(object->getAvContent());
    if (!program) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Recorded item is not a Program!");
        reportError(tr("recording.timer.setting.failed.heading"), object->getTitle(),
                    tr("recording.timer.setting.failed.no.program"));
        return false;
    }
    Scheduling* timer = _recorder->record(program);
    if (!timer) {
        // The recorder gives an id such as those in kRecorderErrors; tr returns the id itself when
        // it has no translation.
        const std::string key = _recorder->getLastError();
        reportError(tr("recording.timer.setting.failed.heading"), object->getTitle(), tr(key.c_str()));
        return false;
    }
    markLive(factsOf(timer));
    {
        QMutexLocker map(&_mapLock);
        _schedulingMap.insert(timer, object);
    }
    list->setRecorded(object, true);
    return true;
}

// Keeps a service marked while another recording runs on it: with two on service 5, ending the
// first still finds the second. Passing null for except counts them all. The lock is held while
// recordings are read, because retire needs it to drop one before the recorder deletes it.
bool RecorderHandler::otherActiveRecordingOn(int serviceId, Recording* except)
{
    QMutexLocker map(&_mapLock);
    for (auto entry = _activeRecordings.constBegin(); entry != _activeRecordings.constEnd(); ++entry) {
        Recording* recording = entry.key();
        if (recording && recording != except && recording->isActive() && entry->serviceId == serviceId)
            return true;
    }
    return false;
}

// Finds the timer behind the object, clears the marks, takes the timer's entries out of the
// schedulings and cancels it last. A recording that is no longer active has no timer to cancel and
// is deleted instead. Returns true also when the timer ended by itself meanwhile.
bool RecorderHandler::stopRecording(MediaList* list, MediaObject* object)
{
    if (!_initialised)
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "RecorderHandler not initialized!");
    if (!list || !object || !_recorder) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "New Recording stop failed!");
        return false;
    }
    if (object->isRecording() && !object->isActiveRecording())
        return deleteRecording(list, object);
    AvContent* content = object->getAvContent();
    TimerFacts facts;
    {
        QMutexLocker map(&_mapLock);
        for (const TimerFacts& live : std::as_const(_liveTimers)) {
            // The running recording's timer, or the timer the object stands for.
            const bool mine = object->isRecording() ? (content && live.recording == content) : live.content == content;
            if (mine) {
                facts = live;
                break;
            }
        }
        if (!facts.timer) {
            // The object may be a program or service that is neither the timer nor its recording;
            // then the timer is found by searching the map backwards, by value.
            for (auto entry = _schedulingMap.constBegin(); entry != _schedulingMap.constEnd(); ++entry) {
                if (entry.value() == object) {
                    // A timer no longer live yields default facts, whose null timer leads to the
                    // not-found report below.
                    facts = _liveTimers.value(entry.key());
                    break;
                }
            }
        }
    }
    Scheduling* timer = facts.timer;
    MediaList* parentList = ownerOf(object);
    // No recording is excepted, so the one being stopped counts too: the owner's mark is cleared
    // here only when nothing is active on the service.
    if (parentList && !otherActiveRecordingOn(timer ? facts.serviceId : -1, nullptr)) {
        parentList->setRecorded(object, false);
        if (_services)
            _services->setRecorded(object, false);
    }
    if (!timer) {
        reportError(tr("recording.timer.remove.failed.heading"), QString(),
                    tr("recording.timer.remove.failed.recording.not.found"));
        return false;
    }
    if (_schedulings) {
        // Several lists may show the same timer, so its objects are found by timer id and each is
        // taken out of its own list. One is disposed of only if its list has let go of it.
        for (MediaObject* related : _schedulings->findObjectsWithId(facts.id)) {
            auto* owner = qobject_cast<MediaList*>(related->getParent());
            if (!owner) {
                errPrintfStyle(msSinceStart(), kSource, __LINE__,
                               "Error in removing related schedulings. This shouldn't happen, so probably we'll "
                               "crash soon.");
                break;
            }
            related->setRecorded(false);
            // Deferred, so the object given may still be read below and by the caller.
            if (owner->removeObject(related))
                dispose(related);
        }
    }
    {
        QMutexLocker load(&_loadLock);
        _pendingSchedulings.removeAll(timer);
    }
    list->setRecorded(object, false);
    {
        // The timer may have ended on the recorder's thread meanwhile; then
        // there is nothing left to cancel.
        QMutexLocker map(&_mapLock);
        if (!isLive(facts))
            return true;
    }
    // Called with no lock held: a callback raised by the cancel goes through retire, which takes
    // both locks.
    _recorder->cancelScheduling(timer);
    // A callback may have retired the timer already; removing it again then finds nothing.
    retire(facts);
    return true;
}

// Works from the outside in: a recording still being written is refused, then the object leaves
// its list, the favorites and the related lists, and only then is the engine asked to delete.
// Nothing shown may refer to the recording once the engine has freed it.
bool RecorderHandler::deleteRecording(MediaList* list, MediaObject* object)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error, object is NULL");
        return false;
    }
    if (!list) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error, list is NULL");
        return false;
    }
    AvContent* content = object->getAvContent();
    {
        QMutexLocker map(&_mapLock);
        for (const TimerFacts& live : std::as_const(_liveTimers)) {
            // A live timer last reported as active still owns this recording; it has to be stopped
            // before its recording can be deleted.
            if (content && live.recording == content && live.active)
                return false;
        }
    }
    auto* recording = dynamic_cast<Recording*>(content);
    // Checked before the object leaves its list, so that nothing is lost.
    if (!recording) {
        reportError(tr("recording.remove.failed.heading"), object->getTitle(),
                    tr("recording.remove.failed.recording.not.found"));
        return false;
    }
    list->removeObject(object);
    if (object->isFavorite()) {
        list->setFavorite(object, false, false);
        if (_favorites) {
            // The favorites list may hold a separate object for the same recording, so the lookup
            // goes by content and not by the object given.
            if (MediaObject* favorite = _favorites->getOwningMediaObject(recording))
                _favorites->removeObject(favorite);
        }
    }
    for (MediaObject* related : _recordings->findOwningMediaObject(recording)) {
        auto* owner = qobject_cast<MediaList*>(related->getParent());
        if (!owner) {
            errPrintfStyle(msSinceStart(), kSource, __LINE__,
                           "Error in deleting recordings objects. This shouldn't happen, so probably we'll crash "
                           "soon.");
            break;
        }
        // The object given is left out: it is still needed for the detaching below and is disposed
        // of once, at the end.
        if (owner->removeObject(related) && related != object)
            dispose(related);
    }
    {
        QMutexLocker map(&_mapLock);
        _activeRecordings.remove(recording);
    }
    // The engine deletes the recording: the object lets go of it first.
    object->init(nullptr, -1);
    const bool result = _recorder && _recorder->deleteRecording(recording);
    dispose(object);
    return result;
}

// Ends the running time shift first, so at most one clip exists, and returns a clip over the new
// buffer or null on failure. The clip stays owned here: the caller must not delete it, and the
// pointer is dead after stopTimeShifting.
ClipObject* RecorderHandler::timeshift(MediaObject* object)
{
    if (!_initialised) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "RecorderHandler not initialized!");
        return nullptr;
    }
    stopTimeShifting();
    if (!object || !_recorder)
        return nullptr;
    Service* service = nullptr;
    // The recorder buffers a service, so a service is used directly and a program through the
    // service it belongs to.
    if (object->getType() == MediaObject::OBJECT_TYPE_SERVICE) {
        service = dynamic_cast<Service*>(object->getAvContent());
    } else if (object->getType() & MediaObject::OBJECT_TYPE_BROADCAST_BIT) {
        if (auto* program = dynamic_cast<Program*>(object->getAvContent()))
            service = program->getService();
    }
    // Catches unsuitable content as well as a program without a service.
    if (!service)
        return nullptr;
    Recording* buffer = _recorder->timeshift(service, _timeShiftLength);
    if (!buffer)
        return nullptr;
    auto* clip = new ClipObject(nullptr);
    clip->init(buffer, _index);
    clip->setTimeShift(true);
    QMutexLocker map(&_mapLock);
    _timeShiftObject = clip;
    return clip;
}

void RecorderHandler::stopTimeShifting()
{
    ClipObject* clip = nullptr;
    {
        QMutexLocker map(&_mapLock);
        if (!_timeShiftObject || !_recorder)
            return;
        // Taken out under the lock, so a second call finds null and returns; the slower work then
        // runs without the lock.
        clip = _timeShiftObject;
        _timeShiftObject = nullptr;
    }
    // The buffer is read first, because the next line detaches it from the clip; the clip must not
    // refer to it once endTimeshift has run.
    auto* buffer = dynamic_cast<Recording*>(clip->getAvContent());
    clip->init(nullptr, -1);
    _recorder->endTimeshift(buffer);
    delete clip;
}

// The three request methods only emit a signal and change nothing here, so a request without a
// connected receiver has no effect.
void RecorderHandler::requestRecord(MediaList* list, MediaObject* object) { emit signal_recordRequested(list, object); }
void RecorderHandler::requestTimeshift(MediaObject* object) { emit signal_timeShiftRequested(object); }

void RecorderHandler::requestStopRecording(MediaList* list, MediaObject* object)
{
    emit signal_recordStopRequested(list, object);
}

bool RecorderHandler::recorderAvailable() { return _recorder && _recorder->isAvailable(); }

// Goes by the recordings entered in applyRecordingActive, so one whose start is still queued for
// the GUI thread does not count yet.
bool RecorderHandler::isRecording()
{
    QMutexLocker map(&_mapLock);
    return !_activeRecordings.isEmpty();
}

// Copies the timers under the lock and cancels them without it, since a callback from the cancel
// needs it. Returns true also when nothing is recording; false means recordings are active but
// there is no recorder.
bool RecorderHandler::stopActiveRecordings()
{
    QList<TimerFacts> timers;
    {
        QMutexLocker map(&_mapLock);
        if (_activeRecordings.isEmpty())
            return true;
        if (!_recorder)
            return false;
        for (const TimerFacts& live : std::as_const(_liveTimers)) {
            // Timers that are merely scheduled are live as well; only those with a running
            // recording are to be cancelled.
            if (live.recording && _activeRecordings.contains(live.recording))
                timers.append(live);
        }
    }
    for (const TimerFacts& timer : std::as_const(timers)) {
        {
            QMutexLocker map(&_mapLock);
            // Checked again for each timer, because it may have ended on the recorder's thread
            // since the copy was made.
            if (!isLive(timer))
                continue;
        }
        _recorder->cancelScheduling(timer.timer);
        retire(timer);
    }
    return true;
}

// Gives texts such as "Service A: Evening Film". A recording that has ended but is not yet retired
// is skipped, and the lock keeps retire from completing while the recordings are read.
std::vector<QString> RecorderHandler::getActiveRecordingsNamesWithServiceNames()
{
    std::vector<QString> names;
    QMutexLocker map(&_mapLock);
    for (auto entry = _activeRecordings.constBegin(); entry != _activeRecordings.constEnd(); ++entry) {
        Recording* recording = entry.key();
        if (!recording || !recording->isActive())
            continue;
        names.push_back(QString::fromUtf8(recording->getTargetServiceName().c_str()) + QStringLiteral(": ") +
                        QString::fromUtf8(recording->getName().c_str()));
    }
    return names;
}

void RecorderHandler::reset()
{
    // A scan drops the recorder's time-shift buffer with its recordings:
    // the time shift ends while the buffer is still there.
    stopTimeShifting();
    // Held until clearList has run, as loadPlaylists holds it over updateContent, so that filling
    // and emptying the schedulings do not overlap.
    QMutexLocker load(&_loadLock);
    {
        QMutexLocker map(&_mapLock);
        _schedulingMap.clear();
        _liveTimers.clear();
    }
    _pendingSchedulings.clear();
    _schedulings->clearList();
}

// Refreshes the recorder at the first timeout after midnight. With timeouts at 23:50, 00:05 and
// 00:20, the first clears the flag, the second refreshes and the third returns early; from 01:00
// on the flag is cleared for the next night.
void RecorderHandler::slot_refreshTimeout()
{
    if (!_initialised)
        return;
    const int hour = MediaObject::currentDateTime().time().hour();
    if (hour != 0) {
        _refreshedTonight = false;
        return;
    }
    if (_refreshedTonight)
        return;
    _refreshedTonight = true;
    _recorder->refresh();
}

// A QPointer reads as null once its object is deleted, so dead entries are passed over. If none is
// left, the service's object stands in, and the result is null when that is not loaded either.
MediaObject* RecorderHandler::objectForTimer(const TimerFacts& facts, const ObjectList& mapped)
{
    // values() lists the newest first.
    for (const QPointer<MediaObject>& object : mapped) {
        if (object)
            return object.data();
    }
    return serviceObjectWithId(facts.serviceId);
}

// Searches the whole services group, as one program may be shown by several objects; an object
// found through two program ids is listed once.
QList<MediaObject*> RecorderHandler::programObjectsOf(const TimerFacts& facts)
{
    QList<MediaObject*> objects;
    if (!_services)
        return objects;
    for (int programId : facts.programIds) {
        for (MediaObject* object : _services->findObjectsWithId(programId)) {
            if (!objects.contains(object))
                objects.append(object);
        }
    }
    return objects;
}

void RecorderHandler::notifyScheduledRecordingUpdated(Scheduling* scheduling)
{
    if (!scheduling)
        return;
    const TimerFacts facts = factsOf(scheduling);
    // Done here and not in the queued part, so that an end reported next can retire the timer and
    // the queued part sees that it is no longer live.
    markLive(facts);
    inGuiThread([this, facts] { applyScheduledRecordingUpdated(facts); });
}

void RecorderHandler::applyScheduledRecordingUpdated(const TimerFacts& facts)
{
    // Collected before the locks are taken, so the search does not hold up a callback that waits
    // for them.
    const QList<MediaObject*> objects = programObjectsOf(facts);
    {
        QMutexLocker load(&_loadLock);
        QMutexLocker map(&_mapLock);
        // Ended meanwhile: the recorder has deleted it.
        if (!isLive(facts))
            return;
        for (MediaObject* object : objects)
            _schedulingMap.insert(facts.timer, object);
        // With no program object loaded yet, the timer waits in the pending list for
        // slot_containedListUpdated; the check keeps repeated updates from entering it twice.
        if (objects.isEmpty() && !_pendingSchedulings.contains(facts.timer))
            _pendingSchedulings.append(facts.timer);
    }
    // Runs after the locks are released: should setRecorded signal a list change,
    // slot_containedListUpdated would ask for _loadLock on this same thread.
    for (MediaObject* object : objects) {
        if (auto* owner = qobject_cast<MediaList*>(object->getParent()))
            owner->setRecorded(object, true);
    }
}

void RecorderHandler::notifyRecordingActivating(Scheduling* scheduling, unsigned int, std::vector<Scheduling*>)
{
    if (!scheduling)
        return;
    const TimerFacts facts = factsOf(scheduling);
    markLive(facts);
    inGuiThread([this, facts] { applyRecordingActivating(facts); });
}

// Announces the coming recording and sets no mark, since that waits for the actual start. The
// mapped objects are copied so that the notifier runs without the lock.
void RecorderHandler::applyRecordingActivating(const TimerFacts& facts)
{
    ObjectList mapped;
    {
        QMutexLocker map(&_mapLock);
        mapped = _schedulingMap.values(facts.timer);
    }
    if (MediaObject* object = objectForTimer(facts, mapped))
        _notifier->output_recordingActivating(object);
    else
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "-Recording not found!");
}

void RecorderHandler::notifyRecordingActive(Scheduling* scheduling)
{
    if (!scheduling) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "-Scheduling is invalid.");
        return;
    }
    const TimerFacts facts = factsOf(scheduling);
    // Only logged: without a recording the objects are still marked and the notifier is told, but
    // nothing enters _activeRecordings.
    if (!facts.recording)
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "-Scheduling is invalid.");
    markLive(facts);
    inGuiThread([this, facts] { applyRecordingActive(facts); });
}

// Turns a recording's start into marks: on the newest object mapped to the timer, or on the
// service when there is none, and on the objects of the timer's programs. The recording is then
// entered as active, which isRecording and otherActiveRecordingOn depend on.
void RecorderHandler::applyRecordingActive(const TimerFacts& facts)
{
    MediaObject* serviceObject = serviceObjectWithId(facts.serviceId);
    MediaObject* object = nullptr;
    {
        QMutexLocker map(&_mapLock);
        // Ended before this start was handled: its end, queued behind, clears
        // the objects its timer named then; a mark set now would outlast it.
        if (!isLive(facts)) {
            // Released by hand before the notifier runs, because its receivers may call back into
            // methods that take the lock, such as isRecording.
            map.unlock();
            _notifier->output_recordingActive(serviceObject);
            return;
        }
        for (const QPointer<MediaObject>& mapped : _schedulingMap.values(facts.timer)) {
            if (mapped) {
                object = mapped.data();
                break;
            }
        }
    }
    // No program object is known, for instance because the service's program list is not loaded,
    // so the service stands in and carries the mark.
    if (!object && serviceObject) {
        object = serviceObject;
        if (_services)
            _services->setRecorded(serviceObject, true);
    }
    if (object) {
        for (MediaObject* program : programObjectsOf(facts)) {
            if (auto* owner = qobject_cast<MediaList*>(program->getParent()))
                owner->setRecorded(program, true);
        }
        // Needed besides the loop above for a service standing in, or for a mapped object that the
        // search by program id did not return.
        if (MediaList* owner = ownerOf(object))
            owner->setRecorded(object, true);
        // The lock was free while the marks were set, so the timer may have been retired since the
        // first check.
        QMutexLocker map(&_mapLock);
        // Only while the timer runs: an ended one has left its recording free
        // to be deleted.
        if (facts.recording && isLive(facts))
            _activeRecordings.insert(facts.recording, ActiveRecording{object, facts.serviceId});
    } else {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "-Recording not found!");
    }
    // The notifier gets the service and not the program; it is null when the service is not
    // loaded.
    _notifier->output_recordingActive(serviceObject);
}

void RecorderHandler::notifyRecordingDeactive(Scheduling* scheduling)
{
    if (!scheduling)
        return;
    const TimerFacts facts = factsOf(scheduling);
    // Before the recorder deletes the timer, nothing here names it any more.
    const ObjectList mapped = retire(facts);
    // The mapped objects travel as QPointers, so one deleted before the queued work runs reads as
    // null there.
    inGuiThread([this, facts, mapped] { applyRecordingDeactive(facts, mapped); });
}

// Undoes the marks set at the start. It looks for the object among those mapped, then takes the
// service, and last searches the schedulings by timer id. A timer that ends without ever having
// had a recording clears marks but sends no message.
void RecorderHandler::applyRecordingDeactive(const TimerFacts& facts, const ObjectList& mapped)
{
    MediaObject* object = objectForTimer(facts, mapped);
    if (!object && _schedulings)
        object = _schedulings->findObjectsWithId(facts.id).value(0, nullptr);
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "-Recording not found!");
        return;
    }
    // When the service stands in for the programs, their objects may still carry marks of their
    // own, so these are cleared by id first.
    if (auto* service = qobject_cast<MediaList*>(object)) {
        for (int programId : facts.programIds) {
            if (MediaObject* programObject = service->getObjectWithId(programId))
                service->setRecorded(programObject, false);
        }
    }
    MediaList* owner = ownerOf(object);
    // The ended recording is excepted, so the mark stays only if a different one still runs on the
    // service.
    if (owner && !otherActiveRecordingOn(facts.serviceId, facts.recording)) {
        owner->setRecorded(object, false);
        if (_services)
            _services->setRecorded(object, false);
    }
    if (facts.recording)
        _notifier->output_recordingDeactivating(object);
}

void RecorderHandler::notifyDeviceFull(Scheduling* scheduling)
{
    if (!scheduling)
        return;
    const TimerFacts facts = factsOf(scheduling);
    // A full device ends the timer like a normal stop, so it is retired in the same way before the
    // recorder can delete it.
    const ObjectList mapped = retire(facts);
    inGuiThread([this, facts, mapped] { applyDeviceFull(facts, mapped); });
}

// The message about the full device goes out before the ordinary end handling, which clears the
// marks and, for a timer with a recording, sends its own message.
void RecorderHandler::applyDeviceFull(const TimerFacts& facts, const ObjectList& mapped)
{
    if (MediaObject* object = objectForTimer(facts, mapped))
        _notifier->output_deviceFull(object);
    else
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "-Recording not found!");
    applyRecordingDeactive(facts, mapped);
}

void RecorderHandler::notifyPlaylistUpdated(Playlist* playlist, std::vector<Clip*>)
{
    if (!playlist)
        return;
    inGuiThread([this, playlist] { applyPlaylistUpdated(playlist); });
}

// Refreshes the objects that already show the playlist, or adds the playlist to a group when none
// does. The schedulings are searched first, and a match there ends the search.
void RecorderHandler::applyPlaylistUpdated(Playlist* playlist)
{
    bool known = false;
    for (PlaylistGroup* group : {_schedulings, _recordings}) {
        for (MediaObject* object : group->findOwningMediaObject(playlist)) {
            if (auto* playlistObject = qobject_cast<PlaylistObject*>(object)) {
                playlistObject->updateClips();
                known = true;
            }
        }
        if (known)
            break;
    }
    if (!known) {
        std::vector<Clip*> none;
        // The tag chooses the group: a playlist tagged "Recorded" joins the recordings, any other
        // the schedulings.
        PlaylistGroup* group = playlist->hasTag("Recorded") ? _recordings : _schedulings;
        group->updateContent(playlist, &none, _index);
    }
    ensureRefreshTimer();
}

// Starting a running QTimer begins its interval anew, so frequent playlist updates could put off
// the timeout again and again; a running timer is therefore left alone.
void RecorderHandler::ensureRefreshTimer()
{
    if (!_refreshTimer.isActive())
        _refreshTimer.start();
}

// Marks the services of active timers that still wait for program objects. The services are
// gathered under the locks, but marked and announced after their release, since both steps may
// lead to slots that take the locks again.
void RecorderHandler::slot_serviceUpdated(MediaList*)
{
    QList<MediaObject*> activeServices;
    {
        QMutexLocker load(&_loadLock);
        QList<TimerFacts> pending;
        {
            QMutexLocker map(&_mapLock);
            for (Scheduling* timer : std::as_const(_pendingSchedulings))
                pending.append(_liveTimers.value(timer));
        }
        for (const TimerFacts& facts : std::as_const(pending)) {
            // A timer that is only scheduled gives its service no mark.
            if (!facts.active)
                continue;
            if (MediaObject* service = serviceObjectWithId(facts.serviceId))
                activeServices.append(service);
        }
    }
    for (MediaObject* service : activeServices) {
        // Needs no null check: without a services group serviceObjectWithId returns null and the
        // list stays empty.
        _services->setRecorded(service, true);
        _notifier->output_recordingActive(service);
    }
}

// Matches pending timers to program objects once a service's list holds them. A single match is
// enough: a timer for programs 11 and 12 with only 11 loaded is mapped to 11 and is no longer
// pending.
void RecorderHandler::slot_containedListUpdated(MediaListGroup*, MediaList*)
{
    // The load lock keeps the pending timers live throughout.
    QMutexLocker load(&_loadLock);
    if (_pendingSchedulings.isEmpty())
        return;
    QList<TimerFacts> pending;
    {
        QMutexLocker map(&_mapLock);
        for (Scheduling* timer : std::as_const(_pendingSchedulings))
            pending.append(_liveTimers.value(timer));
    }
    for (const TimerFacts& facts : std::as_const(pending)) {
        auto* service = qobject_cast<MediaList*>(serviceObjectWithId(facts.serviceId));
        if (!service)
            continue;
        QList<MediaObject*> found;
        for (int programId : facts.programIds) {
            if (MediaObject* object = service->getObjectWithId(programId))
                found.append(object);
        }
        if (found.isEmpty())
            continue;
        // The loop runs over a copy, so removing the timer here does not disturb it.
        _pendingSchedulings.removeAll(facts.timer);
        QMutexLocker map(&_mapLock);
        for (MediaObject* object : found)
            _schedulingMap.insert(facts.timer, object);
    }
}
