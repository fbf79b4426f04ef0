#pragma once

#include <QObject>
#include <QString>

#include <string>

#include "CeHttpListener.h"

class CeHttpClient;
class QSettings;

// Establishes that a downloaded installer package is the one the update
// server describes: the description is fetched again over an authenticated
// connection (HTTPS, peer and host checked), and the package is verified
// only when its SHA-256 equals the digest the description gives for that
// version. Only a verified package is ever started.
class UpdatePackageVerifier : public QObject, public CeHttpListener {
    Q_OBJECT

public:
    struct Outcome {
        bool verified = false;
        // The package's SHA-256 (lower-case hex) when verified.
        QString digest;
        // Why not: a translation id (context "UpdatePackageVerifier") for the
        // user, also written to the log.
        QString reason;
    };

    explicit UpdatePackageVerifier(QObject* parent = nullptr);
    ~UpdatePackageVerifier() override;

    // GUI thread. The answer is signal_finished, on the GUI thread; a new
    // request replaces one still running.
    void verify(const QString& packagePath, int versionCode, const QString& installationId);

    // The description's entry for the version must carry a digest that the
    // file's content matches.
    static Outcome checkDescription(const std::string& description, const QString& packagePath, int versionCode);
    // HTTPS only: plain HTTP can be changed on the way.
    static bool isAuthenticatedAddress(const std::string& address);
    // Lower-case hex SHA-256 of the file's content; empty when unreadable.
    static QString fileSha256(const QString& path);
    // A launch request: the file must be the package the settings name, lie
    // in the package folder and still match the digest stored when it was
    // verified.
    static Outcome checkLaunch(QSettings* settings, const QString& localPath, const QString& packageFolder);
    // A regular file (no link) directly in the folder, both taken with links
    // resolved; the file itself need not exist. False for an empty folder.
    static bool isInPackageFolder(const QString& path, const QString& folder);

    // Worker thread of the client.
    void httpQueryResponse(CeHttpQuery* query, std::string body) override;
    void httpQueryError(CeHttpQuery* query, std::string text, int errorCode) override;

signals:
    void signal_finished(QString packagePath, bool verified, QString digest, QString reason);

private:
    // GUI thread.
    void finish(unsigned int request, const std::string& body, long responseCode, bool failed);

    CeHttpClient* _client = nullptr;
    unsigned int _request = 0;
    QString _packagePath;
    int _versionCode = 0;
};
