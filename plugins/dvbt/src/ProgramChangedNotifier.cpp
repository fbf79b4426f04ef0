/*
 * Follows each service's programmes with one entry and one pending deadline per service. update
 * starts the watch; after that timerExpired moves it along, announcing a start, then waiting for
 * the end, then announcing that and waiting for the next start. Entries are found by cookie when a
 * deadline expires and by service when a watch is replaced or removed. One lock guards the entries
 * and is held while listeners are notified.
 */
#include "ProgramChangedNotifier.h"

#include <algorithm>

#include "BroadcastPluginImpl.h"
#include "CeClock.h"
#include "ProgramImpl.h"
#include "ServiceImpl.h"

ProgramChangedNotifier::ProgramChangedNotifier()
    : _timer(new CeTimer)
    , _nextCookie(1)
{
    _timer->addTimerListener(this);
}

ProgramChangedNotifier::~ProgramChangedNotifier()
{
    // Stopped before the entries are deleted, because its callback searches them.
    _timer->stop();
    delete _timer;
    for (ProgramChangedInfo* entry : _entries)
        delete entry;
}

// A deadline that is not after the current second would be dropped by the
// timer and the watch would stop: back-to-back programmes (a start equal to
// the end just announced) and a programme that ends now are announced one
// second later instead.
void ProgramChangedNotifier::arm(ProgramChangedInfo* entry, std::time_t due)
{
    _timer->addTimeout(std::max(due, CeClock::now() + 1), reinterpret_cast<void*>(entry->cookie));
}

void ProgramChangedNotifier::removeEntryOf(Service* service)
{
    auto found = std::find_if(_entries.begin(), _entries.end(),
                              [service](ProgramChangedInfo* entry) { return entry->service == service; });
    if (found == _entries.end())
        return;
    // The deadline goes before the entry, whose cookie is needed to cancel it.
    _timer->removeTimeout(reinterpret_cast<void*>((*found)->cookie));
    delete *found;
    _entries.erase(found);
}

// Entries hold bare pointers, so a service's watch must be removed before the service is deleted.
void ProgramChangedNotifier::removeTimer(ServiceImpl* service)
{
    CeMutexLocker lock(&_lock);
    removeEntryOf(service);
}

void ProgramChangedNotifier::update(ServiceImpl* service)
{
    CeMutexLocker lock(&_lock);
    // Done before the state check, so an inactive plug-in also loses the old watch, and a service
    // never has two entries.
    removeEntryOf(service);
    auto* plugin = static_cast<BroadcastPluginImpl*>(service->getPlugin());
    if (!plugin || plugin->getState() != Plugin::PLUGIN_ACTIVE)
        return;
    auto* current = static_cast<ProgramImpl*>(service->getCurrentProgram());
    if (current) {
        auto* entry = new ProgramChangedInfo{service, current, WAITING_FOR_END, _nextCookie++};
        _entries.push_back(entry);
        arm(entry, current->getEndTimeT());
        // A programme already running is reported as current, not as started; its end is the first
        // thing the timer announces.
        plugin->sendNotifyCurrentProgram(plugin, service, current);
        return;
    }
    if (ProgramImpl* next = service->getNextProgram()) {
        auto* entry = new ProgramChangedInfo{service, next, WAITING_FOR_START, _nextCookie++};
        _entries.push_back(entry);
        arm(entry, next->getStartTimeT());
    }
}

void ProgramChangedNotifier::timerExpired(CeTimer*, void* cookie)
{
    CeMutexLocker lock(&_lock);
    // An expiry already on its way when its entry was replaced carries the old cookie and matches
    // nothing. A pointer as cookie could match a new entry at a reused address.
    auto found = std::find_if(_entries.begin(), _entries.end(), [cookie](ProgramChangedInfo* entry) {
        return entry->cookie == reinterpret_cast<uintptr_t>(cookie);
    });
    if (found == _entries.end() || !(*found)->service || !(*found)->program)
        return;
    ProgramChangedInfo* entry = *found;
    auto* plugin = static_cast<BroadcastPluginImpl*>(entry->service->getPlugin());
    if (entry->state == WAITING_FOR_START) {
        plugin->sendNotifyProgramStarted(plugin, entry->service, entry->program);
        entry->state = WAITING_FOR_END;
        arm(entry, entry->program->getEndTimeT());
        return;
    }
    plugin->sendNotifyProgramEnded(plugin, entry->service, entry->program);
    // When no programme follows, the entry stays without a deadline until update replaces it or it
    // is removed.
    entry->program = entry->program->getNextProgram();
    entry->state = WAITING_FOR_START;
    if (entry->program)
        arm(entry, entry->program->getStartTimeT());
}

void ProgramChangedNotifier::clear()
{
    CeMutexLocker lock(&_lock);
    // _nextCookie is not reset, so a late expiry cannot match an entry added afterwards.
    _timer->clear();
    for (ProgramChangedInfo* entry : _entries)
        delete entry;
    _entries.clear();
}
