/*
 * Turns engine answers and mDNS announcements into a list of receivers, and one chosen entry into
 * an address handed to the engine and kept in the settings. The path begins when the discovery
 * info arrives: its text becomes the service type, discovery starts, and each announcement runs
 * through serviceAdded() into addService(), which either addresses the receiver at once or sends
 * the names to the notifier. selectReceiver() closes the choice, and the engine's answer to the
 * address stops discovery. The three found lists are parallel: an index into one must fit the
 * others, so they are filled and cleared together.
 */
#include "WifiReceiverHandler.h"

#include "NtfWifiReceiverImpl.h"
#include "WifiReceiverControl.h"
#include "mdnsadapter.h"

#include <QSettings>

namespace {
const QString kNameKey = QStringLiteral("receiver/name");
const QString kAddressKey = QStringLiteral("receiver/address");
const QString kPortKey = QStringLiteral("receiver/port");

// Appends one entry to both lists for each network, so that ssids and methods can be paired by
// index.
void splitNetworks(const std::vector<WifiApInfo>& networks, QStringList& ssids, QList<int>& methods)
{
    for (const WifiApInfo& network : networks) {
        ssids.append(QString::fromLatin1(network.ssid.c_str()));
        methods.append(network.encryptionMethod);
    }
}
} // namespace

WifiReceiverHandler::WifiReceiverHandler() : QObject(nullptr)
{
    QSettings settings;
    settings.sync();
    // Only name and address are restored. The port is written to the settings but not read here,
    // because addService() passes on the port of the new announcement.
    _receiverName = settings.value(kNameKey).toString();
    _receiverAddress = settings.value(kAddressKey).toString();
    _ownNotifier = new NtfWifiReceiverImpl(this);
    init(_ownNotifier);
}

WifiReceiverHandler::~WifiReceiverHandler()
{
    stopMdns();
    {
        // Cleared before the delete below, so that a later notifier() call gives null instead of a
        // pointer to a deleted object.
        QMutexLocker locker(&_stateMutex);
        _notifier = nullptr;
    }
    delete _ownNotifier;
}

void WifiReceiverHandler::init(NtfWifiReceiverImpl* notifier)
{
    QMutexLocker locker(&_stateMutex);
    _notifier = notifier;
}

NtfWifiReceiverImpl* WifiReceiverHandler::notifier()
{
    QMutexLocker locker(&_stateMutex);
    return _notifier;
}

void WifiReceiverHandler::setWifiReceiverControl(WifiReceiverControl* control)
{
    QMutexLocker locker(&_stateMutex);
    _control = control;
}

void WifiReceiverHandler::quit() {}

// Adopts the found name only when it is the sole one; with two found the choice stays with the
// user. Just the name in memory changes: nothing goes to the engine or the settings.
void WifiReceiverHandler::pluginActive()
{
    QMutexLocker locker(&_stateMutex);
    if (_receiverName.isEmpty() && _foundNames.size() == 1)
        _receiverName = _foundNames.first();
}

QString WifiReceiverHandler::getReceiverName()
{
    QMutexLocker locker(&_stateMutex);
    return _receiverName;
}

QStringList WifiReceiverHandler::getFoundNames()
{
    QMutexLocker locker(&_stateMutex);
    return _foundNames;
}

bool WifiReceiverHandler::getServiceDiscoveryInfo()
{
    return _control && _control->getServiceDiscoveryInfo();
}

bool WifiReceiverHandler::wifiReceiverListNetworks()
{
    return _control && _control->listNetworks();
}

bool WifiReceiverHandler::getWifiReceiverConfiguration()
{
    return _control && _control->getConfiguration();
}

bool WifiReceiverHandler::isWifiUSBModeSupported()
{
    return _control && _control->isFeatureSupported(WIFI_FEATURE_USB_NETWORK_MODE);
}

bool WifiReceiverHandler::isWifiManagedModeSupported()
{
    return _control && _control->isFeatureSupported(WIFI_FEATURE_MANAGED_MODE);
}

void WifiReceiverHandler::setWifiReceiverUsbMode(bool enabled)
{
    if (_control)
        _control->setUsbNetworkModeEnabled(enabled);
}

void WifiReceiverHandler::setWifiReceiverIdleTimeout(int value)
{
    if (_control)
        _control->setIdleTimeout(value);
}

