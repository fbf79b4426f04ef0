/*
 * Keeps a private copy of a timer object and fills the scheduling's fields from the engine's
 * attributes, queried through that copy whenever fillMetadata runs.
 */
#include "BroadcastScheduling.h"

#include "BroadcastPluginImpl.h"
#include "ruda_mem.h"

BroadcastScheduling::BroadcastScheduling(const velk_esg_object* object, Plugin* plugin)
    : Scheduling(plugin, object ? object->id : 0, AV_TYPE_SCHEDULING)
    , _object(static_cast<velk_esg_object*>(ruda_mem_calloc(sizeof(velk_esg_object))))
{
    // Without a source object the copy stays zeroed, matching the id 0 given to the base class.
    if (_object && object)
        *_object = *object;
}

BroadcastScheduling::~BroadcastScheduling()
{
    ruda_mem_free(_object);
}

void BroadcastScheduling::fillMetadata()
{
    setName(BroadcastPluginImpl::getStringAttribute(_object, VELK_ATTRIBUTE_NAME));
    setDescription(BroadcastPluginImpl::getStringAttribute(_object, VELK_ATTRIBUTE_DESCRIPTION));
    setStartTimeT(BroadcastPluginImpl::getIntAttribute(_object, VELK_ATTRIBUTE_START_TIME));
    setEndTimeT(BroadcastPluginImpl::getIntAttribute(_object, VELK_ATTRIBUTE_END_TIME));
    setStartTime(BroadcastPluginImpl::getStringAttribute(_object, VELK_ATTRIBUTE_START_TIME_STRING) + "Z");
    setEndTime(BroadcastPluginImpl::getStringAttribute(_object, VELK_ATTRIBUTE_END_TIME_STRING) + "Z");
    // Relies on both times having been set above.
    _duration = static_cast<int>(_endTime - _startTime);
    setTargetServiceName(BroadcastPluginImpl::getStringAttribute(_object, VELK_ATTRIBUTE_SERVICE_NAME));
    // The prefix keeps this URI apart from that of a recording with the same name and times.
    _defaultUri = "::bcastscheduling::" + _name + "::" + std::to_string(static_cast<long long>(_startTime)) + "::" +
                  std::to_string(static_cast<long long>(_endTime));
}

// The copy remains the scheduling's property and is freed with it.
velk_esg_object* BroadcastScheduling::getHandle()
{
    return _object;
}
