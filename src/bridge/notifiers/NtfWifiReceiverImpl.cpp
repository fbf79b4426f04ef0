/*
 * Passes the receiver settings and searches of the views to the Wi-Fi receiver handler, and turns
 * the results reported through the output operations into signals. Requests that return nothing
 * are dropped without a handler. The handler is not owned or deleted here, so it must outlive its
 * use by this object.
 */
#include "NtfWifiReceiverImpl.h"

#include "WifiReceiverHandler.h"

NtfWifiReceiverImpl::NtfWifiReceiverImpl(WifiReceiverHandler* handler) : _handler(handler) {}

void NtfWifiReceiverImpl::getServiceDiscoveryInfo()
{
    if (_handler)
        _handler->getServiceDiscoveryInfo();
}

// False means either that the mode is not supported or that there is no handler; callers cannot
// tell the two apart.
bool NtfWifiReceiverImpl::isWifiManagedModeSupported()
{
    return _handler && _handler->isWifiManagedModeSupported();
}

bool NtfWifiReceiverImpl::isWifiUSBModeSupported()
{
    return _handler && _handler->isWifiUSBModeSupported();
}

// Returns only the handler's yes or no, not the configuration itself.
bool NtfWifiReceiverImpl::getConfiguration()
{
    return _handler && _handler->getWifiReceiverConfiguration();
}

QString NtfWifiReceiverImpl::getReceiverName()
{
    // An empty name also stands for a missing handler.
    return _handler ? _handler->getReceiverName() : QString();
}

bool NtfWifiReceiverImpl::findNetworks()
{
    if (_handler)
        _handler->wifiReceiverListNetworks();
    // False even when the request was passed on, so the result says nothing about the search;
    // networks are announced through output_networksFound().
    return false;
}

bool NtfWifiReceiverImpl::selectReceiver(QString name)
{
    return _handler && _handler->selectReceiver(name);
}

void NtfWifiReceiverImpl::addAccessPoint(QString ssid, int encryptionMethod, QString key)
{
    if (_handler)
        _handler->addWifiReceiverAccessPoint(ssid, encryptionMethod, key);
}

void NtfWifiReceiverImpl::delAccessPoint(QString ssid)
{
    if (_handler)
        _handler->delWifiReceiverAccessPoint(ssid);
}

void NtfWifiReceiverImpl::setAddress(QString name, QString address, int port)
{
    if (_handler)
        _handler->setAddress(name, address, port);
}

bool NtfWifiReceiverImpl::tryAddress(QString, QString, int) { return false; }

void NtfWifiReceiverImpl::idleTimeout(int value)
{
    if (_handler)
        _handler->setWifiReceiverIdleTimeout(value);
}

void NtfWifiReceiverImpl::usbMode(bool enabled)
{
    if (_handler)
        _handler->setWifiReceiverUsbMode(enabled);
}

void NtfWifiReceiverImpl::getReceiversList() {}

void NtfWifiReceiverImpl::startMdns()
{
    if (_handler)
        _handler->startMdns();
}

void NtfWifiReceiverImpl::stopMdns()
{
    if (_handler)
        _handler->stopMdns();
}

// Each output emits on the calling thread, so directly connected slots run before it returns.
void NtfWifiReceiverImpl::output_wifiReceiverSelect(QStringList names) { emit signal_wifiReceiverSelect(names); }
void NtfWifiReceiverImpl::output_addressSet(bool success) { emit signal_addressSet(success); }
void NtfWifiReceiverImpl::output_accessPointAdded(bool success) { emit signal_accessPointAdded(success); }
void NtfWifiReceiverImpl::output_accessPointDeleted(bool success) { emit signal_accessPointDeleted(success); }

void NtfWifiReceiverImpl::output_networksFound(QStringList ssids, QList<int> encryptionMethods)
{
    // The first argument is always true here, also for empty lists, so finding no networks is
    // still reported as a success. The names and encryption methods travel as two separate lists
    // and are passed on without comparing their lengths.
    emit signal_networksFound(true, ssids, encryptionMethods);
}

void NtfWifiReceiverImpl::output_configuredNetworksFound(QString selfSsid, QStringList ssids,
                                                         QList<int> encryptionMethods)
{
    emit signal_configuredNetworksFound(selfSsid, ssids, encryptionMethods);
}
