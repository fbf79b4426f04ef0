#include "CeTimer.h"

#include <algorithm>

#include "CeClock.h"
#include "CeCondition.h"
#include "CeMutex.h"

namespace {

// The longest wait that fits an unsigned 32-bit millisecond count, in seconds.
const std::time_t longestWaitSeconds = 4294967;

}

std::atomic<int> CeTimer::_timerCount{0};

CeTimer::CeTimer()
    : CeTimer(true)
{
}

CeTimer::CeTimer(bool startThread)
    : _condition(new CeCondition())
    , _mutex(new CeMutex())
    , _stopFlag(false)
    , _deadlines(new std::vector<Deadline>())
{
    _timerCount++;
    if (startThread)
        start();
}

CeTimer::~CeTimer()
{
    stop();
    delete _condition;
    delete _mutex;
    delete _deadlines;
    _timerCount--;
}

unsigned CeTimer::sliceMilliseconds()
{
    return CeClock::millisecondsPerSecond();
}

void CeTimer::run(void*)
{
    while (!_stopFlag) {
        unsigned wait = 0;
        {
            CeMutexLocker lock(_mutex);
            if (_deadlines->empty()) {
                wait = sliceMilliseconds();
            } else {
                std::time_t due = _deadlines->front().due;
                std::time_t now = CeClock::now();
                if (due > now)
                    wait = static_cast<unsigned>(std::min<std::time_t>((due - now) * sliceMilliseconds() + 1,
                                                                       sliceMilliseconds()));
            }
        }
        if (wait > 0 && !_condition->wait(wait))
            continue; // woken: the deadlines changed or the timer stops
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
        auto end = std::find_if(_deadlines->begin(), _deadlines->end(),
                                [now](const Deadline& d) { return d.due > now; });
        due.assign(_deadlines->begin(), end);
        _deadlines->erase(_deadlines->begin(), end);
        listeners = _listeners;
    }
    for (const Deadline& deadline : due) {
        for (TimerListener* listener : listeners)
            listener->timerExpired(this, deadline.cookie);
    }
}

bool CeTimer::stop()
{
    _stopFlag = true;
    _condition->signal();
    join();
    {
        CeMutexLocker lock(_mutex);
        _deadlines->clear();
    }
    _condition->signal();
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
        auto at = std::upper_bound(_deadlines->begin(), _deadlines->end(), deadline,
                                   [](const Deadline& a, const Deadline& b) { return a.due < b.due; });
        _deadlines->insert(at, deadline);
    }
    _condition->signal();
    return 0;
}

int CeTimer::addTimeout(std::time_t due, TimerListener* listener, void* cookie)
{
    addTimerListener(listener);
    addTimeout(due, cookie);
    return 0;
}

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
    _condition->signal();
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
    _condition->signal();
    return true;
}

bool CeTimer::clear()
{
    {
        CeMutexLocker lock(_mutex);
        _deadlines->clear();
    }
    _condition->signal();
    return true;
}

size_t CeTimer::getPendingCount()
{
    CeMutexLocker lock(_mutex);
    return _deadlines->size();
}
