/*
 * Ties the windows, the views and the plug-in engine together. init builds the windows and views,
 * then slot_start loads the plug-ins and connects their notifiers. Requests arrive as actions in
 * handleAction, which offers them to the current view before carrying them out. Playback runs in
 * two steps: play notes the object and starts a short timer, and startPlay picks the player and
 * the view. _viewHistory holds the way back between views, while _quitRequested and _uiBusy hold
 * actions off. quit shuts everything down in a fixed order, and waits while a processEvents call
 * is still running.
 */
#include "UIControl.h"

#include "AbstractNotifier.h"
#include "AbstractPluginCfgObject.h"
#include "BackgroundWidget.h"
#include "BuildInfo.h"
#include "CeHandler.h"
#include "DictionaryHandler.h"
#include "ESGViewControl.h"
#include "ExtrasViewControl.h"
#include "FFServices.h"
#include "FullScreenView.h"
#include "Logging.h"
#include "MaintenanceViewControl.h"
#include "MediaList.h"
#include "MessageCard.h"
#include "NtfInputEvent.h"
#include "NtfPlayerStatus.h"
#include "NtfRecorder.h"
#include "NtfReminder.h"
#include "NtfUpdate.h"
#include "NtfUpdateImpl.h"
#include "OptionGroup.h"
#include "OrvikMainWindow.h"
#include "PlaybackViewControl.h"
#include "PlaybackWidget.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"
#include "Properties.h"
#include "RecViewControl.h"
#include "RecorderHandler.h"
#include "ReminderNotice.h"
#include "ScreenGeometryUtils.h"
#include "Service.h"
#include "SearchViewControl.h"
#include "SettingsViewControl.h"
#include "SvgTool.h"
#include "ThemeHandler.h"
#include "TvViewControl.h"
#include "UIOption.h"
#include "UIOptionGroup.h"
#include "UpdatePackageVerifier.h"
#include "WindowCompositing.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QProcess>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTextDocument>
#include <QUrl>
#include <QUuid>

namespace {

const char* const kSource = "src/controller/UIControl";

const QString kUuidKey = QStringLiteral("application/general/uuid");
const QString kEulaKey = QStringLiteral("application/general/eula-accepted");

// Option ids and descriptions are translation ids of the option pages.
const QString OPTION_ID_UI_LANGUAGE = QString::fromLatin1(QT_TRANSLATE_NOOP("UIOption", "settings.option.id.ui.language"));
const QString OPTION_DESCRIPTION_UI_LANGUAGE =
    QString::fromLatin1(QT_TRANSLATE_NOOP("UIOption", "settings.option.id.description.language"));
const QString OPTION_ID_UI_COMPOSITING_ENABLED =
    QString::fromLatin1(QT_TRANSLATE_NOOP("UIOption", "settings.option.id.compositing.enabled"));
const QString OPTION_DESCRIPTION_UI_COMPOSITING_ENABLED =
    QString::fromLatin1(QT_TRANSLATE_NOOP("UIOption", "settings.option.description.compositing.enabled"));

// Counted from the end of plug-in loading. The timer is single shot, so it gives one check per
// start.
const int kUpdateCheckDelayMs = 30000;
// A toggle within this time after the last one is dropped, so a repeated key does not undo the
// change at once.
const int kFullScreenToggleGuardMs = 1000;
const int kMinimumSeekStep = 5;
const int kVolumeStep = 5;
// Also the wait between attempts while a dialog closes or a nested event loop unwinds.
const int kBusyQuitRetryMs = 50;
// As long as the card hubs show a reminder.
const int kReminderNoticeMs = 60000;

Properties* generalProperties()
{
    return ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("general.properties"));
}

// Tests one bit, not the whole type, so it holds for the different kinds of broadcast object. Null
// counts as not broadcast.
bool isBroadcast(const MediaObject* object)
{
    return object && (object->getType() & MediaObject::OBJECT_TYPE_BROADCAST_BIT);
}

// Wider than OBJECT_TYPE_CLIP: the channel keys check for the exact type again after this test.
bool isClipFamily(const MediaObject* object)
{
    return object && (object->getType() & MediaObject::OBJECT_TYPE_CLIP_BIT);
}

} // namespace

// Builds no window and no engine; that is the work of init, so the destructor has to cope with an
// object that never got that far. The settings object has the controller as its Qt parent and is
// freed with it.
UIControl::UIControl(QSettings::Scope scope)
    : _settingsScope(scope)
    , _settings(new QSettings(scope, QCoreApplication::organizationName(), QCoreApplication::applicationName(), this))
    , _overlayInMainWindow(WindowCompositing::throughWaylandShell())
{
    _playbackStartTimer.setSingleShot(true);
    _receiverWaitTimer.setSingleShot(true);
    _updateCheckTimer.setSingleShot(true);
    _updateCheckTimer.setInterval(kUpdateCheckDelayMs);
    _fullScreenToggleTimer.setSingleShot(true);
    _fullScreenToggleTimer.setInterval(kFullScreenToggleGuardMs);
}

// The order matters: timers first so that nothing fires into half-deleted state, then the windows,
// then the views they displayed, then the engine, and the option objects last because the engine
// was given them in init.
UIControl::~UIControl()
{
    _playbackStartTimer.stop();
    _receiverWaitTimer.stop();
    _updateCheckTimer.stop();
    // The overlay and the background widget go with the main window.
    delete _mainWindow;
    _mainWindow = nullptr;
    _fullScreenView = nullptr;
    // The pointer is null by now if the main window took the widget along as its child, so nothing
    // is freed twice. A background that is no longer part of the window is freed here.
    delete _backgroundWidget.data();
    delete _focusWindow;
    _focusWindow = nullptr;
    qDeleteAll(_viewControls);
    _viewControls.clear();
    _viewHistory.clear();
    _currentViewControl = nullptr;
    // A handler that is already closing is not told to quit again.
    if (_ceHandler && !_ceHandler->isClosing())
        _ceHandler->quit();
    // The engine goes with it; no engine thread outlives the controller.
    delete _ceHandler;
    _ceHandler = nullptr;
    releaseOptions();
}

void UIControl::releaseOptions()
{
    // The engine does not free the option objects the GUI made for it.
    for (UIOptionGroup* group : std::as_const(_optionGroups)) {
        for (UIOption* child : group->getChildren()) {
            // The engine's option is reached only through the GUI wrapper, so it is read out
            // before the wrapper is deleted. The group below follows the same pattern.
            Option* option = child->getOption();
            delete child;
            delete option;
        }
        OptionGroup* engineGroup = group->getOptionGroup();
        delete group;
        delete engineGroup;
    }
    _optionGroups.clear();
}

// The cast is unchecked and holds because init stores a MaintenanceViewControl in this member. A
// null pointer stays null, which introRunning tests for.
MaintenanceViewControl* UIControl::getMaintenanceViewControl() const
{
    return static_cast<MaintenanceViewControl*>(_maintenanceViewControl);
}

NtfUpdate* UIControl::getUpdateNotifier() const
{
    return _updateNotifier;
}

bool UIControl::introRunning() const
{
    MaintenanceViewControl* startScreen = getMaintenanceViewControl();
    return startScreen && startScreen->_introRunning;
}

QSize UIControl::screenSize() const
{
    return ScreenGeometryUtils::getScreenSize();
}

// Lets pending events run inside a longer step. The depth is a counter and not a flag because a
// slot run from here may call it again: 0, 1, 2, then back to 1 and 0. quit reads it and puts
// itself off while it is above 0, since an outer step still uses the screens.
void UIControl::processEvents()
{
    ++_eventDepth;
    QCoreApplication::processEvents();
    --_eventDepth;
}

// As a tool window the overlay asks for full screen too, or a window manager
// keeps it below its full-screen owner. As the main window's child (where a
// Wayland compositor's shell would lay a full-screen window's backdrop between
// the two) it covers the main window from its origin.
void UIControl::showOverlayOverMainWindow(const QSize& size)
{
    _fullScreenView->showOverScreen(size);
    if (_fullScreenView->isWindow()) {
        _fullScreenView->raise();
        _fullScreenView->move(_mainWindow->pos());
    }
    _fullScreenView->setVisible(true);
    // Above the picture also where no window manager keeps a tool window over
    // its owner, and above the video widget's window, made after it.
    _fullScreenView->raise();
}

// Measures the screen the main window is on, or the primary screen while there is no window, or
// takes 1280 by 720 when Qt reports none. A theme file without its own width and height gets the
// measured size, so theme and screen sizes are then equal.
void UIControl::applyScreenMetrics()
{
    const QScreen* screen = _mainWindow && _mainWindow->screen() ? _mainWindow->screen() : QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(1280, 720);
    ScreenGeometryUtils::setScreenSize(size);
    Properties* screenFile = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("screen.properties"));
    ScreenGeometryUtils::setThemeScreenSize(
        QSize(screenFile->getInt("width", size.width()), screenFile->getInt("height", size.height())));
    ScreenGeometryUtils::calculateDefaultUnitWidth(screenFile->getInt("margin-width", 24),
                                                   screenFile->getInt("minimum-default-unit-width", 240),
                                                   screenFile->getInt("spacer", 4));
}

// Makes the GUI's own options for the engine. The returned group is also kept in _optionGroups,
// because releaseOptions has to free both the wrappers and the engine objects behind them.
QList<UIOptionGroup*> UIControl::createOptions()
{
    UIOptionGroup* group = UIOptionGroup::createUIOptionGroup(QStringLiteral("UI_options"), QString());
    UIOption* language = UIOption::createUIOption(UIOption::LANGUAGE, UIOption::CATEGORY_LANGUAGE,
                                                  OPTION_ID_UI_LANGUAGE, OPTION_DESCRIPTION_UI_LANGUAGE, false);
    // Connected before the first value is set, so a change reported by that call is not missed.
    // The direct type runs the slot inside the emitting call.
    connect(language, &UIOption::signal_optionChanged, this, &UIControl::slot_optionChanged, Qt::DirectConnection);
    if (_dictionary) {
        language->setValue(_dictionary->getDefaultLanguage());
        language->setPossibleStringValues(_dictionary->getTranslations());
    }
    group->addOption(language);
    UIOption* compositing =
        UIOption::createUIOption(UIOption::BOOLEAN, UIOption::CATEGORY_GENERAL, OPTION_ID_UI_COMPOSITING_ENABLED,
                                 OPTION_DESCRIPTION_UI_COMPOSITING_ENABLED, false);
    connect(compositing, &UIOption::signal_optionChanged, this, &UIControl::slot_optionChanged,
            Qt::DirectConnection);
    compositing->setValue(true);
    group->addOption(compositing);
    _optionGroups.append(group);
    return {group};
}

