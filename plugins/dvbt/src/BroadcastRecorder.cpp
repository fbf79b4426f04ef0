// The recorder's requests, its life and the recording engine's events.
#include "BroadcastRecorder.h"

#include <algorithm>
#include <cstring>

#include "BroadcastPluginImpl.h"
#include "BroadcastRecorderPlaylist.h"
#include "BroadcastRecording.h"
#include "BroadcastScheduling.h"
#include "CeClock.h"
#include "Program.h"
#include "ServiceImpl.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_time.h"
#include "velk_property.h"

// getLastError hands these strings out as they are, by way of _lastError. ERROR_RECORDING goes
// another way: recorderError and receiverLost pass it straight to the listeners and leave
// _lastError alone.
const char* const BroadcastRecorder::ERROR_INSUFFICIENT_DISK_SPACE = "recorder.error.insufficientdiskspace";
const char* const BroadcastRecorder::ERROR_TIMER_CONFLICT = "recorder.error.conflictingtimer";
const char* const BroadcastRecorder::ERROR_INVALID_RECORD_TIME = "recorder.error.invalidtime";
const char* const BroadcastRecorder::ERROR_INIT = "recorder.error.init";
const char* const BroadcastRecorder::ERROR_INTERNAL = "recorder.error.internal";
const char* const BroadcastRecorder::ERROR_RECORDING = "recorder.error.recording";

namespace {

// Alarm value given to the engine with both kinds of recording timer. A timeshift passes 0
// instead.
const int kAlarmSeconds = 30;
// Limit for the timer names passed to the engine, counted in bytes and without the terminating
// zero.
const size_t kMaxNameBytes = 254;

// Takes the text by value, so the caller's title or service name is left unchanged. A name of 300
// bytes comes back as its first 254, and one of 254 or fewer is returned as it came.
std::string cut(std::string text)
{
    if (text.size() > kMaxNameBytes)
        text.resize(kMaxNameBytes);
    return text;
}

// Event payloads are packed records at the record's +4.
template <typename Payload>
Payload payloadOf(const velk_event_data* event)
{
    // Copying the bytes out avoids reading a packed record through a pointer of the wrong
    // alignment. Payload has to be a plain, trivially copyable type. A pointer inside it, such as
    // the blockers of an activating event, still refers to the engine's memory, so it is for use
    // during the callback.
    Payload payload;
    std::memcpy(&payload, event->u.bytes, sizeof payload);
    return payload;
}

}

// ---- the engine's events ----

BroadcastRecorder::MwListener::MwListener(BroadcastRecorder* recorder)
    : _recorder(recorder)
{
    registerCallbacks();
}

BroadcastRecorder::MwListener::~MwListener()
{
    velk_handle handle = _recorder->_mwHandle;
    velk_callback_remove(handle, VELK_EVENT_RECORDER_TIMER_ACTIVATING, &callback_timer_activating, this);
    velk_callback_remove(handle, VELK_EVENT_RECORDER_TIMER_ACTIVE, &callback_timer_active, this);
    velk_callback_remove(handle, VELK_EVENT_RECORDER_TIMER_DEACTIVE, &callback_timer_deactive, this);
    velk_callback_remove(handle, VELK_EVENT_RECORDER_DEVICE_FULL, &callback_recorder_device_full, this);
    velk_callback_remove(handle, VELK_EVENT_RECORDER_ERROR, &callback_recorder_error, this);
}

void BroadcastRecorder::MwListener::registerCallbacks()
{
    velk_handle handle = _recorder->_mwHandle;
    velk_callback_add(handle, VELK_EVENT_RECORDER_TIMER_ACTIVATING, &callback_timer_activating, this);
    velk_callback_add(handle, VELK_EVENT_RECORDER_TIMER_ACTIVE, &callback_timer_active, this);
    velk_callback_add(handle, VELK_EVENT_RECORDER_TIMER_DEACTIVE, &callback_timer_deactive, this);
    velk_callback_add(handle, VELK_EVENT_RECORDER_DEVICE_FULL, &callback_recorder_device_full, this);
    velk_callback_add(handle, VELK_EVENT_RECORDER_ERROR, &callback_recorder_error, this);
}

// The engine calls plain functions, so the static callbacks get their listener back from the user
// pointer given at registration and pass the event to the recorder's handler of the same purpose.
// The handlers take the list lock themselves; nothing is locked here.
void BroadcastRecorder::MwListener::callback_timer_activating(velk_event_data* event, void* user)
{
    auto* self = static_cast<MwListener*>(user);
    if (event && self && self->_recorder)
        self->_recorder->timerActivating(event);
}

void BroadcastRecorder::MwListener::callback_timer_active(velk_event_data* event, void* user)
{
    auto* self = static_cast<MwListener*>(user);
    if (event && self && self->_recorder)
        self->_recorder->timerActive(event);
}

void BroadcastRecorder::MwListener::callback_timer_deactive(velk_event_data* event, void* user)
{
    auto* self = static_cast<MwListener*>(user);
    if (event && self && self->_recorder)
        self->_recorder->timerDeactive(event);
}

