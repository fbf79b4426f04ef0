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
const int kRefreshIntervalMs = 900000;

// The recorder's failure keys, so that the translation tools find them.
[[maybe_unused]] const char* const kRecorderErrors[] = {
    QT_TRANSLATE_NOOP("RecorderHandler", "recorder.error.insufficientdiskspace"),
    QT_TRANSLATE_NOOP("RecorderHandler", "recorder.error.conflictingtimer"),
    QT_TRANSLATE_NOOP("RecorderHandler", "recorder.error.invalidtime"),
    QT_TRANSLATE_NOOP("RecorderHandler", "recorder.error.init"),
};

std::vector<AvContent*> targetPrograms(Scheduling* scheduling)
{
    std::vector<AvContent*>* programs = scheduling->getTargetPrograms();
    return programs ? *programs : std::vector<AvContent*>();
}
} // namespace

RecorderHandler::RecorderHandler() : QObject(nullptr), _refreshTimer(this)
{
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
    connect(&_refreshTimer, &QTimer::timeout, this, &RecorderHandler::slot_refreshTimeout);
}

RecorderHandler::~RecorderHandler()
{
    if (_recorder)
        _recorder->removeRecorderListener(this);
    _refreshTimer.stop();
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

void RecorderHandler::detach()
{
    _refreshTimer.stop();
    if (_recorder)
        _recorder->removeRecorderListener(this);
    _recorder = nullptr;
}

void RecorderHandler::init(Recorder* recorder, int index)
{
    _index = index;
    if (!recorder)
        return;
    _recorder = recorder;
    _initialised = true;
    _recorder->addRecorderListener(this);
    _recorder->init();
    loadPlaylists();
    loadScheduled();
}

void RecorderHandler::setFFServicesGroup(FFServices* services)
{
    if (_services)
        disconnect(_services, nullptr, this, nullptr);
    _services = services;
    if (!services)
        return;
    connect(services, &MediaListGroup::signal_containedListUpdated, this, &RecorderHandler::slot_containedListUpdated);
    connect(services, &MediaList::signal_listUpdated, this, &RecorderHandler::slot_serviceUpdated);
}

void RecorderHandler::loadPlaylists()
{
    std::vector<Playlist*> recordings;
    std::vector<Playlist*> schedulings;
    if (_recorder) {
        recordings = _recorder->getRecordings();
        schedulings = _recorder->getSchedulings();
    }
    QMutexLocker load(&_loadLock);
    _recordings->updateContent(recordings, _index);
    _schedulings->updateContent(schedulings, _index);
}

MediaObject* RecorderHandler::serviceObjectOf(AvContent* service)
{
    return (_services && service) ? _services->getOwningMediaObject(service) : nullptr;
}

MediaList* RecorderHandler::ownerOf(MediaObject* object)
{
    if (auto* parent = qobject_cast<MediaList*>(object->getParent()))
        return parent;
    if (_services && _services->indexOf(object) >= 0)
        return _services;
    return nullptr;
}

void RecorderHandler::loadScheduled()
{
    const std::vector<Scheduling*> timers = _recorder ? _recorder->getScheduled() : std::vector<Scheduling*>();
    QMutexLocker load(&_loadLock);
    for (Scheduling* timer : timers) {
        if (!timer)
            continue;
        auto* service = qobject_cast<MediaList*>(serviceObjectOf(timer->getTargetService()));
        if (!service)
            continue;
        bool found = false;
        for (AvContent* program : targetPrograms(timer)) {
            MediaObject* object = service->getOwningMediaObject(program);
            if (!object)
                continue;
            QMutexLocker map(&_mapLock);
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

void RecorderHandler::dispose(MediaObject* object)
{
    if (auto* clip = dynamic_cast<ClipObject*>(object)) {
        clip->releaseLater();
        return;
    }
    object->deleteLater();
}

bool RecorderHandler::record(MediaList* list, MediaObject* object)
{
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
    auto* program = dynamic_cast<Program*>(object->getAvContent());
    if (!program) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Recorded item is not a Program!");
        reportError(tr("recording.timer.setting.failed.heading"), object->getTitle(),
                    tr("recording.timer.setting.failed.no.program"));
        return false;
    }
    Scheduling* timer = _recorder->record(program);
    if (!timer) {
        const std::string key = _recorder->getLastError();
        reportError(tr("recording.timer.setting.failed.heading"), object->getTitle(), tr(key.c_str()));
        return false;
    }
    {
        QMutexLocker map(&_mapLock);
        _schedulingMap.insert(timer, object);
    }
    list->setRecorded(object, true);
    return true;
}

bool RecorderHandler::otherActiveRecordingOn(AvContent* service, Recording* except)
{
    QMutexLocker map(&_mapLock);
    for (auto entry = _activeRecordings.constBegin(); entry != _activeRecordings.constEnd(); ++entry) {
        Recording* recording = entry.key();
        if (recording && recording != except && recording->isActive() && recording->getTargetService() == service)
            return true;
    }
    return false;
}

bool RecorderHandler::stopRecording(MediaList* list, MediaObject* object)
{
    if (!_initialised)
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "RecorderHandler not initialized!");
    if (!list || !object || !_recorder) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "New Recording stop failed!");
        return false;
    }
    Scheduling* timer = nullptr;
    if (object->isRecording()) {
        if (!object->isActiveRecording())
            return deleteRecording(list, object);
        QMutexLocker map(&_mapLock);
        for (Scheduling* key : _schedulingMap.uniqueKeys()) {
            if (key->getTargetRecording() == object->getAvContent()) {
                timer = key;
                break;
            }
        }
    } else {
        timer = dynamic_cast<Scheduling*>(object->getAvContent());
    }
    if (!timer) {
        QMutexLocker map(&_mapLock);
        timer = _schedulingMap.key(object, nullptr);
    }
    MediaList* parentList = ownerOf(object);
    if (parentList && !otherActiveRecordingOn(timer ? timer->getTargetService() : nullptr, nullptr)) {
        parentList->setRecorded(object, false);
        if (_services)
            _services->setRecorded(object, false);
    }
    if (!timer) {
        reportError(tr("recording.timer.remove.failed.heading"), QString(),
                    tr("recording.timer.remove.failed.recording.not.found"));
        return false;
    }
    {
        QMutexLocker map(&_mapLock);
        for (MediaObject* related : _schedulings->findOwningMediaObject(timer)) {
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
    _recorder->cancelScheduling(timer);
    QMutexLocker map(&_mapLock);
    _schedulingMap.remove(timer);
    return true;
}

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
        for (Scheduling* key : _schedulingMap.uniqueKeys()) {
            if (key->getTargetRecording() == content && key->isActive())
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
    if (object->getType() == MediaObject::OBJECT_TYPE_SERVICE) {
        service = dynamic_cast<Service*>(object->getAvContent());
    } else if (object->getType() & MediaObject::OBJECT_TYPE_BROADCAST_BIT) {
        if (auto* program = dynamic_cast<Program*>(object->getAvContent()))
            service = program->getService();
    }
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
        clip = _timeShiftObject;
        _timeShiftObject = nullptr;
    }
    auto* buffer = dynamic_cast<Recording*>(clip->getAvContent());
    clip->init(nullptr, -1);
    _recorder->endTimeshift(buffer);
    delete clip;
}

void RecorderHandler::requestRecord(MediaList* list, MediaObject* object) { emit signal_recordRequested(list, object); }
void RecorderHandler::requestTimeshift(MediaObject* object) { emit signal_timeShiftRequested(object); }

void RecorderHandler::requestStopRecording(MediaList* list, MediaObject* object)
{
    emit signal_recordStopRequested(list, object);
}

bool RecorderHandler::recorderAvailable() { return _recorder && _recorder->isAvailable(); }

bool RecorderHandler::isRecording()
{
    QMutexLocker map(&_mapLock);
    return !_activeRecordings.isEmpty();
}

bool RecorderHandler::stopActiveRecordings()
{
    QList<Scheduling*> timers;
    {
        QMutexLocker map(&_mapLock);
        if (_activeRecordings.isEmpty() || _schedulingMap.isEmpty())
            return true;
        for (Scheduling* key : _schedulingMap.uniqueKeys()) {
            if (_activeRecordings.contains(key->getTargetRecording()) && !timers.contains(key))
                timers.append(key);
        }
    }
    for (Scheduling* timer : timers)
        _recorder->cancelScheduling(timer);
    return true;
}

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
    QMutexLocker load(&_loadLock);
    {
        QMutexLocker map(&_mapLock);
        _schedulingMap.clear();
    }
    _pendingSchedulings.clear();
    _schedulings->clearList();
}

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

