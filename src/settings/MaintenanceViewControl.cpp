/*
 * Owns the graphics scene with the backdrop, the view bar and the two cards, and leads through the
 * first-run pages in a frame laid over them. User input and button clicks leave as Action objects
 * through signal_handleAction. Plug-in reports come in through the notifiers gathered by
 * configurationUpdated and become notices, the scan's progress display and updates of the location
 * page. The running intro and the running scan are shared flags that hold back cards and actions
 * which would get in their way. initView must follow the constructor, since only it connects the
 * parts and puts them into the scene.
 */
#include "MaintenanceViewControl.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "BackGroundGraphicsWidget.h"
#include "ContentPage.h"
#include "CtxNotificationCardControl.h"
#include "CtxWifiReceiverCardCtrl.h"
#include "FullScreenView.h"
#include "InstructionView.h"
#include "IntroEula.h"
#include "IntroFrame.h"
#include "LocationView.h"
#include "LogoLookup.h"
#include "Logging.h"
#include "MouseHider.h"
#include "NtfBroadcastStatistics.h"
#include "NtfReceiver.h"
#include "NtfScan.h"
#include "NtfSettings.h"
#include "NtfWifiReceiverImpl.h"
#include "Option.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "SettingsAboutPage.h"
#include "SvgTool.h"
#include "SwipeGesture.h"
#include "SwipeGestureRecognizer.h"
#include "TextIconButton.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"
#include "UIOption.h"
#include "UIOptionGroupHandler.h"
#include "UIOptionList.h"
#include "ViewBarButtonFactory.h"
#include "ViewBarView.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QUrl>
#include <QWheelEvent>

#include <optional>

namespace {

const char* const kSource = "src/settings/MaintenanceViewControl";
const QString kGeneralProperties = QStringLiteral("general.properties");
const int kEdgeZone = 10;
// The progress card lists only the latest names found, at most this many.
const int kMaxScanNames = 5;
const int kScanCardTimeoutMs = 10000;
const int kLongTimeout = -1;
const int kUntilHidden = -2;

const qint64 kWheelToggleMs = 1000;

// The wheel's throttle is one for the whole program: its clock and the time
// of its last toggle (none yet: the first turn counts).
MaintenanceViewControl::Clock& wheelClock()
{
    // Made at the first call and handed out by reference, so that setWheelClock can replace it for
    // every instance.
    static MaintenanceViewControl::Clock clock(&logClockMs);
    return clock;
}

std::optional<qint64>& lastWheelToggle()
{
    static std::optional<qint64> last;
    return last;
}

// Title and text are translation keys, looked up when the page is made; the image is a file name
// and stays as it is.
struct InstructionPage {
    const char* title;
    const char* text;
    const char* image;
};

} // namespace

// Only makes the parts. Nothing is connected or shown before initView.
MaintenanceViewControl::MaintenanceViewControl()
    : _scene(new QGraphicsScene())
{
    _swipeRecognizer = new SwipeGestureRecognizer(this);
    _backdrop = new BackGroundGraphicsWidget(nullptr);
    _notificationCard = new CtxNotificationCardControl();
    _receiverCard = new CtxWifiReceiverCardCtrl();
    _viewBar = new ViewBarView(nullptr);
    _mouseHider = new MouseHider(nullptr);
    setObjectName(QStringLiteral("orvik-maintenance-view-control"));
    // Without an index the scene searches its items one by one, which suits a few items that move
    // and change often.
    _scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(ScreenGeometryUtils::getScreenSize())));
    _receiverWaitTimer.setSingleShot(true);
    Properties* general = ThemeHandler::getInstance()->getPropertiesFile(kGeneralProperties);
    _keepBarsWithCursor = general->getInt("show_bars_with_cursor", 0) == 1;
}

// The order matters. Timer and mouse limits stop first, so that nothing calls back into parts
// already gone, and the recogniser leaves the backdrop before it is deleted.
MaintenanceViewControl::~MaintenanceViewControl()
{
    _receiverWaitTimer.stop();
    _mouseHider->stopLimits();
    _backdrop->removeEventFilter(_swipeRecognizer);
    disconnect(_swipeRecognizer, nullptr, this, nullptr);
    delete _swipeRecognizer;
    delete _mouseHider;
    // The frame gives its page back; then the pages, then what the scene holds.
    if (_introFrame && _introFrame->scene())
        _scene->removeItem(_introFrame);
    delete _introFrame;
    // The frame does not own the pages, so they are deleted here. The guarded pointers turn null
    // for a page already gone, and deleting null does nothing.
    for (const QPointer<ContentPage>& page : std::as_const(_createdPages))
        delete page.data();
    // Made later than the others and not in the list of created pages, so it is deleted on its
    // own.
    delete _locationView.data();
    delete _notificationCard;
    delete _receiverCard;
    // The scene deletes what it still holds. During the first run the view bar is out of it and
    // would be left over.
    for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(_viewBar), static_cast<QGraphicsItem*>(_backdrop)}) {
        if (!item->scene())
            delete item;
    }
    delete _scene;
}

