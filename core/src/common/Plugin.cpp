/*
 * Supplies the default behaviour of a plug-in: a configuration store, a listener list and a state.
 * Several bodies here, such as close and getType, belong to functions the header declares pure; a
 * concrete subclass must still override them and may call these versions by qualified name. State
 * changes and reminders reach the listeners directly on the calling thread, with the listener
 * mutex held throughout.
 */
#include "Plugin.h"

#include <cstdio>

#include "CeMutex.h"
#include "PluginListener.h"

Plugin::Plugin()
    : _listenerMutex(new CeMutex())
    , _state(PLUGIN_INITIAL)
{
}

Plugin::~Plugin()
{
    delete _listenerMutex;
}

bool Plugin::configure(CeProperties* properties)
{
    if (!properties)
        return true;
    for (const std::string& key : properties->getKeys()) {
        std::string value;
        properties->getProperty(key, &value);
        _configuration.setProperty(key, value);
    }
    return true;
}

CeProperties Plugin::getConfiguration()
{
    return _configuration;
}

void Plugin::close()
{
}

Plugin::PluginType Plugin::getType()
{
    return GENERIC_PLUGIN;
}

std::string Plugin::getName()
{
    return _name;
}

std::string Plugin::getId()
{
    return "velk_default";
}

Plugin::PluginState Plugin::getState()
{
    return _state;
}

void Plugin::addListener(PluginListener* listener)
{
    if (!listener)
        return;
    CeMutexLocker lock(_listenerMutex);
    // There is no duplicate check: a listener added twice is called twice, until removeListener
    // takes out both entries.
    _listeners.push_back(listener);
}

void Plugin::removeListener(PluginListener* listener)
{
    CeMutexLocker lock(_listenerMutex);
    _listeners.remove(listener);
}

std::vector<OptionGroup*>* Plugin::getOptions()
{
    return &_optionGroups;
}

Player* Plugin::createPlayer(AvContent*, void*, PlayerListener*)
{
    return nullptr;
}

int Plugin::getPlayerType(AvContent*)
{
    return 0;
}

void Plugin::update()
{
    std::printf("Plugin.cpp: Update not implemented\n");
}

void Plugin::flush()
{
}

AccountManager* Plugin::getAccountManager()
{
    return nullptr;
}

void Plugin::closeAccountManager(AccountManager*)
{
}

void Plugin::halt()
{
}

void Plugin::setState(PluginState newState)
{
    CeMutexLocker lock(_listenerMutex);
    PluginState oldState = getState();
    _state = newState;
    // A listener must not remove itself inside this call: the loop still needs its list entry.
    for (PluginListener* listener : _listeners)
        listener->pluginStateChanged(this, oldState, newState);
}

void Plugin::notifyReminder(AvContent* content)
{
    CeMutexLocker lock(_listenerMutex);
    for (PluginListener* listener : _listeners)
        listener->notifyReminder(this, content);
}
