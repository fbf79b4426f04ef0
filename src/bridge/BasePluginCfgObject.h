#pragma once

#include "AbstractPluginCfgObject.h"

// The configuration object. It does not own its notifiers.
class BasePluginCfgObject : public AbstractPluginCfgObject {
    Q_OBJECT

public:
    BasePluginCfgObject();

    QString getName() override;
    void setName(QString name) override;
    QString getPluginId() override;
    void setPluginId(QString id) override;
    QList<AbstractNotifier*>* getNotifiers() override;
    // The first notifier of that type, in insertion order; null when none.
    AbstractNotifier* getNotifier(AbstractNotifier::NotifierType type) override;
    void addNotifier(AbstractNotifier* notifier) override;
    void removeNotifier(AbstractNotifier* notifier) override;
    PluginType getPluginType() override;
    void setPluginType(PluginType type) override;

private:
    QString _name;
    QString _pluginId;
    QList<AbstractNotifier*> _notifiers;
    PluginType _pluginType;
};