void BroadcastRecorder::MwListener::callback_recorder_device_full(velk_event_data* event, void* user)
{
    auto* self = static_cast<MwListener*>(user);
    if (event && self && self->_recorder)
        self->_recorder->deviceFull(event);
}

void BroadcastRecorder::MwListener::callback_recorder_error(velk_event_data* event, void* user)
{
    auto* self = static_cast<MwListener*>(user);
    if (event && self && self->_recorder)
        self->_recorder->recorderError(event);
}

// ---- life ----

BroadcastRecorder::BroadcastRecorder(Plugin* plugin)
    : Recorder(plugin)
    , _handle(nullptr)
    , _provider(nullptr)
    , _mwHandle(nullptr)
    , _favorites(nullptr)
    , _timeshift(nullptr)
    , _available(false)
    , _recordingPlaylistsBuilt(false)
    , _schedulingPlaylistsBuilt(false)
    , _active(false)
    , _created(false)
    , _playlistId(99000)
    , _recorded("Recorded", "Recorded")
    , _isActiveRecording("IsActiveRecording", "IsActiveRecording")
    , _mwListener(nullptr)
    , _markTimer(nullptr)
{
    // The timer is made before the recorder starts listening to the plug-in, because
    // notifyProgramUpdate, which the plug-in calls, starts it.
    _markTimer = new CeTimer;
    _markTimer->addTimerListener(this);
    _mwListener = new MwListener(this);
    if (plugin)
        plugin->addListener(this);
    // A failed creation leaves a recorder that exists but refuses work: _created stays false, so
    // init returns early and _available is not set, and activate fails on the null handle. The
    // owner learns of it through getLastError.
    if (velk_recorder_create(&_handle) == VELK_OK && _handle) {
        _created = true;
    } else {
        _handle = nullptr;
        _lastError = ERROR_INIT;
        ruda_debug_log("BroadcastRecorder: the recording engine could not be made");
    }
}

BroadcastRecorder::~BroadcastRecorder()
{
    // What can call into the recorder goes first: the plug-in's notifications, then the mark
    // timer, then the engine's callbacks. The lists and objects their handlers use are taken down
    // after that.
    if (_owner)
        _owner->removeListener(this);
    delete _markTimer;
    _markTimer = nullptr;
    // No event handler runs once the callbacks are gone.
    delete _mwListener;
    _mwListener = nullptr;
    CeMutexLocker lock(&_listLock);
    // The timeshift is not a member of _recordings, so the loop over that list below does not
    // cover it.
    delete _timeshift;
    _timeshift = nullptr;
    if (_handle)
        velk_recorder_close(_handle);
    _handle = nullptr;
    // Playlists refer to schedulings and recordings, so they are deleted before the objects they
    // hold.
    for (BroadcastRecorderPlaylist* playlist : _schedulingPlaylists)
        delete playlist;
    for (BroadcastRecorderPlaylist* playlist : _recordingPlaylists)
        delete playlist;
    for (Scheduling* scheduling : _schedulings)
        delete scheduling;
    for (Recording* recording : _recordings)
        delete recording;
}

bool BroadcastRecorder::isAvailable()
{
    return _available;
}

// First half of getting ready: the finished recordings can be listed as soon as the engine object
// exists, without a provider. The second half is activate, and readyForRequest asks for both. A
// repeated call changes nothing, since _available is already set.
void BroadcastRecorder::init()
{
    CeMutexLocker lock(&_listLock);
    if (!_created || _available)
        return;
    if (!_recordingPlaylistsBuilt) {
        loadRecordings();
        buildRecordingPlaylists();
    }
    _available = true;
    applyFavorites();
}

// Second half of getting ready, which binds the engine to a provider and brings in its timers. The
// recorder keeps the provider pointer for later requests and for deactivate, so the record has to
// outlive the active time. A call while active returns true and ignores its arguments.
bool BroadcastRecorder::activate(velk_handle handle, velk_provider* provider)
{
    CeMutexLocker lock(&_listLock);
    if (_active)
        return true;
    _mwHandle = handle;
    _provider = provider;
    if (!_handle || velk_recorder_activate(_handle, provider) != VELK_OK) {
        _lastError = ERROR_INIT;
        ruda_debug_log("BroadcastRecorder: the recording engine could not be activated");
        return false;
    }
    // The order matters: programmes can be linked only to schedulings that are loaded, and
    // checkImmediatelyStartingRecordings marks the linked programmes. _active is set last, so a
    // request is accepted only when the lists are complete.
    loadSchedulings();
    if (!_schedulingPlaylistsBuilt)
        buildSchedulingPlaylists();
    updateScheduledPrograms();
    checkImmediatelyStartingRecordings();
    applyFavorites();
    _active = true;
    return true;
}

// Undoes activate but not init: schedulings belong to the active provider and are deleted, while
// recordings and _available stay, so a later activate need not load the recordings again. If the
// engine refuses, the schedulings and _active stay as they are.
void BroadcastRecorder::deactivate()
{
    CeMutexLocker lock(&_listLock);
    // deleteRecording takes the list lock that is already held here, so that lock has to be
    // recursive. timeshift relies on the same when it calls endTimeshift.
    if (_timeshift)
        deleteRecording(_timeshift);
    if (!_handle || !_provider || velk_recorder_deactivate(_handle, _provider) != VELK_OK)
        return;
    // The playlists go before the schedulings they list, so that none is left holding a deleted
    // one.
    deleteSchedulingPlaylists();
    for (auto it = _schedulings.rbegin(); it != _schedulings.rend(); ++it)
        delete *it;
    _schedulings.clear();
    _active = false;
}

