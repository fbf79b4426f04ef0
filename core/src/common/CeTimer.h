#pragma once

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <vector>

#include "CeThread.h"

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

    // Every timer looks at its deadlines again: the engine's clock was set.
    static void clockChanged();

protected:
    // For subclasses that replace run: they call start() once they are complete.
    explicit CeTimer(bool startThread);

    // Wakes the thread; a wake-up that comes before the thread waits is kept
    // for its next wait, so the thread can sleep until something changes.
    void wake();
    // Waits for a wake-up, or at most the time (0: no limit); true when the
    // time ran out.
    bool sleep(unsigned milliseconds);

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

    std::mutex _wakeLock;
    std::condition_variable _wakeCondition;
    bool _woken = false;

    static std::atomic<int> _timerCount;
};