MediaObject* RecorderHandler::objectForScheduling(Scheduling* scheduling)
{
    {
        QMutexLocker map(&_mapLock);
        if (MediaObject* object = _schedulingMap.value(scheduling, nullptr))
            return object;
    }
    return serviceObjectOf(scheduling->getTargetService());
}

QList<MediaObject*> RecorderHandler::programObjectsOf(Scheduling* scheduling)
{
    QList<MediaObject*> objects;
    if (!_services)
        return objects;
    for (AvContent* program : targetPrograms(scheduling)) {
        for (MediaObject* object : _services->findOwningMediaObject(program)) {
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
    const QList<MediaObject*> objects = programObjectsOf(scheduling);
    for (MediaObject* object : objects) {
        {
            QMutexLocker map(&_mapLock);
            _schedulingMap.insert(scheduling, object);
        }
        if (auto* owner = qobject_cast<MediaList*>(object->getParent()))
            owner->setRecorded(object, true);
    }
    if (objects.isEmpty()) {
        QMutexLocker load(&_loadLock);
        if (!_pendingSchedulings.contains(scheduling))
            _pendingSchedulings.append(scheduling);
    }
}

void RecorderHandler::notifyRecordingActivating(Scheduling* scheduling, unsigned int, std::vector<Scheduling*>)
{
    if (!scheduling)
        return;
    if (MediaObject* object = objectForScheduling(scheduling))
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
    Recording* recording = scheduling->getTargetRecording();
    if (!recording)
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "-Scheduling is invalid.");
    MediaObject* serviceObject = serviceObjectOf(scheduling->getTargetService());
    MediaObject* object = nullptr;
    {
        QMutexLocker map(&_mapLock);
        object = _schedulingMap.value(scheduling, nullptr);
    }
    if (!object && serviceObject) {
        object = serviceObject;
        if (_services)
            _services->setRecorded(serviceObject, true);
    }
    if (object) {
        for (MediaObject* program : programObjectsOf(scheduling)) {
            if (auto* owner = qobject_cast<MediaList*>(program->getParent()))
                owner->setRecorded(program, true);
        }
        if (MediaList* owner = ownerOf(object))
            owner->setRecorded(object, true);
        if (recording) {
            QMutexLocker map(&_mapLock);
            _activeRecordings.insert(recording, object);
        }
    } else {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "-Recording not found!");
    }
    _notifier->output_recordingActive(serviceObject);
}

