/*
 * Owns one prebuilt event per event type and passes events on to registered listeners in
 * registration order. A caller fetches an event with getEvent and hands it to notifyAmEvent, with
 * or without a content. A separate map keeps parameters, where the first non-empty value wins and
 * lookups fall back to the engine's device id.
 */
#include "AudienceMonitor.h"

#include <algorithm>

#include "ContentEngine.h"

// The order must follow the enum values, because getEvent finds an event by its type minus one.
AudienceMonitor::AudienceMonitor()
    : _events{new AmEvent(AmEvent::AM_EVENT_BROWSE, "Browse"),
              new AmEvent(AmEvent::AM_EVENT_PLAYING_STARTED, "Playing started"),
              new AmEvent(AmEvent::AM_EVENT_PLAYING_STOPPED, "Playing stopped"),
              new AmEvent(AmEvent::AM_EVENT_SEARCH, "Search")}
{
}

AudienceMonitor::~AudienceMonitor()
{
    for (AmEvent* event : _events)
        delete event;
}

void AudienceMonitor::notifyAmEvent(AvContent* content, AmEvent* event)
{
    // A listener must not register or unregister from inside the callback, as that would
    // invalidate this iteration.
    for (AudienceMonitorListener* listener : _listeners) {
        if (listener)
            listener->notifyAmEvent(content, event);
    }
}

void AudienceMonitor::notifyAmEvent(AmEvent* event)
{
    for (AudienceMonitorListener* listener : _listeners) {
        if (listener)
            listener->notifyAmEvent(event);
    }
}

void AudienceMonitor::registerAmListener(AudienceMonitorListener* listener)
{
    // Duplicates are kept: a listener registered twice is notified twice and needs two unregister
    // calls.
    _listeners.push_back(listener);
}

void AudienceMonitor::unregisterAmListener(AudienceMonitorListener* listener)
{
    auto found = std::find(_listeners.begin(), _listeners.end(), listener);
    if (found != _listeners.end())
        _listeners.erase(found);
}

void AudienceMonitor::setParameter(std::string key, std::string value)
{
    // The lookup creates an empty entry for a new key, so absent and empty count alike as unset.
    std::string& stored = _parameters[key];
    if (stored.empty())
        stored = std::move(value);
}

std::string AudienceMonitor::getParameter(std::string key)
{
    auto found = _parameters.find(key);
    if (found != _parameters.end() && !found->second.empty())
        return found->second;
    std::string deviceId = ContentEngine::getInstance()->getProperty("dev_id");
    // Stored under "dev_id" whatever key was asked for; a value already set there stays.
    setParameter("dev_id", deviceId);
    return deviceId;
}

AmEvent* AudienceMonitor::getEvent(AmEvent::AmEventType type)
{
    if (type < AmEvent::AM_EVENT_BROWSE || type > AmEvent::AM_EVENT_SEARCH)
        return nullptr;
    // Types start at 1 and the array at 0: AM_EVENT_SEARCH (4) reads index 3.
    return _events[type - 1];
}
