#include "DataDirectory.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const char* const kSource = "src/shell/DataDirectory";
// A channel name is a path in the runtime directory; nothing longer is read.
const qint64 kMaxHolderBytes = 4096;
} // namespace

QString DataDirectory::prepare(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("No data directory was given.");
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return QStringLiteral("The data directory %1 is a file, not a folder.").arg(path);
    if (!info.exists() && !QDir().mkpath(path))
        return QStringLiteral("The data directory %1 cannot be created.").arg(path);
    // Permissions alone do not tell (a read-only file system, or the owner):
    // a file is written and removed again.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("Nothing can be written in the data directory %1: %2").arg(path, probe.errorString());
    return QString();
}

DataDirectoryLock::DataDirectoryLock(const QString& directory)
    : _path(QDir(directory).filePath(QStringLiteral("instance.lock")))
{
}

DataDirectoryLock::~DataDirectoryLock()
{
    if (_fd >= 0)
        ::close(_fd); // drops the lock; the file stays for the next holder
}

bool DataDirectoryLock::tryLock(const QString& channelName)
{
    if (_fd >= 0)
        return true;
    // Close-on-exec: an installer started on the way out must not keep it.
    const int fd = ::open(QFile::encodeName(_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "cannot open the data directory lock %s: %s",
                       qPrintable(_path), std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    const QByteArray name = channelName.toUtf8();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, name.constData(), size_t(name.size()), 0) != name.size())
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "cannot write the holder into %s", qPrintable(_path));
    return true;
}

QString DataDirectoryLock::holderChannel() const
{
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(kMaxHolderBytes)).trimmed();
}
