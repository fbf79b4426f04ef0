/*
 * Keeps the listener list of an input plug-in and supplies plain defaults: a configuration step
 * that ignores its properties and succeeds, and an empty list of events. Listeners are held as raw
 * pointers and are not deleted here.
 */
#include "InputPlugin.h"

#include <algorithm>

InputPlugin::InputPlugin() = default;
InputPlugin::~InputPlugin() = default;

Plugin::PluginType InputPlugin::getType()
{
    return INPUT_PLUGIN;
}

bool InputPlugin::configure(CeProperties*)
{
    return true;
}

void InputPlugin::addInputPluginListener(InputPluginListener* listener)
{
    if (listener)
        _inputListeners.push_back(listener);
}

void InputPlugin::removeInputPluginListener(InputPluginListener* listener)
{
    if (!listener)
        return;
    auto found = std::find(_inputListeners.begin(), _inputListeners.end(), listener);
    if (found != _inputListeners.end())
        _inputListeners.erase(found);
}

std::vector<InputPluginEvent> InputPlugin::getAvailableEventsMap()
{
    return {};
}