void RecorderHandler::notifyRecordingDeactive(Scheduling* scheduling)
{
    if (!scheduling)
        return;
    MediaObject* object = objectForScheduling(scheduling);
    if (!object) {
        const QList<MediaObject*> timers = _schedulings->findOwningMediaObject(scheduling);
        object = timers.value(0, nullptr);
    }
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "-Recording not found!");
    } else {
        if (auto* service = qobject_cast<MediaList*>(object)) {
            for (AvContent* program : targetPrograms(scheduling)) {
                if (MediaObject* programObject = service->getOwningMediaObject(program))
                    service->setRecorded(programObject, false);
            }
        }
        MediaList* owner = ownerOf(object);
        if (owner && !otherActiveRecordingOn(scheduling->getTargetService(), scheduling->getTargetRecording())) {
            owner->setRecorded(object, false);
            if (_services)
                _services->setRecorded(object, false);
        }
    }
    Recording* recording = scheduling->getTargetRecording();
    {
        QMutexLocker load(&_loadLock);
        // The recorder deletes the timer after this call.
        _pendingSchedulings.removeAll(scheduling);
        QMutexLocker map(&_mapLock);
        _schedulingMap.remove(scheduling);
        _activeRecordings.remove(recording);
    }
    if (object && recording)
        _notifier->output_recordingDeactivating(object);
}

void RecorderHandler::notifyDeviceFull(Scheduling* scheduling)
{
    if (!scheduling)
        return;
    if (MediaObject* object = objectForScheduling(scheduling))
        _notifier->output_deviceFull(object);
    else
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "-Recording not found!");
    notifyRecordingDeactive(scheduling);
}

void RecorderHandler::notifyPlaylistUpdated(Playlist* playlist, std::vector<Clip*>)
{
    if (!playlist)
        return;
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
        PlaylistGroup* group = playlist->hasTag("Recorded") ? _recordings : _schedulings;
        group->updateContent(playlist, &none, _index);
    }
    QMetaObject::invokeMethod(this, &RecorderHandler::ensureRefreshTimer, Qt::QueuedConnection);
}

void RecorderHandler::ensureRefreshTimer()
{
    if (!_refreshTimer.isActive())
        _refreshTimer.start();
}

void RecorderHandler::slot_serviceUpdated(MediaList*)
{
    QList<MediaObject*> activeServices;
    {
        QMutexLocker load(&_loadLock);
        for (Scheduling* timer : std::as_const(_pendingSchedulings)) {
            if (!timer->isActive())
                continue;
            if (MediaObject* service = serviceObjectOf(timer->getTargetService()))
                activeServices.append(service);
        }
    }
    for (MediaObject* service : activeServices) {
        _services->setRecorded(service, true);
        _notifier->output_recordingActive(service);
    }
}

void RecorderHandler::slot_containedListUpdated(MediaListGroup*, MediaList*)
{
    QMutexLocker load(&_loadLock);
    if (_pendingSchedulings.isEmpty())
        return;
    const QList<Scheduling*> pending = _pendingSchedulings;
    for (Scheduling* timer : pending) {
        auto* service = qobject_cast<MediaList*>(serviceObjectOf(timer->getTargetService()));
        if (!service)
            continue;
        QList<MediaObject*> found;
        for (AvContent* program : targetPrograms(timer)) {
            if (MediaObject* object = service->getOwningMediaObject(program))
                found.append(object);
        }
        if (found.isEmpty())
            continue;
        _pendingSchedulings.removeAll(timer);
        QMutexLocker map(&_mapLock);
        for (MediaObject* object : found)
            _schedulingMap.insert(timer, object);
    }
}