void UIControl::slot_optionChanged(UIOption* option)
{
    if (!option)
        return;
    const QString id = option->getId();
    if (id == OPTION_ID_UI_LANGUAGE) {
        // init stores the default language in _language before it creates the options, so giving
        // the language option that same value counts as no change and triggers no retranslation.
        if (_dictionary && option->getValue() != _language) {
            _language = option->getValue();
            _dictionary->setLanguage(_language);
            // After the change that asked for it has been handled: the
            // settings screen applying its pages is among the views.
            QMetaObject::invokeMethod(this, &UIControl::retranslateViews, Qt::QueuedConnection);
        }
    } else if (id == OPTION_ID_UI_COMPOSITING_ENABLED) {
        // Stays false if the option writes no value.
        bool enabled = false;
        option->getValue(&enabled);
        // Without a compositor a translucent overlay hides the picture, and
        // nothing blends a child window over the video's: it is masked to
        // its views instead.
        const bool translucent = enabled && !_overlayInMainWindow && WindowCompositing::available();
        // Translucency needs all three conditions. With the option on but the overlay embedded in
        // the main window, for example, the result is 0 and the overlay is masked instead.
        generalProperties()->setIntValue("composite_rendering", translucent ? 1 : 0);
    }
}

// The window titles and the version line were set once as finished text, so they are built again
// here; each view renews its own texts.
void UIControl::retranslateViews()
{
    if (_mainWindow)
        _mainWindow->setWindowTitle(tr("Orvik"));
    if (_fullScreenView)
        _fullScreenView->setWindowTitle(tr("Orvik"));
    if (_ceHandler)
        _ceHandler->versionString = BuildInfo::releaseLine();
    for (AbstractViewControl* control : std::as_const(_viewControls)) {
        if (control)
            control->retranslate();
    }
}

// Builds everything in dependency order: language, options, engine, main window, screen metrics,
// overlay, views, connections, and only then the views' own initView. Returns false before
// anything is built when there is no translation. slot_start does nothing unless this ran to its
// end.
bool UIControl::init(DictionaryHandler* dictionary)
{
    // Kept for the whole run and deleted at the end of quit, so the caller must not delete it
    // after that.
    _dictionary = dictionary;
    if (!_dictionary || _dictionary->getTranslations().isEmpty()) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Could not load any translation files!");
        return false;
    }
    _language = _dictionary->getDefaultLanguage();
    _dictionary->setLanguage(_language);

    _ceHandler = new CeHandler();
    _ceHandler->initialize(createOptions());

    Properties* general = generalProperties();
    _playbackStartDelay = general->getInt("playback_start_delay", 500);
    _receiverWait = general->getInt("receiver_wait", 1000);
    // A theme value below 1 becomes 10 ms: 0 and -5 both give 10, while 1 stays 1. QTimer does not
    // accept negative intervals.
    if (_playbackStartDelay < 1)
        _playbackStartDelay = 10;
    _playbackStartTimer.setInterval(_playbackStartDelay);
    _playbackStartTimer.setSingleShot(true);
    connect(&_playbackStartTimer, &QTimer::timeout, this, &UIControl::slot_startPlayback);

    _mainWindow = new OrvikMainWindow();
    _mainWindow->setWindowTitle(tr("Orvik"));
    _mainWindow->setWindowedSize(QSize(640, 480));
    connect(_mainWindow, &OrvikMainWindow::signal_handleAction, this, &UIControl::slot_actionReceived);
    connect(_mainWindow, &OrvikMainWindow::signal_saveSettings, this, &UIControl::slot_saveSettings);

    // Has to come before the views are built: SearchViewControl, for one, reads the screen size in
    // its constructor.
    applyScreenMetrics();
    const QSize size = screenSize();

    _backgroundWidget = new BackgroundWidget(nullptr);
    _mainWindow->setCentralWidget(_backgroundWidget);
    _mainWindow->resize(size);
    _mainWindow->setVisible(true);
    _mainWindow->raise();
    _mainWindow->setWindowState(Qt::WindowFullScreen | Qt::WindowActive);
    _mainWindow->showFullScreen();
    // Lets the window system act on the full-screen request before the overlay is laid over the
    // main window.
    processEvents();

    _fullScreenView = new FullScreenView(_mainWindow);
    _fullScreenView->setWindowTitle(tr("Orvik"));
    if (_overlayInMainWindow)
        _fullScreenView->embedInParent();
    _mainWindow->installEventFilter(this);
    processEvents();
    showOverlayOverMainWindow(size);
    processEvents();
    // Keyboard focus given to the main window lands on the overlay, which turns keys into actions.
    _mainWindow->setFocusProxy(_fullScreenView);
    processEvents();

    // Events are let through between the constructors, so the windows can repaint while the
    // screens are built. Code reached from those events must not assume that the later views exist
    // yet.
    _tvViewControl = new TvViewControl();
    processEvents();
    _playbackViewControl = new PlaybackViewControl();
    processEvents();
    _esgViewControl = new ESGViewControl();
    processEvents();
    // No video-catalogue view is built.
    _mmgViewControl = nullptr;
    _settingsViewControl = new SettingsViewControl();
    processEvents();
    _maintenanceViewControl = new MaintenanceViewControl();
    processEvents();
    _extrasViewControl = new ExtrasViewControl();
    processEvents();
    _searchViewControl = new SearchViewControl();
    processEvents();
    _recViewControl = new RecViewControl();
    processEvents();

    _viewHistory.clear();
    // The loops for content, configurations, sizes and settings go through this list, and the
    // destructor deletes its entries. A new view has to be added here and also connected to
    // slot_actionReceived below.
    _viewControls = {_tvViewControl,         _playbackViewControl,    _esgViewControl,
                     _settingsViewControl,   _maintenanceViewControl, _extrasViewControl,
                     _searchViewControl,     _recViewControl};
    ThemeHandler::getInstance()->setThemeConfigurations(_viewControls);

    for (AbstractViewControl* control : std::as_const(_viewControls))
        connect(control, &AbstractViewControl::signal_saveSettings, this, &UIControl::slot_saveSettings);
    // Direct, so the views are brought up to date before the emitting call goes on.
    connect(_ceHandler, &CeHandler::signal_pluginContentUpdated, this, &UIControl::slot_pluginServicesUpdated,
            Qt::DirectConnection);
    connect(_ceHandler, &CeHandler::signal_stop, this, &UIControl::slot_stop);
    connect(_ceHandler, &CeHandler::signal_streamingPlaybackStopped, this, &UIControl::slot_streamingPlaybackStopped);
    connect(_ceHandler, &CeHandler::signal_pluginActiveNoDB, this, &UIControl::slot_pluginActiveNoDB);
    connect(_ceHandler, &CeHandler::signal_configurationsUpdated, this, &UIControl::slot_pluginConfigurationsUpdated);
    connect(_tvViewControl, &AbstractViewControl::signal_handleAction, this, &UIControl::slot_actionReceived);
    connect(&_receiverWaitTimer, &QTimer::timeout, this, &UIControl::slot_receiverWaitTimeout);
    MaintenanceViewControl* startScreen = getMaintenanceViewControl();
    connect(this, &UIControl::signal_receiverWaitTimeout, startScreen, &MaintenanceViewControl::slot_receiverWait);
    connect(startScreen, &MaintenanceViewControl::signal_introductionFinished, this, &UIControl::slot_introFinished);
    for (AbstractViewControl* control : {_playbackViewControl, _esgViewControl, _maintenanceViewControl,
                                         _extrasViewControl, _searchViewControl, _recViewControl})
        connect(control, &AbstractViewControl::signal_handleAction, this, &UIControl::slot_actionReceived);
    // Only the screen that is primary at this moment is watched. Passing this as context ends the
    // connection when the controller is destroyed.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::geometryChanged, this, [this]() { slot_screenResolutionChanged(0); });
    connect(_settingsViewControl, &AbstractViewControl::signal_handleAction, this, &UIControl::slot_actionReceived);
    // Direct, so the action made from a key has been carried out when the overlay's key handler
    // continues.
    connect(_fullScreenView, &FullScreenView::signal_keyAction, this, &UIControl::slot_actionReceived,
            Qt::DirectConnection);

    for (AbstractViewControl* control : std::as_const(_viewControls)) {
        control->initView();
        processEvents();
    }

    // An invisible window of one pixel that holds the keyboard focus in windowed mode. The event
    // filter installed on it hands its keys to the overlay.
    _focusWindow = new QWidget();
    _focusWindow->setAttribute(Qt::WA_TranslucentBackground);
    _focusWindow->setStyleSheet(QStringLiteral("background: transparent"));
    _focusWindow->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    _focusWindow->setContentsMargins(0, 0, 0, 0);
    _focusWindow->setFocusPolicy(Qt::WheelFocus);
    _focusWindow->resize(1, 1);
    _focusWindow->hide();
    _focusWindow->installEventFilter(this);

    // Set last: slot_start, slot_quit and others use it as proof that the windows, the views and
    // the engine exist.
    _initialised = true;
    return true;
}

// Both names are ignored; the values come from the settings object made in the constructor.
void UIControl::restoreSettings(const QString&, const QString&)
{
    if (_mainWindow)
        _mainWindow->restoreSettings(_settings);
    for (AbstractViewControl* control : std::as_const(_viewControls))
        control->restoreSettings(_settings);
}

