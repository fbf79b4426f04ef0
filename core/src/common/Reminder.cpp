#include "Reminder.h"

#include <algorithm>
#include <cstdlib>

#include "CeClock.h"
#include "CeMutex.h"
#include "ContentEngine.h"
#include "Program.h"
#include "ruda_time.h"

// Kept for the whole process, as the thread it guards is.
// Never destroyed: threads may still take it while the process exits.
CeMutex* Reminder::_userListMutex = new CeMutex();
std::atomic<Reminder*> Reminder::_instance{nullptr};

namespace {

Program* asProgram(AvContent* content)
{
    if (!content || content->getAvType() != AvContent::AV_TYPE_PROGRAM)
        return nullptr;
    return dynamic_cast<Program*>(content);
}

}

Reminder* Reminder::getInstance()
{
    static Reminder* instance = new Reminder();
    _instance = instance;
    return instance;
}

Reminder* Reminder::existingInstance()
{
    return _instance;
}

Reminder::Reminder()
    : CeTimer(false)
    , _lead(0)
    , _generation(0)
    , _delivering(nullptr)
{
    std::string minutes = ContentEngine::getInstance()->getProperty("system.reminder_notification_time");
    _lead = static_cast<int>(std::strtol(minutes.c_str(), nullptr, 10)) * 60;
    setName("Reminder");
    // The loop is this class's own, so the thread starts only now that it is complete.
    start();
}

Reminder::~Reminder()
{
    stop();
}

void Reminder::changed()
{
    _generation++;
    wake();
}

bool Reminder::addReminder(AvContent* content)
{
    Program* program = asProgram(content);
    if (!program)
        return false;
    CeMutexLocker lock(_userListMutex);
    _programs.push_back(program);
    changed();
    return true;
}

template <typename Change>
void Reminder::changeList(Program* program, Change change)
{
    for (;;) {
        {
            CeMutexLocker lock(_userListMutex);
            if (_delivering != program || _deliveryThread == std::this_thread::get_id()) {
                change();
                return;
            }
        }
        ruda_time_sleep(1);
    }
}

bool Reminder::removeReminder(AvContent* content)
{
    Program* program = asProgram(content);
    if (!program)
        return false;
    changeList(program, [this, program] {
        auto found = std::find(_programs.begin(), _programs.end(), program);
        if (found != _programs.end()) {
            _programs.erase(found);
            changed();
        }
    });
    return true;
}

void Reminder::forgetProgram(Program* program)
{
    changeList(program, [this, program] {
        auto end = std::remove(_programs.begin(), _programs.end(), program);
        if (end != _programs.end()) {
            _programs.erase(end, _programs.end());
            changed();
        }
    });
}

bool Reminder::changeOffset(int seconds)
{
    CeMutexLocker lock(_userListMutex);
    _lead = seconds;
    changed();
    return true;
}

int Reminder::getOffset()
{
    return _lead;
}

void Reminder::run(void*)
{
    while (!_stopFlag) {
        Program* first = nullptr;
        unsigned int generation = 0;
        long long waitSeconds = 0;
        {
            CeMutexLocker lock(_userListMutex);
            if (!_programs.empty()) {
                std::stable_sort(_programs.begin(), _programs.end(),
                                 [](Program* a, Program* b) { return a->getStartTimeT() < b->getStartTimeT(); });
                first = _programs.front();
                generation = _generation;
                waitSeconds = static_cast<long long>(first->getStartTimeT()) -
                              static_cast<long long>(CeClock::now()) - _lead;
                if (waitSeconds < 1)
                    waitSeconds = 1;
            }
        }
        if (!first) {
            sleep(0);
            continue;
        }
        // A change of the list or of the clock wakes the wait (a wake-up that
        // came before it is kept), and the list is looked at again.
        unsigned long long total = static_cast<unsigned long long>(waitSeconds) * CeClock::millisecondsPerSecond();
        if (!sleep(static_cast<unsigned>(std::min<unsigned long long>(total, 0xFFFFFFFFull))) || _stopFlag)
            continue;
        {
            CeMutexLocker lock(_userListMutex);
            if (_generation != generation)
                continue;
            _delivering = first;
            _deliveryThread = std::this_thread::get_id();
        }
        first->remind();
        CeMutexLocker lock(_userListMutex);
        _delivering = nullptr;
    }
}
