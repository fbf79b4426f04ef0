/*
 * Arms, cancels and delivers a programme's reminder, whose state lives in the _reminder flag, the
 * reminder service and a row stored through the engine. When setReminder() arms or cancels, it
 * asks the service first and writes row and flag only after that succeeds. Once the reminder falls
 * due, remind() cancels it and tells the plug-in.
 */
#include "Program.h"

#include <cstdlib>

#include "ContentEngine.h"
#include "Plugin.h"
#include "Reminder.h"

Program::Program(unsigned int id, Plugin* plugin)
    : AvContent(id, plugin, AV_TYPE_PROGRAM)
    , _startTime(0)
    , _endTime(0)
    , _service(nullptr)
    , _reminderService(nullptr)
    , _reminder(false)
    , _scheduledForRecording(false)
{
    _contentType = 1;
}

Program::~Program()
{
    // A plug-in replaces its programmes as the guide changes; the reminder
    // thread must not keep a pointer to one that is gone.
    if (Reminder* reminder = Reminder::existingInstance())
        reminder->forgetProgram(this);
}

std::time_t Program::getReminderTimeT()
{
    // The property counts minutes; empty or non-numeric text reads as 0 and puts the reminder at
    // the start itself. With "5" and a start of 36000 the result is 36000 - 300 = 35700.
    long lead = std::strtol(
        ContentEngine::getInstance()->getProperty("system.reminder_notification_time").c_str(), nullptr, 10);
    return getStartTimeT() - lead * 60;
}

bool Program::startsAfterReminderLead()
{
    return getReminderTimeT() - ContentEngine::getInstance()->getTimeI(false) > 0;
}

bool Program::rearmReminder()
{
    _reminderService = Reminder::getInstance();
    if (_reminder)
        return true;
    // The lead time is left out on purpose: with 5 minutes' lead and a start at 12:00, a call at
    // 11:57 still arms here, while setReminder(true) refuses.
    if (getStartTimeT() <= ContentEngine::getInstance()->getTimeI(false)) {
        ContentEngine::getInstance()->dbInsertReminder(this, false);
        return false;
    }
    if (!_reminderService->addReminder(this))
        return false;
    _reminder = true;
    return true;
}

bool Program::setReminder(bool on)
{
    _reminderService = Reminder::getInstance();
    ContentEngine* engine = ContentEngine::getInstance();
    if (on) {
        if (!startsAfterReminderLead()) {
            _reminder = false;
            engine->dbInsertReminder(this, false);
            return false;
        }
        // Arming twice answers false although the reminder stands; rearmReminder() answers true in
        // that case.
        if (_reminder)
            return false;
        if (!_reminderService->addReminder(this))
            return false;
        engine->dbInsertReminder(this, true);
        _reminder = true;
        return true;
    }
    if (!_reminderService->removeReminder(this))
        return false;
    engine->dbInsertReminder(this, false);
    _reminder = false;
    return true;
}

void Program::remind()
{
    // Cancelling comes before the notification, so a reminder set again by the plug-in's handler
    // is not undone here.
    setReminder(false);
    if (Plugin* plugin = getPlugin())
        plugin->notifyReminder(this);
}

std::string Program::getTitle() { return _name; }
std::string Program::getDescription() { return _description; }
void Program::setDescription(std::string description) { _description = std::move(description); }
std::vector<std::string> Program::getGenres() { return {}; }
AvContent::StreamType Program::getStreamType() { return _streamType; }

bool Program::isFavorite()
{
    return ContentEngine::getInstance()->isFavoriteProgram(this);
}

void Program::setFavorite(bool on, long)
{
    ContentEngine::getInstance()->setFavoriteProgram(this, on);
}

// Text and numeric times are separate fields: setStartTime() changes only the text, while
// reminders go by getStartTimeT().
std::string Program::getStartTime() { return _startTimeText; }
std::time_t Program::getStartTimeT() { return _startTime; }
std::string Program::getEndTime() { return _endTimeText; }
std::time_t Program::getEndTimeT() { return _endTime; }
void Program::setScheduledForRecording(bool scheduled) { _scheduledForRecording = scheduled; }
bool Program::isScheduledForRecording() { return _scheduledForRecording; }