// Returns true only when a new id had to be stored, which slot_start takes as the sign of a first
// start. The id is written through slot_saveSettings into _settings, so the argument has to be
// that same object.
bool UIControl::checkCreateUUID(QSettings* settings)
{
    if (!settings)
        return false;
    // A missing entry and a text that is not a UUID both give a null id and are replaced.
    const QUuid stored(settings->value(kUuidKey, QString()).toString());
    if (!stored.isNull())
        return false;
    slot_saveSettings(kUuidKey, QUuid::createUuid().toString());
    return true;
}

void UIControl::slot_start()
{
    if (!_initialised)
        return;
    MaintenanceViewControl* startScreen = getMaintenanceViewControl();
    // The start screen is entered by hand rather than through setNewViewControl. It becomes the
    // first history entry, the one setPreviousView never removes.
    startScreen->start(_fullScreenView, false);
    _currentViewControl = startScreen;
    _viewHistory.append(startScreen);
    _fullScreenView->update();
    // Also calls start on the current view again, now with the final screen size.
    setFullScreen();
    processEvents();
    startScreen->setVersionString(_ceHandler->versionString);
    const bool initialStart = checkCreateUUID(_settings);
    _eulaAccepted = _settings->value(kEulaKey, false).toBool();
    // Marks the views as empty, so that the first content update refills them instead of only
    // refreshing the current one.
    _viewsWithoutContent = true;
    if (!_eulaAccepted)
        startScreen->startIntroView(initialStart);

    if (_ceHandler->loadPlugins()) {
        // The controller's own content pointers are set before the views receive the same content.
        findContentPointers();
        for (AbstractViewControl* control : std::as_const(_viewControls))
            control->initContent(_ceHandler->getContent());
        _updateNotifier = _ceHandler->getUpdateNotifier();
        if (_updateNotifier) {
            _updateNotifier->provideSettings(_settings);
            connect(_updateNotifier, &NtfUpdate::signal_handleAction, this, &UIControl::slot_actionReceived);
            static_cast<TvViewControl*>(_tvViewControl)->setUpdateNotifier(_updateNotifier);
            static_cast<PlaybackViewControl*>(_playbackViewControl)->setUpdateNotifier(_updateNotifier);
            connect(&_updateCheckTimer, &QTimer::timeout, this, &UIControl::slot_updateTimeoutCheck,
                    Qt::UniqueConnection);
            _updateCheckTimer.start(kUpdateCheckDelayMs);
        }
    }

    // Called once by hand, so that the notifiers of the plug-ins just loaded are connected and
    // _broadcastConfigured is known for the test below.
    slot_pluginConfigurationsUpdated();

    // Gives the receiver time to come up before slot_receiverWaitTimeout judges its state. During
    // the introduction no wait is started.
    if (_broadcastConfigured && !introRunning())
        _receiverWaitTimer.start(_receiverWait);

    _recorderHandler = _ceHandler->getRecorderHandler();
    if (_recorderHandler) {
        connect(_recorderHandler, &RecorderHandler::signal_recordRequested, this, &UIControl::slot_recordRequested);
        connect(_recorderHandler, &RecorderHandler::signal_timeShiftRequested, this,
                &UIControl::slot_timeShiftRequested);
        connect(_recorderHandler, &RecorderHandler::signal_recordStopRequested, this,
                &UIControl::slot_recordStopRequested);
    }
    // Opens the gate in handleAction; while the flag is set, everything but a scan request is
    // dropped there.
    _uiBusy = false;
}

void UIControl::slot_updateTimeoutCheck()
{
    if (_updateNotifier)
        _updateNotifier->checkForUpdatePeriodic();
}

// Carries out the content update that arrived during the introduction and was only noted. The flag
// stays set, so updateViewContents does not put off an update a second time.
void UIControl::slot_introFinished()
{
    if (_contentUpdateDeferred)
        updateViewContents();
}

void UIControl::slot_stop()
{
    stop();
}

void UIControl::slot_quit()
{
    if (!_initialised) {
        // Nothing was started that would need stopping.
        QCoreApplication::quit();
        return;
    }
    // The busy gate drops actions, but a termination request must not be
    // lost: it is carried out as soon as the start or the screen change ends.
    if (_uiBusy) {
        QTimer::singleShot(kBusyQuitRetryMs, this, &UIControl::slot_quit);
        return;
    }
    // Goes through the dispatcher instead of calling quit, so that handleQuitAction can ask about
    // running recordings, or stop them unasked when _terminating is set.
    handleAction(new Action(this, Action::CLOSE_ORVIK, QVariant()));
}

void UIControl::slot_terminate()
{
    _terminating = true;
    // Nobody may be there to answer a question already open: it is cancelled,
    // and the quit follows once its loop has returned.
    if (auto* card = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        // The question about running recordings reads the result 0 as a refusal and clears
        // _quitRequested. Without that the repeated request would be dropped by the dispatcher.
        card->done(0);
        QTimer::singleShot(kBusyQuitRetryMs, this, &UIControl::slot_terminate);
        return;
    }
    slot_quit();
}

// The address is not used. The window comes to the front in its present mode and the sound
// returns, which also lifts the mute that OPEN_URL sets.
void UIControl::slot_activateUrl(const QString&)
{
    if (!_initialised || _quitRequested)
        return;
    if (_windowed)
        setWindowed();
    else
        setFullScreen();
    if (_playerControl && _playerControl->isMuted())
        _playerControl->mute(false);
}

void UIControl::slot_actionReceived(Action* action)
{
    handleAction(action);
}

// Invalid and null values are ignored, so no key can be emptied this way. A plain false or 0 is
// neither of these and is stored.
void UIControl::slot_saveSettings(const QString& key, const QVariant& value)
{
    if (value.isValid() && !value.isNull())
        _settings->setValue(key, value);
}

// Both pointers refer into the engine's content and are looked up again at each content update.
// They are reset first, so a group that has disappeared leaves null, which the users of these
// pointers check for. If a type occurs twice, the later group wins.
void UIControl::findContentPointers()
{
    _services = nullptr;
    _playlistGroups = nullptr;
    if (!_ceHandler)
        return;
    for (MediaListGroup* group : std::as_const(*_ceHandler->getContent())) {
        if (!group)
            continue;
        if (group->getType() == MediaObject::OBJECT_TYPE_SERVICE_GROUP)
            _services = qobject_cast<FFServices*>(group);
        else if (group->getType() == MediaObject::OBJECT_TYPE_PLAYLIST_GROUP)
            _playlistGroups = qobject_cast<PlaylistGroup*>(group);
    }
}

// ---- Dispatch and view history ----

void UIControl::handleAction(Action* action)
{
    // Takes over the action: each way out below deletes it or finds it already gone, so the sender
    // must not touch it after emitting.
    if (!action)
        return;
    // The action may go with its Qt parent during the dispatch.
    QPointer<Action> guard(action);
    auto release = [&guard]() { delete guard.data(); };
    if (_quitRequested) {
        release();
        return;
    }
    // Set during the start and during changes of the screen mode, which let events through. Only a
    // scan request passes; a repeated quit request is kept alive by slot_quit, not here.
    if (_uiBusy) {
        if (action->getAction() == Action::START_SCAN)
            startScan();
        release();
        return;
    }
    // The view sees the action first, including the ones the controller acts on below.
    if (_currentViewControl)
        _currentViewControl->handleAction(action);
    // A view can end the dispatch by deleting the action, and a sender destroyed meanwhile takes
    // its action along. In both cases there is nothing left to read.
    if (!guard)
        return;

    switch (action->getAction()) {
    case Action::PLAY:
        play(action->getMediaObject());
        break;
    case Action::STOP:
        stop();
        break;
    case Action::SET_VOLUME:
        if (_playerControl)
            _playerControl->setVolume(action->getParam().toInt());
        break;
    case Action::VOLUME_UP:
        if (_playerControl)
            _playerControl->setVolume(_playerControl->getVolume() + kVolumeStep);
        break;
    case Action::VOLUME_DOWN:
        if (_playerControl)
            _playerControl->setVolume(_playerControl->getVolume() - kVolumeStep);
        break;
    case Action::NEXT_CHANNEL:
        playNextChannel();
        break;
    case Action::PREV_CHANNEL:
        playPrevChannel();
        break;
    case Action::MUTE:
        if (_playerControl)
            _playerControl->mute(action->getParam().toBool());
        break;
    case Action::SHOW_ESG:
        // Without channel content there is no guide to show, so the request stops playback and
        // leads to the start screen.
        if (_viewsWithoutContent) {
            stop();
            setNewViewControl(_maintenanceViewControl);
        } else if (_currentViewControl != _esgViewControl) {
            setNewViewControl(_esgViewControl);
        }
        break;
    case Action::SHOW_MMG:
        if (_mmgViewControl)
            setNewViewControl(_mmgViewControl);
        break;
    case Action::SHOW_SETTINGS:
        // The same key opens and leaves the settings.
        if (_currentViewControl == _settingsViewControl)
            setPreviousView();
        else
            setNewViewControl(_settingsViewControl);
        break;
    case Action::SHOW_EXTRAS:
        if (_currentViewControl != _extrasViewControl) {
            // The object is handed over before the view starts, so that start already finds it.
            static_cast<ExtrasViewControl*>(_extrasViewControl)->setMediaObject(action->getMediaObject());
            setNewViewControl(_extrasViewControl);
        }
        break;
    case Action::SHOW_SEARCH:
        // Delayed until this dispatch is over, so the current view is not exchanged while the
        // action it has just handled is still in use.
        QTimer::singleShot(1, this, &UIControl::slot_showSearch);
        break;
    case Action::SHOW_PREVIOUS_VIEW:
        setPreviousView();
        break;
    case Action::BACK:
        // The playback view lets it through when nothing of its own shows.
        if (_currentViewControl == _playbackViewControl)
            leavePlayback();
        break;
    case Action::CLOSE_ORVIK:
        handleQuitAction(action);
        break;
    case Action::START_SCAN:
        startScan();
        break;
    case Action::CANCEL_SCAN:
        _ceHandler->discoverCancel();
        break;
    case Action::PLAY_LAST_CONTENT:
        playLastContent(static_cast<Action::ContentType>(action->getParam().toInt()));
        break;
    case Action::PAUSE:
        // Pause acts as a toggle, whereas RESUME below only ever resumes.
        if (_isPaused)
            resume();
        else
            pause();
        break;
    case Action::RESUME:
        resume();
        break;
    case Action::REWIND:
        seekStep(false);
        break;
    case Action::FAST_FORWARD:
        seekStep(true);
        break;
    case Action::SEEK_DRAG:
    case Action::SEEK_TO: {
        // toInt gives 0 for a text that is no number; the flag keeps that from becoming a jump to
        // the beginning.
        bool number = false;
        const int value = action->getParam().toInt(&number);
        if (number)
            seek(value, action->getAction() == Action::SEEK_TO ? AbstractPlayerControl::SEEK_ABSOLUTE
                                                               : AbstractPlayerControl::SEEK_DRAGGING);
        break;
    }
    case Action::SET_WINDOWED:
        // setWindowed processes events, and an action arriving in them could start another mode
        // change in the middle of this one. The flag drops such actions.
        _uiBusy = true;
        setWindowed();
        _uiBusy = false;
        break;
    case Action::SET_FULLSCREEN:
        _uiBusy = true;
        setFullScreen();
        _uiBusy = false;
        break;
    case Action::TOGGLE_FULLSCREEN:
        if (_fullScreenToggleTimer.isActive())
            break;
        // Other views ignore the toggle, yet the guard timer below starts for them as well.
        if (_currentViewControl == _tvViewControl || _currentViewControl == _playbackViewControl) {
            _uiBusy = true;
            if (_windowed)
                setFullScreen();
            else
                setWindowed();
            _uiBusy = false;
        }
        _fullScreenToggleTimer.start();
        break;
    case Action::RECORD:
        if (_recorderNotifier)
            _recorderNotifier->record(qobject_cast<MediaList*>(action->getMediaList()), action->getMediaObject());
        break;
    case Action::STOP_RECORD:
        if (_recorderNotifier)
            _recorderNotifier->removeRecording(qobject_cast<MediaList*>(action->getMediaList()),
                                               action->getMediaObject());
        break;
    case Action::SHOW_RECORDINGS:
        if (_currentViewControl != _recViewControl) {
            // The view is started first and then told which of its two lists to show.
            setNewViewControl(_recViewControl);
            static_cast<RecViewControl*>(_recViewControl)->setRecordingViewMode(false);
        }
        break;
    case Action::SHOW_SCHEDULINGS:
        if (_currentViewControl != _recViewControl) {
            setNewViewControl(_recViewControl);
            static_cast<RecViewControl*>(_recViewControl)->setRecordingViewMode(true);
        }
        break;
    case Action::OPEN_URL:
        // Only a parameter that really is a QUrl is opened; a plain text is ignored. The sound is
        // muted while the other program has the user's attention, and slot_activateUrl turns it on
        // again.
        if (action->getParam().typeId() == QMetaType::QUrl) {
            QDesktopServices::openUrl(QUrl(action->getParam().toUrl().toString(), QUrl::TolerantMode));
            if (_playerControl && !_playerControl->isMuted())
                _playerControl->mute(true);
        }
        break;
    default:
        break;
    }
    release();
}