// ---- errors ----

void BroadcastRecorder::setLastError(int code)
{
    switch (code) {
    case VELK_ERROR_INSUFFICIENT_DISK_SPACE:
        _lastError = ERROR_INSUFFICIENT_DISK_SPACE;
        break;
    case VELK_ERROR_CONFLICTING_TIMER:
        _lastError = ERROR_TIMER_CONFLICT;
        break;
    case VELK_ERROR_INVALID_TIME:
        _lastError = ERROR_INVALID_RECORD_TIME;
        break;
    default:
        _lastError = ERROR_INIT;
        break;
    }
}

// Reading the error also clears it: a second call without a new failure in between returns an
// empty string.
std::string BroadcastRecorder::getLastError()
{
    std::string error = _lastError;
    _lastError.clear();
    return error;
}

// Gate for requests that need the engine and an active provider. It is called with the list lock
// held, so the answer stays true until the caller has finished, and it records ERROR_INIT when the
// answer is no.
bool BroadcastRecorder::readyForRequest()
{
    if (_available && _active && _provider && _handle)
        return true;
    _lastError = ERROR_INIT;
    return false;
}

std::time_t BroadcastRecorder::now()
{
    time_t now = 0;
    ruda_time_get_system_time(&now);
    return now;
}

// ---- requests ----

Scheduling* BroadcastRecorder::record(Program* program)
{
    CeMutexLocker lock(&_listLock);
    if (!readyForRequest() || !program)
        return nullptr;
    auto* service = static_cast<ServiceImpl*>(program->getService());
    if (!service)
        return nullptr;
    std::string name = cut(program->getTitle());
    std::time_t start = program->getStartTimeT();
    std::time_t end = program->getEndTimeT();
    // A programme without an end time gets one from its duration: a start of 1000 and a duration
    // of 600 give an end of 1600.
    if (end == 0)
        end = start + program->getDuration();
    std::time_t current = now();
    // What has to lie ahead is the end, not the start, so a programme already running can still be
    // recorded. At time 1000, one from 900 to 1100 is accepted, while one from 700 to 900 is
    // refused as an invalid time.
    if (!(end > current && (start > 0 || start > current))) {
        if (end < current)
            setLastError(VELK_ERROR_INVALID_TIME);
        else
            _lastError = ERROR_INTERNAL;
        return nullptr;
    }
    velk_esg_object* object = nullptr;
    int code = velk_recorder_add_timer(_handle, _provider->type, service->getDataPtr(), VELK_TIMER_RECORDING,
                                       static_cast<int>(start), static_cast<int>(end), kAlarmSeconds, name.c_str(),
                                       &object);
    // Success without an object is treated as a failure too, reported as the general VELK_ERROR,
    // because the scheduling is built from that object. Programme and tags are touched only after
    // this test, so a refused timer leaves no marks.
    if (code != VELK_OK || !object) {
        ruda_mem_free(object);
        setLastError(code != VELK_OK ? code : VELK_ERROR);
        return nullptr;
    }
    program->setScheduledForRecording(true);
    program->addTag(_recorded);
    auto* scheduling = new BroadcastScheduling(object, _owner);
    // The engine's object belongs to the caller and goes back once the scheduling is built. The
    // scheduling therefore must not keep the pointer.
    ruda_mem_free(object);
    scheduling->fillMetadata();
    scheduling->setTargetService(service);
    // The link to the programme is what getSchedulingForProgram searches and what the end of the
    // timer uses to take the marks off again. It is made before addScheduling, so the playlists
    // get a complete scheduling.
    scheduling->addTargetProgram(program);
    addScheduling(scheduling);
    return scheduling;
}

// Records a time span on a service instead of a programme. The times go to the engine unchecked,
// and a refusal comes back as its code, which setLastError translates.
Scheduling* BroadcastRecorder::record(Service* service, int start, int end)
{
    CeMutexLocker lock(&_listLock);
    if (!readyForRequest() || !service)
        return nullptr;
    std::string name = cut(service->getName());
    velk_esg_object* object = nullptr;
    int code = velk_recorder_add_timer(_handle, _provider->type, static_cast<ServiceImpl*>(service)->getDataPtr(),
                                       VELK_TIMER_RECORDING, start, end, kAlarmSeconds, name.c_str(), &object);
    if (code != VELK_OK || !object) {
        ruda_mem_free(object);
        setLastError(code != VELK_OK ? code : VELK_ERROR);
        return nullptr;
    }
    service->addTag(_recorded);
    auto* scheduling = new BroadcastScheduling(object, _owner);
    ruda_mem_free(object);
    scheduling->fillMetadata();
    scheduling->setTargetService(service);
    for (Program* program : service->getPrograms(false)) {
        std::time_t ps = program->getStartTimeT();
        std::time_t pe = program->getEndTimeT();
        // The break relies on the programmes coming in order of their start: once one starts after
        // the end, the later ones do too.
        if (ps > end)
            break;
        // Marks a programme that overlaps the span, even in part. For a span of 100 to 200, 50 to
        // 120 contains its start, 180 to 260 contains its end and 120 to 180 lies inside.
        // Programmes that merely touch it, 0 to 100 or 200 to 260, stay unmarked.
        bool covered = (ps <= start && start < pe) || (ps < end && end <= pe) || (start <= ps && pe <= end);
        if (covered) {
            program->setScheduledForRecording(true);
            program->addTag(_recorded);
        }
    }
    addScheduling(scheduling);
    return scheduling;
}

