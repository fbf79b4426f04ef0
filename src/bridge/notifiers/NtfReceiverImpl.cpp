/*
 * Forwards receiver requests to the handler and turns the handler's answers into the notifier's
 * signals. A selection takes two steps: the wanted name waits in _pendingSelection and becomes
 * current only when the handler reports success. Without a handler, requests do nothing.
 */
#include "NtfReceiverImpl.h"

#include "ReceiverHandler.h"

NtfReceiverImpl::NtfReceiverImpl(ReceiverHandler* handler) : _handler(handler)
{
    if (!_handler)
        return;
    connect(_handler, &ReceiverHandler::signal_notifyReceiverSelected, this,
            &NtfReceiverImpl::slot_notifyReceiverSelected);
    connect(_handler, &ReceiverHandler::signal_notifyReceiversList, this, &NtfReceiverImpl::slot_notifyReceiversList);
    connect(_handler, &ReceiverHandler::signal_notifyReceiverDefaultsSet, this,
            &NtfReceiverImpl::slot_notityReceiverDefaultsSet);
    // Asked for only after the connections stand, so that an answer given during the call is not
    // lost.
    _handler->listReceivers();
}

QString NtfReceiverImpl::getReceiverName() { return _currentReceiver; }

bool NtfReceiverImpl::selectReceiver(QString receiver)
{
    if (!_handler)
        return false;
    // Set before the call, because the handler may answer while it is still running.
    _pendingSelection = receiver;
    _handler->selectReceiver(receiver);
    return false;
}

void NtfReceiverImpl::setAddress(QString, QString address, int port)
{
    if (_handler)
        _handler->setWifiReceiverAddress(address, port);
}

void NtfReceiverImpl::getReceiversList()
{
    if (_handler)
        _handler->listReceivers();
}

bool NtfReceiverImpl::resetReceivers()
{
    return _handler && _handler->resetReceivers();
}

void NtfReceiverImpl::slot_notifyReceiversList(QStringList receivers, QString selectedReceiver)
{
    // A list without a selected receiver leaves the remembered name as it was.
    if (!selectedReceiver.isEmpty())
        _currentReceiver = selectedReceiver;
    emit signal_receiversFound(receivers);
}

void NtfReceiverImpl::slot_notifyReceiverSelected(bool success)
{
    if (success)
        _currentReceiver = _pendingSelection;
    emit signal_receiverSelected(success);
}

void NtfReceiverImpl::slot_notityReceiverDefaultsSet(bool success)
{
    emit signal_receiverDefaultsSet(success);
}