// Repeating a direction uses the full step, while turning round takes half of the last step, so
// the user can close in on a spot. With _seekStep at 60, forward, forward, back, forward, back
// gives 5, 60, -30, 15, -7: the first press has no last step and falls to the minimum, and int()
// cuts -7.5 to -7.
void UIControl::seekStep(bool forward)
{
    if (!_isPlaying)
        return;
    int step;
    if (forward) {
        // A last step of 0 or below goes to the halving branch. After -7 that gives int(3.5),
        // which is 3 and is raised to 5.
        step = _lastSeekStep > 0 ? _seekStep : int(_lastSeekStep * -0.5);
        if (step < kMinimumSeekStep)
            step = kMinimumSeekStep;
    } else {
        step = _lastSeekStep < 0 ? -_seekStep : int(_lastSeekStep * -0.5);
        if (step > -kMinimumSeekStep)
            step = -kMinimumSeekStep;
    }
    _lastSeekStep = step;
    if (_playerControl)
        _playerControl->seek(step, AbstractPlayerControl::SEEK_RELATIVE);
}

// Decides whether the program may end and then leaves the rest to useInstallerPackage. Running
// recordings need the user's consent, unless the quit comes from slot_terminate.
void UIControl::handleQuitAction(Action* action)
{
    // Set before the question is shown, because the card runs its own event loop and actions
    // arriving there must be dropped. A refusal takes it back.
    _quitRequested = true;
    if (!_initialised)
        return;
    if (RecorderHandler* recorder = _ceHandler->getRecorderHandler()) {
        if (recorder->isRecording() && _terminating) {
            recorder->stopActiveRecordings();
        } else if (recorder->isRecording()) {
            QString text = QStringLiteral("\n");
            for (const QString& entry : recorder->getActiveRecordingsNamesWithServiceNames())
                text += entry + QStringLiteral("\n");
            MessageCard card(nullptr);
            // The names are broadcast text: shown as they are, never read as markup.
            card.setContent(tr("messagecard.question.ongoing.recordings"),
                            tr("messagecard.confirm.following.recordings.stop"),
                            Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), true, true, true, QString(),
                            QString());
            if (card.exec() == 0) {
                _quitRequested = false;
                return;
            }
            recorder->stopActiveRecordings();
        }
    }
    if (_ceHandler->isClosing())
        return;
    // A quit requested to install an update carries the package address here; any other parameter
    // leads to a plain quit.
    const QVariant installer = action->getParam();
    _settings->sync();
    useInstallerPackage(installer);
}

// The package is checked before quit because the check needs the settings and the update notifier,
// and the card needs the windows. Starting or opening the package comes after the call to quit.
void UIControl::useInstallerPackage(const QVariant& param)
{
    if (param.typeId() != QMetaType::QUrl) {
        quit();
        return;
    }
    // Only a package whose digest matched the update description, fetched
    // over an authenticated connection, is started or opened.
    const QUrl url = param.toUrl();
    // An address that is not a local file leaves the path empty, and then no folder is offered
    // either.
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    NtfUpdateImpl* updates = _ceHandler ? _ceHandler->getUpdateNotifier() : nullptr;
    const UpdatePackageVerifier::Outcome outcome =
        UpdatePackageVerifier::checkLaunch(_settings, path, updates ? updates->getPackageFolder() : QString());
    QUrl folder;
    if (!outcome.verified) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Installer %s not used: %s",
                       qPrintable(url.toDisplayString()), qPrintable(outcome.reason));
        // For a rejected package only its folder is opened, and only if that folder still exists;
        // the card mentions it in that case alone.
        if (!path.isEmpty() && QFileInfo(path).dir().exists())
            folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
        MessageCard card(nullptr);
        card.setContent(tr("update.installer.notverified"),
                        folder.isEmpty() ? QString() : tr("update.installer.folderopened"),
                        QCoreApplication::translate("UpdatePackageVerifier", outcome.reason.toUtf8().constData()),
                        false, true, true, QString(), QString());
        card.exec();
    }
    quit();
    if (!outcome.verified) {
        if (!folder.isEmpty())
            QDesktopServices::openUrl(folder);
        return;
    }
    // An .exe is started detached, so that it goes on when this process ends. Other packages go to
    // whatever program the desktop uses for them.
    if (path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        if (!QProcess::startDetached(QDir::toNativeSeparators(path), {QStringLiteral("/S")}))
            errPrintfStyle(msSinceStart(), kSource, __LINE__, "Installer could not be started");
    } else {
        QDesktopServices::openUrl(url);
    }
}

// Makes a view current: the old one is stopped, and the new one receives the playback widget and
// is started in the overlay. It does not compare the two, so asking for the current view stops and
// restarts it.
void UIControl::setNewViewControl(AbstractViewControl* control)
{
    if (!control) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setNewViewControl() - no view control");
        return;
    }
    // Added even if the same view is already last; setPreviousView relies on this and removes the
    // extra entry itself.
    _viewHistory.append(control);
    if (_currentViewControl)
        _currentViewControl->stop();
    _currentViewControl = control;
    // Comes before start, so the view knows the picture's widget when it lays itself out.
    control->setPlaybackWidget(_playbackWidget);
    // A view that lets the picture through masks the overlay in its start.
    if (_fullScreenView)
        _fullScreenView->clearMask();
    control->start(_fullScreenView, _isPlaying);
    if (_fullScreenView) {
        _fullScreenView->activateWindow();
        // start may have put another scene into the overlay, so the keyboard focus is given to the
        // scene that is there now.
        if (QGraphicsScene* scene = _fullScreenView->scene())
            scene->setFocus(Qt::ShortcutFocusReason);
    }
    // Takes back one override cursor, if any is set; Qt ignores the call otherwise.
    QApplication::restoreOverrideCursor();
}

// Goes back one view. With the history start screen, television, settings, the last entry is
// dropped, television becomes the target, setNewViewControl adds it once more and the final
// removeLast takes that copy away, leaving start screen, television. A single entry is not
// removed, so that view is simply started again.
void UIControl::setPreviousView()
{
    if (_currentViewControl)
        _currentViewControl->stop();
    if (_viewHistory.size() > 1)
        _viewHistory.removeLast();
    if (_viewHistory.isEmpty() || !_viewHistory.last()) {
        setNewViewControl(_maintenanceViewControl);
        return;
    }
    AbstractViewControl* target = _viewHistory.last();
    // The view returned to has to fit what is playing. If a clip plays and the way back leads to
    // television, the playback view takes its place, and the other way round for a broadcast or a
    // time shift. The history is replaced as well, so the next step back does not meet the
    // unsuitable view.
    if (_playingObject && _isPlaying) {
        if (target == _tvViewControl && !_playingObject->isTimeShift() && isClipFamily(_playingObject)) {
            _viewHistory = {_playbackViewControl};
            target = _playbackViewControl;
        } else if (target == _playbackViewControl && (isBroadcast(_playingObject) || _playingObject->isTimeShift())) {
            _viewHistory = {_tvViewControl};
            target = _tvViewControl;
        }
    }
    // Adds the target a second time; the line after it removes the copy.
    setNewViewControl(target);
    _viewHistory.removeLast();
    // Back on live television with nothing playing (a recording was left):
    // the channel last watched comes back.
    if (target == _tvViewControl && !_isPlaying && !_viewsWithoutContent && _services) {
        Service* last = _ceHandler->getLastShownService();
        MediaObject* object = last ? _services->getOwningMediaObject(last) : nullptr;
        if (object && object->isPlayable())
            play(object);
    }
}

