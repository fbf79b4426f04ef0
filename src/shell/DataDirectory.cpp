#include "DataDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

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
