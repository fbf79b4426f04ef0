#pragma once

#include <map>
#include <string>
#include <vector>

class AvContent;

// One audience-measurement event.
class AmEvent {
public:
    enum AmEventType {
        AM_EVENT_BROWSE = 1,
        AM_EVENT_PLAYING_STARTED = 2,
        AM_EVENT_PLAYING_STOPPED = 3,
        AM_EVENT_SEARCH = 4
    };

    AmEvent(AmEventType type, std::string name) : _type(type), _name(std::move(name)) {}

    AmEventType getType() const { return _type; }
    std::string getName() const { return _name; }

private:
    AmEventType _type;
    std::string _name;
};

class AudienceMonitorListener {
public:
    virtual void notifyAmEvent(AvContent* content, AmEvent* event) {}
    virtual void notifyAmEvent(AmEvent* event) {}
};

// Hands audience events to its listeners and keeps named parameters (the
// device id among them). No lock: callers serialise their use.
class AudienceMonitor {
public:
    AudienceMonitor();
    virtual ~AudienceMonitor();

    virtual void notifyAmEvent(AvContent* content, AmEvent* event);
    virtual void notifyAmEvent(AmEvent* event);
    virtual void registerAmListener(AudienceMonitorListener* listener);
    virtual void unregisterAmListener(AudienceMonitorListener* listener);
    // An existing non-empty value is never replaced.
    virtual void setParameter(std::string key, std::string value);
    // A key without a value answers the engine's "dev_id" property.
    virtual std::string getParameter(std::string key);

    // The event of a type (owned by the monitor); null for an unknown type.
    AmEvent* getEvent(AmEvent::AmEventType type);

    AudienceMonitor(const AudienceMonitor&) = delete;
    AudienceMonitor& operator=(const AudienceMonitor&) = delete;

private:
    AmEvent* _events[4];
    std::vector<AudienceMonitorListener*> _listeners;
    std::map<std::string, std::string> _parameters;
};