// Runs one timer step after the action and works as a toggle: from the search view it goes back.
void UIControl::slot_showSearch()
{
    if (_currentViewControl == _searchViewControl)
        setPreviousView();
    else
        setNewViewControl(_searchViewControl);
}

void UIControl::slot_pluginServicesUpdated(void*)
{
    updateViewContents();
}

// Brings views and playback in line with the engine's content after a plug-in update, after the
// introduction or once the receiver is ready. It may start a channel, but only if nothing is
// playing.
void UIControl::updateViewContents()
{
    Service* lastShown = _ceHandler->getLastShownService();
    if (_currentViewControl)
        _currentViewControl->updateContent();
    // The groups may have been exchanged since the last update, and the channel search below uses
    // these pointers.
    findContentPointers();
    // The first update during the introduction is only noted, since the steps below could start a
    // channel over it. slot_introFinished comes back for it.
    if (introRunning() && !_contentUpdateDeferred) {
        _contentUpdateDeferred = true;
        return;
    }
    // True after the start and after a scan. The current view is left out because it was already
    // refreshed above and must not be stopped while it shows.
    if (_viewsWithoutContent) {
        for (AbstractViewControl* control : std::as_const(_viewControls)) {
            if (control == _currentViewControl)
                continue;
            control->stop();
            control->clearContent();
            control->initContent(_ceHandler->getContent());
        }
        _viewsWithoutContent = false;
    }
    if (!_isPlaying && _ceHandler->getPluginState(Plugin::BROADCAST_PLUGIN) == Plugin::PLUGIN_ACTIVE) {
        MediaObject* last = lastShown && _services ? _services->getOwningMediaObject(lastShown) : nullptr;
        // The picture comes back on a channel that plays: one that parental
        // control blocks only when every channel is blocked.
        if (!last || !last->isPlayable() || last->isBlockedByParentalControl()) {
            for (int i = 0; _services && i < _services->getSize(); ++i) {
                MediaObject* channel = _services->getObjectAt(i);
                if (channel && channel->isPlayable() && !channel->isBlockedByParentalControl()) {
                    last = channel;
                    break;
                }
            }
        }
        // If last shown channel A is blocked and B is free, the loop has chosen B. If it found
        // nothing, last still holds the earlier channel and is started although blocked. Only
        // without a playable one does playNextChannel look further.
        if (last && last->isPlayable())
            play(last);
        else if (_services && _services->getSize() > 0)
            playNextChannel(); // every channel blocked: the next one, with its card
    }
}

// Watches the main window, the focus window and, in windowed mode, the playback widget, and passes
// their keys to the overlay. It returns false throughout, so the watched object still handles each
// event itself.
bool UIControl::eventFilter(QObject* watched, QEvent* event)
{
    if (!_fullScreenView)
        return false;
    // The overlay as the main window's child passes up the keys it leaves: a
    // key it had first, or one sent to it from here, goes to it only once.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        !_fullScreenView->isWindow() && (_forwardingKey || _fullScreenView->hasFocus()))
        return false;
    // Marks the forwarding for the length of this call. A key that an embedded overlay passes up
    // to the main window meets this filter again, and the test above then stops the circle. The
    // old value returns on every way out.
    const QScopedValueRollback<bool> forwarding(_forwardingKey, true);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // The views go along with the window.
        if (_windowed && watched == _mainWindow)
            placeOverlay();
        break;
    case QEvent::KeyPress:
        QCoreApplication::sendEvent(_fullScreenView, event);
        break;
    // A release also gives the overlay the focus back, so the next key reaches it without this
    // detour.
    case QEvent::KeyRelease:
        _fullScreenView->update();
        _fullScreenView->activateWindow();
        _fullScreenView->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(_fullScreenView, event);
        break;
    // In windowed mode the focus goes to the small focus window, otherwise straight to the
    // overlay.
    case QEvent::FocusIn:
        if (_windowed && _focusWindow)
            _focusWindow->setFocus(Qt::OtherFocusReason);
        else
            _fullScreenView->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
    return false;
}

void UIControl::resume()
{
    if (!_isPlaying || !_playerControl)
        return;
    // Other views may lie over a running programme; pause and resume have no effect from there.
    if (_currentViewControl != _tvViewControl && _currentViewControl != _playbackViewControl)
        return;
    // A pause still waiting for its channel's start is off.
    _pendingTimeShift = nullptr;
    _playerControl->resume();
    _isPaused = false;
}

void UIControl::seek(int value, AbstractPlayerControl::SeekType type)
{
    if (_isPlaying && _playerControl)
        _playerControl->seek(value, type);
}

// ---- Playback, channels and screen modes ----

void UIControl::play(MediaObject* object)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "play() NULL object given");
        return;
    }
    // An object that cannot be played leaves the present playback as it is.
    if (!object->isPlayable())
        return;
    // The clip being left loses its mark as current in its own list, since the next object may
    // belong to another list or to none.
    if (_playingObject && _playingObject->getType() == MediaObject::OBJECT_TYPE_CLIP) {
        if (auto* list = qobject_cast<MediaList*>(_playingObject->getParent()))
            list->clearCurrentObject();
    }
    _playingObject = object;
    // The channel is noted before the start delay, so it counts as last shown even while its
    // picture is still to come.
    if (object->getType() == MediaObject::OBJECT_TYPE_SERVICE) {
        if (_services)
            _services->setCurrentObject(object);
        _ceHandler->setLastShownService(object);
    }
    // Once something is to be played there is no need to judge the receiver's state, which could
    // bring up the start screen.
    _receiverWaitTimer.stop();
    // Each call restarts the delay. Stepping through channels A, B and C faster than the interval
    // therefore starts only C.
    _playbackStartTimer.start(_playbackStartDelay);
}

void UIControl::slot_startPlayback()
{
    if (!_quitRequested)
        startPlay(_windowed);
}

void UIControl::setCentralWidget(QWidget* widget)
{
    // A widget already in place is left alone, so it is not hidden and shown again at a restart.
    if (!_mainWindow || !widget || _mainWindow->centralWidget() == widget)
        return;
    // The main window would delete its old central widget: the background
    // stays ours and a playback widget its player control's. It stays a
    // hidden child of the window rather than becoming a window of its own.
    if (QWidget* previous = _mainWindow->takeCentralWidget()) {
        previous->hide();
        previous->setParent(_mainWindow);
    }
    _mainWindow->setCentralWidget(widget);
}

void UIControl::connectPlaybackWidget()
{
    // A player may return the same widget for the next object, so the connections are unique to
    // keep a click from counting twice.
    connect(_playbackWidget, &PlaybackWidget::signal_mouseReleaseEvent, this, &UIControl::slot_playBackWidgetClicked,
            Qt::UniqueConnection);
    connect(_playbackWidget, &PlaybackWidget::signal_mousePressEvent, this, &UIControl::slot_playBackWidgetClicked,
            Qt::UniqueConnection);
}

// A blocked object goes to the player in any case; an object that is not blocked needs audio or
// video content.
void UIControl::startPlayer(MediaObject* object, bool blocked)
{
    if (blocked || object->getAvContent())
        _playerControl->play(object);
}

