/*
 * Stores the identity of one plug-in and a list of borrowed notifier pointers, which getNotifier()
 * searches by type.
 */
#include "BasePluginCfgObject.h"

// Type 0 matches no enumerator, so it marks the kind as unset until setPluginType().
BasePluginCfgObject::BasePluginCfgObject()
    : _name(QStringLiteral("NONAME")), _pluginType(static_cast<PluginType>(0))
{
}

QString BasePluginCfgObject::getName() { return _name; }
void BasePluginCfgObject::setName(QString name) { _name = name; }
QString BasePluginCfgObject::getPluginId() { return _pluginId; }
void BasePluginCfgObject::setPluginId(QString id) { _pluginId = id; }
// Hands out the live list: changes by the caller take effect here.
QList<AbstractNotifier*>* BasePluginCfgObject::getNotifiers() { return &_notifiers; }

AbstractNotifier* BasePluginCfgObject::getNotifier(AbstractNotifier::NotifierType type)
{
    for (AbstractNotifier* notifier : std::as_const(_notifiers)) {
        // Null entries are skipped, since addNotifier() accepts them.
        if (notifier && notifier->getType() == type)
            return notifier;
    }
    return nullptr;
}

void BasePluginCfgObject::addNotifier(AbstractNotifier* notifier) { _notifiers.append(notifier); }
// Removes the first match only and deletes nothing.
void BasePluginCfgObject::removeNotifier(AbstractNotifier* notifier) { _notifiers.removeOne(notifier); }
AbstractPluginCfgObject::PluginType BasePluginCfgObject::getPluginType() { return _pluginType; }
void BasePluginCfgObject::setPluginType(PluginType type) { _pluginType = type; }
