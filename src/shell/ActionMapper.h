#pragma once

#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <string>

#include "Action.h"

class Properties;

// Turns the events of one input plug-in into commands, as the key map does
// for keys. The bindings come from the theme file named after the plug-in
// ("<name>_events.properties"): "string:<command property>:<input name>".
// When the file holds no string entry at all every command takes its
// built-in default event. Events are the engine's input-event codes (1 to
// 40), passed as ints. Built on the GUI thread; getAction may then be called
// from the plug-in's own thread, as nothing changes after construction.
class ActionMapper : public QObject {
    Q_OBJECT

public:
    // An empty file name reads no file and maps nothing.
    ActionMapper(QString propertyFile, void* plugin, QObject* parent);
    ~ActionMapper() override;

    // The template bound to an input event, or null. It stays the mapper's:
    // callers copy its command and param.
    Action* getAction(int event) const;
    // The plug-in whose events this map serves; never dereferenced here.
    void* getPlugin() const { return _plugin; }

    const QMultiMap<QString, int>& inputNames() const { return _inputNames; }

private:
    void initializeActions();
    void loadActionsFromProperties();
    void parsePropertyKey(std::string property, std::string defaultInput, Action::Actions action, QVariant param);

    QMultiMap<QString, int> _inputNames;
    QMultiMap<int, Action*> _bindings;
    Properties* _properties = nullptr;
    void* _plugin;
};
