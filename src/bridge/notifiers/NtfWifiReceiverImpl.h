#pragma once

#include "NtfReceiver.h"

class WifiReceiverHandler;

// The receiver notifier over the Wi-Fi receiver handler. The outputs are
// called on whatever thread the handler runs (GUI, device-event or mDNS
// thread); the signals reach the views queued, with copies of the lists.
class NtfWifiReceiverImpl : public NtfReceiver {
    Q_OBJECT

public:
    explicit NtfWifiReceiverImpl(WifiReceiverHandler* handler);

    void getServiceDiscoveryInfo() override;
    bool isWifiManagedModeSupported() override;
    bool isWifiUSBModeSupported() override;
    bool getConfiguration() override;
    QString getReceiverName() override;
    // Always false; the networks come as signal_networksFound.
    bool findNetworks() override;
    bool selectReceiver(QString name) override;
    void addAccessPoint(QString ssid, int encryptionMethod, QString key) override;
    void delAccessPoint(QString ssid) override;
    void setAddress(QString name, QString address, int port) override;
    bool tryAddress(QString name, QString address, int port) override;
    void idleTimeout(int value) override;
    void usbMode(bool enabled) override;
    void getReceiversList() override;

    void startMdns();
    void stopMdns();

    void output_wifiReceiverSelect(QStringList names);
    void output_addressSet(bool success);
    void output_accessPointAdded(bool success);
    void output_accessPointDeleted(bool success);
    void output_networksFound(QStringList ssids, QList<int> encryptionMethods);
    void output_configuredNetworksFound(QString selfSsid, QStringList ssids, QList<int> encryptionMethods);

private:
    WifiReceiverHandler* _handler;
};
