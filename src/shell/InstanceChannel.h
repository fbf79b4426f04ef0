#pragma once

#include <QByteArray>
#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance per user and key (the organisation and
// application names) and carries a text from a later start to it.
//
// The instance holds a lock file and listens on a local socket, both in the
// user's runtime directory; the socket is reachable by that user only. A
// message is its UTF-8 bytes after their length (32 bits, big-endian); the
// instance answers with an acknowledgement once it has read it whole. A lock
// left by a crashed instance is stale (its process is gone), so the next
// start takes it over and replaces the socket it left.
//
// Runs on the thread that made it; sendMessage blocks that thread until the
// instance answered or the time ran out.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    explicit InstanceChannel(const QString& key, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // True when a running instance received the message and acknowledged it
    // within the time. The first call decides which process is the instance:
    // when no other one holds the lock, this one takes it, starts listening
    // and answers false.
    bool sendMessage(const QString& message, int timeoutMs);
    bool isInstance() const { return _server != nullptr; }
    QString serverName() const { return _serverName; }

    // The socket path for a key in a runtime directory.
    static QString serverNameFor(const QString& key, const QString& runtimeDirectory);
    // Hands the message to the instance listening on that socket path; true
    // once it acknowledged within the time.
    static bool deliverTo(const QString& serverName, const QString& message, int timeoutMs);

    // Largest message accepted; a longer one is refused and its sender dropped.
    static const quint32 kMaxMessageBytes = 1024 * 1024;

signals:
    // On the channel's thread, once for each message read whole.
    void messageReceived(const QString& message);

private:
    bool becomeInstance();
    void acceptConnection();
    void readFrom(QLocalSocket* socket);

    QString _serverName;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer* _server = nullptr;
    bool _decided = false;
    // Bytes read so far from each sender.
    QHash<QLocalSocket*, QByteArray> _pending;
};
