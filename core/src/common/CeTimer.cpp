/*
 * Keeps deadlines sorted by due time and calls the listeners from the timer's thread as each is
 * reached. The loop in run sleeps until the first deadline, or without limit when there is none;
 * methods that change the deadlines do so under _mutex and then call wake, so that the loop looks
 * again. A separate lock guards the wake flag. A process-wide set of live timers lets clockChanged
 * wake them all.
 */
#include "CeTimer.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "CeClock.h"
#include "CeMutex.h"

namespace {

// The longest wait that fits an unsigned 32-bit millisecond count, in seconds.
const std::time_t longestWaitSeconds = 4294967;

// A wait for a deadline is cut at this many clock seconds, so that a calendar
// set meanwhile (the system's clock) delays a deadline by no more.
const std::time_t recheckSeconds = 60;

struct LiveTimers {
    std::mutex lock;
    std::set<CeTimer*> timers;
};

// Never freed, so that a timer destroyed late in the process can still take itself off the set.
LiveTimers& liveTimers()
{
    static LiveTimers* live = new LiveTimers();
    return *live;
}

}

std::atomic<int> CeTimer::_timerCount{0};

CeTimer::CeTimer()
    : CeTimer(true)
{
}

CeTimer::CeTimer(bool startThread)
    : _mutex(new CeMutex())
    , _stopFlag(false)
    , _deadlines(new std::vector<Deadline>())
{
    _timerCount++;
    {
        LiveTimers& live = liveTimers();
        std::lock_guard<std::mutex> lock(live.lock);
        live.timers.insert(this);
    }
    // Started last, as run uses the mutex and the list at once.
    if (startThread)
        start();
}

CeTimer::~CeTimer()
{
    // Joins the thread before the mutex and the list it uses are freed.
    stop();
    {
        LiveTimers& live = liveTimers();
        // Waits for a clockChanged in progress, which may be about to wake this timer.
        std::lock_guard<std::mutex> lock(live.lock);
        live.timers.erase(this);
    }
    delete _mutex;
    delete _deadlines;
    _timerCount--;
}

void CeTimer::clockChanged()
{
    LiveTimers& live = liveTimers();
    std::lock_guard<std::mutex> lock(live.lock);
    for (CeTimer* timer : live.timers)
        timer->wake();
}

void CeTimer::wake()
{
    {
        std::lock_guard<std::mutex> lock(_wakeLock);
        _woken = true;
    }
    _wakeCondition.notify_one();
}

// The flag is tested with each wait, so a spurious wake-up does not end the sleep. Several wakes
// before one sleep count as one, since the flag is simply reset.
bool CeTimer::sleep(unsigned milliseconds)
{
    std::unique_lock<std::mutex> lock(_wakeLock);
    if (milliseconds == 0)
        _wakeCondition.wait(lock, [this] { return _woken; });
    else if (!_wakeCondition.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return _woken; }))
        return true;
    _woken = false;
    return false;
}

// Sleeps until the first deadline or a change: an idle timer does not wake.
void CeTimer::run(void*)
{
    while (!_stopFlag) {
        bool idle = false;
        unsigned wait = 0;
        {
            CeMutexLocker lock(_mutex);
            if (_deadlines->empty()) {
                idle = true;
            } else {
                std::time_t due = _deadlines->front().due;
                std::time_t now = CeClock::now();
                // With a deadline 300 s away and 1000 ms to the clock second, the wait is min(300,
                // 60) * 1000 + 1 = 60001 ms; deliverDue then finds nothing due and the loop goes
                // round. A deadline already reached leaves wait at 0 and is delivered without
                // sleeping.
                if (due > now)
                    wait = static_cast<unsigned>(std::min(due - now, recheckSeconds) *
                                                     CeClock::millisecondsPerSecond() +
                                                 1);
            }
        }
        if (idle) {
            sleep(0);
            continue;
        }
        if (wait > 0 && !sleep(wait))
            continue; // woken: the deadlines changed, the clock was set or the timer stops
        if (_stopFlag)
            break;
        deliverDue();
    }
}

void CeTimer::deliverDue()
{
    std::vector<Deadline> due;
    std::vector<TimerListener*> listeners;
    {
        CeMutexLocker lock(_mutex);
        std::time_t now = CeClock::now();
        // The list is sorted, so what is due lies at its front: at now = 100, due times 90, 100
        // and 101 give two deliveries.
        auto end = std::find_if(_deadlines->begin(), _deadlines->end(),
                                [now](const Deadline& d) { return d.due > now; });
        due.assign(_deadlines->begin(), end);
        _deadlines->erase(_deadlines->begin(), end);
        // With copies the callbacks run unlocked and may add or remove deadlines themselves.
        // Removing a deadline already taken here no longer stops its delivery.
        listeners = _listeners;
    }
    for (const Deadline& deadline : due) {
        for (TimerListener* listener : listeners)
            listener->timerExpired(this, deadline.cookie);
    }
}

bool CeTimer::stop()
{
    // Set before the wake, so that the woken loop finds it.
    _stopFlag = true;
    wake();
    join();
    {
        CeMutexLocker lock(_mutex);
        _deadlines->clear();
    }
    wake();
    return true;
}

int CeTimer::addTimeout(std::time_t due, void* cookie)
{
    {
        CeMutexLocker lock(_mutex);
        std::time_t now = CeClock::now();
        if (due <= now)
            return 1;
        if (due - now > longestWaitSeconds)
            return 0;
        Deadline deadline{due, cookie};
        // upper_bound places a deadline behind those with the same time, so equal ones are
        // delivered in the order they were added.
        auto at = std::upper_bound(_deadlines->begin(), _deadlines->end(), deadline,
                                   [](const Deadline& a, const Deadline& b) { return a.due < b.due; });
        _deadlines->insert(at, deadline);
    }
    wake();
    return 0;
}

int CeTimer::addTimeout(std::time_t due, TimerListener* listener, void* cookie)
{
    addTimerListener(listener);
    addTimeout(due, cookie);
    return 0;
}

// Duplicates are kept: a listener added twice is called twice for each deadline.
bool CeTimer::addTimerListener(TimerListener* listener)
{
    CeMutexLocker lock(_mutex);
    _listeners.push_back(listener);
    return true;
}

bool CeTimer::removeTimeout(void* cookie)
{
    {
        CeMutexLocker lock(_mutex);
        _deadlines->erase(std::remove_if(_deadlines->begin(), _deadlines->end(),
                                         [cookie](const Deadline& d) { return d.cookie == cookie; }),
                          _deadlines->end());
    }
    // The removed deadline may have been the one the thread sleeps for, so the wait must be worked
    // out again.
    wake();
    return true;
}

bool CeTimer::removeTimeout(std::time_t due, void* cookie)
{
    {
        CeMutexLocker lock(_mutex);
        _deadlines->erase(std::remove_if(_deadlines->begin(), _deadlines->end(),
                                         [due, cookie](const Deadline& d) {
                                             return d.due == due && d.cookie == cookie;
                                         }),
                          _deadlines->end());
    }
    wake();
    return true;
}

bool CeTimer::clear()
{
    {
        CeMutexLocker lock(_mutex);
        _deadlines->clear();
    }
    wake();
    return true;
}

size_t CeTimer::getPendingCount()
{
    CeMutexLocker lock(_mutex);
    return _deadlines->size();
}