// Takes ownership: from here on the scheduling lives in _schedulings until it is cancelled, ends
// or is dropped by deactivate. The list is sorted before the playlists are updated. The caller
// holds the list lock.
void BroadcastRecorder::addScheduling(BroadcastScheduling* scheduling)
{
    if (std::find(_schedulings.begin(), _schedulings.end(), scheduling) == _schedulings.end())
        _schedulings.push_back(scheduling);
    sortSchedulings();
    updatePlaylists(static_cast<Scheduling*>(scheduling));
}

// Starts buffering a service. The result is kept in _timeshift and not in _recordings, so it does
// not show up in getRecorded. It remains the recorder's object, and callers end it through
// endTimeshift.
Recording* BroadcastRecorder::timeshift(Service* service, int seconds)
{
    CeMutexLocker lock(&_listLock);
    if (!readyForRequest() || !service)
        return nullptr;
    // One timeshift exists at a time, so a running one is ended before the next timer is asked
    // for. The pointer an earlier caller got is dead after that.
    if (_timeshift)
        endTimeshift(_timeshift);
    // A positive length becomes an absolute end: 3600 seconds asked for at time 1000000 give
    // 1003600. Zero and negative values are handed to the engine unchanged.
    int end = seconds > 0 ? static_cast<int>(now()) + seconds : seconds;
    velk_esg_object* object = nullptr;
    std::string name = cut(service->getName());
    int code = velk_recorder_add_timer(_handle, _provider->type, static_cast<ServiceImpl*>(service)->getDataPtr(),
                                       VELK_TIMER_TIMESHIFT, 0, end, 0, name.c_str(), &object);
    if (code != VELK_OK || !object) {
        ruda_mem_free(object);
        setLastError(code != VELK_OK ? code : VELK_ERROR);
        return nullptr;
    }
    auto* recording = new BroadcastRecording(object, _owner);
    ruda_mem_free(object);
    recording->fillMetadata();
    recording->setTargetService(service);
    _timeshift = recording;
    return recording;
}

// Takes the list lock as well, since engine calls are serialised under it.
bool BroadcastRecorder::endTimeshift(Recording* recording)
{
    CeMutexLocker lock(&_listLock);
    if (!_available || !_active || !_provider || !_handle) {
        _lastError = ERROR_INIT;
        return false;
    }
    if (!recording) {
        _lastError = ERROR_INTERNAL;
        return false;
    }
    if (recording == _timeshift)
        _timeshift = nullptr;
    auto* own = static_cast<BroadcastRecording*>(recording);
    if (velk_recorder_remove_recording(_handle, own->getHandle()) != VELK_OK)
        return false;
    // On success the object is gone, and the caller must drop its pointer as well.
    delete own;
    return true;
}

bool BroadcastRecorder::cancelScheduling(Scheduling* scheduling)
{
    CeMutexLocker lock(&_listLock);
    // The recorder's events end and delete schedulings under the same lock:
    // one that is no longer listed may be gone, and is not touched.
    if (!scheduling || !_handle ||
        std::find(_schedulings.begin(), _schedulings.end(), scheduling) == _schedulings.end())
        return false;
    for (AvContent* target : *scheduling->getTargetPrograms()) {
        // Targets are general AvContent, so the type is tested before the cast to Program.
        if (target->getAvType() == AvContent::AV_TYPE_PROGRAM) {
            static_cast<Program*>(target)->setScheduledForRecording(false);
            target->removeTag(_recorded);
            target->removeTag(_isActiveRecording);
        }
    }
    auto* own = static_cast<BroadcastScheduling*>(scheduling);
    if (velk_recorder_remove_timer(_handle, own->getHandle()) != VELK_OK)
        return false;
    // Taken out of the list before the playable status is worked out again, so the cancelled timer
    // can't count as the active one.
    _schedulings.erase(std::remove(_schedulings.begin(), _schedulings.end(), scheduling), _schedulings.end());
    sortSchedulings();
    BroadcastPluginImpl* plugin = BroadcastPluginImpl::getInstance();
    plugin->setPlayableStatus(nullptr);
    for (Scheduling* other : _schedulings) {
        if (!other->isActive()) {
            other->removeTag(_isActiveRecording);
            continue;
        }
        other->addTag(_isActiveRecording);
        if (other->getTargetService())
            plugin->setPlayableStatus(static_cast<Service*>(other->getTargetService()));
        break;
    }
    // Cancelling ends the timer, not what it has captured: the recording stays listed, gets fresh
    // metadata and loses its active state.
    if (Recording* recording = scheduling->getTargetRecording()) {
        recording->fillMetadata();
        recording->setActive(false);
        recording->removeTag(_isActiveRecording);
    }
    // The notice and the playlist removal both still use the scheduling, so the delete comes last.
    sendNotifyRecordingDeactive(scheduling);
    removeScheduling(scheduling);
    delete scheduling;
    return true;
}

