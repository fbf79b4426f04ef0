#pragma once

#include <map>
#include <string>
#include <vector>

#include "Plugin.h"

class Device;
class Playlist;
class Program;
class Recorder;
class Service;
struct velk_scan_configuration;

// Interface of a broadcast-television plug-in (type 1), with the fan-outs
// through which it reports to its listeners. Each fan-out reaches the
// listeners only in the state it belongs to, on the caller's thread, with the
// listener mutex held.
class BroadcastPlugin : public Plugin {
public:
    BroadcastPlugin();
    virtual ~BroadcastPlugin();

    void close() override;
    PluginType getType() override = 0;
    bool init() override;
    bool init(const char* dataDir, const char* libraryDir) override = 0;
    Player* createPlayer(AvContent* content, void* window, PlayerListener* listener) override = 0;
    void update() override = 0;
    void flush() override = 0;

    // Starts a scan for the location; false when it could not start.
    virtual bool discover(std::string location, bool fullScan) = 0;
    virtual bool discover_cancel() = 0;
    // Asks for a scan, which starts once the plug-in can; false when a scan
    // that should start now was refused.
    virtual bool requestDiscover(std::string location, bool fullScan) = 0;
    virtual std::vector<Service*> getServices() = 0;
    virtual std::vector<Program*> getPrograms() = 0;
    virtual Program* getProgram(int id) = 0;
    virtual std::vector<Program*> search(std::vector<std::string> words) = 0;
    virtual Recorder* getRecorder();
    virtual void setPlayableStatus(Service* service) = 0;
    // Called by the engine before it serves the built-in favourite playlist.
    virtual void updateFavoritePlaylist(Playlist* favorites);
    virtual void allowUpdates();
    virtual std::map<std::string, std::string> getCountriesAndFlags() = 0;
    virtual std::vector<Program*> getProgramsWithTitles(std::vector<std::string> titles);
    virtual std::string getPreferredAudioLanguage();
    virtual std::string getPreferredSubtitleLanguage();
    virtual std::vector<Device*> getDevices();
    virtual void esgUpdateEnable(bool enable);
    virtual bool discover(const velk_scan_configuration* configuration, bool fullScan) = 0;

    // State PLUGIN_DISCOVERING; each listener gets its own copy of names.
    void sendNotifyDiscover(Plugin* plugin, bool finished, bool successful, unsigned int progress,
                            unsigned int frequency, unsigned int servicesFound, std::vector<std::string> names);
    // The others: state PLUGIN_ACTIVE.
    void sendNotifyStatistics(Plugin* plugin, unsigned int frequency, unsigned int bandwidth, bool locked,
                              unsigned char signalQuality, unsigned char batteryLevel);
    void sendNotifyServiceUpdate(Plugin* plugin, std::vector<Service*>* services);
    void sendNotifyProgramUpdate(Plugin* plugin, Service* service, std::vector<Program*>* programs);
    void sendNotifyProgramStarted(Plugin* plugin, Service* service, Program* program);
    void sendNotifyProgramEnded(Plugin* plugin, Service* service, Program* program);
    void sendNotifyCurrentProgram(Plugin* plugin, Service* service, Program* program);

protected:
    // The plug-in's own programmes; the base getPrograms hands out a copy.
    std::vector<Program*> _programs;
    // The plug-in's published services, for its own use.
    std::vector<Service*> _services;

private:
    template <typename Call>
    void fanOut(PluginState required, Call call);
};
