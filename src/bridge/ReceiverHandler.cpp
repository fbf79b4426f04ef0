/*
 * Passes receiver requests to a control set from outside and turns its answers into signals. The
 * list answer formats each receiver as a text entry, and selectReceiver parses such an entry back,
 * so both directions share one separator and one word table. Without a control, requests return
 * false or do nothing.
 */
#include "ReceiverHandler.h"

#include "ReceiverControl.h"

namespace {
const QString kTypeSeparator = QStringLiteral(", type = ");

struct TypeWord {
    ReceiverType type;
    const char* word;
};

// Searched by type and by word, so a type or word entered twice would be found only at its first
// place.
const TypeWord kTypeWords[] = {
    {RECEIVER_TYPE_DVB_T, "DVB-T"}, {RECEIVER_TYPE_DVB_C, "DVB-C"},       {RECEIVER_TYPE_DVB_S, "DVB-S"},
    {RECEIVER_TYPE_ATSC, "ATSC"},   {RECEIVER_TYPE_ISDB_T, "ISDB-T/SBTVD"},
};
} // namespace

ReceiverHandler::ReceiverHandler() : QObject(nullptr) {}

void ReceiverHandler::setReceiverControl(ReceiverControl* control) { _control = control; }
void ReceiverHandler::quit() {}

bool ReceiverHandler::listReceivers()
{
    return _control && _control->listReceivers();
}

bool ReceiverHandler::resetReceivers()
{
    return _control && _control->resetReceiversToDefaults();
}

QString ReceiverHandler::typeWord(int type)
{
    for (const TypeWord& entry : kTypeWords) {
        if (entry.type == type)
            return QString::fromLatin1(entry.word);
    }
    return QStringLiteral("Unknown");
}

ReceiverType ReceiverHandler::typeOfWord(const QString& word)
{
    for (const TypeWord& entry : kTypeWords) {
        if (word == QLatin1String(entry.word))
            return entry.type;
    }
    return RECEIVER_TYPE_UNKNOWN;
}

QString ReceiverHandler::receiverEntry(const ReceiverInfo& receiver)
{
    return QString::fromLatin1(receiver.name.c_str()) + kTypeSeparator + typeWord(receiver.type);
}

bool ReceiverHandler::selectReceiver(QString entry)
{
    if (!_control)
        return false;
    // "Den, type = DVB-T" splits into "Den" and "DVB-T"; an entry without the separator is taken
    // as a bare name of unknown type.
    const QStringList parts = entry.split(kTypeSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    const QString name = parts.value(0);
    const ReceiverType type = parts.size() > 1 ? typeOfWord(parts.at(1)) : RECEIVER_TYPE_UNKNOWN;
    // Latin-1 reverses the fromLatin1 of receiverEntry, so the name's bytes come out as they went
    // in.
    return _control->selectReceiver(type, name.toLatin1().toStdString(), 0);
}

void ReceiverHandler::setWifiReceiverAddress(QString address, int port)
{
    if (_control)
        _control->setAddress(address.toStdString(), port);
}

void ReceiverHandler::notifyReceiversList(std::vector<ReceiverInfo> receivers)
{
    QStringList entries;
    QString current;
    for (const ReceiverInfo& receiver : receivers) {
        const QString entry = receiverEntry(receiver);
        entries.append(entry);
        // If several receivers claim to be current, the first is kept; with none, the signal
        // carries an empty selection.
        if (receiver.current && current.isEmpty())
            current = entry;
    }
    emit signal_notifyReceiversList(entries, current);
}

void ReceiverHandler::notifyReceiverSelected(bool success) { emit signal_notifyReceiverSelected(success); }
void ReceiverHandler::notifyReceiverDefaultsSet(bool success) { emit signal_notifyReceiverDefaultsSet(success); }