// Removes a recording from the engine, the lists and memory. It needs init but not an active
// provider, so old recordings can be deleted while no provider is active. After a true result the
// pointer is invalid.
bool BroadcastRecorder::deleteRecording(Recording* recording)
{
    if (!_available) {
        _lastError = ERROR_INIT;
        return false;
    }
    if (!recording) {
        _lastError = ERROR_INTERNAL;
        return false;
    }
    CeMutexLocker lock(&_listLock);
    // A recording still being written is refused. Its scheduling has to end or be cancelled first,
    // which clears the active state.
    if (recording->isActive() || !_handle)
        return false;
    if (recording == _timeshift)
        _timeshift = nullptr;
    if (recording->isFavorite())
        recording->setFavorite(false, 0);
    auto* own = static_cast<BroadcastRecording*>(recording);
    if (velk_recorder_remove_recording(_handle, own->getHandle()) != VELK_OK)
        return false;
    // Lists and playlists let go of the recording before it is deleted. For a timeshift the erase
    // finds nothing, since it was not in _recordings.
    _recordings.erase(std::remove(_recordings.begin(), _recordings.end(), recording), _recordings.end());
    removeRecordingFromPlaylists(recording);
    delete own;
    return true;
}

// ---- getters ----

Scheduling* BroadcastRecorder::getSchedulingForProgram(Program* program)
{
    if (!program)
        return nullptr;
    CeMutexLocker lock(&_listLock);
    Scheduling* found = nullptr;
    for (Scheduling* scheduling : _schedulings) {
        std::vector<AvContent*>* targets = scheduling->getTargetPrograms();
        if (std::find(targets->begin(), targets->end(), program) != targets->end())
            found = scheduling;
    }
    return found;
}

std::vector<Playlist*> BroadcastRecorder::getPlaylists()
{
    CeMutexLocker lock(&_listLock);
    return _playlists;
}

std::vector<Playlist*> BroadcastRecorder::getRecordings()
{
    CeMutexLocker lock(&_listLock);
    return std::vector<Playlist*>(_recordingPlaylists.begin(), _recordingPlaylists.end());
}

std::vector<Playlist*> BroadcastRecorder::getSchedulings()
{
    CeMutexLocker lock(&_listLock);
    return std::vector<Playlist*>(_schedulingPlaylists.begin(), _schedulingPlaylists.end());
}

std::vector<Recording*> BroadcastRecorder::getRecorded()
{
    CeMutexLocker lock(&_listLock);
    return _recordings;
}

// The vector is a copy, but the schedulings in it stay the recorder's. A timer event can delete
// one after the lock is released, so a kept pointer should be used only while the scheduling is
// known to be listed.
std::vector<Scheduling*> BroadcastRecorder::getScheduled()
{
    CeMutexLocker lock(&_listLock);
    return _schedulings;
}

std::vector<Scheduling*> BroadcastRecorder::getConflicting(Program*)
{
    return {};
}

// The engine returns the path in memory the caller has to free, so it is copied into the string
// first. A failed query gives an empty string.
std::string BroadcastRecorder::getRecordingDirectory()
{
    char* text = nullptr;
    std::string directory;
    if (velk_property_get(_mwHandle, VELK_PROPERTY_RECORDINGS_PATH, &text) == VELK_OK && text)
        directory = text;
    ruda_mem_free(text);
    return directory;
}

bool BroadcastRecorder::setRecordingDirectory(std::string directory)
{
    return velk_property_set(_mwHandle, VELK_PROPERTY_RECORDINGS_PATH, directory.c_str()) == VELK_OK;
}

// ---- lists ----

bool BroadcastRecorder::sortSchedulingsByTime(Scheduling* a, Scheduling* b)
{
    return a->getStartTimeT() > b->getStartTimeT();
}

void BroadcastRecorder::sortSchedulings()
{
    // The stable sort keeps schedulings with the same start in their present order, so repeated
    // sorting does not shuffle them.
    std::stable_sort(_schedulings.begin(), _schedulings.end(), sortSchedulingsByTime);
}

// Looks a timer up by the engine's id and gives null for one that has ended. The caller holds the
// list lock. The cast requires that whatever enters _schedulings is a BroadcastScheduling.
BroadcastScheduling* BroadcastRecorder::findScheduling(unsigned int id)
{
    for (Scheduling* scheduling : _schedulings) {
        if (scheduling->getContentId() == id)
            return static_cast<BroadcastScheduling*>(scheduling);
    }
    return nullptr;
}

BroadcastRecording* BroadcastRecorder::findRecording(unsigned int id)
{
    for (Recording* recording : _recordings) {
        if (recording->getContentId() == id)
            return static_cast<BroadcastRecording*>(recording);
    }
    return nullptr;
}

