/*
 * Decides whether a downloaded update package matches what the update server's signed description
 * says, and later whether it is still the same file at launch. verify() fetches the description
 * over HTTPS; the client's callbacks post the answer to this object's thread, where finish()
 * checks signature, version and digest and emits the outcome. A request number shared by these
 * steps lets a newer verify() silence older answers. checkLaunch() works without the network,
 * comparing the file with the path and digest kept in the settings.
 */
#include "UpdatePackageVerifier.h"

#include "CeHttpClient.h"
#include "ContentEngine.h"
#include "Logging.h"
#include "NtfUpdateImpl.h"
#include "Update.h"
#include "UpdateSignature.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSettings>

#include <algorithm>

namespace {

const char* const kSource = "src/bridge/UpdatePackageVerifier";

// Brings a digest from the description into the form fileSha256() produces, so that surrounding
// blanks or capital letters do not count as a difference.
QString lowerHex(const std::string& text)
{
    return QString::fromStdString(text).trimmed().toLower();
}

} // namespace

UpdatePackageVerifier::UpdatePackageVerifier(QObject* parent) : QObject(parent) {}

UpdatePackageVerifier::~UpdatePackageVerifier()
{
    // Stops the worker: no callback follows.
    delete _client;
}

bool UpdatePackageVerifier::isAuthenticatedAddress(const std::string& address)
{
    const std::string scheme = "https://";
    if (address.size() <= scheme.size())
        return false;
    return std::equal(scheme.begin(), scheme.end(), address.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// An empty string means that the file could not be opened or read. A readable file of zero bytes
// still gives a full digest of 64 hex digits, so the two cases stay apart.
QString UpdatePackageVerifier::fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// The reasons are tested from the signature down to the digest, and the first that applies is
// reported. They are translation keys, not finished texts. The package is hashed only once
// everything in the description fits.
UpdatePackageVerifier::Outcome UpdatePackageVerifier::checkDescription(const std::string& description,
                                                                     const QString& packagePath, int versionCode)
{
    Outcome outcome;
    std::string signedPart, refused;
    const bool isSigned = UpdateSignature::verify(description, Update::signingKey(), &signedPart, &refused);
    // Only the part covered by the signature is parsed, so text outside it cannot supply a version
    // or digest.
    const std::vector<VersionInfo> packages = Update::parseInfo(signedPart);
    // The engine offers the first entry with a version; so is it checked.
    auto entry = std::find_if(packages.begin(), packages.end(),
                              [](const VersionInfo& info) { return info.versionCode > 0; });
    if (!isSigned) {
        outcome.reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.notsigned"));
    } else if (entry == packages.end()) {
        outcome.reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.nopackage"));
    } else if (entry->versionCode != versionCode) {
        outcome.reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.otherversion"));
    } else if (entry->sha256.empty()) {
        outcome.reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.nodigest"));
    } else {
        const QString actual = fileSha256(packagePath);
        if (actual.isEmpty())
            outcome.reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.unreadable"));
        else if (actual != lowerHex(entry->sha256))
            outcome.reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.digestdiffers"));
        else {
            outcome.verified = true;
            outcome.digest = actual;
        }
    }
    return outcome;
}

// The file must lie directly in the folder: for "/data/updates", "/data/updates/a.pkg" passes and
// "/data/updates/old/a.pkg" does not. It need not exist yet, but a symbolic link or a directory is
// refused.
bool UpdatePackageVerifier::isInPackageFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QFileInfo file(path);
    if (canonicalFolder.isEmpty() || file.isSymLink() || (file.exists() && !file.isFile()))
        return false;
    // Resolving the parent folder evens out links and ".." in the path. A missing parent resolves
    // to an empty string, which cannot equal the folder, already known to be non-empty.
    return QFileInfo(file.absolutePath()).canonicalFilePath() == canonicalFolder;
}

UpdatePackageVerifier::Outcome UpdatePackageVerifier::checkLaunch(QSettings* settings, const QString& localPath,
                                                                  const QString& packageFolder)
{
    Outcome outcome;
    const QString package = settings ? settings->value(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE).toString() : QString();
    const QString digest = settings ? settings->value(NtfUpdateImpl::REGISTRY_ID_UPDATEDIGEST).toString() : QString();
    // Null settings leave both stored values empty and so end here. Otherwise the path to launch
    // must lie in the package folder and be the very one recorded.
    if (localPath.isEmpty() || package.isEmpty() || !isInPackageFolder(localPath, packageFolder) ||
        QFileInfo(localPath).absoluteFilePath() != QFileInfo(package).absoluteFilePath()) {
        outcome.reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.notdownloaded"));
    } else if (digest.isEmpty()) {
        outcome.reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.notverified"));
    } else {
        // Hashed anew at launch, so a file changed since its digest was stored is noticed. The
        // stored digest is compared as it stands and must therefore be lower-case hex, as in
        // Outcome::digest.
        const QString actual = fileSha256(localPath);
        if (actual.isEmpty())
            outcome.reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.unreadable"));
        else if (actual != digest)
            outcome.reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.changed"));
        else {
            outcome.verified = true;
            outcome.digest = actual;
        }
    }
    return outcome;
}

void UpdatePackageVerifier::verify(const QString& packagePath, int versionCode, const QString& installationId)
{
    _packagePath = packagePath;
    _versionCode = versionCode;
    // From here on, answers to earlier requests carry an outdated number and are dropped without a
    // signal.
    ++_request;
    ContentEngine* engine = ContentEngine::getInstance();
    const std::string server = engine->getSystemProperty("system.update_server");
    if (!isAuthenticatedAddress(server)) {
        const QString reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.noauthenticatedconnection"));
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "update package %s not verified: %s",
                       qPrintable(packagePath), qPrintable(reason));
        const unsigned int request = _request;
        // Queued, so that the caller gets this failure after verify() has returned, just like an
        // answer from the network. The number is checked again because another verify() may have
        // started meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, request, reason]() {
                if (request == _request)
                    emit signal_finished(_packagePath, false, QString(), reason);
            },
            Qt::QueuedConnection);
        return;
    }
    if (!_client) {
        _client = new CeHttpClient();
        _client->setListener(this);
    }
    // The address the engine's own check asks.
    const BuildVersion* build = engine->getVersion();
    auto* query = new CeHttpQuery();
    // The server address is joined to the platform without a separator, so the property must bring
    // its trailing slash.
    query->url = server + build->platform + "/" + build->buildId + "/update.xml?uuid=" +
                 installationId.toUtf8().toStdString();
    query->id = _request;
    query->maxBodySize = Update::maxDescriptionSize;
    _client->httpQuery(query);
}

