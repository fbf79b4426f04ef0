#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVariant>

#include "AbstractPlayerControl.h"
#include "Action.h"
#include "MediaObject.h"

class AbstractNotifier;
class AbstractViewControl;
class BackgroundWidget;
class CeHandler;
class DictionaryHandler;
class FFServices;
class FullScreenView;
class MaintenanceViewControl;
class MediaList;
class NtfRecorder;
class NtfUpdate;
class OrvikMainWindow;
class PlaybackWidget;
class PlaylistGroup;
class RecorderHandler;
class UIOption;
class UIOptionGroup;
class QWidget;

// The GUI's central controller: it builds the main window, the full-screen
// overlay and the view controls, owns the engine handler, keeps the settings
// store, the view history and the playback state, and carries out every
// action after the view control on screen has seen it. GUI thread only.
class UIControl : public QObject {
    Q_OBJECT

public:
    explicit UIControl(QSettings::Scope scope);
    // Deletes what it built: windows, view controls, the engine handler (and
    // with it the engine) and its own options.
    ~UIControl() override;

    // False, with nothing built, when no translation loaded.
    bool init(DictionaryHandler* dictionary);
    // Before init: the overlay as a child window of the main window, not a
    // tool window of its own. Taken at construction where a Wayland
    // compositor's shell places the program's windows (XWayland).
    void setOverlayInMainWindow(bool inside) { _overlayInMainWindow = inside; }
    // The two names play no part: the store was opened under them already.
    void restoreSettings(const QString& organisation, const QString& application);
    // The orderly shut-down; ends the event loop.
    void quit();
    QList<UIOptionGroup*> createOptions();
    // Makes the control current: appended to the history, started on the overlay.
    void setNewViewControl(AbstractViewControl* control);
    void setPreviousView();
    // Refill after an engine content update.
    void updateViewContents();

    void play(MediaObject* object);
    void startPlay(bool windowed);
    void stopPlayback();
    void stop();
    void pause();
    void resume();
    void seek(int value, AbstractPlayerControl::SeekType type);
    void playNextChannel();
    void playPrevChannel();
    void playLastContent(Action::ContentType type);
    void setFullScreen();
    void setWindowed();
    void startScan();

    // Key forwarding to the overlay; never stops an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the controller holds, for the program's probes and the tests.
    OrvikMainWindow* getMainWindow() const { return _mainWindow; }
    FullScreenView* getFullScreenView() const { return _fullScreenView; }
    QSettings* getSettings() const { return _settings; }
    bool isInitialised() const { return _initialised; }
    CeHandler* getCeHandler() const { return _ceHandler; }
    AbstractViewControl* getCurrentViewControl() const { return _currentViewControl; }
    QList<AbstractViewControl*> getViewHistory() const { return _viewHistory; }
    QList<AbstractViewControl*> getViewControls() const { return _viewControls; }
    AbstractViewControl* getTvViewControl() const { return _tvViewControl; }
    AbstractViewControl* getPlaybackViewControl() const { return _playbackViewControl; }
    AbstractViewControl* getEsgViewControl() const { return _esgViewControl; }
    AbstractViewControl* getSettingsViewControl() const { return _settingsViewControl; }
    MaintenanceViewControl* getMaintenanceViewControl() const;
    AbstractViewControl* getExtrasViewControl() const { return _extrasViewControl; }
    AbstractViewControl* getSearchViewControl() const { return _searchViewControl; }
    AbstractViewControl* getRecViewControl() const { return _recViewControl; }
    MediaObject* getPlayingObject() const { return _playingObject; }
    AbstractPlayerControl* getPlayerControl() const { return _playerControl; }
    FFServices* getServices() const { return _services; }
    NtfRecorder* getRecorderNotifier() const { return _recorderNotifier; }
    NtfUpdate* getUpdateNotifier() const;
    bool isPlaying() const { return _isPlaying; }
    bool isPaused() const { return _isPaused; }
    bool isWindowed() const { return _windowed; }
    bool isUiBusy() const { return _uiBusy; }
    bool isQuitRequested() const { return _quitRequested; }
    bool isBroadcastConfigured() const { return _broadcastConfigured; }
    bool areViewsWithoutContent() const { return _viewsWithoutContent; }
    int getLastSeekStep() const { return _lastSeekStep; }
    int getPlaybackStartDelay() const { return _playbackStartDelay; }
    int getReceiverWait() const { return _receiverWait; }
    const QTimer& getPlaybackStartTimer() const { return _playbackStartTimer; }
    const QTimer& getReceiverWaitTimer() const { return _receiverWaitTimer; }
    QWidget* getFocusWindow() const { return _focusWindow; }

public slots:
    void slot_start();
    void slot_quit();
    // SIGTERM or SIGINT: quits in order without asking anything; running
    // recordings are stopped and closed as at their normal end.
    void slot_terminate();
    // A later start of the program reached this instance: bring it forward.
    void slot_activateUrl(const QString& message);
    // Takes ownership of the action and deletes it.
    void slot_actionReceived(Action* action);
    // Stores valid, non-null values only.
    void slot_saveSettings(const QString& key, const QVariant& value);
    void slot_optionChanged(UIOption* option);
    // Every view shows its texts in the language just set.
    void retranslateViews();
    void slot_pluginServicesUpdated(void* data);
    void slot_pluginConfigurationsUpdated();
    void slot_pluginActiveNoDB();
    void slot_receiverWaitTimeout();
    void slot_introFinished();
    void slot_updateTimeoutCheck();
    void slot_stop();
    void slot_showSearch();
    void slot_startPlayback();
    void slot_playbackStarted(bool started);
    void slot_bcastPlaybackStarted(bool started);
    // A recording played, or sought, to its end.
    void slot_bcastPlaybackEnded();
    void slot_reminderEvent(MediaObject* object);
    void slot_recorderError(QString heading, QString subheading, QString text);
    void slot_playbackBlocked();
    void slot_playbackUnblocked();
    void slot_timeShiftRequested(MediaObject* object);
    void slot_recordRequested(MediaList* list, MediaObject* object);
    void slot_recordStopRequested(MediaList* list, MediaObject* object);
    void slot_recordingActive(MediaObject* object);
    void slot_recordingActivating(MediaObject* object);
    void slot_recordingDeactivating(MediaObject* object);
    void slot_playBackWidgetClicked();
    void slot_streamingPlaybackStopped();
    void slot_screenResolutionChanged(int screen);

signals:
    void signal_receiverWaitTimeout();

private:
    void handleAction(Action* action);
    // In windowed mode the overlay lies over the main window, its views
    // scaled down to it.
    void placeOverlay();
    void handleQuitAction(Action* action);
    void seekStep(bool forward);
    void findContentPointers();
    bool checkCreateUUID(QSettings* settings);
    // Takes the current central widget out of the main window without
    // deleting it and puts the widget in its place.
    void setCentralWidget(QWidget* widget);
    void connectPlaybackWidget();
    void startPlayer(MediaObject* object, bool blocked);
    // Makes the service the playing object at once, bypassing the delay.
    void switchToService(MediaObject* service);
    // What CONTENT_STREAMING resumes: the kept clip of the kept playlist.
    MediaObject* lastClip() const;
    // A recording played to its end: the next of its playlist, else back
    // to the recordings view.
    void recordingEnded();
    // Stops the playback and goes back to the view it came from: the
    // recordings view for a recording.
    void leavePlayback();
    // The installer of a power-off request: started only once verified.
    void useInstallerPackage(const QVariant& param);
    void releaseOptions();
    bool introRunning() const;
    QSize screenSize() const;
    void applyScreenMetrics();
    void showOverlayOverMainWindow(const QSize& size);
    void processEvents();

