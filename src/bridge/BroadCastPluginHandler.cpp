/*
 * Connects one engine broadcast plug-in with the GUI: it listens to the plug-in and turns its
 * callbacks into notifier output or Qt signals. The expected order is init(), start(), quit() and
 * then destruction. _active gates the callbacks that pass something on, _discovering holds back
 * content updates during a scan, and _plugin turns null in quit(), after which requests give empty
 * answers. Receiver controls are opened on demand from the first device that offers one, and their
 * notifiers join the shared list.
 */
#include "BroadCastPluginHandler.h"

#include "BroadCastPlayerControl.h"
#include "BroadcastPlugin.h"
#include "BridgeMetaTypes.h"
#include "Device.h"
#include "Logging.h"
#include "NtfBroadcastStatistics.h"
#include "NtfPlayerStatus.h"
#include "NtfReceiverImpl.h"
#include "NtfScanImpl.h"
#include "NtfWifiReceiverImpl.h"
#include "Properties.h"
#include "ReceiverHandler.h"
#include "RecorderHandler.h"
#include "ThemeHandler.h"
#include "WifiReceiverHandler.h"

#include <QMetaObject>

namespace {
const char* const kSource = "src/bridge/BroadCastPluginHandler";
}

BroadCastPluginHandler::BroadCastPluginHandler(Plugin* plugin, QByteArray dataDir, QByteArray libDir)
    : _plugin(plugin), _dataDir(dataDir), _libDir(libDir)
{
    registerBridgeMetaTypes();
    _scanNotifier = new NtfScanImpl(this);
    _statisticsNotifier = new NtfBroadcastStatistics;
    // The order counts, because a search by type takes the first match. Receiver notifiers join
    // only once start() has found a control.
    _notifiers.append(_scanNotifier);
    _notifiers.append(_statisticsNotifier);
    Properties* general = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("general.properties"));
    // Only the value 1 selects the incremental scan; the default 0 passed here means a full one.
    _fullScan = general->getInt("use_incremental_scan", 0) != 1;
    _playerControl = new BroadCastPlayerControl;
    // Belongs to the player control, so the destructor does not delete it separately.
    _notifiers.append(_playerControl->getPlayerNotifier());
}

BroadCastPluginHandler::~BroadCastPluginHandler()
{
    // Nobody is to rebuild a configuration from a handler going away.
    blockSignals(true);
    // Skipped after quit(), which has removed the listener already and cleared the pointer.
    if (_plugin)
        _plugin->removeListener(this);
    delete _playerControl;
    delete _scanNotifier;
    delete _statisticsNotifier;
    delete _recorderHandler;
    closeReceiverControl();
    delete _receiverNotifier;
    closeWifiReceiverControl();
}

bool BroadCastPluginHandler::init(int index)
{
    if (!_plugin)
        return false;
    // Kept for start(), which passes it to the recorder handler.
    _index = index;
    _plugin->addListener(this);
    // To be done once per handler: a second call would connect the slot again and report each scan
    // step twice. The default connection type queues the call when the signal comes from another
    // thread than the handler's.
    connect(this, &BroadCastPluginHandler::signal_notifyDiscoverSignal, this,
            &BroadCastPluginHandler::slot_notifyDiscoverQT);
    return true;
}

bool BroadCastPluginHandler::start()
{
    // Set before the plug-in's own init(), so that state changes reported during that call are not
    // dropped. The plug-in is used unchecked here, so init(index) must have returned true.
    _active = true;
    if (!_plugin->init(_dataDir.constData(), _libDir.constData())) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "\"%s\" - Init Failed", _plugin->getName().c_str());
        return false;
    }
    // Without a receiver control there is no notifier for it, and start() still succeeds.
    if (getReceiverControl()) {
        _receiverNotifier = new NtfReceiverImpl(_receiverHandler);
        _notifiers.append(_receiverNotifier);
    }
    if (getWifiReceiverControl())
        publishWifiReceiverNotifier();
    auto* broadcast = dynamic_cast<BroadcastPlugin*>(_plugin);
    // The recorder is optional; _recorderHandler stays null without one, hence the checks
    // elsewhere.
    if (Recorder* recorder = broadcast ? broadcast->getRecorder() : nullptr) {
        _recorderHandler = new RecorderHandler;
        _recorderHandler->init(recorder, _index);
    }
    return true;
}

