#pragma once

#include <atomic>

#include "AbstractNotifier.h"

// Signal statistics and plug-in states of a broadcast plug-in. The output
// methods are called on engine threads; the signals reach the views queued.
class NtfBroadcastStatistics : public AbstractNotifier {
    Q_OBJECT

public:
    QString getName() override;
    NotifierType getType() override;

    virtual void outputStatistics(uint frequency, uint bandwidth, bool isSignalLocked, uint signalQuality,
                                  uint batteryLevel);
    virtual void outputPluginStatusChange(int status);
    // The last status given, 0 before the first.
    virtual int getPluginStatus();

signals:
    void signal_statisticsUpdate(quint32 frequency, quint32 bandwidth, bool isSignalLocked, quint32 signalQuality,
                                 quint32 batteryLevel);
    // Declared for the views; nothing raises it.
    void signal_receiverPluggedStatusChange(bool plugged);
    void signal_pluginStatusChange(int status);

private:
    std::atomic<int> _pluginStatus{0};
};
