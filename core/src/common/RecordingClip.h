#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "Clip.h"

// What recordings and schedulings share: times, the recorded service and the
// programmes covered.
class RecordingClip : public Clip {
public:
    RecordingClip(Plugin* plugin, unsigned int contentId, AvType type);
    virtual ~RecordingClip();

    // The start time text, for every date type.
    std::string getDate(DateType type) override;

    virtual unsigned int getContentId();
    virtual bool isActive();
    virtual void setActive(bool active);
    virtual void fillMetadata() = 0;
    virtual AvContent* getTargetService();
    virtual void setTargetService(AvContent* service);
    virtual std::string getTargetServiceName();
    virtual void setTargetServiceName(std::string name);
    // The member list itself, read in place.
    virtual std::vector<AvContent*>* getTargetPrograms();
    // Appends unless the same programme is listed.
    virtual void addTargetProgram(AvContent* program);
    virtual void removeTargetProgram(AvContent* program);
    virtual std::time_t getStartTimeT();
    virtual std::time_t getEndTimeT();
    virtual void setStartTimeT(std::time_t time);
    virtual void setEndTimeT(std::time_t time);
    virtual std::string getStartTime();
    virtual std::string getEndTime();
    virtual void setStartTime(std::string text);
    virtual void setEndTime(std::string text);

protected:
    bool _active;
    unsigned int _contentId;
    std::time_t _startTime;
    std::time_t _endTime;
    std::string _startTimeText;
    std::string _endTimeText;
    std::string _targetServiceName;
    std::vector<AvContent*> _targetPrograms;
    AvContent* _targetService;
    // Guards the target programme list.
    CeMutex* _targetMutex;
};
