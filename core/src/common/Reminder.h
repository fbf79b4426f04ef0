#pragma once

#include <atomic>
#include <thread>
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
    // The instance when one was made; null otherwise.
    static Reminder* existingInstance();

    // The lead time is read from "system.reminder_notification_time" (minutes).
    Reminder();
    virtual ~Reminder();

    // The reminder loop.
    void run(void* argument) override;

    // False for anything but a programme; a programme added twice is reminded twice.
    bool addReminder(AvContent* content);
    // False for anything but a programme; true whether or not it was listed.
    // While the programme's reminder is being delivered on the reminder
    // thread, waits until that call has returned, so that a programme may be
    // deleted once this returns. Do not hold a lock that the plug-in's
    // reminder listeners take while calling it.
    bool removeReminder(AvContent* content);
    bool changeOffset(int seconds);
    int getOffset();
    // Removes every entry of a programme that is going away (waiting as
    // removeReminder does).
    void forgetProgram(Program* program);

private:
    // Runs change on the list under the list mutex, once no delivery of the
    // programme runs on another thread.
    template <typename Change>
    void changeList(Program* program, Change change);
    // Called with _userListMutex held: the list changed, so a running wait restarts.
    void changed();

    std::vector<Program*> _programs;
    std::atomic<int> _lead;
    // Counts every change of the list or the lead time.
    unsigned int _generation;
    // The programme whose remind runs now, and the thread running it.
    Program* _delivering;
    std::thread::id _deliveryThread;

    static CeMutex* _userListMutex;
    static std::atomic<Reminder*> _instance;
};
