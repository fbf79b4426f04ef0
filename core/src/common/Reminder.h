#pragma once

#include <atomic>
#include <vector>

#include "CeTimer.h"

class AvContent;
class CeMutex;
class Program;

// The process-wide thread that reminds the user of programmes a lead time
// before their start, one at a time, earliest start first. It uses the
// timer's thread and condition, not its deadline list.
class Reminder : public CeTimer {
public:
    // Made on the first call; never destroyed.
    static Reminder* getInstance();

    // The lead time is read from "system.reminder_notification_time" (minutes).
    Reminder();
    virtual ~Reminder();

    // The reminder loop.
    void run(void* argument) override;

    // False for anything but a programme; a programme added twice is reminded twice.
    bool addReminder(AvContent* content);
    // False for anything but a programme; true whether or not it was listed.
    bool removeReminder(AvContent* content);
    bool changeOffset(int seconds);
    int getOffset();

private:
    // Called with _userListMutex held: the list changed, so a running wait restarts.
    void changed();

    std::vector<Program*> _programs;
    std::atomic<int> _lead;
    // Counts every change of the list or the lead time.
    unsigned int _generation;

    static CeMutex* _userListMutex;
};
