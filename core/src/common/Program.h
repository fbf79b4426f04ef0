#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "AvContent.h"

class Reminder;
class Service;

// One programme event of a service. The broadcast plug-in derives its
// programmes from it and owns them.
class Program : public AvContent {
public:
    Program(unsigned int id, Plugin* plugin);
    // Leaves the reminder thread's list; the stored reminder row stays for re-arming.
    virtual ~Program();

    void setTitle(std::string title) { _name = std::move(title); }
    void setStartTime(std::string text) { _startTimeText = std::move(text); }
    void setEndTime(std::string text) { _endTimeText = std::move(text); }
    Service* getService() const { return _service; }
    bool hasReminder() const { return _reminder; }
    // Arms (true) or cancels (false) the reminder and keeps its stored row in
    // step; false when the programme starts within the reminder lead time.
    bool setReminder(bool on);
    // Whether it starts later than the reminder lead time from now.
    bool startsAfterReminderLead();
    bool addReminder() { return setReminder(true); }
    // Arms a stored reminder again (a restart, a channel search): a
    // programme that has not begun keeps it, reminded at once when its start
    // is within the lead time; one that began loses it. True when armed.
    bool rearmReminder();
    // When the reminder comes: the lead time before the start.
    std::time_t getReminderTimeT();
    // Called by the reminder thread when the reminder falls due.
    void remind();
    bool operator<(const Program& other) const { return getId() < other.getId(); }
    bool operator==(const Program& other) const { return getId() == other.getId(); }

    std::string getTitle() override;
    std::string getDescription() override;
    void setDescription(std::string description) override;
    std::vector<std::string> getGenres() override;
    StreamType getStreamType() override;
    bool isFavorite() override;
    void setFavorite(bool on, long time) override;

    virtual std::string getStartTime();
    virtual std::time_t getStartTimeT();
    virtual std::string getEndTime();
    virtual std::time_t getEndTimeT();
    virtual void setScheduledForRecording(bool scheduled);
    virtual bool isScheduledForRecording();

protected:
    std::string _startTimeText;
    std::string _endTimeText;
    std::time_t _startTime;
    std::time_t _endTime;
    Service* _service;
    Reminder* _reminderService;
    bool _reminder;
    bool _scheduledForRecording;
};

// The programmes of a programme-update notification.
typedef std::vector<Program*> TdProgramsList;