// Starts _playingObject, or the first channel if nothing was chosen. It stops the old playback,
// picks the player, moves to the suitable view, places the widget for the screen mode, and only
// then starts the player and tells the view.
void UIControl::startPlay(bool windowed)
{
    QMutexLocker locker(&_playMutex);
    MediaObject* object = _playingObject;
    if (!object && _services && _services->getSize() > 0)
        object = _services->getObjectAt(0);
    // Checked before stopPlayback, so an unplayable choice does not end what is running.
    if (object && !object->isPlayable())
        return;
    stopPlayback();
    if (!object) {
        _isPaused = false;
        return;
    }
    // Starting anything but the time shift itself ends a running time shift.
    if (!object->isTimeShift() && _recorderHandler)
        _recorderHandler->stopTimeShifting();
    _isPaused = false;
    _pendingTimeShift = nullptr;
    _playerControl = _ceHandler->getPlayerControl(object);
    // Without a player for this object nothing plays: stopPlayback has already cleared _isPlaying.
    if (!_playerControl)
        return;

    const int type = object->getType();
    // Channels and their programmes belong to the television view; clips and playlists are handled
    // in the branch below.
    if (type == MediaObject::OBJECT_TYPE_VIDEO_PROGRAM || type == MediaObject::OBJECT_TYPE_AUDIO_PROGRAM ||
        type == MediaObject::OBJECT_TYPE_SERVICE) {
        if (_services)
            _services->setCurrentService(object->getAvContent());
        if (_currentViewControl != _tvViewControl)
            setNewViewControl(_tvViewControl);
    } else if (type == MediaObject::OBJECT_TYPE_CLIP || type == MediaObject::OBJECT_TYPE_PLAYLIST) {
        if (object->isTimeShift()) {
            // A time shift is started by pausing a live channel, so it begins in the paused state
            // and the next pause key resumes it.
            _isPaused = true;
        } else if (type == MediaObject::OBJECT_TYPE_PLAYLIST) {
            // A playlist is replaced by its first clip. For playlist 7 with clips 31 and 32, the
            // kept ids are 7 and 31, and clip 31 becomes both the current object and what the
            // player gets.
            auto* playlist = qobject_cast<MediaList*>(object);
            if (playlist && playlist->getSize() > 0) {
                MediaObject* first = playlist->getObjectAt(0);
                _lastClipId = first->getId();
                _lastPlaylistId = playlist->getId();
                if (_playlistGroups) {
                    _playlistGroups->setCurrentObject(playlist);
                    _playlistGroups->clearCurrentObjectsExcept(playlist);
                }
                playlist->setCurrentObject(first);
                _playingObject = first;
                object = first;
            }
        } else {
            _lastClipId = object->getId();
            if (_playlistGroups) {
                // The clip's parent becomes the current playlist. Its id is kept beside the
                // clip's, as lastClip needs both to find the clip again.
                _playlistGroups->setCurrentObject(object->getParent());
                if (auto* list = qobject_cast<MediaList*>(_playlistGroups->getCurrentObject())) {
                    _lastPlaylistId = list->getId();
                    list->setCurrentObject(object);
                    _playlistGroups->clearCurrentObjectsExcept(list);
                }
            }
        }
        // A clip that follows on by itself does not pull the user out of another view, and a time
        // shift stays in the television view.
        if (!_playingNextClip && !object->isTimeShift() && _currentViewControl != _playbackViewControl)
            setNewViewControl(_playbackViewControl);
    } else {
        return;
    }

    _playingNextClip = false;
    _isPlaying = true;
    // A player may have no widget; the steps that place one are skipped then, and playback still
    // starts.
    _playbackWidget = _playerControl->getWidget();
    const bool blocked = object->isBlockedByParentalControl();
    if (_playbackWidget) {
        if (windowed) {
            setCentralWidget(_playbackWidget);
            _playbackWidget->setVisible(true);
            _playbackWidget->activateWindow();
            _playbackWidget->update();
            _playbackWidget->raise();
            _mainWindow->setVisible(true);
            _mainWindow->raise();
            // The widget has just been raised, so the overlay is placed over the window again.
            placeOverlay();
            connectPlaybackWidget();
        } else {
            if (_focusWindow && _focusWindow->isVisible())
                _focusWindow->hide();
            // Sized before it becomes the central widget, so it already fills the screen when it
            // is shown.
            _playbackWidget->resize(screenSize());
            setCentralWidget(_playbackWidget);
            _playbackWidget->setVisible(true);
            _playbackWidget->activateWindow();
            _playbackWidget->update();
            _playbackWidget->raise();
            _mainWindow->setVisible(true);
            _mainWindow->raise();
            _mainWindow->showFullScreen();
            connectPlaybackWidget();
            // Over the live picture only its views cover it.
            showOverlayOverMainWindow(screenSize());
            if (_currentViewControl == _tvViewControl)
                _fullScreenView->slot_handleMask(true);
        }
    }
    // The player starts after its widget has been placed and shown.
    startPlayer(object, blocked);
    if (_currentViewControl) {
        // A view entered further up was started while _playbackWidget was still null, because
        // stopPlayback had cleared it. It gets the real widget here, before it hears of the start.
        _currentViewControl->setPlaybackWidget(_playbackWidget);
        _currentViewControl->handlePlaybackStart(object, _playerControl ? _playerControl->getVolume() : 0);
    }
    if (_playbackWidget) {
        // Windowed, the focus goes to the focus window and the filter forwards the keys; in full
        // screen both widgets pass their focus straight to the overlay.
        if (windowed) {
            _playbackWidget->installEventFilter(this);
            _mainWindow->setFocusProxy(_focusWindow);
        } else {
            _playbackWidget->setFocusProxy(_fullScreenView);
            _mainWindow->setFocusProxy(_fullScreenView);
            _fullScreenView->update();
        }
    }
    // Comes last, so the card lies over a view that is already current and knows the object.
    if (blocked)
        static_cast<TvViewControl*>(_tvViewControl)->showParentalControlCard();
}

// Ends the running playback but keeps _playingObject and the current view, which startPlay still
// needs. Does nothing when nothing plays.
void UIControl::stopPlayback()
{
    if (!_isPlaying)
        return;
    // Cleared before the player stops, so that its stop report is not taken for the natural end of
    // a clip.
    _clipStarted = false;
    if (_playerControl) {
        if (_playbackWidget) {
            // The widget belongs to the player, so only its connections and the pointer are
            // dropped here.
            disconnect(_playbackWidget, nullptr, this, nullptr);
            _playbackWidget->disconnect();
        }
        _playerControl->stop();
        _playbackWidget = nullptr;
    }
    _isPlaying = false;
}

// Goes further than stopPlayback: the current view is stopped too and the playing object is
// forgotten, so a caller that still needs the object has to keep its own copy, as leavePlayback
// does.
void UIControl::stop()
{
    _receiverWaitTimer.stop();
    if (_playbackWidget)
        _playbackWidget->disconnect();
    _isPlaying = false;
    _clipStarted = false;
    if (_playerControl)
        _playerControl->stop();
    if (_currentViewControl)
        _currentViewControl->stop();
    // Events already waiting are delivered while the object and widget pointers still hold their
    // old values.
    processEvents();
    _playbackWidget = nullptr;
    _playingObject = nullptr;
}

// A recording, a clip or a time shift is paused in its player. A live broadcast is not; the
// recorder is asked for a time shift instead, and slot_timeShiftRequested switches over to it.
void UIControl::pause()
{
    if (!_isPlaying || !_playerControl) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "pause called while not playing!");
        return;
    }
    if (_currentViewControl != _tvViewControl && _currentViewControl != _playbackViewControl)
        return;
    if (!_playingObject || _playingObject->isTimeShift() || !isBroadcast(_playingObject))
        _playerControl->pause();
    else if (_recorderNotifier)
        _recorderNotifier->timeshift(_playingObject);
    // Set even while the channel is still starting; slot_bcastPlaybackStarted reads it to decide
    // whether a waiting time shift is still wanted.
    _isPaused = true;
}

void UIControl::slot_timeShiftRequested(MediaObject* object)
{
    // A request for a channel that has been left in the meantime no longer matches and is dropped.
    if (!object || object != _playingObject || !_recorderHandler || !_playerControl || !_isPlaying)
        return;
    // The channel is still starting (its first packets can take seconds on
    // a busy machine): the pause waits for its start instead of being lost
    // while the controller counts it as paused.
    if (!_playerControl->isStarted()) {
        _pendingTimeShift = object;
        return;
    }
    _pendingTimeShift = nullptr;
    // From here the time-shift object counts as the playing one. startPlay is called directly, so
    // the timers are stopped first; a pending one would start it a second time.
    _playingObject = _recorderHandler->timeshift(object);
    _playbackStartTimer.stop();
    _receiverWaitTimer.stop();
    startPlay(_windowed);
}

void UIControl::playNextChannel()
{
    // From a recording or the time shift the channel keys go to live TV.
    if (!_playingObject || _playingObject->getType() == MediaObject::OBJECT_TYPE_SERVICE ||
        _playingObject->isTimeShift() || _playingObject->isRecording()) {
        if (!_services)
            return;
        // With channels A, B and C, where A is current and B cannot be played, the loop passes B
        // and plays C. If there is no next channel the current one is taken, and if there is no
        // current one, the first.
        MediaObject* current = _services->getCurrentService();
        MediaObject* candidate = current ? _services->getNextObject(current) : nullptr;
        if (!candidate)
            candidate = current;
        if (!candidate && _services->getSize() > 0)
            candidate = _services->getObjectAt(0);
        while (candidate && !candidate->isPlayable()) {
            candidate = _services->getNextObject(candidate);
            // Back at the starting point: the whole list has been tried.
            if (candidate == current)
                break;
        }
        if (candidate && candidate->isPlayable())
            play(candidate);
        else
            errPrintfStyle(msSinceStart(), kSource, __LINE__, "Service is NULL!, can't start playback!");
        return;
    }
    if (isClipFamily(_playingObject)) {
        // Playlists and other members of the clip family have no neighbour to go to; only a single
        // clip does.
        if (_playingObject->getType() != MediaObject::OBJECT_TYPE_CLIP)
            return;
        auto* playlist = qobject_cast<PlaylistObject*>(_playingObject->getParent());
        if (!playlist) {
            debugPrintfStyle(msSinceStart(), kSource, __LINE__, "clip without a playlist");
            return;
        }
        // After the last clip the playlist begins again, so a playlist of one clip repeats it.
        MediaObject* next = playlist->getNextObject(_playingObject);
        if (!next)
            next = playlist->getObjectAt(0);
        if (next)
            play(next);
    }
}

void UIControl::playPrevChannel()
{
    if (!_playingObject || _playingObject->getType() == MediaObject::OBJECT_TYPE_SERVICE ||
        _playingObject->isTimeShift() || _playingObject->isRecording()) {
        if (!_services)
            return;
        // Works like playNextChannel in the other direction, except that without a previous
        // channel it takes the first one and not the current one.
        MediaObject* current = _services->getCurrentService();
        MediaObject* candidate = current ? _services->getPreviousObject(current) : nullptr;
        if (!candidate && _services->getSize() > 0)
            candidate = _services->getObjectAt(0);
        while (candidate && !candidate->isPlayable()) {
            candidate = _services->getPreviousObject(candidate);
            if (candidate == current)
                break;
        }
        if (candidate && candidate->isPlayable())
            play(candidate);
        return;
    }
    if (isClipFamily(_playingObject)) {
        if (_playingObject->getType() != MediaObject::OBJECT_TYPE_CLIP)
            return;
        auto* playlist = qobject_cast<PlaylistObject*>(_playingObject->getParent());
        if (!playlist)
            return;
        // Before the first clip there is nothing, so the first clip starts over.
        MediaObject* previous = playlist->getPreviousObject(_playingObject);
        if (!previous)
            previous = playlist->getObjectAt(0);
        if (previous)
            play(previous);
    }
}