// Unique connections keep a second call from making the slots run twice for one signal.
void MaintenanceViewControl::initView()
{
    _backdrop->setDefaultBackground();
    _notificationCard->initialize();
    _receiverCard->initialize();

    Properties* general = ThemeHandler::getInstance()->getPropertiesFile(kGeneralProperties);
    if (general->getInt("composite_rendering", 0) == 1) {
        _viewBar->enableAnimations(true);
        _notificationCard->enableAnimations(true);
        _receiverCard->enableAnimations(true);
    }
    // In milliseconds, for both the searching notice and the timer that ends the wait.
    _receiverTimeout = general->getInt("receiver_timeout", 1000);

    // The backdrop is watched until start names a view.
    _mouseHider->setListenedObject(_backdrop);
    _mouseHider->sendMessageOnLimits(_keepBarsWithCursor, kEdgeZone, kEdgeZone);
    connect(_mouseHider, &MouseHider::signal_mouseInLimit, this, &MaintenanceViewControl::slot_mouseInLimit,
            Qt::UniqueConnection);

    _logoDatabase = ThemeHandler::getInstance()->getLogoDatabase(
        themeString(general, "channel_icons_path", "channelicons"));

    connect(_backdrop, &BackGroundGraphicsWidget::signal_mousePressEvent, this,
            &MaintenanceViewControl::slot_mousePressSceneEvent, Qt::UniqueConnection);
    connect(_backdrop, &BackGroundGraphicsWidget::signal_mouseReleaseEvent, this,
            &MaintenanceViewControl::slot_mouseReleaseSceneEvent, Qt::UniqueConnection);
    connect(_backdrop, &BackGroundGraphicsWidget::signal_mouseMoveEvent, this,
            &MaintenanceViewControl::slot_mouseMoveSceneEvent, Qt::UniqueConnection);
    connect(_backdrop, &BackGroundGraphicsWidget::signal_wheelEvent, this, &MaintenanceViewControl::slot_wheelEvent,
            Qt::UniqueConnection);

    setButtons();

    connect(_notificationCard, &CtxNotificationCardControl::signal_notificationResponse, this,
            &MaintenanceViewControl::slot_notificationResponse, Qt::UniqueConnection);
    connect(_receiverCard, &CtxWifiReceiverCardCtrl::signal_wifiReceiverSelected, this,
            &MaintenanceViewControl::slot_wifiReceiverSelected, Qt::UniqueConnection);
    connect(&_receiverWaitTimer, &QTimer::timeout, this, &MaintenanceViewControl::slot_receiverTimeout,
            Qt::UniqueConnection);

    // Far below the other items, so that the backdrop stays behind them whatever order they are
    // added in.
    _backdrop->setZValue(-100);
    addToScene(_backdrop);
    addToScene(_viewBar);
    addToScene(_notificationCard->getCardWidget());
    addToScene(_receiverCard->getCardWidget());

    _backdrop->installEventFilter(_swipeRecognizer);
    connect(_swipeRecognizer, &SwipeGestureRecognizer::signal_swipeTriggered, this,
            &MaintenanceViewControl::slot_swipeEvent, Qt::UniqueConnection);
    resize(ScreenGeometryUtils::getScreenSize());
}

// Null and an item already in the scene are accepted, so callers need not check. The scene owns
// the item from here on.
void MaintenanceViewControl::addToScene(QGraphicsItem* item)
{
    if (item && item->scene() != _scene)
        _scene->addItem(item);
}

// The item is not deleted: it belongs to the caller again and can be put back later, as
// finishIntro does.
void MaintenanceViewControl::removeFromScene(QGraphicsItem* item)
{
    if (item && item->scene() == _scene)
        _scene->removeItem(item);
}