void BroadCastPluginHandler::publishWifiReceiverNotifier()
{
    // Both start() and pluginBecameActive() come here; the flag keeps the notifier from being
    // listed twice.
    if (_wifiNotifierPublished || !_wifiReceiverHandler)
        return;
    // Ahead of the receiver-list notifier: the start screen takes the first
    // notifier of this type for its receiver search.
    int position = _notifiers.size();
    // With scan, statistics, player and receiver listed, the receiver is at index 3: the new
    // notifier takes 3 and the receiver moves to 4. Without a receiver it goes to the end.
    if (_receiverNotifier && _notifiers.contains(_receiverNotifier))
        position = _notifiers.indexOf(_receiverNotifier);
    _notifiers.insert(position, _wifiReceiverHandler->getNotifier());
    _wifiNotifierPublished = true;
    emit signal_notifiersChanged();
}

// The engine closes the plug-in after this, and the plug-in frees itself (and
// its recorder and content) on close: the player goes, the device controls are
// closed and the listeners removed while they live, and nothing reaches them
// afterwards.
void BroadCastPluginHandler::quit()
{
    // Cleared first, so callbacks set off by the steps below are ignored.
    _active = false;
    _playerControl->stop();
    // Must precede clearing _plugin, because the close methods reach the devices through it.
    closeReceiverControl();
    closeWifiReceiverControl();
    if (_recorderHandler)
        _recorderHandler->detach();
    if (_plugin)
        _plugin->removeListener(this);
    _plugin = nullptr;
}

QList<AbstractNotifier*>* BroadCastPluginHandler::getNotifiers() { return &_notifiers; }
// Answers from this class's own member, so the result is null after quit().
Plugin* BroadCastPluginHandler::getPluginPtr() { return _plugin; }

bool BroadCastPluginHandler::discover(std::string locationFile)
{
    // Reset before the request, as notifyDiscover() adds to it.
    _foundTotal = 0;
    bool result = false;
    if (auto* broadcast = dynamic_cast<BroadcastPlugin*>(_plugin)) {
        result = broadcast->requestDiscover(locationFile, _fullScan);
    } else {
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "_pluginPtr is NULL");
    }
    _discovering = result;
    // Sent even when the request was refused; the return value tells the caller which it was.
    _scanNotifier->outputScanningStarted();
    return result;
}

bool BroadCastPluginHandler::discoverCancel()
{
    auto* broadcast = dynamic_cast<BroadcastPlugin*>(_plugin);
    const bool result = broadcast && broadcast->discover_cancel();
    // Cleared whatever the engine answers, so service and programme updates pass again.
    _discovering = false;
    _scanNotifier->outputScanningStopped();
    return result;
}

void BroadCastPluginHandler::allowUpdates()
{
    if (auto* broadcast = dynamic_cast<BroadcastPlugin*>(_plugin))
        broadcast->allowUpdates();
}

int BroadCastPluginHandler::getPluginState()
{
    return _plugin ? _plugin->getState() : 0;
}

// The argument is ignored: one control serves all content.
AbstractPlayerControl* BroadCastPluginHandler::getPlayerControl(AvContent*) { return _playerControl; }
RecorderHandler* BroadCastPluginHandler::getRecorderHandler() { return _recorderHandler; }

QMap<QString, QString> BroadCastPluginHandler::getCountriesAndFlags()
{
    QMap<QString, QString> countries;
    auto* broadcast = dynamic_cast<BroadcastPlugin*>(_plugin);
    if (!broadcast)
        return countries;
    for (const auto& entry : broadcast->getCountriesAndFlags())
        countries.insert(QString::fromLatin1(entry.first.c_str()), QString::fromLatin1(entry.second.c_str()));
    return countries;
}