// Without a control no engine answer can follow, so the failure is reported here, through the same
// output that notifyAccessPointAdded() uses.
void WifiReceiverHandler::addWifiReceiverAccessPoint(QString ssid, int encryptionMethod, QString key)
{
    if (_control) {
        _control->addAccessPoint(ssid.toStdString(), encryptionMethod, key.toStdString());
        return;
    }
    if (NtfWifiReceiverImpl* target = notifier())
        target->output_accessPointAdded(false);
}

void WifiReceiverHandler::delWifiReceiverAccessPoint(QString ssid)
{
    if (_control) {
        _control->deleteAccessPoint(ssid.toStdString());
        return;
    }
    if (NtfWifiReceiverImpl* target = notifier())
        target->output_accessPointDeleted(false);
}

void WifiReceiverHandler::writeSettings(const QString& name, const QString& address, int port)
{
    QSettings settings;
    settings.sync();
    settings.setValue(kNameKey, name);
    settings.setValue(kAddressKey, address);
    settings.setValue(kPortKey, port);
    // Writes the values out now instead of leaving it to a later event loop pass.
    settings.sync();
}

// Without a control nothing changes, neither the remembered receiver nor the settings. Otherwise
// name and address are recorded without waiting for the engine's answer. The state mutex is
// released around the engine call because notifyAddressSet() takes it too and would block if the
// answer came within the call.
void WifiReceiverHandler::setAddress(QString name, QString address, int port)
{
    WifiReceiverControl* control = nullptr;
    {
        QMutexLocker locker(&_stateMutex);
        control = _control;
    }
    if (!control)
        return;
    control->setAddress(address.toStdString(), port);
    {
        QMutexLocker locker(&_stateMutex);
        _receiverName = name;
        _receiverAddress = address;
    }
    writeSettings(name, address, port);
}

// An unknown name returns false and changes nothing, except the empty one, which goes on to forget
// the remembered receiver. For a known name the index picks the address and port: with A and B
// found, B is index 1 and takes entry 1 of both other lists.
bool WifiReceiverHandler::selectReceiver(QString name)
{
    QString address;
    int port = 0;
    {
        QMutexLocker locker(&_stateMutex);
        const int found = _foundNames.indexOf(name);
        if (found < 0) {
            if (!name.isEmpty())
                return false;
        } else {
            address = _foundAddresses.at(found);
            port = _foundPorts.at(found);
        }
    }
    if (address.isEmpty() && name.isEmpty()) {
        // Forgets the remembered receiver; the engine refuses the empty address.
        setAddress(QString(), QString(), 0);
        return false;
    }
    setAddress(name, address, port);
    {
        QMutexLocker locker(&_stateMutex);
        _foundNames.clear();
        _foundAddresses.clear();
        _foundPorts.clear();
        // From here on addService() no longer lists names while a receiver is remembered; it
        // reacts only to that receiver at its stored address.
        _choiceOpen = false;
    }
    // Called with the state mutex released, since stopMdns() locks it itself and a QMutex is not
    // recursive by default.
    stopMdns();
    return true;
}

void WifiReceiverHandler::startDiscovery()
{
    // Held until the adapter calls return, so that a concurrent stopMdns() waits for a complete
    // start. Both methods lock the discovery mutex first and the state mutex second; reversing
    // that order in one of them could deadlock.
    QMutexLocker discovery(&_discoveryMutex);
    std::string type;
    {
        QMutexLocker locker(&_stateMutex);
        if (_discoveryRunning || _serviceType.empty())
            return;
        _discoveryRunning = true;
        // The local copy keeps the text valid during the adapter call, even if
        // notifyServiceDiscoveryInfo() replaces _serviceType meanwhile.
        type = _serviceType;
    }
    initializemDNSAdapter(&WifiReceiverHandler::serviceAdded, &WifiReceiverHandler::serviceRemoved, this);
    startServiceDiscovery(type.c_str());
}

void WifiReceiverHandler::startMdns() { startDiscovery(); }

// Several paths end discovery: the destructor, a selection and the engine's address answer. The
// flag lets only the first of them reach the adapter, so each start is matched by one shutdown.
void WifiReceiverHandler::stopMdns()
{
    QMutexLocker discovery(&_discoveryMutex);
    {
        QMutexLocker locker(&_stateMutex);
        if (!_discoveryRunning)
            return;
        _discoveryRunning = false;
    }
    stopServiceDiscovery();
    deinitializemDNSAdapter();
}

bool WifiReceiverHandler::isDiscoveryRunning()
{
    QMutexLocker locker(&_stateMutex);
    return _discoveryRunning;
}

