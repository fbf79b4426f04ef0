#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

#include "ReceiverControlListener.h"

class ReceiverControl;

// The bridge to the engine's receiver control of one device: GUI requests
// become control calls (GUI thread), the control's answers (device-event
// thread) become signals that reach the notifier queued. A receiver is shown
// as its entry: the name, ", type = " and the word for its type.
class ReceiverHandler : public QObject, public ReceiverControlListener {
    Q_OBJECT

public:
    ReceiverHandler();

    void setReceiverControl(ReceiverControl* control);
    void quit();
    bool listReceivers();
    bool resetReceivers();
    // Splits the entry again into name and type; always sends number 0.
    bool selectReceiver(QString entry);
    void setWifiReceiverAddress(QString address, int port);

    // Device-event thread, with the engine's device listener lock held.
    void notifyReceiversList(std::vector<ReceiverInfo> receivers) override;
    void notifyReceiverSelected(bool success) override;
    void notifyReceiverDefaultsSet(bool success) override;

    static QString receiverEntry(const ReceiverInfo& receiver);
    static QString typeWord(int type);
    static ReceiverType typeOfWord(const QString& word);

signals:
    void signal_notifyReceiversList(QStringList receivers, QString selectedReceiver);
    void signal_notifyReceiverSelected(bool success);
    void signal_notifyReceiverDefaultsSet(bool success);

private:
    ReceiverControl* _control = nullptr;
};
