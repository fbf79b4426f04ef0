/*
 * Serves one programme event's title, description, rating and times out of its middleware
 * attributes. Each of these getters checks a marker, asks BroadcastPluginImpl if nothing was read
 * yet and keeps the answer in a field, while the feeds are fetched on every call. flushTexts puts
 * the markers for title and description back, which forces a new read.
 */
#include "ProgramImpl.h"

#include <cstdlib>

#include "BroadcastPluginImpl.h"
#include "ServiceImpl.h"
#include "ruda_mem.h"
#include "velk_esg.h"

// A field that still holds one of these texts has not been read yet. The getters compare by
// content, so an empty answer replaces the marker and is not asked for again.
const char* const ProgramImpl::kUnknownTitle = "unknown_program_title";
const char* const ProgramImpl::kUnknownTime = "unknown_program_time";

ProgramImpl::ProgramImpl(const velk_esg_object& object, Service* parent, Plugin* plugin)
    : Program(object.id, plugin)
    , _object(object)
    , _next(nullptr)
    , _ratingRead(false)
{
    _service = parent;
    _name = kUnknownTitle;
    _description = kUnknownTitle;
    _startTimeText = kUnknownTime;
    _endTimeText = kUnknownTime;
    _startTime = -1;
    _endTime = -1;
}

ProgramImpl::~ProgramImpl() = default;

std::string ProgramImpl::getTitle()
{
    if (_name == kUnknownTitle)
        _name = BroadcastPluginImpl::getStringAttribute(&_object, VELK_ATTRIBUTE_NAME);
    return _name;
}

std::string ProgramImpl::getDescription()
{
    if (_description == kUnknownTitle)
        _description = BroadcastPluginImpl::getStringAttribute(&_object, VELK_ATTRIBUTE_DESCRIPTION);
    return _description;
}

ParentalRating* ProgramImpl::getParentalRating()
{
    // The result goes into a rating object, not into a field with a marker value, so a flag of its
    // own records the read.
    if (!_ratingRead) {
        std::string text = BroadcastPluginImpl::getStringAttribute(&_object, VELK_ATTRIBUTE_PARENTAL_RATING);
        _parentalRating->setSystem(ParentalRating::PARENTAL_RATING_SYSTEM_AGE);
        _parentalRating->setValue(BroadcastPluginImpl::parseParentalRating(text));
        _ratingRead = true;
    }
    return _parentalRating;
}

std::vector<std::string> ProgramImpl::getGenres()
{
    return {};
}

std::string ProgramImpl::getStartTime()
{
    // The "Z" is added together with the read, so the kept text already carries it and later calls
    // do not add a second one.
    if (_startTimeText == kUnknownTime)
        _startTimeText = BroadcastPluginImpl::getStringAttribute(&_object, VELK_ATTRIBUTE_START_TIME_STRING) + "Z";
    return _startTimeText;
}

std::time_t ProgramImpl::getStartTimeT()
{
    // -1 stands for "not read yet"; an attribute that itself answers -1 is therefore asked for
    // again on the next call.
    if (_startTime == -1)
        _startTime = BroadcastPluginImpl::getIntAttribute(&_object, VELK_ATTRIBUTE_START_TIME);
    return _startTime;
}

std::string ProgramImpl::getEndTime()
{
    if (_endTimeText == kUnknownTime)
        _endTimeText = BroadcastPluginImpl::getStringAttribute(&_object, VELK_ATTRIBUTE_END_TIME_STRING) + "Z";
    return _endTimeText;
}

std::time_t ProgramImpl::getEndTimeT()
{
    if (_endTime == -1)
        _endTime = BroadcastPluginImpl::getIntAttribute(&_object, VELK_ATTRIBUTE_END_TIME);
    return _endTime;
}

std::vector<velk_esg_object> ProgramImpl::getFeeds()
{
    return BroadcastPluginImpl::getFeeds(&_object);
}

void ProgramImpl::flushTexts()
{
    // Only the two texts get their marker back; times and rating keep what was read.
    _name = kUnknownTitle;
    _description = kUnknownTitle;
}
