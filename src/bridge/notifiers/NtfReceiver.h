/*
 * Joins the views to whichever receiver backend stands behind them. A view calls a request and
 * connects to the signals for the outcome, so the immediate return value need not be the final
 * answer: NtfReceiverImpl::selectReceiver returns false and reports through
 * signal_receiverSelected. A subclass overrides just the requests its receiver can serve.
 */
#pragma once

#include <QList>
#include <QStringList>

#include "AbstractNotifier.h"

// Every receiver function the views reach: the device's receivers
// (NtfReceiverImpl) and the Wi-Fi receiver (NtfWifiReceiverImpl). Requests
// default to doing nothing; answers come as signals in the GUI thread.
class NtfReceiver : public AbstractNotifier {
    Q_OBJECT

public:
    QString getName() override;
    NotifierType getType() override;

    virtual void getServiceDiscoveryInfo() {}
    // False unless a subclass says otherwise, so a backend without this mode need not override it.
    virtual bool isWifiManagedModeSupported() { return false; }
    virtual bool isWifiUSBModeSupported() { return false; }
    virtual bool getConfiguration() { return false; }
    virtual QString getReceiverName() { return QString(); }
    virtual bool findNetworks() { return false; }
    virtual bool selectReceiver(QString receiver) { return false; }
    virtual void addAccessPoint(QString ssid, int encryptionMethod, QString key) {}
    virtual void delAccessPoint(QString ssid) {}
    virtual void setAddress(QString name, QString address, int port) {}
    virtual bool tryAddress(QString name, QString address, int port) { return false; }
    virtual void idleTimeout(int value) {}
    virtual void usbMode(bool enabled) {}
    virtual void getReceiversList() {}
    virtual bool resetReceivers() { return false; }

signals:
    // NtfReceiverImpl raises this for each list its handler reports, not only after
    // getReceiversList.
    void signal_receiversFound(QStringList receivers);
    void signal_receiverSelected(bool success);
    void signal_receiverDefaultsSet(bool success);
    void signal_wifiReceiverSelect(QStringList receivers);
    void signal_addressSet(bool success);
    void signal_accessPointAdded(bool success);
    void signal_accessPointDeleted(bool success);
    void signal_networksFound(bool success, QStringList ssids, QList<int> encryptionMethods);
    void signal_configuredNetworksFound(QString selfSsid, QStringList ssids, QList<int> encryptionMethods);
};
