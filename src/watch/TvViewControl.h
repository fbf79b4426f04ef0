#pragma once

#include "AbstractViewControl.h"
#include "FFService.h"
#include "FFServices.h"
#include "FullScreenView.h"
#include "NtfRecorder.h"
#include "NtfUpdate.h"
#include "PlaybackWidget.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>

class AbstractNotifier;
class BackGroundGraphicsWidget;
class CtxMainCardControl;
class DelayedInputHandler;
class FFService;
class FFServices;
class FullScreenView;
class InformationDialogView;
class MediaList;
class MediaObject;
class MediaObjectBar;
class MouseHider;
class MouseWheelFilter;
class NtfRecorder;
class NtfUpdate;
class PlayerControlBar;
class QGraphicsObject;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QMouseEvent;
class QTouchEvent;
class QWheelEvent;
class SwipeGesture;
class SwipeGestureRecognizer;
class ToastCtrl;
class View;
class ViewBarView;
class VolumeBarView;

// The live-TV view: the screen on which a service (or its time-shift
// buffer) plays. It lays over the picture the view bar, the channel bar, the
// player control bar for time shift, the volume bar, the digit display, the
// backdrop with its busy wheel, the programme menu/info card, the
// recommendation and notification cards and the toasts. Pointer input and
// the actions the controller hands it first become overlay changes, or
// actions back to the controller (play, volume, views, quit). It previews
// the service a channel change tunes to, follows programme changes of the
// playing service, takes digit entry, and turns engine events and the
// tuner's statistics into notification cards and warnings.
//
// With composite rendering off (mask mode) the overlay window is cut down to
// the visible overlays so that the video window below it shows; the
// backdrop leaves the scene while video plays. GUI thread only.
class TvViewControl : public AbstractViewControl {
    Q_OBJECT

public:
    explicit TvViewControl(QObject* parent = nullptr);
    ~TvViewControl() override;

    void initView() override;
    void initContent(QList<MediaListGroup*>* groups) override;
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) override;
    void handleAction(Action* action) override;
    void start(QGraphicsView* view, bool playing) override;
    void stop() override;
    void updateContent() override {}
    void clearContent() override;
    void setPlaybackWidget(PlaybackWidget* widget) override;
    void handlePlaybackStart(MediaObject* media, int volume) override;
    void resize(QSize size) override;
    void restoreSettings(QSettings*) override {}
    void retranslate() override;
    virtual void swipeTriggered(SwipeGesture* gesture);

    void setUpdateNotifier(NtfUpdate* notifier);
    NtfUpdate* getUpdateNotifier() const { return _updateNotifier; }
    // The blocked backdrop and the parental-control card.
    void showParentalControlCard();

    QGraphicsScene* getScene() const { return _scene; }
    CtxMainCardControl* getCardControl() const { return _cardControl; }
    BackGroundGraphicsWidget* getBackdrop() const { return _backdrop; }
    MediaObjectBar* getChannelBar() const { return _channelBar; }
    ViewBarView* getViewBar() const { return _viewBar; }
    VolumeBarView* getVolumeBar() const { return _volumeBar; }
    PlayerControlBar* getPlayerControlBar() const { return _playerControlBar; }
    InformationDialogView* getInformationDialog() const { return _infoDialog; }
    DelayedInputHandler* getNumberEntry() const { return _numberEntry; }
    MouseWheelFilter* getWheelFilter() const { return _wheelFilter; }
    FFService* getCurrentService() const;
    bool isActive() const { return _active; }
    bool isPlaying() const { return _playing; }
    bool isMaskMode() const { return _maskMode; }

