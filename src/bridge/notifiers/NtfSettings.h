#pragma once

#include "AbstractNotifier.h"

class UIOptionGroupHandler;

// The settings view's way to the engine's options.
class NtfSettings : public AbstractNotifier {
    Q_OBJECT

public:
    QString getName() override { return QStringLiteral("NtfSettings"); }
    NotifierType getType() override { return NOTIFIER_SETTINGS; }

    virtual void setOptionGroupHandler(UIOptionGroupHandler* handler) = 0;
    virtual UIOptionGroupHandler* getOptionGroupHandler() = 0;
    virtual void saveSettings() = 0;

    // The release line for the about page (BuildInfo::releaseLine).
    QString version;

signals:
    void signal_saveSettings();
};
