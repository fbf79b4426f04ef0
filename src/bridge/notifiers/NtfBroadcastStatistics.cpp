/*
 * Turns a plug-in's statistics and status into signals and remembers only the status.
 */
#include "NtfBroadcastStatistics.h"

QString NtfBroadcastStatistics::getName() { return QStringLiteral("NtfBroadCastStatistics"); }
AbstractNotifier::NotifierType NtfBroadcastStatistics::getType() { return NOTIFIER_BROADCAST_STATISTICS; }

void NtfBroadcastStatistics::outputStatistics(uint frequency, uint bandwidth, bool isSignalLocked,
                                              uint signalQuality, uint batteryLevel)
{
    emit signal_statisticsUpdate(frequency, bandwidth, isSignalLocked, signalQuality, batteryLevel);
}

void NtfBroadcastStatistics::outputPluginStatusChange(int status)
{
    // Stored before the signal goes out, so a directly connected receiver that calls
    // getPluginStatus already reads the new value.
    _pluginStatus = status;
    emit signal_pluginStatusChange(status);
}

int NtfBroadcastStatistics::getPluginStatus() { return _pluginStatus; }