// Builds the bar's buttons anew, because which ones appear depends on the plug-ins. It runs once
// in initView and again after each configuration update.
void MaintenanceViewControl::setButtons()
{
    _viewBar->reset();
    QList<ButtonBase*> buttons;
    Properties* general = ThemeHandler::getInstance()->getPropertiesFile(kGeneralProperties);
    const QString svgFile = themeDirectory() + QStringLiteral("icons/icons.svg");
    const QString iconId = themeString(general, "external_app_icon_name", "");
    // The external program's button needs both an icon name in the theme and that icon in the SVG
    // file; otherwise it is left out.
    if (!iconId.isEmpty() && SvgTool::getInstance()->isIconValid(svgFile, iconId)) {
        ButtonBase* button = ViewBarButtonFactory::getTextIconButton(
            ButtonBase::ButtonExternalApp, iconId, themeString(general, "external_app_name", ""), _viewBar);
        _externalApplication = themeString(general, "external_app_url_name", "");
        connect(button, &ButtonBase::clicked, this, &MaintenanceViewControl::slot_launchAppButtonClicked);
        buttons.append(button);
    }
    struct Entry {
        ButtonBase::ButtonType type;
        bool shown;
        void (MaintenanceViewControl::*slot)(bool);
    };
    // The order here is the order handed to the bar. Without streaming and recorder three remain:
    // guide, settings and exit.
    const Entry entries[] = {
        {ButtonBase::ButtonTvToVideo, _streamingPresent, &MaintenanceViewControl::slot_modeButtonClicked},
        {ButtonBase::ButtonProgramGuide, true, &MaintenanceViewControl::slot_esgButtonClicked},
        {ButtonBase::ButtonRecordings, _recorderPresent, &MaintenanceViewControl::slot_recordingsButtonClicked},
        {ButtonBase::ButtonSettings, true, &MaintenanceViewControl::slot_settingsButtonClicked},
        {ButtonBase::ButtonExit, true, &MaintenanceViewControl::slot_exitButtonClicked},
    };
    for (const Entry& entry : entries) {
        if (!entry.shown)
            continue;
        ButtonBase* button = ViewBarButtonFactory::getButton(entry.type, _viewBar);
        connect(button, &ButtonBase::clicked, this, entry.slot);
        buttons.append(button);
    }
    _viewBar->setButtons(buttons);
}

// Names this object as the sender, by which handleAction knows its own actions when they come
// back. The action is not deleted here.
void MaintenanceViewControl::sendAction(int code, const QVariant& param)
{
    emit signal_handleAction(new Action(this, Action::Actions(code), param));
}

void MaintenanceViewControl::slot_launchAppButtonClicked(bool)
{
    // The theme's value is taken as a local path and sent as a file URL.
    sendAction(Action::OPEN_URL, QUrl::fromLocalFile(_externalApplication));
}

void MaintenanceViewControl::slot_modeButtonClicked(bool)
{
    sendAction(Action::PLAY_LAST_CONTENT, int(Action::CONTENT_STREAMING));
}

void MaintenanceViewControl::slot_esgButtonClicked(bool)
{
    sendAction(Action::SHOW_ESG);
}

void MaintenanceViewControl::slot_recordingsButtonClicked(bool)
{
    sendAction(Action::SHOW_RECORDINGS);
}

void MaintenanceViewControl::slot_settingsButtonClicked(bool)
{
    sendAction(Action::SHOW_SETTINGS);
}

void MaintenanceViewControl::slot_exitButtonClicked(bool)
{
    sendAction(Action::CLOSE_ORVIK);
}

void MaintenanceViewControl::slot_quit()
{
    sendAction(Action::CLOSE_ORVIK);
}

// Called with the plug-ins' configurations, possibly more than once. Notifiers found are kept for
// later; one that a later list lacks keeps its old pointer. A null list counts as empty, and the
// buttons are rebuilt all the same.
void MaintenanceViewControl::configurationUpdated(QList<AbstractPluginCfgObject*>* configurations)
{
    // Found out anew in each call, so the recordings button goes when no plug-in records any more.
    // The streaming flag is only ever set here.
    bool recorder = false;
    for (AbstractPluginCfgObject* configuration : configurations ? *configurations
                                                                 : QList<AbstractPluginCfgObject*>()) {
        if (!configuration)
            continue;
        // Any plug-in may bring the settings; the last one in the list wins.
        if (auto* settings = qobject_cast<NtfSettings*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_SETTINGS)))
            _settingsNotifier = settings;
        switch (configuration->getPluginType()) {
        case AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST: {
            auto* scan = qobject_cast<NtfScan*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_SCAN));
            // The list of connected notifiers keeps a repeated update from connecting twice, after
            // which each scan report would be handled twice.
            if (scan && !_connectedNotifiers.contains(scan)) {
                connect(scan, &NtfScan::signal_scanStatusUpdate, this, &MaintenanceViewControl::slot_scanStatusUpdate);
                connect(scan, &NtfScan::signal_scanningStarted, this, &MaintenanceViewControl::slot_scanningStarted);
                connect(scan, &NtfScan::signal_scanningStopped, this, &MaintenanceViewControl::slot_scanningStopped);
                _connectedNotifiers.append(scan);
            }
            if (scan)
                _scanNotifier = scan;
            auto* statistics = qobject_cast<NtfBroadcastStatistics*>(
                configuration->getNotifier(AbstractNotifier::NOTIFIER_BROADCAST_STATISTICS));
            if (statistics && !_connectedNotifiers.contains(statistics)) {
                connect(statistics, &NtfBroadcastStatistics::signal_pluginStatusChange, this,
                        &MaintenanceViewControl::slot_pluginStatusChange);
                _connectedNotifiers.append(statistics);
            }
            if (statistics)
                _statisticsNotifier = statistics;
            if (configuration->getNotifier(AbstractNotifier::NOTIFIER_RECORDER))
                recorder = true;
            auto* receiver = qobject_cast<NtfReceiver*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_RECEIVER));
            if (receiver) {
                _receiverNotifier = receiver;
                // Connected before the discovery below is started, so that no signal sent during
                // it is lost.
                connect(receiver, &NtfReceiver::signal_wifiReceiverSelect, this,
                        &MaintenanceViewControl::slot_receiversFound, Qt::UniqueConnection);
                if (auto* wifi = qobject_cast<NtfWifiReceiverImpl*>(receiver)) {
                    wifi->getServiceDiscoveryInfo();
                    wifi->startMdns();
                }
            }
            break;
        }
        case AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING:
            _streamingPresent = true;
            break;
        default:
            break;
        }
    }
    _recorderPresent = recorder;
    setButtons();
}

