#pragma once

#include <QString>

#include "PlaceholderViewControl.h"

class BackGroundGraphicsWidget;

// The start screen. Stand-in until the start screen lands: the theme's
// backdrop in its scene, the version text, the first-run flag and the
// waiting-for-receiver state, without the pages, bar and cards.
class MaintenanceViewControl : public PlaceholderViewControl {
    Q_OBJECT

public:
    MaintenanceViewControl();

    void initView() override;
    void resize(QSize size) override;

    void setVersionString(QString version) { _versionString = version; }
    QString getVersionString() const { return _versionString; }
    // Sets _introRunning until finishIntro(): the first-run pages are up.
    void startIntroView(bool initialStart);
    // What the intro's last step does.
    void finishIntro();
    bool isWaitingForReceiver() const { return _waitingForReceiver; }
    BackGroundGraphicsWidget* getBackdrop() const { return _backdrop; }

    // True from startIntroView until the intro ends; the controller reads it.
    bool _introRunning = false;

public slots:
    void slot_receiverWait();

signals:
    void signal_introductionFinished();

private:
    BackGroundGraphicsWidget* _backdrop = nullptr;
    QString _versionString = QStringLiteral("Unknown");
    bool _waitingForReceiver = false;
};
