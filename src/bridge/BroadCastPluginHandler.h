#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

#include <atomic>
#include <string>
#include <vector>

#include "AbstractPluginHandler.h"
#include "PluginListener.h"
#include "Program.h"
#include "Service.h"

class AbstractPlayerControl;
class AvContent;
class BroadCastPlayerControl;
class NtfBroadcastStatistics;
class NtfReceiverImpl;
class NtfScanImpl;
class ReceiverControl;
class ReceiverHandler;
class RecorderHandler;
class Service;
class WifiReceiverControl;
class WifiReceiverHandler;

// The GUI's partner of one broadcast plug-in. The plug-in's callbacks arrive
// on its threads while it holds its listener mutex; they become queued
// signals for the engine handler or notifier output, and never wait for the
// GUI thread. The handler owns the plug-in's notifiers, its player control,
// the recorder handler and the receiver handlers with the device controls
// they drive. Calling order: constructor, init, start, requests, quit,
// destructor.
class BroadCastPluginHandler : public AbstractPluginHandler, public PluginListener {
    Q_OBJECT

public:
    BroadCastPluginHandler(Plugin* plugin, QByteArray dataDir, QByteArray libDir);
    ~BroadCastPluginHandler() override;

    bool init(int index);
    bool start();
    void quit() override;
    QList<AbstractNotifier*>* getNotifiers() override;
    Plugin* getPluginPtr() override;

    bool discover(std::string locationFile);
    bool discoverCancel();
    void allowUpdates();
    int getPluginState();
    AbstractPlayerControl* getPlayerControl(AvContent* content);
    RecorderHandler* getRecorderHandler();
    QMap<QString, QString> getCountriesAndFlags();
    ReceiverControl* getReceiverControl();
    WifiReceiverControl* getWifiReceiverControl();
    void closeReceiverControl();
    void closeWifiReceiverControl();
    bool isActive() const { return _active; }
    bool isDiscovering() const { return _discovering; }
    bool isFullScan() const { return _fullScan; }

    // Engine threads.
    void notifyDiscover(Plugin* plugin, bool finished, bool successful, unsigned int progress, unsigned int frequency,
                        unsigned int servicesFound, std::vector<std::string> names) override;
    void notifyStatistics(Plugin* plugin, unsigned int frequency, unsigned int bandwidth, bool locked,
                          unsigned char signalQuality, unsigned char batteryLevel) override;
    void notifyPlayer(Plugin* plugin, bool started, bool error) override;
    void pluginStateChanged(Plugin* plugin, Plugin::PluginState oldState, Plugin::PluginState newState) override;
    void notifyServiceUpdate(Plugin* plugin, std::vector<Service*>* services) override;
    // The programme vector is the plug-in's temporary: the signal carries null.
    void notifyProgramUpdate(Plugin* plugin, Service* service, std::vector<Program*>* programs) override;
    void notifyReminder(Plugin* plugin, AvContent* content) override;

signals:
    void signal_notifyDiscoverSignal(void* plugin, bool finished, bool successful, quint32 progress, quint32 found,
                                     quint32 frequency, QStringList names);
    void signal_notifyServiceUpdate(Plugin* plugin, std::vector<Service*>* services);
    void signal_notifyProgramUpdate(Plugin* plugin, Service* service, TdProgramsList* programs);
    void signal_notifyReminder(Plugin* plugin, AvContent* content);
    void signal_notifyPluginStateChanged(Plugin* plugin, int oldState, int newState);
    // GUI thread: a notifier joined or left getNotifiers() after start (the
    // Wi-Fi receiver's, when its control opens or closes later).
    void signal_notifiersChanged();

public slots:
    void slot_notifyDiscoverQT(void* plugin, bool finished, bool successful, quint32 progress, quint32 found,
                               quint32 frequency, QStringList names);

private:
    // GUI thread, after the plug-in became active.
    void pluginBecameActive();
    // Publishes the Wi-Fi receiver notifier once a Wi-Fi control is open.
    void publishWifiReceiverNotifier();

    Plugin* _plugin;
    QByteArray _dataDir;
    QByteArray _libDir;
    int _index = -1;
    std::atomic<bool> _active{false};
    std::atomic<bool> _discovering{false};
    bool _fullScan = true;
    std::atomic<quint32> _foundTotal{0};
    BroadCastPlayerControl* _playerControl = nullptr;
    QList<AbstractNotifier*> _notifiers;
    NtfScanImpl* _scanNotifier = nullptr;
    NtfBroadcastStatistics* _statisticsNotifier = nullptr;
    NtfReceiverImpl* _receiverNotifier = nullptr;
    RecorderHandler* _recorderHandler = nullptr;
    ReceiverHandler* _receiverHandler = nullptr;
    WifiReceiverHandler* _wifiReceiverHandler = nullptr;
    ReceiverControl* _receiverControl = nullptr;
    WifiReceiverControl* _wifiReceiverControl = nullptr;
    bool _wifiNotifierPublished = false;
};