// Goes from the settings notifier to the television category and its scan configuration entry.
// Null at any missing step is a normal result: the location page then works without an option.
UIOption* MaintenanceViewControl::getScanOption()
{
    if (!_settingsNotifier)
        return nullptr;
    UIOptionGroupHandler* handler = _settingsNotifier->getOptionGroupHandler();
    if (!handler)
        return nullptr;
    QHash<int, UIOptionList*>* categories = handler->getCategoryOptions();
    if (!categories) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "OptionGroups is NULL");
        return nullptr;
    }
    UIOptionList* television = categories->value(UIOption::CATEGORY_TELEVISION);
    if (!television)
        return nullptr;
    for (UIOption* option : std::as_const(television->options)) {
        if (option && option->getOption() && option->getOption()->getType() == Option::SCAN_CONFIGURATION)
            return option;
    }
    return nullptr;
}

LocationView* MaintenanceViewControl::getLocationView() const
{
    return _locationView;
}

// A page deleted meanwhile appears as null, so the positions still match the order of the pages.
QList<ContentPage*> MaintenanceViewControl::getPages() const
{
    QList<ContentPage*> pages;
    for (const QPointer<ContentPage>& page : _pages)
        pages.append(page.data());
    return pages;
}

// ---- Input ----

void MaintenanceViewControl::handleAction(Action* action)
{
    if (!action)
        return;
    // Any action counts as activity for the mouse hider, also one that is used up further on.
    _mouseHider->reset();
    // The frame, the visible bar and the card see the action in turn, and each may rewrite it. The
    // switch below acts on what is left, so a key the location page has used no longer opens the
    // bar.
    if (_introFrame)
        _introFrame->handleAction(action);
    if (_viewBar->isVisible())
        _viewBar->handleAction(action);
    _notificationCard->handleAction(action);
    // An action sent from here is used up below without hiding or toggling the bar.
    const bool own = action->getSender() == this;
    switch (action->getAction()) {
    case Action::BACK:
        if (!own)
            _viewBar->hide();
        action->setAction(Action::NO_ACTION);
        break;
    case Action::DOWN:
        if (!own) {
            toggleViewBar();
            _viewBar->setInitialFocusedButton(_streamingPresent ? ButtonBase::ButtonVideoCatalog
                                                                : ButtonBase::ButtonSettings);
        }
        action->setAction(Action::NO_ACTION);
        break;
    default:
        break;
    }
}

void MaintenanceViewControl::toggleViewBar()
{
    if (_viewBar->isVisible())
        _viewBar->hide();
    else
        _viewBar->show();
}

void MaintenanceViewControl::slot_mouseReleaseSceneEvent(QGraphicsSceneMouseEvent*)
{
    _viewBar->hide();
}

// The top edge only opens the bar; leaving it does not close it.
void MaintenanceViewControl::slot_mouseInLimit(bool topLimit)
{
    if (topLimit && !_viewBar->isVisible())
        _viewBar->show();
}

void MaintenanceViewControl::slot_wheelEvent(QWheelEvent* event, QObject*)
{
    // One toggle a second at most, however fast the wheel turns; on a
    // monotonic clock, so that a clock set back does not stop the wheel.
    if (!event || event->angleDelta().y() >= 0)
        return;
    // The first pair of brackets fetches the clock, the second reads it. After a toggle at 5000, a
    // turn at 5600 is ignored and one at 6000 counts.
    const qint64 now = wheelClock()();
    std::optional<qint64>& last = lastWheelToggle();
    if (last && now - *last < kWheelToggleMs)
        return;
    // Stored only for a turn that counts, so steady turning does not put off the next toggle.
    last = now;
    toggleViewBar();
}