// What is needed is copied out before the query is deleted, since this callback ends its life. The
// queued call moves the work to this object's thread, where _request and the package fields may be
// read.
void UpdatePackageVerifier::httpQueryResponse(CeHttpQuery* query, std::string body)
{
    const unsigned int request = query->id;
    const long code = query->responseCode;
    delete query;
    QMetaObject::invokeMethod(
        this, [this, request, body, code]() { finish(request, body, code, false); }, Qt::QueuedConnection);
}

void UpdatePackageVerifier::httpQueryError(CeHttpQuery* query, std::string, int)
{
    const unsigned int request = query->id;
    delete query;
    // A transport error travels the same way, marked by the flag; the empty body and code 0 are
    // mere fillers.
    QMetaObject::invokeMethod(
        this, [this, request]() { finish(request, std::string(), 0, true); }, Qt::QueuedConnection);
}

// Outdated requests end silently; the current one gets exactly one signal. Anything but a 200
// response counts as a failed fetch, so an error page is never parsed as a description.
void UpdatePackageVerifier::finish(unsigned int request, const std::string& body, long responseCode, bool failed)
{
    if (request != _request)
        return;
    Outcome outcome;
    if (failed || responseCode != 200)
        outcome.reason = QString::fromLatin1(QT_TRANSLATE_NOOP("UpdatePackageVerifier", "update.verify.fetchfailed"));
    else
        outcome = checkDescription(body, _packagePath, _versionCode);
    if (!outcome.verified)
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "update package %s not verified: %s",
                       qPrintable(_packagePath), qPrintable(outcome.reason));
    emit signal_finished(_packagePath, outcome.verified, outcome.digest, outcome.reason);
}
