#pragma once

#include "AbstractNotifier.h"

#include "MediaObject.h"

// Reminders of programmes, as the channel model's objects that own them.
class NtfReminder : public AbstractNotifier {
    Q_OBJECT

public:
    QString getName() override;
    NotifierType getType() override;
    virtual void outputReminderEvent(MediaObject* object);

signals:
    void signal_reminderEvent(MediaObject* object);
};