ReceiverControl* BroadCastPluginHandler::getReceiverControl()
{
    if (_receiverControl)
        return _receiverControl;
    auto* broadcast = dynamic_cast<BroadcastPlugin*>(_plugin);
    if (!broadcast)
        return nullptr;
    const std::vector<Device*> devices = broadcast->getDevices();
    // Created before the loop because the devices need it to open a control. It is kept when none
    // opens, and a later call tries again with it.
    if (!_receiverHandler)
        _receiverHandler = new ReceiverHandler;
    for (Device* device : devices) {
        if (!device)
            continue;
        if (ReceiverControl* control = device->openReceiverControl(_receiverHandler)) {
            _receiverControl = control;
            _receiverHandler->setReceiverControl(control);
            // One control is enough; later devices are not asked.
            break;
        }
    }
    return _receiverControl;
}

WifiReceiverControl* BroadCastPluginHandler::getWifiReceiverControl()
{
    // Called by start() and again by pluginBecameActive(), so a device that offered nothing at
    // start gets another chance.
    if (_wifiReceiverControl)
        return _wifiReceiverControl;
    auto* broadcast = dynamic_cast<BroadcastPlugin*>(_plugin);
    if (!broadcast)
        return nullptr;
    const std::vector<Device*> devices = broadcast->getDevices();
    if (!_wifiReceiverHandler)
        _wifiReceiverHandler = new WifiReceiverHandler;
    for (Device* device : devices) {
        if (!device)
            continue;
        if (WifiReceiverControl* control = device->openWifiReceiverControl(_wifiReceiverHandler)) {
            _wifiReceiverControl = control;
            _wifiReceiverHandler->setWifiReceiverControl(control);
            break;
        }
    }
    return _wifiReceiverControl;
}

void BroadCastPluginHandler::closeReceiverControl()
{
    auto* broadcast = dynamic_cast<BroadcastPlugin*>(_plugin);
    if (_receiverControl && broadcast) {
        // The device that opened the control is not remembered, so the pointer is offered to each
        // one.
        for (Device* device : broadcast->getDevices()) {
            if (device)
                device->closeReceiverControl(_receiverControl);
        }
    }
    _receiverControl = nullptr;
    if (_receiverHandler) {
        // Only after the control is closed, since the control was opened with this handler.
        _receiverHandler->quit();
        delete _receiverHandler;
        _receiverHandler = nullptr;
    }
}

void BroadCastPluginHandler::closeWifiReceiverControl()
{
    auto* broadcast = dynamic_cast<BroadcastPlugin*>(_plugin);
    if (_wifiReceiverControl && broadcast) {
        for (Device* device : broadcast->getDevices()) {
            if (device)
                device->closeWifiReceiverControl(_wifiReceiverControl);
        }
    }
    _wifiReceiverControl = nullptr;
    if (_wifiReceiverHandler) {
        // False when the notifier was never listed, in which case no change is signalled.
        const bool published = _notifiers.removeOne(_wifiReceiverHandler->getNotifier());
        _wifiNotifierPublished = false;
        // Before the notifier is deleted: nothing may hand it out afterwards.
        if (published)
            emit signal_notifiersChanged();
        _wifiReceiverHandler->quit();
        delete _wifiReceiverHandler;
        _wifiReceiverHandler = nullptr;
    }
}

