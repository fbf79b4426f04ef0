#pragma once

#include <QString>

#include "AbstractNotifier.h"

class Action;
class QSettings;

// The update check, the download of the installer package and its launch,
// for the update page and the TV views.
class NtfUpdate : public AbstractNotifier {
    Q_OBJECT

public:
    enum UpdateState {
        UPDATE_IDLE = 0,
        UPDATE_CHECKING = 1,
        UPDATE_AVAILABLE = 2,
        UPDATE_NOT_AVAILABLE = 3,
        UPDATE_CHECK_FAILED = 4,
        UPDATE_DOWNLOAD_CANCELLED = 5,
        UPDATE_DOWNLOADING = 6,
        UPDATE_CANCELLING = 7,
        UPDATE_DOWNLOAD_FAILED = 8,
        UPDATE_READY = 9
    };

    QString getName() override { return QStringLiteral("NtfUpdate"); }
    NotifierType getType() override { return NOTIFIER_UPDATE; }

    virtual void checkForUpdatePeriodic() = 0;
    virtual void checkForUpdate() = 0;
    virtual void downloadAvailableUpdate() = 0;
    virtual void cancelDownload() = 0;
    virtual void launchInstaller() = 0;
    virtual UpdateState currentState() = 0;
    virtual void setState(UpdateState state) = 0;
    virtual void provideSettings(QSettings* settings) = 0;
    // False when the installation names no update server to ask.
    virtual bool hasUpdateServer() { return true; }

signals:
    void signal_stateChanged();
    void signal_downloadProgress(double downloaded, double total);
    void signal_handleAction(Action* a);
    // Declared for the views; not raised.
    void signal_updateCheckFinished(bool wasSuccessful, bool updateAvailable, QString version);
    void signal_downloadFinished(bool wasSuccessful, QString localFilePath, QString version);
};
