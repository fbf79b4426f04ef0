#pragma once

#include <QList>
#include <QObject>

#include "AbstractNotifier.h"

class Plugin;

// Base of the plug-in handlers: the GUI's partner of one engine plug-in.
class AbstractPluginHandler : public QObject {
    Q_OBJECT

public:
    AbstractPluginHandler() : QObject(nullptr) {}

    virtual void quit() = 0;
    virtual QList<AbstractNotifier*>* getNotifiers() = 0;
    // The plug-in's position in the engine's plug-in list, -1 until set.
    virtual int getPluginId() { return _pluginId; }
    virtual void setPluginId(int id) { _pluginId = id; }
    virtual Plugin* getPluginPtr() { return _pluginPtr; }
    virtual void setPluginPtr(Plugin* plugin) { _pluginPtr = plugin; }

private:
    int _pluginId = -1;
    Plugin* _pluginPtr = nullptr;
};
