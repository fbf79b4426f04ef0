#pragma once

#include "FFService.h"
#include "FFServices.h"
#include "NtfRecorder.h"
#include "VideoViewControl.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>

class DelayedInputHandler;
class FFService;
class FFServices;
class MediaList;
class MediaObject;
class MediaObjectBar;
class NtfRecorder;
class RadioScreen;
class RecordingIndicator;
class SwipeGesture;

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
class TvViewControl : public VideoViewControl {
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
    void clearContent() override;
    void handlePlaybackStart(MediaObject* media, int volume) override;
    void resize(QSize size) override;
    void retranslate() override;
    virtual void swipeTriggered(SwipeGesture* gesture);

    // The blocked backdrop and the parental-control card.
    void showParentalControlCard();

    MediaObjectBar* getChannelBar() const { return _channelBar; }
    DelayedInputHandler* getNumberEntry() const { return _numberEntry; }
    FFService* getCurrentService() const;
    bool isMaskMode() const { return _maskMode; }
    RecordingIndicator* getRecordingIndicator() const { return _recordingIndicator; }
    RadioScreen* getRadioScreen() const { return _radioScreen; }

public slots:
    void slot_actionReceived(Action* action);
    void slot_visibilityChanged();
    void slot_delayedInput(QString text);
    void slot_inputEnded_Number(uint number);
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target) override;
    void slot_mouseIdleTimeout() override;
    void slot_mouseMovedOut() {}
    void slot_itemSelected(MediaList* list, MediaObject* object);
    void slot_selectedItemClicked(MediaList* list, MediaObject* object);
    void slot_cardSelectionChanged(MediaList* list, MediaObject* object);
    void slot_menucard_extras_btn_pressed(MediaList* list, MediaObject* object);
    void slot_playbackStarted(bool status) override;
    void slot_currentServiceUpdated(MediaList* list);
    void slot_liveButtonClicked();

    // View-bar buttons of the live view alone.
    void slot_modeButtonClicked(bool);
    void slot_schedulingsButtonClicked(bool);

    // Engine events shown as notification cards.
    void slot_recordingActivating(MediaObject* object);
    void slot_recordingActive(MediaObject* object);
    void slot_recordingDeactivating(MediaObject* object);
    void slot_schedulingRemoved(MediaObject* object);
    void slot_reminderEvent(MediaObject* object);
    void slot_pluginStatusChange(int status);
    void slot_statisticsUpdate(quint32 frequency, quint32 bandwidth, bool isSignalLocked, quint32 signalQuality,
                               quint32 batteryLevel);

private:
    void setButtons();
    void buildMenuCards();
    MediaObjectBar* mediaBar() const override { return _channelBar; }
    void toggleMediaBar() override { toggleChannelBar(); }
    void refreshMask() override;
    void overlayToggled() override;
    void pointerReleased(Qt::MouseButton button, QPoint position) override;
    void toggleChannelBar();
    void toggleViewsAndCard();
    void showNewService(FFService* service);
    void previewChannel(bool next);
    void refreshChannelBar();
    void connectCurrentService(FFService* service);
    // The digits typed so far and their box go.
    void cancelNumberEntry();
    // Shown while the recorder has a recording running.
    void refreshRecordingIndicator();
    // A service without a picture (radio) shows its panel over the backdrop
    // while it plays.
    void refreshRadioScreen();
    bool playsRadio() const;
    void addBackdropToScene();
    void keepOverlayOnTop();
    void removeBackdropFromScene();
    void notify(const QString& header, const QString& subheader, const QString& text, int timeout, bool icon);
    static QString recordedTitle(MediaObject* object);

    MediaObjectBar* _channelBar;
    RecordingIndicator* _recordingIndicator;
    RadioScreen* _radioScreen;
    DelayedInputHandler* _numberEntry = nullptr;
    // The information dialog shows the digits being typed.
    bool _numberShown = false;

    QPointer<FFServices> _channelList;
    QPointer<FFService> _currentService;
    QPointer<MediaObject> _currentProgram;
    QPointer<NtfRecorder> _recorderNotifier;

    bool _recorderAvailable = false;
    bool _timeShift = false;
    bool _cardEcho = false;
    bool _maskRecheck = false;
    // The blocked backdrop shows (parental control) until the next start.
    bool _blocked = false;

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
};