// An empty clock brings back the default. The last toggle is forgotten, because times of two
// different clocks cannot be compared.
void MaintenanceViewControl::setWheelClock(Clock clock)
{
    wheelClock() = clock ? std::move(clock) : Clock(&logClockMs);
    lastWheelToggle().reset();
}

// The recogniser names the object swiped on; only the backdrop and this object count.
void MaintenanceViewControl::slot_swipeEvent(SwipeGesture* gesture, QObject* target)
{
    if (target == _backdrop || target == this)
        swipeTriggered(gesture);
}

void MaintenanceViewControl::swipeTriggered(SwipeGesture* gesture)
{
    // A gesture reports several states on its way. Only the finished one acts, so one swipe
    // toggles once.
    if (!gesture || gesture->state() != Qt::GestureFinished)
        return;
    switch (gesture->getSwipeDirection()) {
    case SwipeGesture::SWIPE_DOWN:
        toggleViewBar();
        break;
    case SwipeGesture::SWIPE_UP:
        // The channel bar stays away while a scan runs.
        if (!_scanning)
            sendAction(Action::SHOW_CHANNELBAR);
        break;
    default:
        break;
    }
}

// ---- Screen ----

void MaintenanceViewControl::start(QGraphicsView* view, bool)
{
    // Makes the next scan report switch the wheel on again.
    _progressWheelShown = false;
    _view = view;
    // From now on the mouse is followed on the whole view instead of the backdrop. With no view
    // the limits still start, and only the display is left out.
    if (view)
        _mouseHider->setListenedObject(view);
    _mouseHider->startLimits();
    if (!view)
        return;
    view->setScene(_scene);
    // The start screen has no picture below it.
    if (auto* overlay = qobject_cast<FullScreenView*>(view))
        overlay->clearMask();
    view->update();
}

// Undoes what start set up for the mouse and ends a wait for the receiver, whose failure notice
// would otherwise appear later.
void MaintenanceViewControl::stop()
{
    _receiverWaitTimer.stop();
    _mouseHider->stop();
    _mouseHider->stopLimits();
    if (_view)
        _mouseHider->unsetListenedObject(_view);
}

void MaintenanceViewControl::clearContent()
{
    _notificationCard->hideCard();
}

void MaintenanceViewControl::resize(QSize size)
{
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    _viewBar->setOrientation(BasicBar::BasicBar_Top);
    _viewBar->updatePosition(size);
    _notificationCard->setDefaultSizeAndPosition();
    _backdrop->initializeLayout();
    _backdrop->updateLayout();
}

// ---- First run ----

void MaintenanceViewControl::createIntroFrame()
{
    // One frame serves the whole lifetime, so its button signals are connected once, whether the
    // intro or the location page alone asks for it.
    if (_introFrame)
        return;
    _introFrame = new IntroFrame(nullptr);
    connect(_introFrame, &IntroFrame::signal_rightButtonClicked, this, &MaintenanceViewControl::slot_introview_next);
    connect(_introFrame, &IntroFrame::signal_leftButtonClicked, this, &MaintenanceViewControl::slot_introview_prev);
}

// Builds the pages in the order they are shown: licence, about, then five instruction pages. The
// bar and the notification card leave the scene until finishIntro puts them back.
void MaintenanceViewControl::startIntroView(bool)
{
    removeFromScene(_viewBar);
    removeFromScene(_notificationCard->getCardWidget());
    // While this is set, receivers found are only remembered and choosing one starts no scan.
    _introRunning = true;
    createIntroFrame();

    auto* eula = new IntroEula(QStringLiteral("eula.html"));
    connect(eula, &IntroEula::signal_eula_accepted, this, &MaintenanceViewControl::slot_eula_accepted);
    QList<ContentPage*> pages{eula,
                              new SettingsAboutPage(_versionString.isEmpty() ? QStringLiteral("Unknown")
                                                                             : _versionString)};
    const InstructionPage instructions[] = {
        {QT_TR_NOOP("intro.instructions.page1.title"), QT_TR_NOOP("intro.instructions.page1.text"), "instruction1.png"},
        {QT_TR_NOOP("intro.instructions.page2.title"), QT_TR_NOOP("intro.instructions.page2.text"), "instruction2.png"},
        {QT_TR_NOOP("intro.instructions.page3.title"), QT_TR_NOOP("intro.instructions.page3.text"), "instruction3.png"},
        {QT_TR_NOOP("intro.instructions.page4.title"), QT_TR_NOOP("intro.instructions.page4.text"), "instruction4.png"},
        {QT_TR_NOOP("intro.instructions.page5.title"), QT_TR_NOOP("intro.instructions.page5.text"), "instruction5.png"},
    };
    for (const InstructionPage& page : instructions)
        pages.append(new InstructionView(tr(page.title), tr(page.text), QString::fromLatin1(page.image)));
    // Each page goes into three places: the frame shows it, _pages gives the order for next and
    // back, and _createdPages remembers it for deletion, since _pages is emptied when the intro
    // ends.
    for (ContentPage* page : pages) {
        _introFrame->addContent(page);
        _pages.append(page);
        _createdPages.append(page);
    }
    addToScene(_introFrame);
    _pageIndex = 0;
    _introFrame->showPage(_pages.first());
}

