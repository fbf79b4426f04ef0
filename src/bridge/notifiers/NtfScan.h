#pragma once

#include <QMap>
#include <QStringList>

#include <string>

#include "AbstractNotifier.h"

// The scan locations and the progress of a channel scan, for the start
// screen and the settings pages.
class NtfScan : public AbstractNotifier {
    Q_OBJECT

public:
    QString getName() override;
    NotifierType getType() override;

    virtual QMap<QString, QString> getCountriesAndFlags() = 0;
    virtual void setSelectedCountry(std::string country) = 0;
    virtual void outputScanStatus(bool isFinished, bool isSuccessful, quint32 progress, quint32 channelCount,
                                  quint32 frequency, QStringList channelList);
    virtual void outputScanningStarted();
    virtual void outputScanningStopped();

signals:
    void signal_scanStatusUpdate(bool isFinished, bool isSuccessful, quint32 progress, quint32 channelCount,
                                 quint32 frequency, QStringList channelList);
    void signal_scanningStarted();
    void signal_scanningStopped();
};