void BroadCastPluginHandler::pluginStateChanged(Plugin* plugin, Plugin::PluginState oldState,
                                                Plugin::PluginState newState)
{
    if (!_active)
        return;
    if (oldState == Plugin::PLUGIN_DISCOVERING)
        _discovering = false;
    // These two states are kept from the statistics notifier, but the signal at the end still
    // carries them.
    if (newState != Plugin::PLUGIN_DISCOVERING && newState != Plugin::PLUGIN_INITIAL)
        _statisticsNotifier->outputPluginStatusChange(newState);
    // Queued, so the recorder and receiver work runs on the handler's thread after this callback
    // has returned.
    if (newState == Plugin::PLUGIN_ACTIVE)
        QMetaObject::invokeMethod(this, &BroadCastPluginHandler::pluginBecameActive, Qt::QueuedConnection);
    // A scan drops the recorder's timers without telling its listeners.
    if (newState == Plugin::PLUGIN_DISCOVERING) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked when the call runs, not when it is queued. With this handler as context,
                // the call is dropped if the handler is destroyed first.
                if (_recorderHandler)
                    _recorderHandler->reset();
            },
            Qt::QueuedConnection);
    }
    emit signal_notifyPluginStateChanged(plugin, oldState, newState);
}

void BroadCastPluginHandler::pluginBecameActive()
{
    if (_recorderHandler) {
        _recorderHandler->loadPlaylists();
        _recorderHandler->loadScheduled();
    }
    if (getWifiReceiverControl()) {
        // Published before pluginActive(), so the notifier is already listed when the receiver
        // handler starts its work.
        publishWifiReceiverNotifier();
        _wifiReceiverHandler->pluginActive();
    }
}

void BroadCastPluginHandler::notifyDiscover(Plugin* plugin, bool finished, bool successful, unsigned int progress,
                                            unsigned int frequency, unsigned int servicesFound,
                                            std::vector<std::string> names)
{
    if (!_active)
        return;
    // The engine reports only the newly found services: calls with 3 and then 2 give totals of 3
    // and 5.
    const quint32 total = _foundTotal += servicesFound;
    // The engine's vector is a temporary: the names travel as a copy.
    QStringList list;
    for (const std::string& name : names)
        list.append(QString::fromUtf8(name.c_str()));
    if (successful)
        _discovering = false;
    // The total precedes the frequency here, whereas the callback receives the frequency first.
    emit signal_notifyDiscoverSignal(plugin, finished, successful, progress, total, frequency, list);
}

void BroadCastPluginHandler::slot_notifyDiscoverQT(void*, bool finished, bool successful, quint32 progress,
                                                   quint32 found, quint32 frequency, QStringList names)
{
    // Tested again because quit() may have run between the emission and a queued delivery.
    if (!_active)
        return;
    _scanNotifier->outputScanStatus(finished, successful, progress, found, frequency, names);
    // Progress of 100 counts as the end even without the finished flag.
    if (finished || progress >= 100)
        _discovering = false;
}

void BroadCastPluginHandler::notifyStatistics(Plugin*, unsigned int frequency, unsigned int bandwidth, bool locked,
                                              unsigned char signalQuality, unsigned char batteryLevel)
{
    if (!_active)
        return;
    // Called directly in the engine's callback, without a signal in between.
    _statisticsNotifier->outputStatistics(frequency, bandwidth, locked, signalQuality, batteryLevel);
}

void BroadCastPluginHandler::notifyPlayer(Plugin*, bool started, bool error)
{
    debugPrintfStyle(msSinceStart(), kSource, __LINE__, "player started %d error %d", started, error);
}

void BroadCastPluginHandler::notifyServiceUpdate(Plugin* plugin, std::vector<Service*>* services)
{
    if (!_active || _discovering)
        return;
    // Passes on the engine's vector pointer itself, not a copy as with the scan names.
    emit signal_notifyServiceUpdate(plugin, services);
}

void BroadCastPluginHandler::notifyProgramUpdate(Plugin* plugin, Service* service, std::vector<Program*>*)
{
    if (!_active || _discovering)
        return;
    // The programme list is not forwarded: receivers get null and have only the service to go by.
    emit signal_notifyProgramUpdate(plugin, service, nullptr);
}

void BroadCastPluginHandler::notifyReminder(Plugin* plugin, AvContent* content)
{
    // Reminders are held back during a scan too, and they are dropped, not kept for later.
    if (!_active || _discovering)
        return;
    emit signal_notifyReminder(plugin, content);
}