// With seven pages the index runs from 0 to 6. The next click makes it 7 and brings the location
// page, the one after that ends the intro. A page deleted meanwhile also leads straight to the
// location page.
void MaintenanceViewControl::slot_introview_next()
{
    ++_pageIndex;
    if (_pageIndex < _pages.size() && _pages.at(_pageIndex)) {
        _introFrame->showPage(_pages.at(_pageIndex));
        return;
    }
    if (!_locationPageShown) {
        showLocationPage();
        _locationPageShown = true;
        return;
    }
    finishIntro();
}

// Empties the frame and takes it off the screen, but keeps it and the pages until the destructor.
void MaintenanceViewControl::finishIntro()
{
    if (_introFrame) {
        _introFrame->clearAllContents();
        removeFromScene(_introFrame);
    }
    _pages.clear();
    _pageIndex = 0;
    addToScene(_viewBar);
    addToScene(_notificationCard->getCardWidget());
    addToScene(_receiverCard->getCardWidget());
    // Receivers found during the intro were held back; their card appears now.
    if (_receiversFound)
        _receiverCard->showReceiverCard();
    // The location page can also be shown outside the intro, and its end is then not announced as
    // the end of the introduction.
    if (!_introRunning)
        return;
    // Cleared before the signal, so that whoever handles it finds the intro over.
    _introRunning = false;
    emit signal_introductionFinished();
}

void MaintenanceViewControl::slot_introview_prev()
{
    // Nothing happens on the first page, nor when the index lies past the list, as it does on a
    // location page that was not added to it.
    if (_pageIndex <= 0 || _pageIndex >= _pages.size() || !_pages.at(_pageIndex - 1))
        return;
    --_pageIndex;
    _introFrame->showPage(_pages.at(_pageIndex));
}

// The answer is stored either way, and stored before the program is asked to close.
void MaintenanceViewControl::slot_eula_accepted(bool isAccepted)
{
    emit signal_saveSettings(IntroFrame::REGISTRY_ID_EULA, isAccepted);
    if (!isAccepted)
        slot_quit();
}

// Without a statistics notifier the state is 0.
int MaintenanceViewControl::pluginState() const
{
    return _statisticsNotifier ? _statisticsNotifier->getPluginStatus() : 0;
}

// Only state 5 makes the page ready from the start; in any other it waits for
// notifyReceiverStatus.
LocationView* MaintenanceViewControl::createLocationView(int state)
{
    return new LocationView(_scanNotifier, state == 5, getScanOption());
}

void MaintenanceViewControl::showLocationPage()
{
    removeFromScene(_viewBar);
    removeFromScene(_notificationCard->getCardWidget());
    const int state = pluginState();
    createIntroFrame();
    // Here the page joins the page order and its choice starts a scan. It is made at most once, so
    // the connection is not doubled.
    if (state != 3 && !_locationView) {
        _locationView = createLocationView(state);
        _introFrame->addContent(_locationView);
        _pages.append(QPointer<ContentPage>(_locationView.data()));
        connect(_locationView, &LocationView::signal_start_scan, this, &MaintenanceViewControl::slot_start_scan);
    }
    // With the plug-in active a choice is only stored in the option.
    if (!_locationView)
        _locationView = createLocationView(state);
    // Needed for a page made just above, and for one the frame forgot in clearAllContents; one it
    // still holds is not added twice.
    _introFrame->addContent(_locationView);
    addToScene(_introFrame);
    _introFrame->showPage(_locationView);
}

// Whatever the value, the page becomes ready and builds its table again.
void MaintenanceViewControl::updateLocationView(int status)
{
    if (_locationView)
        _locationView->notifyReceiverStatus(status);
}

// ---- Receiver and scan ----

bool MaintenanceViewControl::showNotice(const QString& header, const QString& subheader, const QString& text,
                                        int autohideMs, bool alert)
{
    // The texts are shown as given, while notify below takes header and subheader as translation
    // keys.
    _notificationCard->notify(header, subheader, text, autohideMs, false, false, alert, QString(), QString());
    return true;
}

