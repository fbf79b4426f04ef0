/*
 * Makes one process per key the instance and lets later starts hand it a message over a local
 * socket. The first sendMessage call tries for a lock file: the winner listens, a loser connects
 * and sends a length header with UTF-8 text, then waits for the acknowledgement. The instance
 * gathers the bytes of a socket in _pending until the frame is complete, answers, and emits
 * messageReceived.
 */
#include "InstanceChannel.h"

#include "Logging.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace {

const char* const kSource = "src/shell/InstanceChannel";
const QByteArray kAcknowledgement = QByteArrayLiteral("ACK\n");
const int kHeaderBytes = 4;
// A sender that stops halfway is dropped after this long.
const int kReadTimeoutMs = 5000;
const int kConnectRetryMs = 50;

} // namespace

InstanceChannel::InstanceChannel(const QString& key, QObject* parent)
    : QObject(parent)
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    _serverName = serverNameFor(key, runtime);
}

InstanceChannel::~InstanceChannel()
{
    // The server's sockets go first: their clean-up reads the pending bytes.
    delete _server;
    _server = nullptr;
    // The lock is released (and its file removed) by its destructor.
}

QString InstanceChannel::serverNameFor(const QString& key, const QString& runtimeDirectory)
{
    // The key may hold any character; the hash keeps the name short and plain.
    // The user id keeps users apart also where the directory is shared.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(runtimeDirectory).absoluteFilePath(QStringLiteral("orvik-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash)));
}

bool InstanceChannel::sendMessage(const QString& message, int timeoutMs)
{
    // The role is settled on the first call only. A start that lost the lock stays a sender and
    // does not try for it again.
    if (!_decided) {
        _decided = true;
        if (becomeInstance())
            return false;
    }
    if (_server)
        return false;
    return deliverTo(_serverName, message, timeoutMs);
}

bool InstanceChannel::becomeInstance()
{
    _lock = std::make_unique<QLockFile>(_serverName + QStringLiteral(".lock"));
    // Only a lock whose process is gone is stale; age alone never is.
    _lock->setStaleLockTime(0);
    // Does not wait. LockFailedError is the normal case of another holder; other errors, such as a
    // missing permission, are logged, and this process does not become the instance either.
    if (!_lock->tryLock(0)) {
        if (_lock->error() != QLockFile::LockFailedError) {
            errPrintfStyle(msSinceStart(), kSource, __LINE__, "cannot create the instance lock %s",
                           qPrintable(_serverName));
        }
        _lock.reset();
        return false;
    }
    // Holding the lock, any socket left behind belongs to a crashed instance.
    QLocalServer::removeServer(_serverName);
    _server = new QLocalServer(this);
    // Must be set before listen(), which creates the socket with access for this user only.
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_serverName)) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "cannot listen on %s: %s", qPrintable(_serverName),
                       qPrintable(_server->errorString()));
        delete _server;
        _server = nullptr;
        return true; // still the instance: no later start will find another
    }
    connect(_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnection);
    return true;
}

bool InstanceChannel::deliverTo(const QString& serverName, const QString& message, int timeoutMs)
{
    if (serverName.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray payload = message.toUtf8();
    if (quint32(payload.size()) > kMaxMessageBytes)
        return false;
    // "Hi" becomes the bytes 00 00 00 02 48 69: the length counts the payload without the header.
    QByteArray frame(kHeaderBytes, '\0');
    qToBigEndian(quint32(payload.size()), frame.data());
    frame += payload;

    QLocalSocket socket;
    // The instance may still be starting: it holds the lock before it listens.
    for (;;) {
        socket.connectToServer(serverName);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kConnectRetryMs);
    }
    socket.write(frame);
    QByteArray answer;
    while (answer.size() < kAcknowledgement.size()) {
        if (deadline.hasExpired())
            return false;
        // No event loop is relied on here, so the queued frame is pushed out before waiting for
        // the answer.
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    return answer.startsWith(kAcknowledgement);
}

void InstanceChannel::acceptConnection()
{
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket]() { _pending.remove(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readFrom(socket); });
        // As a child of the socket it is deleted with it and cannot fire afterwards. Incoming data
        // does not restart it, so the limit covers the whole message.
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket]() { socket->abort(); });
        timer->start(kReadTimeoutMs);
        // Bytes may have arrived before readyRead was connected; without this call they could wait
        // for a signal that does not come.
        readFrom(socket);
    }
}

void InstanceChannel::readFrom(QLocalSocket* socket)
{
    QByteArray& buffer = _pending[socket];
    buffer += socket->readAll();
    if (buffer.size() < kHeaderBytes)
        return;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > kMaxMessageBytes) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "refused a message of %u bytes from a later start", length);
        _pending.remove(socket);
        // Otherwise a later readyRead would make a new entry through _pending[socket] and read the
        // rest as a fresh frame.
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        socket->abort();
        return;
    }
    // With a length of 2 and 5 bytes so far, 5 - 4 = 1 is too few; the bytes stay in _pending for
    // the next readyRead.
    if (quint32(buffer.size() - kHeaderBytes) < length)
        return;
    // Copied out before remove(), which ends the life of the buffer reference.
    const QString message = QString::fromUtf8(buffer.constData() + kHeaderBytes, int(length));
    _pending.remove(socket);
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(kAcknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    // Comes after the answer is flushed, so the sender need not wait for the connected handlers.
    emit messageReceived(message);
}