// Stops everything and returns to the last content of the given kind. For streaming that is the
// last clip, else the first clip of the first playlist, else the empty playback view. For
// broadcast it is the channel last shown, else the start screen.
void UIControl::playLastContent(Action::ContentType type)
{
    stop();
    if (type == Action::CONTENT_STREAMING) {
        auto* first = _playlistGroups ? qobject_cast<PlaylistObject*>(_playlistGroups->getObjectAt(0)) : nullptr;
        if (MediaObject* kept = lastClip()) {
            play(kept);
        } else if (first && first->getSize() > 0) {
            play(first->getObjectAt(0));
        } else {
            stopPlayback();
            setNewViewControl(_playbackViewControl);
        }
    } else if (type == Action::CONTENT_BROADCAST) {
        if (!_broadcastConfigured)
            return;
        if (_viewsWithoutContent)
            setNewViewControl(_maintenanceViewControl);
        Service* last = _ceHandler->getLastShownService();
        MediaObject* object = last && _services ? _services->getOwningMediaObject(last) : nullptr;
        if (object) {
            play(object);
        } else {
            stopPlayback();
            setNewViewControl(_maintenanceViewControl);
        }
    }
}

// The clip started last from a playlist, while its playlist still holds it.
MediaObject* UIControl::lastClip() const
{
    // The ids are looked up anew instead of keeping pointers, as the clip or its playlist may be
    // gone by now. A negative id means nothing has been played yet.
    if (!_playlistGroups || _lastPlaylistId < 0 || _lastClipId < 0)
        return nullptr;
    auto* playlist = qobject_cast<MediaList*>(_playlistGroups->getObjectWithId(_lastPlaylistId));
    MediaObject* clip = playlist ? playlist->getObjectWithId(_lastClipId) : nullptr;
    return clip && clip->isPlayable() ? clip : nullptr;
}

// Does what play does for a channel but without the delay. The start timer is stopped so that an
// earlier choice does not start afterwards.
void UIControl::switchToService(MediaObject* service)
{
    _playingObject = service;
    if (service->getType() == MediaObject::OBJECT_TYPE_SERVICE) {
        if (_services)
            _services->setCurrentObject(service);
        _ceHandler->setLastShownService(service);
    }
    _playbackStartTimer.stop();
    _receiverWaitTimer.stop();
    startPlay(_windowed);
}

void UIControl::slot_recordRequested(MediaList* list, MediaObject* object)
{
    // A time shift is ended before the recording is requested, together with its playback.
    if (_playingObject && _playingObject->isTimeShift()) {
        stopPlayback();
        if (_recorderHandler)
            _recorderHandler->stopTimeShifting();
    }
    if (!_recorderHandler || !_recorderHandler->record(list, object))
        return;
    // Recording the programme on air of another channel switches to it.
    if (list && list != _playingObject && list->getCurrentObject() == object && list->isPlayable())
        switchToService(list);
}

void UIControl::slot_recordStopRequested(MediaList* list, MediaObject* object)
{
    if (object != _playingObject && _recorderHandler)
        _recorderHandler->stopRecording(list, object);
}

void UIControl::slot_recordingActive(MediaObject* object)
{
    if (!object)
        return;
    // A recording that becomes active does not interrupt a clip, but it may replace another
    // channel or a time shift.
    if (_playingObject && !isBroadcast(_playingObject) && !_playingObject->isTimeShift())
        return;
    // The recorded object may be a whole channel or one programme; for a programme the channel is
    // its parent.
    MediaObject* service = object->getType() == MediaObject::OBJECT_TYPE_SERVICE ? object : object->getParent();
    auto* list = qobject_cast<MediaList*>(service);
    if (list && list != _playingObject && list->isPlayable())
        switchToService(list);
}

void UIControl::slot_recordingActivating(MediaObject*) {}
void UIControl::slot_recordingDeactivating(MediaObject*) {}

// A clip that started and stops has ended. The player that the controller
// stops for the next clip reports its stop too, during the stop or later;
// that report finds no started clip and moves nothing on.
void UIControl::slot_playbackStarted(bool started)
{
    if (started) {
        _clipStarted = true;
        return;
    }
    if (!_clipStarted)
        return;
    _clipStarted = false;
    if (!_playingObject || _playingObject->getType() != MediaObject::OBJECT_TYPE_CLIP)
        return;
    // Tells startPlay to stay in the current view, so someone browsing elsewhere is not brought
    // back to the playback view at each new clip.
    _playingNextClip = true;
    playNextChannel();
}

void UIControl::slot_bcastPlaybackStarted(bool started)
{
    // Carries out the pause that was asked for before the channel had started. resume clears the
    // waiting object, so a pause taken back in the meantime does not return.
    if (started && _pendingTimeShift && _isPaused)
        slot_timeShiftRequested(_pendingTimeShift);
    if (!_windowed || !_focusWindow)
        return;
    _focusWindow->setVisible(true);
    _focusWindow->activateWindow();
    _focusWindow->setFocus(Qt::OtherFocusReason);
}

void UIControl::slot_bcastPlaybackEnded()
{
    // Live channels and time shifts also report an end here; only a played recording moves on.
    if (_isPlaying && _playingObject && _playingObject->isRecording() && !_playingObject->isTimeShift())
        recordingEnded();
}

// Goes to the next recording in the list, or out of playback when there is none that can be
// played.
void UIControl::recordingEnded()
{
    auto* playlist = qobject_cast<PlaylistObject*>(_playingObject->getParent());
    MediaObject* next = playlist ? playlist->getNextObject(_playingObject) : nullptr;
    if (next && next->isPlayable())
        play(next);
    else
        leavePlayback();
}

// Leaves the playback view. A recording returns to the recordings list; for anything else this is
// an ordinary step back.
void UIControl::leavePlayback()
{
    const bool recording = _playingObject && _playingObject->isRecording();
    if (!recording) {
        setPreviousView();
        return;
    }
    // stop forgets the playing object and lets events through in which it might be deleted, so it
    // is held in a pointer that then becomes null.
    QPointer<MediaObject> played = _playingObject;
    stop();
    // Back to the recordings view as it was: neither the playback nor the
    // view it came from stays twice in the history.
    while (!_viewHistory.isEmpty() &&
           (_viewHistory.last() == _playbackViewControl || _viewHistory.last() == _recViewControl))
        _viewHistory.removeLast();
    // With the history television, recordings, playback, the loop has left only television, and
    // this call adds the recordings view once.
    setNewViewControl(_recViewControl);
    auto* recordings = static_cast<RecViewControl*>(_recViewControl);
    recordings->setRecordingViewMode(false);
    // The keys go on from the recording just played.
    recordings->focusObject(played);
}

// The views with a card hub show these over themselves; the others (the
// start screen, the settings) when they are current.
void UIControl::slot_reminderEvent(MediaObject* object)
{
    if (!object || !_currentViewControl)
        return;
    _currentViewControl->showNotice(ReminderNotice::heading(), object->getTitle(), ReminderNotice::firedText(object),
                                    kReminderNoticeMs, false);
}

void UIControl::slot_recorderError(QString heading, QString subheading, QString text)
{
    if (_currentViewControl)
        _currentViewControl->showNotice(heading, subheading, text, 0, true);
}

void UIControl::slot_playbackBlocked()
{
    // The parental control card belongs to the television view, so that view is made current
    // first.
    setNewViewControl(_tvViewControl);
    static_cast<TvViewControl*>(_tvViewControl)->showParentalControlCard();
}

void UIControl::slot_playbackUnblocked()
{
    // Starts the current channel again. Without a channel list play receives null and only logs
    // it.
    play(_services ? _services->getCurrentService() : nullptr);
}

void UIControl::slot_playBackWidgetClicked()
{
    if (!_fullScreenView)
        return;
    _fullScreenView->update();
    _fullScreenView->activateWindow();
    _fullScreenView->raise();
}

void UIControl::slot_streamingPlaybackStopped()
{
    _playingObject = nullptr;
}

// Does not ask for the present mode, because slot_start and a change of resolution use it to apply
// the full-screen layout afresh.
void UIControl::setFullScreen()
{
    if (_focusWindow && _focusWindow->isVisible())
        _focusWindow->hide();
    if (_playbackWidget)
        _playbackWidget->enableEvents(true);
    // Comes first, since the size used for the windows and views below is the one measured here.
    applyScreenMetrics();
    const QSize size = screenSize();
    _windowed = false;
    _mainWindow->setWindowed(false);
    _mainWindow->resize(size);
    _mainWindow->setVisible(true);
    _mainWindow->raise();
    _mainWindow->setWindowState(Qt::WindowFullScreen | Qt::WindowActive);
    _mainWindow->showFullScreen();
    processEvents();
    showOverlayOverMainWindow(size);
    processEvents();
    // The views are laid out for the full screen size; in windowed mode they keep it, and
    // placeOverlay fits the overlay to the window.
    for (AbstractViewControl* control : std::as_const(_viewControls)) {
        control->resize(size);
        processEvents();
    }
    if (_currentViewControl) {
        // Starts the current view again without stopping it, so a view's start has to cope with
        // being called twice in a row.
        _currentViewControl->start(_fullScreenView, _isPlaying);
        _currentViewControl->screenModeChanged(false);
    }
}

// Shrinks the main window to its last size and position and lets the focus window take the
// keyboard. The views are not resized; the overlay that shows them is placed over the window.
void UIControl::setWindowed()
{
    if (_playbackWidget)
        _playbackWidget->enableEvents(false);
    // Set before the window changes, because the event filter places the overlay on move and
    // resize events only in windowed mode.
    _windowed = true;
    _mainWindow->setWindowed(true);
    _mainWindow->restoreLastSizeAndPosition();
    _mainWindow->setVisible(true);
    _mainWindow->raise();
    if (_focusWindow && !_focusWindow->isVisible())
        _focusWindow->setVisible(true);
    // The views, their bars, cards and guide, go on inside the window.
    placeOverlay();
    processEvents();
    if (_currentViewControl) {
        _currentViewControl->start(_fullScreenView, _isPlaying);
        _currentViewControl->screenModeChanged(true);
    }
}

