/*
 * Runs the update cycle as a state machine: check, download, verify, launch. Requests set the
 * state first and then call the updater, whose reports are queued to this object's thread and
 * finish in the handle operations. The package path and version are held in members and mirrored
 * in the settings, so a downloaded package survives a restart. Call setPackageFolder() before
 * provideSettings(), because the latter already judges the stored path and forgets it when it lies
 * outside the folder.
 */
#include "NtfUpdateImpl.h"

#include "Action.h"
#include "ContentEngine.h"
#include "Logging.h"
#include "MediaObject.h"
#include "UpdatePackageVerifier.h"
#include "Updater.h"

#include <QFile>
#include <QMetaObject>
#include <QSettings>
#include <QUrl>

// These keys are read back on the next start; renaming one loses the value stored under the old
// name.
const QString NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION = QStringLiteral("update/version");
const QString NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE = QStringLiteral("update/package");
const QString NtfUpdateImpl::REGISTRY_ID_UUID = QStringLiteral("application/general/uuid");
const QString NtfUpdateImpl::REGISTRY_ID_UPDATELASTCHECK = QStringLiteral("update/lastcheck");
const QString NtfUpdateImpl::REGISTRY_ID_UPDATEDIGEST = QStringLiteral("update/sha256");

namespace {
const char* const kSource = "src/bridge/notifiers/NtfUpdateImpl";
}

QString NtfUpdateImpl::packageFolderOf(const QString& dataDirectory)
{
    // An empty data directory gives an empty folder, not "/updates" at the root of the file
    // system.
    return dataDirectory.isEmpty() ? QString() : dataDirectory + QStringLiteral("/updates");
}

NtfUpdateImpl::NtfUpdateImpl(Updater* updater) : _updater(updater), _verifier(new UpdatePackageVerifier(this))
{
    connect(_verifier, &UpdatePackageVerifier::signal_finished, this, &NtfUpdateImpl::handleVerified);
    if (_updater)
        _updater->registerUpdateListener(this);
}

NtfUpdateImpl::~NtfUpdateImpl()
{
    // The updater must not keep a pointer to a listener that is being destroyed.
    if (_updater)
        _updater->registerUpdateListener(nullptr);
}

QDate NtfUpdateImpl::today()
{
    return MediaObject::currentDateTime().date();
}

void NtfUpdateImpl::setState(UpdateState state)
{
    // Setting the current state again raises no signal, so listeners see only real changes.
    if (state == _state)
        return;
    _state = state;
    emit signal_stateChanged();
}

void NtfUpdateImpl::provideSettings(QSettings* settings)
{
    _settings = settings;
    if (!_settings)
        return;
    _packagePath = _settings->value(REGISTRY_ID_UPDATEPACKAGE).toString();
    bool number = false;
    _packageVersion = _settings->value(REGISTRY_ID_UPDATEVERSION).toInt(&number);
    // A missing or unreadable version counts as 0, which is how a package already handed to the
    // installer looks on the next start.
    if (!number)
        _packageVersion = 0;
    _installationId = _settings->value(REGISTRY_ID_UUID).toString();
    // The id is used without braces: "{12ab-34}" becomes "12ab-34".
    _installationId.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    // The format must match the one handleCheckFinished() writes. An unreadable date is invalid,
    // and the periodic check then treats it as never checked.
    _lastCheck = QDate::fromString(_settings->value(REGISTRY_ID_UPDATELASTCHECK).toString(), Qt::TextDate);
    if (haveUpdateAvailable())
        setState(UPDATE_READY);
}

// Path, version and digest go together, in the settings and in memory, so no digest is left behind
// for a package that is gone.
void NtfUpdateImpl::forgetPackage()
{
    if (_settings) {
        _settings->remove(REGISTRY_ID_UPDATEPACKAGE);
        _settings->remove(REGISTRY_ID_UPDATEVERSION);
        _settings->remove(REGISTRY_ID_UPDATEDIGEST);
    }
    _packagePath.clear();
    _packageVersion = 0;
}

bool NtfUpdateImpl::haveUpdateAvailable()
{
    // The settings name the file; only one the engine can have downloaded is
    // touched.
    if (!_packagePath.isEmpty() && !UpdatePackageVerifier::isInPackageFolder(_packagePath, _packageFolder)) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Update package %s is not in %s: forgotten, not removed",
                       qPrintable(_packagePath), qPrintable(_packageFolder));
        forgetPackage();
        return false;
    }
    if (!_packagePath.isEmpty() && QFile::exists(_packagePath)) {
        // Only a strictly newer version counts: with version 12 installed, a package of version 12
        // is removed and one of version 13 is kept.
        if (_updater && _packageVersion > _updater->getCurrentVersion())
            return true;
        QFile::remove(_packagePath);
    }
    forgetPackage();
    return false;
}

