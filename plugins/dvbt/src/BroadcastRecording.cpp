/*
 * Keeps a private copy of an engine object and turns its attributes into the fields of a
 * recording. The constructor copies the object and notes whether it was a timer; fillMetadata then
 * queries the engine through that copy and can be repeated to update the fields. Feeds are looked
 * up through the same copy, which lives as long as the recording.
 */
#include "BroadcastRecording.h"

#include <cstdlib>

#include "BroadcastPluginImpl.h"
#include "ParentalRating.h"
#include "ruda_mem.h"

namespace {

// Null input gives a zeroed object; a failed allocation gives null.
velk_esg_object* copyObject(const velk_esg_object* object)
{
    auto* copy = static_cast<velk_esg_object*>(ruda_mem_calloc(sizeof(velk_esg_object)));
    if (copy && object)
        *copy = *object;
    return copy;
}

}

BroadcastRecording::BroadcastRecording(const velk_esg_object* object, Plugin* plugin)
    : Recording(plugin, object ? object->id : 0, AV_TYPE_RECORDING)
    , _object(copyObject(object))
    , _scheduled(object && object->type == VELK_OBJECT_TIMER)
{
}

BroadcastRecording::~BroadcastRecording()
{
    ruda_mem_free(_object);
}

bool BroadcastRecording::isScheduled()
{
    return _scheduled;
}

void BroadcastRecording::setScheduled(bool scheduled)
{
    _scheduled = scheduled;
}

void BroadcastRecording::fillMetadata()
{
    setName(BroadcastPluginImpl::getStringAttribute(_object, VELK_ATTRIBUTE_NAME));
    setDescription(BroadcastPluginImpl::getStringAttribute(_object, VELK_ATTRIBUTE_DESCRIPTION));
    setStartTimeT(BroadcastPluginImpl::getIntAttribute(_object, VELK_ATTRIBUTE_START_TIME));
    setEndTimeT(BroadcastPluginImpl::getIntAttribute(_object, VELK_ATTRIBUTE_END_TIME));
    // Z is the ISO 8601 mark for UTC.
    setStartTime(BroadcastPluginImpl::getStringAttribute(_object, VELK_ATTRIBUTE_START_TIME_STRING) + "Z");
    setEndTime(BroadcastPluginImpl::getStringAttribute(_object, VELK_ATTRIBUTE_END_TIME_STRING) + "Z");
    _duration = static_cast<int>(_endTime - _startTime);
    setTargetServiceName(BroadcastPluginImpl::getStringAttribute(_object, VELK_ATTRIBUTE_SERVICE_NAME));
    int rating =
        BroadcastPluginImpl::parseParentalRating(BroadcastPluginImpl::getStringAttribute(_object, VELK_ATTRIBUTE_PARENTAL_RATING));
    // A repeated call updates the existing rating object, so no second one is allocated.
    if (_parentalRating)
        _parentalRating->setValue(rating);
    else
        _parentalRating = new ParentalRating(static_cast<ParentalRating::ParentalRatingSystem>(0), rating);
    // Built from the name and times set above, so it must come after them, and it changes when
    // they do.
    _defaultUri = "::bcastrecording::" + _name + "::" + std::to_string(static_cast<long long>(_startTime)) + "::" +
                  std::to_string(static_cast<long long>(_endTime));
}

std::vector<velk_esg_object> BroadcastRecording::getFeeds()
{
    return BroadcastPluginImpl::getFeeds(_object);
}

// Lends the recording's own copy: the caller must not free it or keep it after the recording is
// deleted.
velk_esg_object* BroadcastRecording::getHandle()
{
    return _object;
}