void UIControl::placeOverlay()
{
    if (!_windowed || !_fullScreenView || !_mainWindow)
        return;
    // A window of its own lies over the main window's place on the screen, a
    // child over its parent's area.
    const QPoint origin = _fullScreenView->isWindow() ? _mainWindow->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    // For a window of 640 by 480 whose area begins at 100, 80 on the screen, a tool window gets
    // the rectangle 100, 80, 640, 480 and an embedded overlay 0, 0, 640, 480. The screen size goes
    // along as the size the views were laid out for.
    _fullScreenView->showOver(QRect(origin, _mainWindow->size()), screenSize());
}

// In full screen the metrics and view sizes are worked out again. In windowed mode the views stay
// as they are and only the main window reacts.
void UIControl::slot_screenResolutionChanged(int)
{
    if (!_initialised || _quitRequested)
        return;
    if (!_windowed)
        setFullScreen();
    _mainWindow->screenResolutionChanged();
}

// ---- Plug-in configurations, receiver wait and channel scan ----

void UIControl::slot_pluginConfigurationsUpdated()
{
    QList<AbstractPluginCfgObject*>* configurations = _ceHandler->getPluginConfigurations();
    // The views receive the configurations first, as a change of view further down may start one
    // of them.
    for (AbstractViewControl* control : std::as_const(_viewControls))
        control->configurationUpdated(configurations);
    bool broadcastSeen = false;
    bool streamingSeen = false;
    // This method runs again at each configuration change, so a notifier already in the list must
    // not be connected twice. A missing notifier is never fresh and is skipped.
    auto fresh = [this](AbstractNotifier* notifier) { return notifier && !_connectedNotifiers.contains(notifier); };
    for (AbstractPluginCfgObject* configuration : std::as_const(*configurations)) {
        if (!configuration)
            continue;
        switch (configuration->getPluginType()) {
        case AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST: {
            broadcastSeen = true;
            auto* recorder =
                qobject_cast<NtfRecorder*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_RECORDER));
            if (fresh(recorder)) {
                connect(recorder, &NtfRecorder::signal_recordingActivating, this,
                        &UIControl::slot_recordingActivating);
                // Queued, because the slot may change the channel, which should wait until the
                // recorder has finished its own step.
                connect(recorder, &NtfRecorder::signal_recordingActive, this, &UIControl::slot_recordingActive,
                        Qt::QueuedConnection);
                connect(recorder, &NtfRecorder::signal_recordingDeactivating, this,
                        &UIControl::slot_recordingDeactivating, Qt::DirectConnection);
                connect(recorder, &NtfRecorder::signal_error, this, &UIControl::slot_recorderError);
                _recorderNotifier = recorder;
                _connectedNotifiers.append(recorder);
            }
            auto* status = qobject_cast<NtfPlayerStatus*>(
                configuration->getNotifier(AbstractNotifier::NOTIFIER_PLAYER_STATUS));
            if (fresh(status)) {
                // Queued also from the GUI thread: a player tells its block
                // while the settings apply parental control, and the views
                // change only after that dispatch.
                connect(status, &NtfPlayerStatus::signal_playbackBlocked, this, &UIControl::slot_playbackBlocked,
                        Qt::QueuedConnection);
                connect(status, &NtfPlayerStatus::signal_playbackUnblocked, this,
                        &UIControl::slot_playbackUnblocked, Qt::QueuedConnection);
                connect(status, &NtfPlayerStatus::signal_playbackStarted, this,
                        &UIControl::slot_bcastPlaybackStarted);
                connect(status, &NtfPlayerStatus::signal_playbackEnded, this, &UIControl::slot_bcastPlaybackEnded);
                _connectedNotifiers.append(status);
            }
            break;
        }
        case AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING: {
            streamingSeen = true;
            auto* status = qobject_cast<NtfPlayerStatus*>(
                configuration->getNotifier(AbstractNotifier::NOTIFIER_PLAYER_STATUS));
            if (fresh(status)) {
                // The same kind of notifier as for broadcast, but connected to another slot: here
                // the end of a clip leads on to the next one.
                connect(status, &NtfPlayerStatus::signal_playbackStarted, this, &UIControl::slot_playbackStarted);
                _connectedNotifiers.append(status);
            }
            break;
        }
        case AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION: {
            auto* reminders =
                qobject_cast<NtfReminder*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_REMINDER));
            if (fresh(reminders)) {
                connect(reminders, &NtfReminder::signal_reminderEvent, this, &UIControl::slot_reminderEvent);
                _connectedNotifiers.append(reminders);
            }
            break;
        }
        case AbstractPluginCfgObject::PLUGIN_TYPE_INPUT: {
            auto* input =
                qobject_cast<NtfInputEvent*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_INPUT_EVENT));
            if (fresh(input)) {
                connect(input, &NtfInputEvent::signal_handleAction, this, &UIControl::slot_actionReceived);
                _connectedNotifiers.append(input);
            }
            break;
        }
        default:
            break;
        }
    }
    // Worked out from the whole list each time, so it turns false again when the broadcast plug-in
    // has gone.
    _broadcastConfigured = broadcastSeen;
    // With streaming alone there is no receiver to wait for, so the start screen gives way to the
    // playback view.
    if (!broadcastSeen && streamingSeen && _currentViewControl == _maintenanceViewControl)
        setNewViewControl(_playbackViewControl);
}

void UIControl::slot_pluginActiveNoDB()
{
    _receiverWaitTimer.stop();
    // A state change queued before the quit: the screens and their theme are gone.
    if (_quitRequested)
        return;
    // An empty channel list starts a scan by itself, but not over the introduction. A missing list
    // starts none.
    if (_services && _services->getSize() == 0 && !introRunning())
        startScan();
}

// Stops playback, empties the channel views and shows the start screen before asking the engine to
// scan. Without a broadcast plug-in it ends after showing that screen.
void UIControl::startScan()
{
    stop();
    _ceHandler->setIsDiscovering(true);
    // Emptied only once: a second scan request finds the flag set and the views already cleared.
    // The same flag makes updateViewContents fill them again.
    if (!_viewsWithoutContent) {
        _viewsWithoutContent = true;
        if (_tvViewControl) {
            _tvViewControl->clearContent();
            _tvViewControl->stop();
        }
        if (_esgViewControl) {
            _esgViewControl->clearContent();
            _esgViewControl->stop();
        }
        if (_mmgViewControl)
            _mmgViewControl->stop();
        if (_extrasViewControl)
            _extrasViewControl->clearContent();
    }
    setNewViewControl(_maintenanceViewControl);
    if (!_broadcastConfigured)
        return;
    switch (_ceHandler->getPluginState(Plugin::BROADCAST_PLUGIN)) {
    // The receiver may still be coming up. The timer leads to slot_receiverWaitTimeout, which
    // looks at the state again and reports to the start screen if it is still offline.
    case Plugin::PLUGIN_OFFLINE:
        _receiverWaitTimer.start(_playbackStartDelay);
        break;
    case Plugin::PLUGIN_ACTIVE:
    case Plugin::PLUGIN_ACTIVE_NO_DB:
        _ceHandler->discover(std::string());
        break;
    default:
        break;
    }
}

// Looks at the receiver after the wait. Offline brings up the start screen and tells it so, while
// active loads the content, which may start a channel. If something plays already, there is
// nothing to decide.
void UIControl::slot_receiverWaitTimeout()
{
    if (_isPlaying || _quitRequested)
        return;
    switch (_ceHandler->getPluginState(Plugin::BROADCAST_PLUGIN)) {
    case Plugin::PLUGIN_OFFLINE:
        setNewViewControl(_maintenanceViewControl);
        emit signal_receiverWaitTimeout();
        break;
    case Plugin::PLUGIN_ACTIVE:
        updateViewContents();
        break;
    default:
        break;
    }
}

// ---- Quit ----

void UIControl::quit()
{
    // The windows' close events below are this quit, not a request to ask.
    _quitRequested = true;
    // A quit that arrives while a step lets events through (a SIGTERM during
    // a channel change) waits for that step: it still uses the screens.
    if (_eventDepth > 0) {
        QTimer::singleShot(kBusyQuitRetryMs, this, &UIControl::quit);
        return;
    }
    // Nothing may start again while the quit processes pending events.
    _playbackStartTimer.stop();
    _receiverWaitTimer.stop();
    _updateCheckTimer.stop();
    _fullScreenToggleTimer.stop();
    // Delivers calls that were queued earlier while the views and the engine still exist. Actions
    // among them are dropped, as _quitRequested is set.
    QCoreApplication::sendPostedEvents();
    _ceHandler->setIsDiscovering(true);
    // stopPlayback cuts the widget's connections and stops the player; stop then resets the
    // current view and the playing object, also when nothing was playing.
    stopPlayback();
    stop();
    _ceHandler->prepareQuit();
    // Recordings end as at their normal end while their plug-in still owns
    // them, including one whose start was queued until just now.
    if (RecorderHandler* recorder = _ceHandler->getRecorderHandler())
        recorder->stopActiveRecordings();
    for (AbstractViewControl* control :
         {_tvViewControl, _playbackViewControl, _mmgViewControl, _esgViewControl, _searchViewControl, _recViewControl}) {
        // The catalogue view is null, as init builds none.
        if (!control)
            continue;
        control->stop();
        control->clearContent();
    }
    // Follows the loop above, so the views have let go of the engine's content before the engine
    // ends.
    _ceHandler->quit();
    if (_fullScreenView) {
        // Nothing draws from the theme caches after this.
        _fullScreenView->setScene(nullptr);
        // The windows have to be told that this close is meant, otherwise they may treat it as a
        // request to quit.
        _fullScreenView->setCloseAccepted(true);
        _fullScreenView->close();
    }
    if (_mainWindow) {
        _mainWindow->setCloseAccepted(true);
        _mainWindow->close();
    }
    // The caches and fonts go after the windows have closed, because drawing still needed them
    // until then.
    SvgTool::getInstance()->cleanup();
    ThemeHandler::cleanup();
    delete _dictionary;
    _dictionary = nullptr;
    QFontDatabase::removeAllApplicationFonts();
    // Ends the event loop; the views and the engine handler themselves are deleted later, in the
    // destructor.
    QCoreApplication::quit();
}