// Asks the engine which recording belongs to a timer. The returned object is the caller's to free;
// null means that there is none or that the query failed.
velk_esg_object* BroadcastRecorder::recordingOf(BroadcastScheduling* scheduling)
{
    velk_esg_object* object = nullptr;
    if (!_handle || velk_recorder_get_recording(_handle, scheduling->getHandle(), &object) != VELK_OK) {
        ruda_mem_free(object);
        return nullptr;
    }
    return object;
}

// Works the playable status out from scratch: null first, then the service of the first active
// scheduling that has one. As the list has the latest start first, of two active timers started at
// 100 and 200 the one from 200 decides. The caller must have set the active flags and the list
// beforehand.
void BroadcastRecorder::updatePlayability()
{
    BroadcastPluginImpl* plugin = BroadcastPluginImpl::getInstance();
    plugin->setPlayableStatus(nullptr);
    for (Scheduling* scheduling : _schedulings) {
        if (scheduling->isActive() && scheduling->getTargetService()) {
            plugin->setPlayableStatus(static_cast<Service*>(scheduling->getTargetService()));
            break;
        }
    }
}

void BroadcastRecorder::loadRecordings()
{
    velk_esg_object* objects = nullptr;
    int count = 0;
    if (!_handle || velk_recorder_list_recordings(_handle, &objects, &count) != VELK_OK || !objects) {
        ruda_mem_free(objects);
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Ids already known are skipped, so loading again adds no second object for the same
        // recording.
        if (findRecording(objects[i].id))
            continue;
        auto* recording = new BroadcastRecording(&objects[i], _owner);
        recording->fillMetadata();
        _recordings.push_back(recording);
    }
    // The list is one block, freed once as a whole, so the recordings made from its elements must
    // not keep pointers into it.
    ruda_mem_free(objects);
}

void BroadcastRecorder::loadSchedulings()
{
    velk_esg_object* objects = nullptr;
    int count = 0;
    if (!_handle || velk_recorder_list_timers(_handle, &objects, &count) != VELK_OK || !objects) {
        ruda_mem_free(objects);
        return;
    }
    BroadcastPluginImpl* plugin = BroadcastPluginImpl::getInstance();
    for (int i = 0; i < count; ++i) {
        if (findScheduling(objects[i].id))
            continue;
        auto* scheduling = new BroadcastScheduling(&objects[i], _owner);
        scheduling->fillMetadata();
        std::string serviceName = BroadcastPluginImpl::getStringAttribute(&objects[i], VELK_ATTRIBUTE_SERVICE_NAME);
        // The timer carries its service by name. If the plug-in does not know that name, the
        // scheduling is still listed, but without a target service, and the steps that link
        // programmes or set the playable status pass over it.
        if (Service* service = plugin->getService(serviceName)) {
            scheduling->setTargetService(service);
            scheduling->setTargetServiceName(serviceName);
        }
        _schedulings.push_back(scheduling);
    }
    sortSchedulings();
    ruda_mem_free(objects);
}

void BroadcastRecorder::updateFavoritePlaylist(Playlist* playlist)
{
    if (!playlist)
        return;
    // Remembered even before init has run: init calls applyFavorites itself and fills the playlist
    // then.
    _favorites = playlist;
    if (!_available) {
        _lastError = ERROR_INIT;
        return;
    }
    CeMutexLocker lock(&_listLock);
    applyFavorites();
}

void BroadcastRecorder::applyFavorites()
{
    if (!_favorites)
        return;
    for (Recording* recording : _recordings) {
        if (recording->isFavorite())
            _favorites->addClip(recording);
    }
}

// ---- programmes of schedulings ----

void BroadcastRecorder::setIfScheduled(const std::vector<Program*>& programs, Scheduling* scheduling)
{
    std::time_t start = scheduling->getStartTimeT();
    std::time_t end = scheduling->getEndTimeT();
    bool any = false;
    for (Program* program : programs) {
        std::time_t ps = program->getStartTimeT();
        std::time_t pe = program->getEndTimeT();
        if (ps >= start && ps <= end && pe >= start && pe <= end) {
            program->setScheduledForRecording(true);
            scheduling->addTargetProgram(program);
            program->addTag(_recorded);
            any = true;
        }
    }
    // One notice per scheduling, however many programmes matched, and none when nothing did.
    if (any)
        sendNotifyScheduledRecordingUpdated(scheduling);
}

void BroadcastRecorder::updateScheduledPrograms()
{
    for (Scheduling* scheduling : _schedulings) {
        if (auto* service = static_cast<Service*>(scheduling->getTargetService()))
            setIfScheduled(service->getPrograms(false), scheduling);
    }
}

// Called by the plug-in when a service's programmes change. It just notes the service and leaves
// the linking to timerExpired, so the list lock is not taken inside the plug-in's call. Names are
// kept rather than pointers, since a service might be gone when the timer fires, and a name
// already waiting is not added twice.
void BroadcastRecorder::notifyProgramUpdate(Plugin*, Service* service, std::vector<Program*>*)
{
    if (!service)
        return;
    std::string name = service->getName();
    {
        CeMutexLocker lock(&_pendingMarksLock);
        if (std::find(_pendingMarks.begin(), _pendingMarks.end(), name) == _pendingMarks.end())
            _pendingMarks.push_back(name);
    }
    if (_markTimer)
        _markTimer->addTimeout(CeClock::now() + 1, nullptr);
}