bool NtfUpdateImpl::hasUpdateServer()
{
    ContentEngine* engine = ContentEngine::currentInstance();
    // Without an engine the answer is true, so only an engine with an empty property turns the
    // periodic check off.
    return !engine || !engine->getSystemProperty("system.update_server").empty();
}

void NtfUpdateImpl::checkForUpdatePeriodic()
{
    // Without a server a check can only fail: nothing is asked.
    if (_state != UPDATE_IDLE || !hasUpdateServer())
        return;
    // At least 8 days since the last successful check.
    if (_lastCheck.isValid() && _lastCheck.addDays(7) >= today())
        return;
    checkForUpdate();
}

void NtfUpdateImpl::checkForUpdate()
{
    setState(UPDATE_CHECKING);
    if (_updater)
        _updater->checkUpdate(_installationId.toStdString());
}

void NtfUpdateImpl::updateCheckFinished(bool success, bool available, int)
{
    // Queued even when the caller is already on this thread, so the result is handled after
    // checkForUpdate() has set its state. Qt drops the call if this object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, success, available]() { handleCheckFinished(success, available); }, Qt::QueuedConnection);
}

void NtfUpdateImpl::handleCheckFinished(bool success, bool available)
{
    if (!success) {
        setState(UPDATE_CHECK_FAILED);
        return;
    }
    // Reached only after a successful check; a failed one leaves the old day, so it does not
    // postpone the next periodic check.
    _lastCheck = today();
    if (_settings)
        _settings->setValue(REGISTRY_ID_UPDATELASTCHECK, _lastCheck.toString(Qt::TextDate));
    // A newer package that is already downloaded wins over the server's answer, so it is not
    // offered for download again.
    if (_updater && _packageVersion > _updater->getCurrentVersion())
        setState(UPDATE_READY);
    else
        setState(available ? UPDATE_AVAILABLE : UPDATE_NOT_AVAILABLE);
}

void NtfUpdateImpl::downloadAvailableUpdate()
{
    setState(UPDATE_DOWNLOADING);
    if (_updater)
        _updater->downloadUpdate();
}

void NtfUpdateImpl::downloadProgress(double downloaded, double total)
{
    QMetaObject::invokeMethod(
        this, [this, downloaded, total]() { emit signal_downloadProgress(downloaded, total); }, Qt::QueuedConnection);
}

void NtfUpdateImpl::downloadFinished(bool ok, std::string localPath, int version)
{
    // Converted before queuing, so the call holds its own copy of the path.
    const QString path = QString::fromLocal8Bit(localPath.c_str());
    QMetaObject::invokeMethod(
        this, [this, ok, path, version]() { handleDownloadFinished(ok, path, version); }, Qt::QueuedConnection);
}

void NtfUpdateImpl::handleDownloadFinished(bool ok, const QString& localPath, int version)
{
    if (!ok) {
        setState(UPDATE_DOWNLOAD_FAILED);
        return;
    }
    if (!UpdatePackageVerifier::isInPackageFolder(localPath, _packageFolder)) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Downloaded package %s is not in %s: not used",
                       qPrintable(localPath), qPrintable(_packageFolder));
        setState(UPDATE_DOWNLOAD_FAILED);
        return;
    }
    _packagePath = localPath;
    _packageVersion = version;
    _verificationFailure.clear();
    setState(UPDATE_READY);
    if (_settings) {
        _settings->setValue(REGISTRY_ID_UPDATEVERSION, version);
        _settings->setValue(REGISTRY_ID_UPDATEPACKAGE, localPath);
        // A digest still stored here belongs to an earlier package and must not be paired with the
        // new path.
        _settings->remove(REGISTRY_ID_UPDATEDIGEST);
    }
    // The digest is stored only once the package matched the description.
    _verifier->verify(localPath, version, _installationId);
}

void NtfUpdateImpl::handleVerified(const QString& packagePath, bool verified, const QString& digest,
                                   const QString& reason)
{
    // The result may come after the package was replaced or forgotten; it must not write its
    // digest or reason for another one.
    if (packagePath != _packagePath)
        return;
    _verificationFailure = verified ? QString() : reason;
    if (_settings) {
        if (verified)
            _settings->setValue(REGISTRY_ID_UPDATEDIGEST, digest);
        else
            _settings->remove(REGISTRY_ID_UPDATEDIGEST);
    }
}

void NtfUpdateImpl::cancelDownload()
{
    setState(UPDATE_IDLE);
    if (_updater)
        _updater->cancelDownload();
}

void NtfUpdateImpl::launchInstaller()
{
    // Checks folder, file and version again, since the file may have disappeared since the state
    // became ready. On failure the package is already forgotten.
    if (!haveUpdateAvailable()) {
        setState(UPDATE_IDLE);
        return;
    }
    // The path stays: the next start finds the package no newer and removes it.
    if (_settings)
        _settings->remove(REGISTRY_ID_UPDATEVERSION);
    emit signal_handleAction(new Action(this, Action::CLOSE_ORVIK, QVariant(QUrl::fromLocalFile(_packagePath))));
}
