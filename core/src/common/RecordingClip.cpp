#include "RecordingClip.h"

#include <algorithm>

#include "CeMutex.h"

RecordingClip::RecordingClip(Plugin* plugin, unsigned int contentId, AvType type)
    : Clip(contentId, plugin, type)
    , _active(false)
    , _contentId(contentId)
    , _startTime(0)
    , _endTime(0)
    , _targetService(nullptr)
    , _targetMutex(new CeMutex())
{
}

RecordingClip::~RecordingClip()
{
    delete _targetMutex;
}

std::string RecordingClip::getDate(DateType) { return getStartTime(); }
unsigned int RecordingClip::getContentId() { return _contentId; }
bool RecordingClip::isActive() { return _active; }
void RecordingClip::setActive(bool active) { _active = active; }
void RecordingClip::fillMetadata() {}
AvContent* RecordingClip::getTargetService() { return _targetService; }
void RecordingClip::setTargetService(AvContent* service) { _targetService = service; }
std::string RecordingClip::getTargetServiceName() { return _targetServiceName; }
void RecordingClip::setTargetServiceName(std::string name) { _targetServiceName = std::move(name); }
std::vector<AvContent*>* RecordingClip::getTargetPrograms() { return &_targetPrograms; }

void RecordingClip::addTargetProgram(AvContent* program)
{
    CeMutexLocker lock(_targetMutex);
    if (std::find(_targetPrograms.begin(), _targetPrograms.end(), program) == _targetPrograms.end())
        _targetPrograms.push_back(program);
}

void RecordingClip::removeTargetProgram(AvContent* program)
{
    CeMutexLocker lock(_targetMutex);
    auto found = std::find(_targetPrograms.begin(), _targetPrograms.end(), program);
    if (found != _targetPrograms.end())
        _targetPrograms.erase(found);
}

std::time_t RecordingClip::getStartTimeT() { return _startTime; }
std::time_t RecordingClip::getEndTimeT() { return _endTime; }
void RecordingClip::setStartTimeT(std::time_t time) { _startTime = time; }
void RecordingClip::setEndTimeT(std::time_t time) { _endTime = time; }
std::string RecordingClip::getStartTime() { return _startTimeText; }
std::string RecordingClip::getEndTime() { return _endTimeText; }
void RecordingClip::setStartTime(std::string text) { _startTimeText = std::move(text); }
void RecordingClip::setEndTime(std::string text) { _endTimeText = std::move(text); }