// Does the linking that notifyProgramUpdate put off. Swapping the names out empties the queue in
// one step, and updates that arrive during the work wait for the next expiry. If several timeouts
// were set for one batch, the first takes the names and the others return at once.
void BroadcastRecorder::timerExpired(CeTimer*, void*)
{
    std::vector<std::string> names;
    {
        CeMutexLocker lock(&_pendingMarksLock);
        names.swap(_pendingMarks);
    }
    if (names.empty())
        return;
    CeMutexLocker lock(&_listLock);
    for (Scheduling* scheduling : _schedulings) {
        auto* target = static_cast<Service*>(scheduling->getTargetService());
        // A scheduling that already has programmes is left alone, so a programme isn't linked a
        // second time with each update.
        if (!target || !scheduling->getTargetPrograms()->empty())
            continue;
        if (std::find(names.begin(), names.end(), target->getName()) != names.end())
            setIfScheduled(target->getPrograms(false), scheduling);
    }
}

// Catches timers that are already due when the provider is activated, so they are shown as active
// without waiting for an event. Both limits count: with a time of 1000, schedulings from 1000 to
// 1600 and from 400 to 1000 are both treated as running.
void BroadcastRecorder::checkImmediatelyStartingRecordings()
{
    std::time_t current = now();
    BroadcastPluginImpl* plugin = BroadcastPluginImpl::getInstance();
    for (Scheduling* scheduling : _schedulings) {
        if (!scheduling->getTargetService() || scheduling->getStartTimeT() > current ||
            current > scheduling->getEndTimeT())
            continue;
        plugin->setPlayableStatus(static_cast<Service*>(scheduling->getTargetService()));
        scheduling->setActive(true);
        for (AvContent* target : *scheduling->getTargetPrograms()) {
            if (target->getAvType() == AvContent::AV_TYPE_PROGRAM)
                static_cast<Program*>(target)->setScheduledForRecording(true);
        }
        // Here a recording is only looked up, whereas timerActive also creates one. It is attached
        // before the notice, so listeners can reach it from the scheduling.
        if (velk_esg_object* object = recordingOf(static_cast<BroadcastScheduling*>(scheduling))) {
            if (BroadcastRecording* recording = findRecording(object->id))
                scheduling->setTargetRecording(recording);
            ruda_mem_free(object);
        }
        sendNotifyRecordingActive(scheduling);
    }
}

// ---- timer events ----

void BroadcastRecorder::timerActivating(const velk_event_data* event)
{
    auto payload = payloadOf<velk_recorder_event_activating>(event);
    CeMutexLocker lock(&_listLock);
    Scheduling* scheduling = findScheduling(payload.timer);
    std::vector<Scheduling*> conflicts;
    // A null array counts as no blockers, and ids that are no longer listed are dropped: three
    // blockers with one unknown give two conflicts.
    for (int i = 0; payload.blockers && i < payload.count; ++i) {
        if (Scheduling* blocker = findScheduling(payload.blockers[i]))
            conflicts.push_back(blocker);
    }
    sendNotifyRecordingActivating(scheduling, static_cast<unsigned>(payload.alarm), conflicts);
}

// Moves a scheduling into its active state. The recording is found or made first, then the flags
// and tags are set, then the playable status is worked out, and the listeners hear last, when all
// of this can be read.
void BroadcastRecorder::timerActive(const velk_event_data* event)
{
    auto payload = payloadOf<velk_recorder_event_timer>(event);
    CeMutexLocker lock(&_listLock);
    BroadcastScheduling* scheduling = findScheduling(payload.timer);
    if (!scheduling)
        return;
    BroadcastRecording* recording = nullptr;
    if (velk_esg_object* object = recordingOf(scheduling)) {
        recording = findRecording(object->id);
        // The first time the engine names this recording it is added to _recordings. If it is
        // known already, the same object is used again, which keeps ids unique in the list.
        if (!recording) {
            recording = new BroadcastRecording(object, _owner);
            recording->fillMetadata();
            _recordings.push_back(recording);
        }
        ruda_mem_free(object);
    }
    if (recording) {
        // The recording takes over the planned times, but only those that are set, so an empty or
        // zero value does not overwrite what the metadata supplied.
        if (!scheduling->getStartTime().empty())
            recording->setStartTime(scheduling->getStartTime());
        if (scheduling->getStartTimeT() > 0)
            recording->setStartTimeT(scheduling->getStartTimeT());
        if (scheduling->getEndTimeT() > 0)
            recording->setEndTimeT(scheduling->getEndTimeT());
        if (!scheduling->getEndTime().empty())
            recording->setEndTime(scheduling->getEndTime());
        recording->addTag(_isActiveRecording);
        recording->setActive(true);
    }
    scheduling->setTargetRecording(recording);
    scheduling->setActive(true);
    scheduling->addTag(_isActiveRecording);
    updatePlayability();
    for (AvContent* target : *scheduling->getTargetPrograms()) {
        if (target->getAvType() == AvContent::AV_TYPE_PROGRAM)
            static_cast<Program*>(target)->setScheduledForRecording(true);
        target->addTag(_recorded);
        target->addTag(_isActiveRecording);
    }
    // A timer can become active without a recording; then there is nothing to put into the
    // playlists, and the scheduling is announced with a null target recording. The cast picks the
    // overload for recordings.
    if (recording)
        updatePlaylists(static_cast<Recording*>(recording));
    sendNotifyRecordingActive(scheduling);
}