    bool _quitRequested = false;
    bool _terminating = false;
    bool _initialised = false;
    bool _isPlaying = false;
    bool _viewsWithoutContent = false;
    bool _broadcastConfigured = false;
    bool _playingNextClip = false;
    // The streaming player reported the start of the clip now playing.
    bool _clipStarted = false;
    bool _windowed = false;
    bool _uiBusy = true;
    // Depth of the controller's own event processing inside a step.
    int _eventDepth = 0;
    bool _isPaused = false;
    bool _contentUpdateDeferred = false;
    bool _eulaAccepted = false;
    CeHandler* _ceHandler = nullptr;
    QPointer<AbstractPlayerControl> _playerControl;
    FFServices* _services = nullptr;
    PlaylistGroup* _playlistGroups = nullptr;
    FullScreenView* _fullScreenView = nullptr;
    QPointer<PlaybackWidget> _playbackWidget;
    AbstractViewControl* _tvViewControl = nullptr;
    AbstractViewControl* _playbackViewControl = nullptr;
    AbstractViewControl* _esgViewControl = nullptr;
    AbstractViewControl* _mmgViewControl = nullptr;
    AbstractViewControl* _settingsViewControl = nullptr;
    AbstractViewControl* _maintenanceViewControl = nullptr;
    AbstractViewControl* _extrasViewControl = nullptr;
    AbstractViewControl* _searchViewControl = nullptr;
    AbstractViewControl* _recViewControl = nullptr;
    AbstractViewControl* _currentViewControl = nullptr;
    QList<AbstractViewControl*> _viewHistory;
    OrvikMainWindow* _mainWindow = nullptr;
    QPointer<BackgroundWidget> _backgroundWidget;
    QPointer<MediaObject> _playingObject;
    // Paused while its channel had not started yet: the time shift follows
    // the start.
    QPointer<MediaObject> _pendingTimeShift;
    QTimer _playbackStartTimer;
    int _playbackStartDelay = 500;
    QList<AbstractViewControl*> _viewControls;
    QList<AbstractNotifier*> _connectedNotifiers;
    DictionaryHandler* _dictionary = nullptr;
    // The language the views show.
    QString _language;
    QWidget* _focusWindow = nullptr;
    int _lastClipId = -1;
    int _lastPlaylistId = -1;
    int _seekStep = 120;
    int _lastSeekStep = 120;
    int _receiverWait = 1000;
    QTimer _receiverWaitTimer;
    QTimer _updateCheckTimer;
    QTimer _fullScreenToggleTimer;
    QSettings::Scope _settingsScope;
    QSettings* _settings;
    bool _overlayInMainWindow;
    bool _forwardingKey = false;
    NtfUpdate* _updateNotifier = nullptr;
    NtfRecorder* _recorderNotifier = nullptr;
    RecorderHandler* _recorderHandler = nullptr;
    QMutex _playMutex;
    // The options this controller made, with their engine objects.
    QList<UIOptionGroup*> _optionGroups;
};
