#pragma once

#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <string>

#include "Action.h"

class Properties;

// Turns key presses into commands. The bindings come from the theme's
// "keymapper.properties": "string:<command property>:<key name>", any number
// per property. When the file holds no string entry at all (also when it is
// missing) every command takes its built-in default keys. Built once, on
// the GUI thread; read-only afterwards.
class KeyMapper : public QObject {
    Q_OBJECT

public:
    explicit KeyMapper(QObject* parent);
    ~KeyMapper() override;

    // The template bound to a Qt key code (without modifiers), or null. It
    // stays the mapper's: callers copy its command and param.
    Action* getAction(int key) const;

    // The key-name table, name to Qt key code, for the theme's documentation
    // and the tests.
    const QMultiMap<QString, int>& keyNames() const { return _keyNames; }

private:
    void initializeKeys();
    void loadActionsFromProperties();
    void parsePropertyKey(std::string property, std::string defaultKey, Action::Actions action, QVariant param);

    QMultiMap<QString, int> _keyNames;
    QMultiMap<int, Action*> _bindings;
    Properties* _properties = nullptr;
};
