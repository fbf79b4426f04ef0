/*
 * Provides neutral defaults for a broadcast plug-in and the senders that report its events. Each
 * sender wraps one listener call in a lambda and gives it to fanOut, which checks the plug-in's
 * state and then walks the listener list under the mutex. Events sent in another state are
 * dropped, not queued, so a plug-in has to change state before it reports. Calls are synchronous:
 * a sender returns after the last listener has.
 */
#include "BroadcastPlugin.h"

#include "CeMutex.h"
#include "PluginListener.h"

BroadcastPlugin::BroadcastPlugin() = default;
BroadcastPlugin::~BroadcastPlugin() = default;

void BroadcastPlugin::close() {}
Plugin::PluginType BroadcastPlugin::getType() { return BROADCAST_PLUGIN; }
// Several of these methods are pure virtual in the class yet defined here: a derived class must
// still override them, but can call these bodies explicitly.
bool BroadcastPlugin::init() { return true; }
bool BroadcastPlugin::init(const char*, const char*) { return true; }
Player* BroadcastPlugin::createPlayer(AvContent*, void*, PlayerListener*) { return nullptr; }
void BroadcastPlugin::update() {}
void BroadcastPlugin::flush() {}
bool BroadcastPlugin::discover_cancel() { return true; }
std::vector<Service*> BroadcastPlugin::getServices() { return {}; }
// Copies the vector, not the programmes: the pointers refer to the same objects as the plug-in's
// list.
std::vector<Program*> BroadcastPlugin::getPrograms() { return _programs; }
Program* BroadcastPlugin::getProgram(int) { return nullptr; }
std::vector<Program*> BroadcastPlugin::search(std::vector<std::string>) { return {}; }
Recorder* BroadcastPlugin::getRecorder() { return nullptr; }
void BroadcastPlugin::updateFavoritePlaylist(Playlist*) {}
void BroadcastPlugin::allowUpdates() {}
std::vector<Program*> BroadcastPlugin::getProgramsWithTitles(std::vector<std::string>) { return {}; }
std::string BroadcastPlugin::getPreferredAudioLanguage() { return std::string(); }
std::string BroadcastPlugin::getPreferredSubtitleLanguage() { return std::string(); }
std::vector<Device*> BroadcastPlugin::getDevices() { return {}; }
void BroadcastPlugin::esgUpdateEnable(bool) {}

// Shared path of all senders. The template can stay in this source file because it is private and
// its callers are all here.
template <typename Call>
void BroadcastPlugin::fanOut(PluginState required, Call call)
{
    // A mismatch ends the call silently, and the sender has no result to tell its caller so.
    if (getState() != required)
        return;
    // Held for the whole walk, so a slow listener delays the sender and whoever else waits for
    // this mutex.
    CeMutexLocker lock(_listenerMutex);
    for (PluginListener* listener : _listeners)
        call(listener);
}

void BroadcastPlugin::sendNotifyDiscover(Plugin* plugin, bool finished, bool successful, unsigned int progress,
                                         unsigned int frequency, unsigned int servicesFound,
                                         std::vector<std::string> names)
{
    // The final report, with finished set, also needs the discovering state, so it must be sent
    // before the plug-in leaves that state. Capturing by reference works because fanOut completes
    // before this method returns.
    fanOut(PLUGIN_DISCOVERING, [&](PluginListener* listener) {
        listener->notifyDiscover(plugin, finished, successful, progress, frequency, servicesFound, names);
    });
}

// Measurements reach listeners in the active state only; those taken during a scan are dropped
// here.
void BroadcastPlugin::sendNotifyStatistics(Plugin* plugin, unsigned int frequency, unsigned int bandwidth,
                                           bool locked, unsigned char signalQuality, unsigned char batteryLevel)
{
    fanOut(PLUGIN_ACTIVE, [&](PluginListener* listener) {
        listener->notifyStatistics(plugin, frequency, bandwidth, locked, signalQuality, batteryLevel);
    });
}

// The vector is passed on by pointer, not copied, so it must stay alive and unchanged until this
// call returns.
void BroadcastPlugin::sendNotifyServiceUpdate(Plugin* plugin, std::vector<Service*>* services)
{
    fanOut(PLUGIN_ACTIVE, [&](PluginListener* listener) { listener->notifyServiceUpdate(plugin, services); });
}

void BroadcastPlugin::sendNotifyProgramUpdate(Plugin* plugin, Service* service, std::vector<Program*>* programs)
{
    fanOut(PLUGIN_ACTIVE,
           [&](PluginListener* listener) { listener->notifyProgramUpdate(plugin, service, programs); });
}

// The plugin argument is passed on unchanged, while the state and listeners used are those of the
// object the method is called on.
void BroadcastPlugin::sendNotifyProgramStarted(Plugin* plugin, Service* service, Program* program)
{
    fanOut(PLUGIN_ACTIVE, [&](PluginListener* listener) { listener->notifyProgramStarted(plugin, service, program); });
}

void BroadcastPlugin::sendNotifyProgramEnded(Plugin* plugin, Service* service, Program* program)
{
    fanOut(PLUGIN_ACTIVE, [&](PluginListener* listener) { listener->notifyProgramEnded(plugin, service, program); });
}

void BroadcastPlugin::sendNotifyCurrentProgram(Plugin* plugin, Service* service, Program* program)
{
    fanOut(PLUGIN_ACTIVE, [&](PluginListener* listener) { listener->notifyCurrentProgram(plugin, service, program); });
}