// The text comes translated already. The subheader must not be null; an empty one stays empty and
// is not looked up.
void MaintenanceViewControl::notify(const char* header, const char* subheader, QString text, int autohideMs,
                                    bool showIcon)
{
    _notificationCard->notify(tr(header), *subheader ? tr(subheader) : QString(), text, autohideMs, false, false,
                              showIcon, QString(), QString());
}

// Shows that the receiver is being searched for and sets the limit: the notice and the timer use
// the same time, so the failure notice follows when the first one runs out. A running scan keeps
// the backdrop for itself.
void MaintenanceViewControl::slot_receiverWait()
{
    if (_scanning)
        return;
    _waitingForReceiver = true;
    _backdrop->setScanningBackground();
    _backdrop->enableBusyWheel();
    notify(QT_TR_NOOP("receiver.searching.title"), QT_TR_NOOP("receiver.searching.subtitle"),
           tr("receiver.searching.info"), _receiverTimeout, true);
    _receiverWaitTimer.start(_receiverTimeout);
}

void MaintenanceViewControl::slot_receiverTimeout()
{
    // The page is released even though no receiver was found, so that the user can choose a
    // location and go on.
    if (_locationView)
        _locationView->notifyReceiverStatus(1);
    if (_scanning)
        return;
    notify(QT_TR_NOOP("receiver.searching.title"), QT_TR_NOOP("receiver.searching.subtitle"),
           tr("receiver.searching.failed"), kLongTimeout, true);
}

// States 1 and 2 bring a notice; any other ends the wait and clears the searching display. The
// location page is told in each case.
void MaintenanceViewControl::slot_pluginStatusChange(int status)
{
    switch (status) {
    case 1:
        notify(QT_TR_NOOP("receiver.unplugged.title"), QT_TR_NOOP("receiver.unplugged.subtitle"),
               tr("recorder.error.internal"), 0, true);
        updateLocationView(1);
        break;
    case 2:
        notify(QT_TR_NOOP("receiver.unplugged.title"), QT_TR_NOOP("receiver.unplugged.subtitle"),
               tr("receiver.unplugged.info"), 0, true);
        updateLocationView(0);
        break;
    default:
        _waitingForReceiver = false;
        _receiverWaitTimer.stop();
        _backdrop->disableBusyWheel();
        _backdrop->setDefaultBackground();
        updateLocationView(2);
        break;
    }
}

void MaintenanceViewControl::slot_receiversFound(QStringList receivers)
{
    // Remembered for finishIntro, which shows the card if the report came during the intro.
    _receiversFound = true;
    if (!_introRunning && !_scanning)
        _receiverCard->showReceiverCard();
    _receiverCard->setReceiverNames(receivers);
}

// Outside the first run, choosing a receiver starts a scan in states 5 and 2. During the first run
// the location page does that, once a location is chosen.
void MaintenanceViewControl::slot_wifiReceiverSelected(QString receiver)
{
    _receiverCard->hideCard();
    if (_receiverNotifier)
        _receiverNotifier->selectReceiver(receiver);
    if (!_statisticsNotifier || _introRunning)
        return;
    const int state = pluginState();
    if (state == 5 || state == 2)
        sendAction(Action::START_SCAN);
}

void MaintenanceViewControl::slot_start_scan(QString selectedCountry)
{
    // The location must be set before the action goes out, since the scan is to run with it.
    if (_scanNotifier)
        _scanNotifier->setSelectedCountry(selectedCountry.toStdString());
    sendAction(Action::START_SCAN);
}

void MaintenanceViewControl::slot_scanningStarted()
{
    _scanning = true;
    _receiverCard->hideCard();
    notify(QT_TR_NOOP("channelsearch.starting.title"), "", tr("channelsearch.starting.info"), kScanCardTimeoutMs,
           false);
}

// The common end of a finished, failed, stopped or cancelled scan. Names and the wheel flag are
// cleared, so that the next scan starts with an empty list and switches its wheel on again.
void MaintenanceViewControl::endScanDisplay()
{
    _scanning = false;
    _scanNames.clear();
    _progressWheelShown = false;
    _backdrop->disableProgressWheel();
    _backdrop->setDefaultBackground();
}

void MaintenanceViewControl::slot_scanningStopped()
{
    endScanDisplay();
    // Takes the progress card away before the new notice uses the same card.
    _notificationCard->hideCard();
    notify(QT_TR_NOOP("channelsearch.stopped.title"), "", tr("channelsearch.stopped.text"), kScanCardTimeoutMs,
           false);
}

