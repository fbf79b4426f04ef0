#pragma once

#include <list>
#include <string>
#include <vector>

#include "CeProperties.h"

class AccountManager;
class AvContent;
class CeMutex;
class OptionGroup;
class Player;
class PlayerListener;
class PluginListener;

// Root of every content plug-in. A plug-in library hands the engine one object
// through its "ce_init" entry; the object stays the library's.
class Plugin {
public:
    enum PluginState {
        PLUGIN_INITIAL = 0,
        PLUGIN_FAILED = 1,
        PLUGIN_OFFLINE = 2,
        // Service and programme notifications go out only now.
        PLUGIN_ACTIVE = 3,
        // Scan notifications go out only now.
        PLUGIN_DISCOVERING = 4,
        PLUGIN_ACTIVE_NO_DB = 5
    };

    enum PluginType {
        GENERIC_PLUGIN = 0,
        BROADCAST_PLUGIN = 1,
        STREAMING_PLUGIN = 2,
        SOCIAL_MEDIA_PLUGIN = 3,
        INPUT_PLUGIN = 4
    };

    Plugin();
    virtual ~Plugin();

    // Adds the keys the plug-in does not have yet; existing keys keep their value.
    virtual bool configure(CeProperties* properties);
    virtual CeProperties getConfiguration();
    virtual void close() = 0;
    virtual PluginType getType() = 0;
    virtual std::string getName() = 0;
    virtual std::string getId() = 0;
    virtual PluginState getState();
    virtual void addListener(PluginListener* listener);
    // Removes every entry of the listener; afterwards no callback reaches it.
    virtual void removeListener(PluginListener* listener);
    virtual bool init() = 0;
    // Called once by the GUI's engine bridge after loading, data directory first.
    virtual bool init(const char* dataDir, const char* libraryDir) = 0;
    virtual std::vector<OptionGroup*>* getOptions();
    virtual Player* createPlayer(AvContent* content, void* window, PlayerListener* listener);
    virtual int getPlayerType(AvContent* content);
    virtual void update() = 0;
    virtual void flush() = 0;
    virtual AccountManager* getAccountManager();
    virtual void closeAccountManager(AccountManager* manager);
    virtual void halt();

    // Tells every listener, also when the state does not change.
    void setState(PluginState newState);
    void notifyReminder(AvContent* content);

    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

protected:
    std::string _name;
    // Walked only under _listenerMutex; listeners are not owned.
    std::list<PluginListener*> _listeners;
    CeProperties _configuration;
    // Filled by subclasses; not owned.
    std::vector<OptionGroup*> _optionGroups;
    CeMutex* _listenerMutex;
    PluginState _state;
};
