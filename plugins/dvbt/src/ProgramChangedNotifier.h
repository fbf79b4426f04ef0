#pragma once

#include <cstdint>
#include <list>

#include "CeMutex.h"
#include "CeTimer.h"

class ProgramImpl;
class Service;
class ServiceImpl;

// Watches the current and next programme of each service and tells the
// plug-in's listeners when a programme starts and ends, at its times.
class ProgramChangedNotifier : public TimerListener {
public:
    enum WatchState {
        WAITING_FOR_START = 999,
        WAITING_FOR_END = 111
    };

    struct ProgramChangedInfo {
        Service* service;
        ProgramImpl* program;
        int state;
        uintptr_t cookie; // the deadline's cookie: a number no other entry had
    };

    ProgramChangedNotifier();
    // Stops the timer and deletes every entry.
    virtual ~ProgramChangedNotifier();

    // The service's watch starts again from its current or next programme
    // (only while the plug-in is active). Called with the plug-in's list lock held.
    void update(ServiceImpl* service);
    void removeTimer(ServiceImpl* service);
    // On the timer's thread.
    void timerExpired(CeTimer* timer, void* cookie) override;
    // Drops every watch: their services are about to go.
    void clear();

    ProgramChangedNotifier(const ProgramChangedNotifier&) = delete;
    ProgramChangedNotifier& operator=(const ProgramChangedNotifier&) = delete;

private:
    // Lock held.
    void arm(ProgramChangedInfo* entry, std::time_t due);
    void removeEntryOf(Service* service);

    CeTimer* _timer;
    CeMutex _lock;
    std::list<ProgramChangedInfo*> _entries;
    uintptr_t _nextCookie;
};
