#pragma once

#include <QApplication>
#include <QString>

class InstanceChannel;

// The program's application object: a QApplication that keeps one running
// instance per user, organisation and application name, and passes a later
// start's message to it.
class SingleApplication : public QApplication {
    Q_OBJECT

public:
    SingleApplication(int& argc, char** argv);
    ~SingleApplication() override;

    // The key that names the instance of an organisation's application.
    static QString instanceKey(const QString& organisation, const QString& application);
    // Names the instance; call before sendMessage.
    void setInstanceKey(const QString& organisation, const QString& application);
    // True when a running instance received the message (this process should
    // end then); false when this process is the instance, or when the running
    // one did not answer within the time.
    bool sendMessage(const QString& message, int timeoutMs);
    // The socket path of this process's channel when it is the instance of
    // its key (after sendMessage), else empty.
    QString instanceChannelName() const;
    // The socket path of this key's channel, instance or not.
    QString channelName() const;
    // Hands a message to the instance on another channel (one that holds
    // the data directory under other names).
    static bool handOverTo(const QString& channelName, const QString& message, int timeoutMs);

signals:
    // On the GUI thread, for each message of a later start.
    void messageReceived(const QString& message);

private:
    InstanceChannel* _channel = nullptr;
};
