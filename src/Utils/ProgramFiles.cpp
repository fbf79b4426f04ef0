/*
 * Chooses between installed and build-tree locations. The presence of the data folder alone
 * decides, and it is tested afresh on each call, so every default follows the same answer.
 */
#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// ORVIK_INSTALLED_LIBRARY_DIR and ORVIK_INSTALLED_DATA_DIR: the installed
// folders relative to the installed program's own (cmake/OrvikInstall.cmake).

namespace {

// Needs a QCoreApplication object for the program's path. cleanPath() folds ".." parts and drops a
// final separator, so the suffixes appended to the data folder begin with "/".
QString fromProgram(const char* relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(relative));
}

} // namespace

QString ProgramFiles::installedDataDirectory()
{
    // A build tree has nothing at that place.
    const QString data = fromProgram(ORVIK_INSTALLED_DATA_DIR);
    return QFileInfo(data).isDir() ? data : QString();
}

QString ProgramFiles::defaultLibraryDirectory()
{
    return installedDataDirectory().isEmpty() ? QStringLiteral("./") : fromProgram(ORVIK_INSTALLED_LIBRARY_DIR);
}

QString ProgramFiles::defaultThemeDirectory()
{
    // The installed result is absolute, the other depends on the current directory.
    const QString installed = installedDataDirectory();
    return installed.isEmpty() ? QStringLiteral("./themes/default/") : installed + QStringLiteral("/themes/default/");
}

QString ProgramFiles::translationsDirectory()
{
    const QString installed = installedDataDirectory();
    return (installed.isEmpty() ? QCoreApplication::applicationDirPath() : installed) + QStringLiteral("/translations");
}