public slots:
    void slot_actionReceived(Action* action);
    void slot_visibilityChanged();
    void slot_delayedInput(QString text);
    void slot_inputEnded_Number(uint number);
    void slot_wheelEvent(QWheelEvent* event, QObject* target);
    void slot_touchEvent(QTouchEvent* event, QObject* target);
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target);
    void slot_mouseIdleTimeout();
    void slot_mouseInLimit(bool topLimit);
    void slot_mouseMovedOut() {}
    void slot_itemSelected(MediaList* list, MediaObject* object);
    void slot_selectedItemClicked(MediaList* list, MediaObject* object);
    void slot_cardSelectionChanged(MediaList* list, MediaObject* object);
    void slot_menucard_extras_btn_pressed(MediaList* list, MediaObject* object);
    void slot_volumeSliderChanged(int volume);
    void slot_mute(bool muted);
    void slot_mutedStatusChanged(bool muted);
    void slot_playbackStarted(bool status);
    void slot_currentServiceUpdated(MediaList* list);
    void slot_liveButtonClicked();
    void slot_mousePressEvent(QMouseEvent*) {}
    void slot_mouseReleaseEvent(QMouseEvent* event);
    void slot_mouseMoveEvent(QMouseEvent*) {}
    void slot_mousePressSceneEvent(QGraphicsSceneMouseEvent*) {}
    void slot_mouseReleaseSceneEvent(QGraphicsSceneMouseEvent* event);
    void slot_mouseMoveSceneEvent(QGraphicsSceneMouseEvent*) {}

    // View-bar buttons.
    void slot_launchAppButtonClicked(bool);
    void slot_modeButtonClicked(bool);
    void slot_esgButtonClicked(bool);
    void slot_recordingsButtonClicked(bool);
    void slot_schedulingsButtonClicked(bool);
    void slot_settingsButtonClicked(bool);
    void slot_volumeButtonClicked(bool);
    void slot_windowButtonClicked(bool);
    void slot_exitButtonClicked(bool);

    // Engine events shown as notification cards.
    void slot_recordingActivating(MediaObject* object);
    void slot_recordingActive(MediaObject* object);
    void slot_recordingDeactivating(MediaObject* object);
    void slot_schedulingRemoved(MediaObject* object);
    void slot_reminderEvent(MediaObject* object);
    void slot_scanStatusUpdate(bool isFinished, bool isSuccessful, quint32 progress, quint32 channelCount,
                               quint32 frequency, QStringList channelList);
    void slot_pluginStatusChange(int status);
    void slot_statisticsUpdate(quint32 frequency, quint32 bandwidth, bool isSignalLocked, quint32 signalQuality,
                               quint32 batteryLevel);
    void slot_updateStateChanged();
    void slot_notificationResponse(bool response);

private:
    void setButtons();
    void buildMenuCards();
    bool showWindow(View* view, bool show);
    void hideViews();
    void toggleChannelBar();
    void toggleViewBar();
    void toggleViewsAndCard();
    void showVolumeBarAt(QPoint position);
    void showNewService(FFService* service);
    void previewChannel(bool next);
    void refreshChannelBar();
    void refreshMask();
    void pointerReleased(Qt::MouseButton button, QPoint position);
    void emitAction(int code, QVariant param = QVariant(), MediaObject* object = nullptr,
                    MediaObject* list = nullptr);
    void connectCurrentService(FFService* service);
    void addBackdropToScene();
    void keepOverlayOnTop();
    void removeBackdropFromScene();
    bool connectOnce(AbstractNotifier* notifier);
    void notify(const QString& header, const QString& subheader, const QString& text, int timeout, bool icon);
    static QString recordedTitle(MediaObject* object);

    BackGroundGraphicsWidget* _backdrop;
    CtxMainCardControl* _cardControl;
    MediaObjectBar* _channelBar;
    ViewBarView* _viewBar;
    VolumeBarView* _volumeBar;
    InformationDialogView* _infoDialog;
    MouseHider* _mouseHider;
    ToastCtrl* _toastCtrl;
    QGraphicsScene* _scene;
    PlayerControlBar* _playerControlBar;
    DelayedInputHandler* _numberEntry = nullptr;
    MouseWheelFilter* _wheelFilter = nullptr;
    SwipeGestureRecognizer* _swipeRecognizer = nullptr;
    QTimer _visibilityTimer;

    QPointer<FullScreenView> _fullScreenView;
    QPointer<PlaybackWidget> _playbackWidget;
    QPointer<FFServices> _channelList;
    QPointer<FFService> _currentService;
    QPointer<MediaObject> _currentProgram;
    QPointer<NtfUpdate> _updateNotifier;
    QPointer<NtfRecorder> _recorderNotifier;
    QList<QPointer<AbstractNotifier>> _connectedNotifiers;
    QList<QGraphicsObject*> _overlays;

    bool _active = false;
    bool _maskMode = true;
    bool _playing = false;
    bool _streamingAvailable = false;
    bool _recorderAvailable = false;
    bool _timeShift = false;
    bool _tapAndHold = false;
    bool _showBarsWithCursor = false;
    bool _playerBarLast = false;
    bool _cardEcho = false;
    bool _maskRecheck = false;

    QDateTime _batteryWarningTime;
    QDateTime _signalWarningTime;
    QDateTime _serviceTime;
    quint32 _averageSignal = 100;
    quint32 _averageBattery = 100;
    quint32 _batteryWarningLevel = 7;
    quint32 _signalWarningLevel = 70;
    int _minimumNotifyTime = 10;
    int _signalWarningDelay = 10;
    int _repeatInterval = 300;
    int _initialHideMs = 30000;
    int _numberInputTimeout = 200;
    int _maximumDigits = 3;
    QString _externalAppUrl;
};
