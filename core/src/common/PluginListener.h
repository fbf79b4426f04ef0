#pragma once

#include <string>
#include <vector>

#include "Plugin.h"

class AvContent;
class Program;
class Service;

// What a plug-in reports. Pointers stay the plug-in's; the vectors passed by
// pointer are valid only during the call. Called on the plug-in's threads
// while it holds its listener mutex.
class PluginListener {
public:
    virtual ~PluginListener() {}
    virtual void notifyDiscover(Plugin* plugin, bool finished, bool successful, unsigned int progress,
                                unsigned int frequency, unsigned int servicesFound, std::vector<std::string> names) {}
    virtual void notifyStatistics(Plugin* plugin, unsigned int frequency, unsigned int bandwidth, bool locked,
                                  unsigned char signalQuality, unsigned char batteryLevel) {}
    virtual void notifyPlayer(Plugin* plugin, bool started, bool error) {}
    virtual void pluginStateChanged(Plugin* plugin, Plugin::PluginState oldState, Plugin::PluginState newState) {}
    virtual void notifyServiceUpdate(Plugin* plugin, std::vector<Service*>* services) {}
    virtual void notifyProgramUpdate(Plugin* plugin, Service* service, std::vector<Program*>* programs) {}
    virtual void notifyReminder(Plugin* plugin, AvContent* content) {}
    virtual void notifySearch(Plugin* plugin, std::vector<AvContent*> results) {}
    virtual void notifyProgramStarted(Plugin* plugin, Service* service, Program* program) {}
    virtual void notifyProgramEnded(Plugin* plugin, Service* service, Program* program) {}
    virtual void notifyCurrentProgram(Plugin* plugin, Service* service, Program* program) {}
};
