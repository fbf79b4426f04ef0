#pragma once

#include <QDate>
#include <QString>

#include <string>

#include "NtfUpdate.h"
#include "UpdateListener.h"

class UpdatePackageVerifier;
class Updater;

// The update notifier over the engine's updater. The updater reports on its
// HTTP worker thread; each report is handed to the GUI thread with its
// arguments copied, so the state and the settings are used there only.
// Settings: the last successful check day, the downloaded package, its
// version and, once the package matched the update description fetched over
// an authenticated connection, its digest.
class NtfUpdateImpl : public NtfUpdate, public UpdateListener {
    Q_OBJECT

public:
    static const QString REGISTRY_ID_UPDATEVERSION;
    static const QString REGISTRY_ID_UPDATEPACKAGE;
    static const QString REGISTRY_ID_UUID;
    static const QString REGISTRY_ID_UPDATELASTCHECK;
    // The SHA-256 of the package, written only once it was verified.
    static const QString REGISTRY_ID_UPDATEDIGEST;

    explicit NtfUpdateImpl(Updater* updater);
    ~NtfUpdateImpl() override;

    // Where the engine keeps the packages it downloads: "updates" in the data
    // directory.
    static QString packageFolderOf(const QString& dataDirectory);
    // Only a package path in this folder is kept, removed or launched; any
    // other path in the settings is forgotten and its file left alone.
    // Nothing is accepted until it is set.
    void setPackageFolder(const QString& folder) { _packageFolder = folder; }
    QString getPackageFolder() const { return _packageFolder; }

    void checkForUpdatePeriodic() override;
    void checkForUpdate() override;
    void downloadAvailableUpdate() override;
    void cancelDownload() override;
    void launchInstaller() override;
    UpdateState currentState() override { return _state; }
    void setState(UpdateState state) override;
    void provideSettings(QSettings* settings) override;
    // The engine's "system.update_server"; true while there is no engine.
    bool hasUpdateServer() override;

    // Engine HTTP worker thread (once the caller's, when no file can be made).
    void updateCheckFinished(bool success, bool available, int version) override;
    void downloadFinished(bool ok, std::string localPath, int version) override;
    void downloadProgress(double downloaded, double total) override;

    QString getPackagePath() const { return _packagePath; }
    int getPackageVersion() const { return _packageVersion; }
    QString getInstallationId() const { return _installationId; }
    QDate getLastCheck() const { return _lastCheck; }
    // Why the last package did not verify; empty while verified or unchecked.
    QString getVerificationFailure() const { return _verificationFailure; }
    UpdatePackageVerifier* getVerifier() const { return _verifier; }

private:
    // GUI thread.
    void handleCheckFinished(bool success, bool available);
    void handleDownloadFinished(bool ok, const QString& localPath, int version);
    void handleVerified(const QString& packagePath, bool verified, const QString& digest, const QString& reason);
    bool haveUpdateAvailable();
    void forgetPackage();
    static QDate today();

    Updater* _updater;
    UpdateState _state = UPDATE_IDLE;
    QString _packagePath;
    int _packageVersion = 0;
    QSettings* _settings = nullptr;
    QString _installationId;
    QDate _lastCheck;
    UpdatePackageVerifier* _verifier;
    QString _verificationFailure;
    QString _packageFolder;
};
