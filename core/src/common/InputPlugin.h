#pragma once

#include <string>
#include <vector>

#include "InputPluginListener.h"
#include "Plugin.h"

// A content plug-in (type 4) that turns an input device's events into
// abstract input events for its listeners. Registration takes no lock.
class InputPlugin : public Plugin {
public:
    InputPlugin();
    virtual ~InputPlugin();

    PluginType getType() override;
    bool configure(CeProperties* properties) override;

    // A null listener is ignored; the same listener may be added twice.
    void addInputPluginListener(InputPluginListener* listener);
    // Removes the first registration; null or absent changes nothing.
    void removeInputPluginListener(InputPluginListener* listener);
    // The events the device can produce.
    std::vector<InputPluginEvent> getAvailableEventsMap();

protected:
    std::vector<InputPluginListener*> _inputListeners;
    // For the derived plug-in; the base never reads it.
    std::string _text;
};
