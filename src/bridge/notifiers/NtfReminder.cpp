/*
 * Turns a call of outputReminderEvent() into a signal carrying the same object pointer.
 */
#include "NtfReminder.h"

QString NtfReminder::getName() { return QStringLiteral("NtfReminder"); }
AbstractNotifier::NotifierType NtfReminder::getType() { return NOTIFIER_REMINDER; }
void NtfReminder::outputReminderEvent(MediaObject* object) { emit signal_reminderEvent(object); }
