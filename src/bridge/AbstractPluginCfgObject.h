#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "AbstractNotifier.h"

// A configuration object: the notifiers of one plug-in handler (or of the
// application) with the plug-in's name, id and kind. View controls find
// their notifiers here by plug-in type and notifier type.
class AbstractPluginCfgObject : public QObject {
    Q_OBJECT

public:
    enum PluginType {
        PLUGIN_TYPE_BROADCAST = 1,
        PLUGIN_TYPE_STREAMING = 2,
        PLUGIN_TYPE_SOCIAL_MEDIA = 3,
        PLUGIN_TYPE_INPUT = 4,
        PLUGIN_TYPE_APPLICATION = 6
    };

    AbstractPluginCfgObject() : QObject(nullptr) {}

    virtual QString getName() = 0;
    virtual void setName(QString name) = 0;
    virtual QString getPluginId() = 0;
    virtual void setPluginId(QString id) = 0;
    virtual QList<AbstractNotifier*>* getNotifiers() = 0;
    virtual AbstractNotifier* getNotifier(AbstractNotifier::NotifierType type) = 0;
    virtual void addNotifier(AbstractNotifier* notifier) = 0;
    virtual void removeNotifier(AbstractNotifier* notifier) = 0;
    virtual PluginType getPluginType() = 0;
    virtual void setPluginType(PluginType type) = 0;
};
