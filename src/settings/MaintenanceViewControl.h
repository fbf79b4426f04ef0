#pragma once

#include "AbstractViewControl.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class AbstractNotifier;
class BackGroundGraphicsWidget;
class ContentPage;
class CtxNotificationCardControl;
class CtxWifiReceiverCardCtrl;
class IntroFrame;
class LocationView;
class LogoLookup;
class MouseHider;
class NtfBroadcastStatistics;
class NtfReceiver;
class NtfScan;
class NtfSettings;
class QGraphicsItem;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QWheelEvent;
class SwipeGesture;
class SwipeGestureRecognizer;
class UIOption;
class ViewBarView;

// The start screen: the first view, the stand-in while no channel plays,
// and the home of the first-run pages (terms, about, five instructions,
// then the location page). Over its backdrop it tells the receiver search,
// the plug-in's state and a channel scan's progress on its notification
// card, and offers the Wi-Fi receivers found on their card. The controller
// reads _introRunning: while it is set it starts no receiver wait and no
// scan of its own. GUI thread only.
class MaintenanceViewControl : public AbstractViewControl {
    Q_OBJECT

public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    MaintenanceViewControl();
    ~MaintenanceViewControl() override;

    void initView() override;
    void initContent(QList<MediaListGroup*>*) override {}
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) override;
    void handleAction(Action* action) override;
    void start(QGraphicsView* view, bool playing) override;
    void stop() override;
    void updateContent() override {}
    void clearContent() override;
    void setPlaybackWidget(PlaybackWidget*) override {}
    void handlePlaybackStart(MediaObject*, int) override {}
    void resize(QSize size) override;
    bool showNotice(const QString& header, const QString& subheader, const QString& text, int autohideMs,
                    bool alert) override;
    void restoreSettings(QSettings*) override {}
    void retranslate() override;
    virtual void showLocationPage();
    virtual void updateLocationView(int status);

    void setVersionString(QString version) { _versionString = version; }
    QString getVersionString() const { return _versionString; }
    // The first category-3 option of the scan-configuration type, or null.
    UIOption* getScanOption();
    // Leaves the first-run pages: the bar and cards come back and
    // signal_introductionFinished() goes out.
    void finishIntro();

    bool isWaitingForReceiver() const { return _waitingForReceiver; }
    bool isScanning() const { return _scanning; }
    QGraphicsScene* getScene() const { return _scene; }
    BackGroundGraphicsWidget* getBackdrop() const { return _backdrop; }
    ViewBarView* getViewBar() const { return _viewBar; }
    CtxNotificationCardControl* getNotificationCard() const { return _notificationCard; }
    CtxWifiReceiverCardCtrl* getReceiverCard() const { return _receiverCard; }
    IntroFrame* getIntroFrame() const { return _introFrame; }
    LocationView* getLocationView() const;
    QList<ContentPage*> getPages() const;
    const QTimer& getReceiverWaitTimer() const { return _receiverWaitTimer; }
    // Replaces the clock of the wheel's throttle (tests), which every start
    // screen shares, and forgets its last toggle.
    static void setWheelClock(Clock clock);

    // True from startIntroView until the intro ends; the controller reads it.
    bool _introRunning = false;

    // The progress page of a running scan: rich text whose channel names are
    // escaped, with each channel's logo when the lookup finds one.
    static QString progressPage(quint32 progress, quint32 channelCount, const QStringList& names,
                                LogoLookup* logos);

public slots:
    void startIntroView(bool initialStart);
    void slot_receiverWait();
    void slot_receiverTimeout();
    void slot_pluginStatusChange(int status);
    void slot_receiversFound(QStringList receivers);
    void slot_wifiReceiverSelected(QString receiver);
    void slot_start_scan(QString selectedCountry);
    void slot_scanningStarted();
    void slot_scanningStopped();
    void slot_scanStatusUpdate(bool isFinished, bool isSuccessful, quint32 progress, quint32 channelCount,
                               quint32 frequency, QStringList channelList);
    void slot_notificationResponse(bool response);
    void slot_introview_next();
    void slot_introview_prev();
    void slot_eula_accepted(bool isAccepted);
    void slot_quit();
    void slot_wheelEvent(QWheelEvent* event, QObject* target);
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target);

signals:
    void signal_introductionFinished();

private slots:
    void slot_mouseInLimit(bool topLimit);
    void slot_mousePressSceneEvent(QGraphicsSceneMouseEvent*) {}
    void slot_mouseReleaseSceneEvent(QGraphicsSceneMouseEvent* event);
    void slot_mouseMoveSceneEvent(QGraphicsSceneMouseEvent*) {}
    void slot_launchAppButtonClicked(bool);
    void slot_modeButtonClicked(bool);
    void slot_esgButtonClicked(bool);
    void slot_recordingsButtonClicked(bool);
    void slot_settingsButtonClicked(bool);
    void slot_exitButtonClicked(bool);

private:
    void setButtons();
    void sendAction(int code, const QVariant& param = QVariant());
    void toggleViewBar();
    void swipeTriggered(SwipeGesture* gesture);
    void createIntroFrame();
    LocationView* createLocationView(int pluginState);
    void removeFromScene(QGraphicsItem* item);
    void addToScene(QGraphicsItem* item);
    void endScanDisplay();
    int pluginState() const;
    void notify(const char* header, const char* subheader, QString text, int autohideMs, bool showIcon);

    BackGroundGraphicsWidget* _backdrop;
    CtxNotificationCardControl* _notificationCard;
    CtxWifiReceiverCardCtrl* _receiverCard;
    ViewBarView* _viewBar;
    QGraphicsScene* _scene;
    QGraphicsView* _view = nullptr;
    MouseHider* _mouseHider;
    SwipeGestureRecognizer* _swipeRecognizer;
    QTimer _receiverWaitTimer;
    int _receiverTimeout = 1000;
    QList<AbstractNotifier*> _connectedNotifiers;
    NtfScan* _scanNotifier = nullptr;
    NtfSettings* _settingsNotifier = nullptr;
    NtfBroadcastStatistics* _statisticsNotifier = nullptr;
    NtfReceiver* _receiverNotifier = nullptr;
    LogoLookup* _logoDatabase = nullptr;
    QStringList _scanNames;
    bool _streamingPresent = false;
    bool _recorderPresent = false;
    bool _scanning = false;
    bool _progressWheelShown = false;
    bool _keepBarsWithCursor = false;
    bool _receiversFound = false;
    bool _waitingForReceiver = false;
    bool _locationPageShown = false;
    IntroFrame* _introFrame = nullptr;
    // The pages are this screen's; the frame only points to them.
    QList<QPointer<ContentPage>> _pages;
    // Every page made, for the destructor: ending the intro keeps them.
    QList<QPointer<ContentPage>> _createdPages;
    int _pageIndex = 0;
    QPointer<LocationView> _locationView;
    QString _versionString = QStringLiteral("Unknown");
    QString _externalApplication;
};
