/*
 * Supplies the name and type that receiver notifiers inherit unless they override them.
 */
#include "NtfReceiver.h"

QString NtfReceiver::getName() { return QStringLiteral("NtfReceiver"); }
AbstractNotifier::NotifierType NtfReceiver::getType() { return NOTIFIER_RECEIVER; }
