#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <string>
#include <vector>

#include "WifiReceiverControlListener.h"

class NtfWifiReceiverImpl;
class WifiReceiverControl;

// The bridge to the engine's Wi-Fi receiver control and to the network's
// service discovery. It keeps the receivers found, addresses the one the
// user picks and remembers it in the user settings ("receiver/name",
// "receiver/address", "receiver/port").
//
// A receiver announced under the remembered name is addressed without
// asking only when it also answers from the remembered address; anything
// else is listed for the user to choose, since any device on the network
// can announce any name.
//
// Three threads reach it: the GUI thread (requests), the engine's
// device-event thread (the listener calls) and the mDNS thread
// (serviceAdded). Its state is guarded by one mutex that is never held while
// calling the engine, the mDNS adapter or the notifier; starting and
// stopping discovery are serialised by a second one.
class WifiReceiverHandler : public QObject, public WifiReceiverControlListener {
    Q_OBJECT

public:
    // Makes and attaches its own notifier (getNotifier), which the broadcast
    // plug-in handler publishes.
    WifiReceiverHandler();
    // Stops discovery, so that the adapter keeps no pointer to this handler.
    ~WifiReceiverHandler() override;

    void init(NtfWifiReceiverImpl* notifier);
    NtfWifiReceiverImpl* getNotifier() const { return _ownNotifier; }
    void setWifiReceiverControl(WifiReceiverControl* control);
    void quit();
    void pluginActive();
    QString getReceiverName();
    bool getServiceDiscoveryInfo();
    bool wifiReceiverListNetworks();
    bool getWifiReceiverConfiguration();
    bool isWifiUSBModeSupported();
    bool isWifiManagedModeSupported();
    void setWifiReceiverUsbMode(bool enabled);
    void setWifiReceiverIdleTimeout(int value);
    void addWifiReceiverAccessPoint(QString ssid, int encryptionMethod, QString key);
    void delWifiReceiverAccessPoint(QString ssid);
    void setAddress(QString name, QString address, int port);
    bool selectReceiver(QString name);
    void startMdns();
    void stopMdns();
    bool isDiscoveryRunning();
    QStringList getFoundNames();

    // Device-event thread, with the engine's device listener lock held.
    void notifyServiceDiscoveryInfo(WifiServiceDiscoveryMethod method, std::string text) override;
    void notifyAddressSet(bool success) override;
    void notifyNetworksList(std::vector<WifiApInfo> networks) override;
    void notifyConfiguration(WifiMode mode, std::string ssid, WifiEncryptionMethod method,
                             std::vector<WifiApInfo> networks) override;
    void notifyAccessPointAdded(bool success) override;
    void notifyAccessPointDeleted(bool success) override;

    // mDNS thread; the context is the handler.
    static void serviceAdded(unsigned char* address, unsigned short port, char* name, void* context);
    static void serviceRemoved(char* name, void* context);

private:
    void addService(const QString& name, const QString& address, int port);
    void startDiscovery();
    void writeSettings(const QString& name, const QString& address, int port);
    NtfWifiReceiverImpl* notifier();

    QMutex _stateMutex;
    QMutex _discoveryMutex;
    WifiReceiverControl* _control = nullptr;
    NtfWifiReceiverImpl* _notifier = nullptr;
    NtfWifiReceiverImpl* _ownNotifier = nullptr;
    std::string _serviceType;
    int _discoveryInfoState = 1;
    QList<QString> _foundNames;
    QList<QString> _foundAddresses;
    QList<int> _foundPorts;
    QString _receiverName;
    // Where the remembered receiver was last addressed.
    QString _receiverAddress;
    bool _choiceOpen = true;
    bool _discoveryRunning = false;
};