// Every call replaces the service type, but only the first one starts discovery, by moving the
// state from 1 to 2. An empty first text uses up that step without a start; startMdns() is then
// needed once a type is known.
void WifiReceiverHandler::notifyServiceDiscoveryInfo(WifiServiceDiscoveryMethod, std::string text)
{
    bool first = false;
    {
        QMutexLocker locker(&_stateMutex);
        _serviceType = QString::fromLatin1(text.c_str()).toStdString();
        if (_discoveryInfoState == 1) {
            _discoveryInfoState = 2;
            first = true;
        }
    }
    if (first)
        startDiscovery();
}

void WifiReceiverHandler::notifyAddressSet(bool success)
{
    stopMdns();
    if (NtfWifiReceiverImpl* target = notifier())
        target->output_addressSet(success);
}

void WifiReceiverHandler::notifyNetworksList(std::vector<WifiApInfo> networks)
{
    QStringList ssids;
    QList<int> methods;
    splitNetworks(networks, ssids, methods);
    if (NtfWifiReceiverImpl* target = notifier())
        target->output_networksFound(ssids, methods);
}

// When mode is 1 and the first network has an SSID, that SSID becomes the receiver's name in
// memory and in the settings, the stored address stays, and the notifier is not called. In the
// other cases the networks go to the notifier with the current name.
void WifiReceiverHandler::notifyConfiguration(WifiMode mode, std::string, WifiEncryptionMethod,
                                              std::vector<WifiApInfo> networks)
{
    QString ownName;
    if (mode == 1 && !networks.empty())
        ownName = QString::fromLatin1(networks.front().ssid.c_str());
    QStringList ssids;
    QList<int> methods;
    splitNetworks(networks, ssids, methods);
    if (!ownName.isEmpty()) {
        {
            QMutexLocker locker(&_stateMutex);
            _receiverName = ownName;
        }
        QSettings settings;
        settings.sync();
        settings.setValue(kNameKey, ownName);
        settings.sync();
        return;
    }
    NtfWifiReceiverImpl* target = notifier();
    if (target)
        target->output_configuredNetworksFound(getReceiverName(), ssids, methods);
}

void WifiReceiverHandler::notifyAccessPointAdded(bool success)
{
    if (NtfWifiReceiverImpl* target = notifier())
        target->output_accessPointAdded(success);
}

void WifiReceiverHandler::notifyAccessPointDeleted(bool success)
{
    if (NtfWifiReceiverImpl* target = notifier())
        target->output_accessPointDeleted(success);
}

void WifiReceiverHandler::serviceAdded(unsigned char* address, unsigned short port, char* name, void* context)
{
    auto* handler = static_cast<WifiReceiverHandler*>(context);
    if (!handler || !address || !name)
        return;
    // Joins the bytes with dots in the order given, so address must point to at least four of
    // them.
    const QString text = QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
    // Service instance names are UTF-8 on the wire (DNS-SD).
    handler->addService(QString::fromUtf8(name), text, port);
}

// A receiver that leaves the network stays in the found lists.
void WifiReceiverHandler::serviceRemoved(char*, void*) {}

// Decides under the lock and acts after it. While the choice is open, a new name is added and
// either addressed, if name and address both match the remembered ones, or listed. Once it is
// closed, only such a match has an effect, unless no name is remembered.
void WifiReceiverHandler::addService(const QString& name, const QString& address, int port)
{
    enum class Action { None, Address, List } action = Action::None;
    QStringList names;
    {
        QMutexLocker locker(&_stateMutex);
        const bool remembered = !_receiverName.isEmpty() && name == _receiverName && address == _receiverAddress;
        if (_choiceOpen || _receiverName.isEmpty()) {
            // Duplicates are judged by name alone: the first address announced for a name is kept,
            // and a repeat neither lists nor addresses again.
            if (_foundNames.contains(name))
                return;
            _foundNames.append(name);
            _foundAddresses.append(address);
            _foundPorts.append(port);
            if (_choiceOpen && remembered) {
                action = Action::Address;
            } else {
                action = Action::List;
                // The whole list is sent, not just the newcomer: if A is listed and B arrives, the
                // notifier gets A and B.
                names = _foundNames;
            }
        } else if (remembered) {
            action = Action::Address;
        }
    }
    if (action == Action::Address) {
        setAddress(name, address, port);
    } else if (action == Action::List) {
        if (NtfWifiReceiverImpl* target = notifier())
            target->output_wifiReceiverSelect(names);
    }
}