// Any answer cancels, whatever its value. The display ends at once and does not wait for the scan
// to report its stop.
void MaintenanceViewControl::slot_notificationResponse(bool)
{
    sendAction(Action::CANCEL_SCAN);
    endScanDisplay();
    _notificationCard->hideCard();
    notify(QT_TR_NOOP("channelsearch.stopped.header"), QT_TR_NOOP("channelsearch.stopped.title"),
           tr("channelsearch.canceled.text"), kScanCardTimeoutMs, true);
}

void MaintenanceViewControl::slot_scanStatusUpdate(bool isFinished, bool isSuccessful, quint32 progress,
                                                   quint32 channelCount, quint32, QStringList channelList)
{
    // A report counts as a running scan even if no start signal came before it.
    _scanning = true;
    // A last, successful report passes through here as well, then through the end of the scan
    // below. Progress above 100 is not shown.
    if (isSuccessful && progress <= 100) {
        _receiverCard->hideCard();
        // The backdrop is switched over once for each scan; later reports only move the wheel.
        if (!_progressWheelShown) {
            _progressWheelShown = true;
            _backdrop->setScanningBackground();
            _backdrop->enableProgressWheel();
        }
        _backdrop->setProgress(int(progress));
        _scanNames.append(channelList);
        // Keeps the latest five: 4 names and 3 new ones make 7, and mid(2) drops the two oldest.
        if (_scanNames.size() > kMaxScanNames)
            _scanNames = _scanNames.mid(_scanNames.size() - kMaxScanNames);
        _notificationCard->notifyUpdate(tr("channelsearch.title"), tr("channelsearch.searching.heading"),
                                        progressPage(progress, channelCount, _scanNames, _logoDatabase), kLongTimeout,
                                        true, false, false, tr("button.stop"), QString());
    }
    // Still running and nothing wrong: only the progress changes. A failed report ends the scan
    // even if it is not marked as finished.
    if (!isFinished && isSuccessful)
        return;
    endScanDisplay();
    if (!isSuccessful) {
        notify(QT_TR_NOOP("channelsearch.title"), QT_TR_NOOP("channelsearch.failed"), tr("channelsearch.failed.info"),
               kLongTimeout, true);
        return;
    }
    // Counts as complete with channels to play; the number also picks the plural form of the text.
    if (channelCount > 0) {
        notify(QT_TR_NOOP("channelsearch.title"), QT_TR_NOOP("channelsearch.complete"),
               tr("channelsearch.foundchannels%n", "", int(channelCount)), 0, false);
        return;
    }
    // Nothing to play: the notice stays, and the way on is in sight, the
    // settings (location, search again) focused in the view bar.
    notify(QT_TR_NOOP("channelsearch.title"), QT_TR_NOOP("channelsearch.complete"), tr("channelsearch.failed.info"),
           kUntilHidden, false);
    _viewBar->show();
    _viewBar->setInitialFocusedButton(ButtonBase::ButtonSettings);
}

// Builds the progress card's text as a small HTML page. The first line is always the progress;
// below it comes the searching text at 0, later the channel count and the table of names, and
// nothing more while no name is known.
QString MaintenanceViewControl::progressPage(quint32 progress, quint32 channelCount, const QStringList& names,
                                             LogoLookup* logos)
{
    QString page = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                  "charset=UTF-8\"/></head>");
    page += QStringLiteral("<body style=\"color:white\">");
    page += QStringLiteral(" ") + tr("channelsearch.progress%n", "", int(progress));
    page += QStringLiteral("<br/>");
    if (progress == 0) {
        page += tr("channelsearch.searching.text");
    } else if (!names.isEmpty()) {
        page += QStringLiteral("<br/>") + tr("channelsearch.found%n", "", int(channelCount));
        page += QStringLiteral("<table cellspacing=\"3\" cellpadding=\"0\">");
        for (const QString& name : names) {
            // Names come from the broadcast: shown as text, never as markup.
            const QString logo =
                logos ? QString::fromStdString(logos->getFilename(name.toStdString())).toHtmlEscaped() : QString();
            // The blank cell keeps the names in one column beside those with a logo. Without a
            // logo database every row gets it.
            if (logo.isEmpty())
                page += QStringLiteral("<tr><td>&nbsp;</td>");
            else
                page += QStringLiteral("<tr><td><img src=\"") + logo + QStringLiteral("\" alt=\"") + logo +
                        QStringLiteral("\" height=\"20\"/></td>");
            page += QStringLiteral("<td valign=\"middle\"> ") + name.toHtmlEscaped() + QStringLiteral("</td>");
        }
        page += QStringLiteral("</tr></table>");
    }
    page += QStringLiteral("</body></html>");
    return page;
}

void MaintenanceViewControl::retranslate()
{
    // The first-run pages and the search texts are made when shown.
    ViewBarButtonFactory::retranslate(_viewBar);
}
