#pragma once

#include <QMutex>

#include <vector>

#include "InputPluginListener.h"
#include "NtfInputEvent.h"

class ActionMapper;
class InputPluginHandler;

// Maps each plug-in's events through that plug-in's ActionMapper and emits
// the command as a new Action. The mapper list is guarded by a mutex; a
// mapper's tables do not change once it is made.
class NtfInputEventImpl : public NtfInputEvent {
public:
    explicit NtfInputEventImpl(InputPluginHandler* handler);

    // GUI thread: one more mapper for the plug-in; false for null.
    bool output_loadEventMappings(void* plugin);
    // Any thread: only the first event of the list is mapped.
    void output_inputEventReceived(void* plugin, std::vector<InputPluginEvent> events);

private:
    InputPluginHandler* _handler;
    QMutex _mappersMutex;
    std::vector<ActionMapper*> _mappers;
};
