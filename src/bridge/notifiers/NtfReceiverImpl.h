#pragma once

#include "NtfReceiver.h"

class ReceiverHandler;

// The receiver notifier over the device's receiver list. It remembers which
// receiver is current; its fields are touched in the GUI thread only.
class NtfReceiverImpl : public NtfReceiver {
    Q_OBJECT

public:
    // Connects to the handler and asks for the receiver list at once.
    explicit NtfReceiverImpl(ReceiverHandler* handler);

    QString getReceiverName() override;
    // Always false at once; the outcome comes as signal_receiverSelected.
    bool selectReceiver(QString receiver) override;
    void setAddress(QString name, QString address, int port) override;
    void getReceiversList() override;
    bool resetReceivers() override;

private slots:
    void slot_notifyReceiversList(QStringList receivers, QString selectedReceiver);
    void slot_notifyReceiverSelected(bool success);
    void slot_notityReceiverDefaultsSet(bool success);

private:
    ReceiverHandler* _handler;
    QString _currentReceiver;
    QString _pendingSelection;
};
