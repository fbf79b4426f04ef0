// Programme updates: the refresh pass that makes programme objects for new
// events, the spaced programme-update notifications, and the watches of the
// programme-change notifier.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "BroadcastPluginImpl.h"
#include "CeClock.h"
#include "CeRecommendationUpdater.h"
#include "ContentEngine.h"
#include "ProgramChangedNotifier.h"
#include "ProgramImpl.h"
#include "ServiceImpl.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "velk_esg.h"

BroadcastPluginImpl::ProgramUpdater::~ProgramUpdater()
{
    stopAndWait();
}

// A request while a pass runs is not dropped: that pass may have read the
// changed service already, so one more pass follows it. The state lock keeps
// the busy and again flags in step with the pass's end; the thread lock
// keeps joins and starts of the one thread handle apart, and is never taken
// by the pass itself.
void BroadcastPluginImpl::ProgramUpdater::requestPass()
{
    {
        CeMutexLocker lock(&_stateLock);
        if (!_enabled)
            return;
        if (_busy) {
            _again = true;
            return;
        }
        _busy = true;
        _again = false;
    }
    CeMutexLocker lock(&_threadLock);
    join(); // the previous pass's thread has left its loop
    start();
}

void BroadcastPluginImpl::ProgramUpdater::setEnabled(bool enabled)
{
    CeMutexLocker lock(&_stateLock);
    _enabled = enabled;
}

void BroadcastPluginImpl::ProgramUpdater::stopAndWait()
{
    setEnabled(false);
    CeMutexLocker lock(&_threadLock);
    join();
}

// The updater's thread.
void BroadcastPluginImpl::ProgramUpdater::run(void*)
{
    for (;;) {
        if (_enabled && !_owner->isClosing())
            _owner->updatePrograms();
        CeMutexLocker lock(&_stateLock);
        if (!_again || !_enabled) {
            _busy = false;
            return;
        }
        _again = false;
    }
}

void BroadcastPluginImpl::updateProgramList()
{
    _programUpdater->requestPass();
}

// Only the services whose events version moved since they were last read
// are read (every one when the provider keeps no versions), and the times,
// texts and ratings of their events come in one statement before the
// programmes are made.
void BroadcastPluginImpl::updatePrograms()
{
    // The recommendation counter starts after the lock is let go: starting
    // it waits for its earlier worker, which may wait for this lock.
    std::vector<Program*> fresh;
    updateChangedPrograms(&fresh);
    if (fresh.empty() || !_recommendationUpdater->Start())
        return;
    // Only the programmes a channel search meanwhile left in place.
    CeMutexLocker lock(&_listLock);
    std::unordered_set<Program*> live;
    for (const auto& entry : _programMap)
        live.insert(entry.second);
    std::vector<AvContent*> counted;
    for (Program* program : fresh) {
        if (live.count(program))
            counted.push_back(program);
    }
    if (!counted.empty())
        _recommendationUpdater->updateContentRecommendations(counted, nullptr);
}

void BroadcastPluginImpl::updateChangedPrograms(std::vector<Program*>* fresh)
{
    CeMutexLocker lock(&_listLock);
    std::vector<velk_esg_object> objects;
    objects.reserve(_services.size());
    for (Service* service : _services)
        objects.push_back(*static_cast<ServiceImpl*>(service)->getDataPtr());
    std::vector<uint32_t> versions(objects.size());
    const bool versioned = !objects.empty() && velk_program_events_versions_get(objects.data(),
                                                                               static_cast<int>(objects.size()),
                                                                               versions.data()) == VELK_OK;
    std::vector<size_t> changed;
    std::vector<velk_esg_object> changedObjects;
    for (size_t i = 0; i < _services.size(); ++i) {
        auto known = _eventsVersions.find(static_cast<ServiceImpl*>(_services[i]));
        if (versioned && known != _eventsVersions.end() && known->second == versions[i])
            continue;
        changed.push_back(i);
        if (std::none_of(changedObjects.begin(), changedObjects.end(),
                         [&](const velk_esg_object& o) { return o.id == objects[i].id; }))
            changedObjects.push_back(objects[i]);
    }
    if (changed.empty())
        return;
    velk_esg_object* primed = nullptr;
    int primedCount = 0;
    if (velk_program_events_window_get(changedObjects.data(), static_cast<int>(changedObjects.size()), 0,
                                       std::numeric_limits<int>::max(), &primed, nullptr, &primedCount) == VELK_OK)
        ruda_mem_free(primed);
    for (size_t i : changed) {
        if (!_programUpdater->isEnabled())
            break;
        auto* service = static_cast<ServiceImpl*>(_services[i]);
        if (updateProgramList(service, fresh) && versioned)
            _eventsVersions[service] = versions[i];
    }
}