// Normal end of a timer. An id that is not listed is ignored, which covers timers that
// cancelScheduling or deviceFull has already removed. The recording itself stays in _recordings.
void BroadcastRecorder::timerDeactive(const velk_event_data* event)
{
    auto payload = payloadOf<velk_recorder_event_timer>(event);
    CeMutexLocker lock(&_listLock);
    BroadcastScheduling* scheduling = findScheduling(payload.timer);
    if (!scheduling)
        return;
    for (AvContent* target : *scheduling->getTargetPrograms()) {
        if (target->getAvType() == AvContent::AV_TYPE_PROGRAM)
            static_cast<Program*>(target)->setScheduledForRecording(false);
        target->removeTag(_recorded);
        target->removeTag(_isActiveRecording);
    }
    // The engine is asked for the recording while the scheduling and its handle still exist.
    if (velk_esg_object* object = recordingOf(scheduling)) {
        if (BroadcastRecording* recording = findRecording(object->id)) {
            recording->setActive(false);
            recording->removeTag(_isActiveRecording);
        }
        ruda_mem_free(object);
    }
    _schedulings.erase(std::remove(_schedulings.begin(), _schedulings.end(), scheduling), _schedulings.end());
    sortSchedulings();
    sendNotifyRecordingDeactive(scheduling);
    handleSchedulingEnd(scheduling);
    // The notice and handleSchedulingEnd were still using the scheduling, so it is deleted after
    // both.
    delete scheduling;
}

// The engine reports a full disk before it ends the timer (event 28), so the
// scheduling still exists here; event 28 then finds none and is ignored.
void BroadcastRecorder::deviceFull(const velk_event_data* event)
{
    auto payload = payloadOf<velk_recorder_event_timer>(event);
    CeMutexLocker lock(&_listLock);
    BroadcastScheduling* scheduling = findScheduling(payload.timer);
    if (!scheduling)
        return;
    // This removal is what makes the later end event find nothing, so the scheduling is not ended
    // or deleted twice.
    _schedulings.erase(std::remove(_schedulings.begin(), _schedulings.end(), scheduling), _schedulings.end());
    if (Recording* recording = scheduling->getTargetRecording()) {
        recording->setActive(false);
        recording->removeTag(_isActiveRecording);
    }
    // Only the active tag is taken off here; handleSchedulingEnd clears the scheduled mark and the
    // recorded tag.
    for (AvContent* target : *scheduling->getTargetPrograms())
        target->removeTag(_isActiveRecording);
    handleSchedulingEnd(scheduling);
    sendNotifyDeviceFull(scheduling);
    delete scheduling;
}

// Comes after the timer's end (event 28): the recording, when the capture
// made one, is what the listeners get.
void BroadcastRecorder::recorderError(const velk_event_data* event)
{
    auto payload = payloadOf<velk_recorder_event_error>(event);
    ruda_debug_log("BroadcastRecorder: the recording of timer %u failed (code %d)", payload.timer, payload.code);
    CeMutexLocker lock(&_listLock);
    BroadcastRecording* recording = findRecording(payload.timer);
    if (recording) {
        recording->setActive(false);
        recording->removeTag(_isActiveRecording);
        recording->fillMetadata();
    }
    // The listeners are told even if no recording was found, and then get a null recording with
    // the error.
    sendNotifyRecordingError(recording, ERROR_RECORDING);
}

// The timers run on to their end (a stick plugged in again feeds them), but
// what they record has a gap, which the listeners hear of now.
void BroadcastRecorder::receiverLost()
{
    CeMutexLocker lock(&_listLock);
    for (Scheduling* scheduling : _schedulings) {
        // Waiting timers have lost nothing yet, so just the active ones are reported. Their state
        // is left alone, so timerDeactive can end them in the usual way.
        if (!scheduling->isActive())
            continue;
        ruda_debug_log("BroadcastRecorder: the receiver went away while timer %u recorded", scheduling->getContentId());
        sendNotifyRecordingError(scheduling->getTargetRecording(), ERROR_RECORDING);
    }
}

// Shared last steps of timerDeactive and deviceFull. The caller holds the list lock, has already
// taken the scheduling out of _schedulings and deletes it afterwards; this method does neither.
void BroadcastRecorder::handleSchedulingEnd(BroadcastScheduling* scheduling)
{
    scheduling->setActive(false);
    sortSchedulings();
    for (AvContent* target : *scheduling->getTargetPrograms()) {
        if (target->getAvType() == AvContent::AV_TYPE_PROGRAM)
            static_cast<Program*>(target)->setScheduledForRecording(false);
        target->removeTag(_recorded);
    }
    // Runs after the scheduling was made inactive and left the list, so the status now follows
    // another active timer, or stays null if there is none.
    updatePlayability();
    if (Recording* recording = scheduling->getTargetRecording())
        recording->fillMetadata();
    removeScheduling(scheduling);
}
