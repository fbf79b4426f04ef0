#pragma once

#include "AbstractNotifier.h"

class Action;

// The commands of the input plug-ins, dispatched by the controller like keys.
class NtfInputEvent : public AbstractNotifier {
    Q_OBJECT

public:
    QString getName() override { return QStringLiteral("NtfInputEvent"); }
    NotifierType getType() override { return NOTIFIER_INPUT_EVENT; }

signals:
    // Made on the plug-in's thread (then without Qt parent); the receiver
    // deletes it after dispatch.
    void signal_handleAction(Action* action);
};