// The updater's thread, list lock held. The programmes made are added to
// fresh.
bool BroadcastPluginImpl::updateProgramList(ServiceImpl* service, std::vector<Program*>* fresh)
{
    PluginState state = getState();
    if (state == PLUGIN_OFFLINE || state == PLUGIN_FAILED)
        return false;
    velk_esg_object* events = nullptr;
    int count = 0;
    int result = velk_program_events_get(service->getDataPtr(), &events, &count);
    if (result == VELK_ERROR_NO_ITEMS)
        return true;
    if (result != VELK_OK) {
        ruda_debug_log("RUDA_ASSERT failed! %s", "velk_program_events_get Failed in BroadcastPluginImpl");
        return false;
    }
    std::vector<Program*> made;
    for (int i = 0; i < count; ++i) {
        const velk_esg_object& event = events[i];
        auto known = _programMap.find(static_cast<int>(event.id));
        if (known == _programMap.end() || !known->second) {
            auto* program = new ProgramImpl(event, service, this);
            program->getTitle();
            program->getDescription();
            program->getStartTime();
            program->getStartTimeT();
            program->getEndTime();
            program->getEndTimeT();
            program->getParentalRating();
            service->addProgram(program);
            made.push_back(program);
            _programMap[static_cast<int>(event.id)] = program;
        }
        if (!_programUpdater->isEnabled()) {
            ruda_mem_free(events);
            return false;
        }
    }
    ruda_mem_free(events);
    if (made.empty())
        return true;
    service->update();
    notifyProgramUpdate(this, service, &made);
    _programChangedNotifier->update(service);
    // Stored reminders of programmes that only now arrived (after a start or
    // a channel search).
    ContentEngine::getInstance()->updateReminders(this);
    fresh->insert(fresh->end(), made.begin(), made.end());
    return true;
}

// Spaced one interval apart; a deadline that fell into the past during a
// quiet spell would be dropped by the timer and its entry never sent, so
// none is set earlier than the next second. A service already queued stays
// queued once, and its entry takes the new programmes too: at activation the
// refresh pass finds the programmes while the first entries wait.
void BroadcastPluginImpl::notifyProgramUpdate(Plugin*, Service* service, std::vector<Program*>* programs)
{
    if (!service)
        return;
    CeMutexLocker lock(&_pendingLock);
    auto queued = std::find_if(_pendingUpdates.begin(), _pendingUpdates.end(),
                               [service](UpdateData* entry) { return entry->service == service; });
    if (queued != _pendingUpdates.end()) {
        std::vector<Program*>& listed = (*queued)->programs;
        for (Program* program : programs ? *programs : std::vector<Program*>()) {
            if (std::find(listed.begin(), listed.end(), program) == listed.end())
                listed.push_back(program);
        }
        return;
    }
    std::string text;
    _configuration.getProperty("notification_interval", &text);
    long interval = std::strtol(text.c_str(), nullptr, 10);
    std::time_t now = CeClock::now();
    if (_nextNotificationTime == -1)
        _nextNotificationTime = now;
    _nextNotificationTime = std::max<std::time_t>(_nextNotificationTime + interval, now + 1);
    _pendingUpdates.push_back(new UpdateData{service, programs ? *programs : std::vector<Program*>()});
    // The clock may turn between the read above and the timer's own read.
    while (_notificationTimer && _notificationTimer->addTimeout(_nextNotificationTime, nullptr) == 1)
        _nextNotificationTime = CeClock::now() + 1;
}

// The notification timer's thread.
void BroadcastPluginImpl::timerExpired(CeTimer*, void*)
{
    CeMutexLocker lock(&_pendingLock);
    if (_pendingUpdates.empty())
        return;
    UpdateData* entry = _pendingUpdates.front();
    _pendingUpdates.pop_front();
    sendNotifyProgramUpdate(this, entry->service, &entry->programs);
    delete entry;
}

void BroadcastPluginImpl::discardPendingUpdates()
{
    CeMutexLocker lock(&_pendingLock);
    for (UpdateData* entry : _pendingUpdates)
        delete entry;
    _pendingUpdates.clear();
}

void BroadcastPluginImpl::resumeProgramUpdates()
{
    {
        CeMutexLocker lock(&_listLock);
        for (Service* service : _services)
            _programChangedNotifier->update(static_cast<ServiceImpl*>(service));
    }
    for (Service* service : getServices()) {
        std::vector<Program*> programs = service->getPrograms(false);
        notifyProgramUpdate(this, service, &programs);
    }
    updateProgramList();
}
