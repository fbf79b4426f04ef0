#pragma once

#include <atomic>
#include <ctime>
#include <vector>

#include "CeThread.h"

class CeCondition;
class CeMutex;
class CeTimer;

class TimerListener {
public:
    virtual ~TimerListener() {}
    // Runs on the timer's thread with no timer lock held.
    virtual void timerExpired(CeTimer* timer, void* cookie) {}
};

// A thread that delivers deadlines, given as calendar times of the engine
// clock (CeClock) with one-second resolution, to its listeners.
class CeTimer : public CeThread {
public:
    // Starts the thread at once.
    CeTimer();
    virtual ~CeTimer();

    virtual void run(void* argument) override;
    // Ends the thread cooperatively and discards pending deadlines; must not be
    // called from the timer's own thread.
    virtual bool stop();

    // 1 when due is not in the future (dropped); 0 when stored, or when it lies
    // 4,294,968 s or more ahead (dropped: no wait that long fits).
    int addTimeout(std::time_t due, void* cookie);
    // Registers listener (again) and then adds the deadline; always 0.
    int addTimeout(std::time_t due, TimerListener* listener, void* cookie);
    bool addTimerListener(TimerListener* listener);
    bool removeTimeout(void* cookie);
    bool removeTimeout(std::time_t due, void* cookie);
    bool clear();
    // Deadlines stored and not yet delivered.
    size_t getPendingCount();

protected:
    // For subclasses that replace run: they call start() once they are complete.
    explicit CeTimer(bool startThread);

    // Longest single wait: one clock second. A wake-up that comes just before
    // the thread waits is lost by the condition, so every wait is short and
    // the loop looks at its state again after it.
    static unsigned sliceMilliseconds();

    CeCondition* _condition;
    CeMutex* _mutex;
    std::atomic<bool> _stopFlag;

private:
    struct Deadline {
        std::time_t due;
        void* cookie;
    };

    void deliverDue();

    std::vector<TimerListener*> _listeners;
    std::vector<Deadline>* _deadlines;

    static std::atomic<int> _timerCount;
};
