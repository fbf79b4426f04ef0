/*
 * Gives the scan notifier its name and type and turns each output call into the signal of the same
 * meaning, passing the values on unchanged and keeping none.
 */
#include "NtfScan.h"

QString NtfScan::getName() { return QStringLiteral("NtfScan"); }
AbstractNotifier::NotifierType NtfScan::getType() { return NOTIFIER_SCAN; }

void NtfScan::outputScanStatus(bool isFinished, bool isSuccessful, quint32 progress, quint32 channelCount,
                               quint32 frequency, QStringList channelList)
{
    emit signal_scanStatusUpdate(isFinished, isSuccessful, progress, channelCount, frequency, channelList);
}

void NtfScan::outputScanningStarted() { emit signal_scanningStarted(); }
void NtfScan::outputScanningStopped() { emit signal_scanningStopped(); }
