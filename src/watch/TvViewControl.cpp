/*
 * Runs the on-screen layer over live television: bars, cards, messages and a backdrop share one
 * graphics scene, which start() puts into the view it is given. The channel list comes in through
 * initContent() and the plug-ins' notifiers through configurationUpdated(); keys, clicks and
 * swipes turn into changes of what is shown or into actions sent out. handlePlaybackStart() covers
 * the wait for a channel with a busy backdrop, and slot_playbackStarted() clears it or puts it
 * back. In mask mode the view's shape has to follow what is visible, so methods that show or hide
 * something end in refreshMask(). The current service, its programme and the playing flag are
 * shared by nearly all of these paths and decide which bar, card or radio panel appears.
 */
#include "TvViewControl.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "AvContent.h"
#include "BackGroundGraphicsWidget.h"
#include "ButtonBase.h"
#include "CtxCardFactory.h"
#include "CtxContextCard.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "ExternalAppButton.h"
#include "DelayedInputHandler.h"
#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"
#include "FullScreenView.h"
#include "InformationDialogView.h"
#include "MediaObjectBar.h"
#include "MouseHider.h"
#include "MouseWheelFilter.h"
#include "NtfBroadcastStatistics.h"
#include "NtfPlayerStatus.h"
#include "NtfRecorder.h"
#include "NtfReminder.h"
#include "NtfScan.h"
#include "NtfUpdate.h"
#include "PlaybackWidget.h"
#include "PlayerControlBar.h"
#include "Plugin.h"
#include "RadioScreen.h"
#include "RecordingIndicator.h"
#include "Properties.h"
#include "ReminderNotice.h"
#include "ScreenGeometryUtils.h"
#include "SwipeGesture.h"
#include "SwipeGestureRecognizer.h"
#include "TextIconButton.h"
#include "ThemeHandler.h"
#include "Toast.h"
#include "ToastCtrl.h"
#include "ViewBarButtonFactory.h"
#include "ViewBarView.h"
#include "VolumeBarView.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QTextDocument>
#include <QUrl>

namespace {

const QString kGeneralProperties = QStringLiteral("general.properties");
// Wait before the second mask pass that refreshMask() arranges for itself.
const int kMaskRecheckMs = 200;
const int kPlayerBarFocusDelayMs = 115;
// The test against it is a strict "more than", so in whole seconds a warning comes again after 301
// at the earliest.
const int kWarningIntervalSeconds = 300;
// Graphics items have a z value of 0 unless told otherwise, so the negative values here stack
// backdrop, radio panel and recording indicator, in that order, beneath them.
const qreal kBackdropZ = -100;
// Over the backdrop, under the bars and cards.
const qreal kRadioScreenZ = -50;
const qreal kRecordingIndicatorZ = -10;

} // namespace

TvViewControl::TvViewControl(QObject* parent)
    : VideoViewControl(parent)
    , _channelBar(new MediaObjectBar(nullptr))
    , _recordingIndicator(new RecordingIndicator(nullptr))
    , _radioScreen(new RadioScreen(nullptr))
{
    _backdrop = new BackGroundGraphicsWidget(nullptr);
    _cardControl = new CtxMainCardControl();
    _viewBar = new ViewBarView(nullptr);
    _volumeBar = new VolumeBarView(nullptr);
    _infoDialog = new InformationDialogView(nullptr);
    _scene = new QGraphicsScene();
    _playerControlBar = new PlayerControlBar(nullptr);
    _visibilityTimer.setInterval(kMaskRecheckMs);
    // Starting a running timer begins its interval anew, so several starts in quick succession end
    // in one timeout.
    _visibilityTimer.setSingleShot(true);
    connect(&_visibilityTimer, &QTimer::timeout, this, &TvViewControl::slot_visibilityChanged);

    // A null barSlot marks a button that the bar does not handle itself: its click goes to
    // slot_liveButtonClicked() here. The bar receives the buttons in the order of this table.
    const struct {
        ButtonBase::ButtonType type;
        void (PlayerControlBar::*barSlot)();
    } playerButtons[] = {{ButtonBase::ButtonPlayerPause, &PlayerControlBar::slot_pauseButtonClicked},
                         {ButtonBase::ButtonPlayerBackward, &PlayerControlBar::slot_backwardButtonClicked},
                         {ButtonBase::ButtonPlayerForward, &PlayerControlBar::slot_forwardButtonClicked},
                         {ButtonBase::ButtonBackDelete, nullptr}};
    QList<ButtonBase*> buttons;
    for (const auto& each : playerButtons) {
        ButtonBase* button = ViewBarButtonFactory::getButton(each.type, _playerControlBar);
        if (each.barSlot)
            connect(button, &ButtonBase::clicked, _playerControlBar, each.barSlot);
        else
            connect(button, &ButtonBase::clicked, this, &TvViewControl::slot_liveButtonClicked);
        buttons.append(button);
    }
    _playerControlBar->setButtons(buttons);
    _playerControlBar->setPauseDisableDuration(3);
    _channelBar->initializeLayout();

    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(kGeneralProperties);
    _batteryWarningLevel = quint32(theme->getInt("battery_warning_level", 7));
    _signalWarningLevel = quint32(theme->getInt("signal_warning_level", 70));
    // The theme gives seconds and the cards and dialogs are passed milliseconds: the default of 30
    // becomes 30000. The notify time and the signal delay read below stay in seconds, as they are
    // compared with secsTo().
    _initialHideMs = theme->getInt("initial_hide_timeout", 30) * 1000;
    _minimumNotifyTime = theme->getInt("minimum_notify_time", 10);
    _signalWarningDelay = theme->getInt("signal_warning_delay", 10);
    _numberInputTimeout = theme->getInt("number-input-timeout", 200);
    _maximumDigits = theme->getInt("maximum-number-input-count", 3);
    _repeatInterval = kWarningIntervalSeconds;

    // A negative timeout from the theme is raised to 0 first, since the cast to unsigned would
    // turn it into a huge one.
    _numberEntry = new DelayedInputHandler(unsigned(qMax(0, _numberInputTimeout)), _maximumDigits, this);
    // Without an index the scene searches its items one by one, but adding, moving and removing
    // them costs no index upkeep, which suits a scene with few items that come and go.
    _scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    // Holds until resize() sets the rectangle to the size it is given.
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(ScreenGeometryUtils::getScreenSize())));
    setObjectName(QStringLiteral("orvik-broadcast-playback-view-control"));
}

TvViewControl::~TvViewControl()
{
    _channelBar->stop();
    destroyOverlays();
    delete _channelBar;
    delete _recordingIndicator;
    delete _radioScreen;
}

void TvViewControl::initView()
{
    _cardControl->initialize(!_maskMode);
    _toastCtrl->initialize(!_maskMode);
    buildMenuCards();
    _volumeBar->initLayout();
    // Mask mode does not switch animations on. The mask is worked out once at a change and once
    // more after a delay, so it would not follow an overlay through the steps between.
    if (!_maskMode) {
        _channelBar->enableAnimations(true);
        _viewBar->enableAnimations(true);
        _volumeBar->enableAnimations(true);
        _infoDialog->enableAnimations(true);
        _playerControlBar->enableAnimations(true);
    }

    // Both number signals are queued, so their slots run from the event loop after the handler's
    // own call has returned. An entry can be cancelled in that gap, which is why
    // slot_delayedInput() asks again whether it is still collecting.
    connect(_numberEntry, &DelayedInputHandler::signal_inputtedText, this, &TvViewControl::slot_delayedInput,
            Qt::QueuedConnection);
    connect(_numberEntry, &DelayedInputHandler::signal_inputEnded_Number, this,
            &TvViewControl::slot_inputEnded_Number, Qt::QueuedConnection);
    connectOverlays();
    if (auto* menuCard = qobject_cast<CtxContextCard*>(_cardControl->getCardView(CtxMainCardControl::CARD_MENU_INFO))) {
        connect(menuCard, &CtxContextCard::signal_wheelEvent, this, &TvViewControl::slot_wheelEvent);
        connect(menuCard, &CtxContextCard::signal_touchEvent, this, &TvViewControl::slot_touchEvent);
    }
    connect(_mouseHider, &MouseHider::signal_mouseMovedOut, this, &TvViewControl::slot_mouseMovedOut);
    connect(_channelBar, &MediaObjectBar::signal_itemSelected, this, &TvViewControl::slot_itemSelected);
    connect(_channelBar, &MediaObjectBar::signal_selectedItemClicked, this, &TvViewControl::slot_selectedItemClicked);
    // Cards, dialog and toasts can appear or vanish by themselves. Their signals share one slot
    // with the recheck timer, so each such change brings the mask up to date.
    connect(_cardControl, &CtxMainCardControl::signal_visibilityChanged, this, &TvViewControl::slot_visibilityChanged);
    connect(_infoDialog, &InformationDialogView::signal_visibilityChanged, this,
            &TvViewControl::slot_visibilityChanged);
    connect(_toastCtrl, &ToastCtrl::signal_visibilityChanged, this, &TvViewControl::slot_visibilityChanged);
    connect(_cardControl, &CtxMainCardControl::signal_extrasButtonPressed, this,
            &TvViewControl::slot_menucard_extras_btn_pressed);
    connect(_cardControl, &CtxMainCardControl::signal_selectionChanged, this,
            &TvViewControl::slot_cardSelectionChanged);

    // The bars always go in; a card joins only if it has a view, so no null pointer gets into the
    // list from the cards.
    _overlays = {_channelBar, _viewBar, _volumeBar, _playerControlBar};
    for (int card : {CtxMainCardControl::CARD_MENU_INFO, CtxMainCardControl::CARD_RECOMMENDATION,
                     CtxMainCardControl::CARD_NOTIFICATION}) {
        if (QGraphicsWidget* view = _cardControl->getCardView(card))
            _overlays.append(view);
    }
    setButtons();

    _backdrop->disableBusyWheel();
    _backdrop->clearBackGround();

    // The scene becomes the owner of each item added to it. The bars are not added here, only the
    // cards, the toast view, the dialog, the radio panel and the recording indicator.
    for (int card : {CtxMainCardControl::CARD_MENU_INFO, CtxMainCardControl::CARD_RECOMMENDATION,
                     CtxMainCardControl::CARD_NOTIFICATION}) {
        if (QGraphicsWidget* view = _cardControl->getCardView(card))
            _scene->addItem(view);
    }
    if (_toastCtrl->getView())
        _scene->addItem(_toastCtrl->getView());
    _scene->addItem(_infoDialog);
    _radioScreen->setZValue(kRadioScreenZ);
    _scene->addItem(_radioScreen);
    _recordingIndicator->setZValue(kRecordingIndicatorZ);
    // Placed by the scene's size, so the scene rectangle must be set before; resize() places it
    // again.
    _recordingIndicator->place(_scene->sceneRect().size());
    _scene->addItem(_recordingIndicator);
}

// Gives the menu card its two sides, the programme menu in front and the programme information
// behind. It runs from initView() and again after each configuration update, and does nothing
// while the menu card has no view.
void TvViewControl::buildMenuCards()
{
    QGraphicsWidget* parent = _cardControl->getCardView(CtxMainCardControl::CARD_MENU_INFO);
    if (!parent)
        return;
    _cardControl->setFrontCard(CtxCardFactory::createProgramMenuCard(_cardControl, parent), false);
    _cardControl->setBackCard(CtxCardFactory::createProgramInfoCard(_cardControl, parent), true);
}

// Picks the channel list out of the groups and gives the same list to the channel bar, the toasts
// and the cards. The loop does not stop at a match, so with several service groups the last one
// counts. Without a match, or with a null argument, the earlier list stays in use.
void TvViewControl::initContent(QList<MediaListGroup*>* groups)
{
    if (!groups)
        return;
    FFServices* found = nullptr;
    for (MediaListGroup* group : std::as_const(*groups)) {
        if (group && group->getType() == MediaObject::OBJECT_TYPE_SERVICE_GROUP) {
            if (auto* services = qobject_cast<FFServices*>(group))
                found = services;
        }
    }
    if (!found)
        return;
    _channelList = found;
    _channelBar->addMediaList(found);
    _toastCtrl->setCurrentMediaListGroup(found);
    _cardControl->setCurrentMediaListGroup(found);
}

// May run again with the same plug-ins. connectOnce() therefore guards the connections made here,
// since a second connect to the same slot would run it twice for each signal, for example showing
// a recording notice twice.
void TvViewControl::configurationUpdated(QList<AbstractPluginCfgObject*>* configurations)
{
    // Starts as false on each run, so a recorder that is no longer among the configurations loses
    // its two buttons when setButtons() runs at the end.
    bool recorder = false;
    if (configurations) {
        for (AbstractPluginCfgObject* configuration : std::as_const(*configurations)) {
            if (!configuration)
                continue;
            switch (configuration->getPluginType()) {
            case AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST: {
                connectScan(configuration);
                if (auto* recorderNotifier =
                        qobject_cast<NtfRecorder*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_RECORDER))) {
                    recorder = true;
                    _recorderNotifier = recorderNotifier;
                    if (connectOnce(recorderNotifier)) {
                        connect(recorderNotifier, &NtfRecorder::signal_recordingActivating, this,
                                &TvViewControl::slot_recordingActivating);
                        connect(recorderNotifier, &NtfRecorder::signal_recordingActive, this,
                                &TvViewControl::slot_recordingActive);
                        connect(recorderNotifier, &NtfRecorder::signal_recordingDeactivating, this,
                                &TvViewControl::slot_recordingDeactivating);
                        connect(recorderNotifier, &NtfRecorder::signal_schedulingRemoved, this,
                                &TvViewControl::slot_schedulingRemoved);
                        connect(recorderNotifier, &NtfRecorder::signal_deviceFull, this,
                                &TvViewControl::refreshRecordingIndicator);
                    }
                }
                if (auto* statistics = qobject_cast<NtfBroadcastStatistics*>(
                        configuration->getNotifier(AbstractNotifier::NOTIFIER_BROADCAST_STATISTICS));
                    statistics && connectOnce(statistics)) {
                    connect(statistics, &NtfBroadcastStatistics::signal_statisticsUpdate, this,
                            &TvViewControl::slot_statisticsUpdate);
                    connect(statistics, &NtfBroadcastStatistics::signal_pluginStatusChange, this,
                            &TvViewControl::slot_pluginStatusChange);
                }
                connectPlayerStatus(configuration, true);
                break;
            }
            case AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING:
                _streamingAvailable = true;
                break;
            case AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION:
                if (auto* reminder =
                        qobject_cast<NtfReminder*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_REMINDER));
                    reminder && connectOnce(reminder))
                    connect(reminder, &NtfReminder::signal_reminderEvent, this, &TvViewControl::slot_reminderEvent);
                break;
            default:
                break;
            }
        }
    }
    // Set before setButtons() below, which reads it to decide on the recordings and schedulings
    // buttons.
    _recorderAvailable = recorder;
    _cardControl->configurationUpdated(configurations);
    _toastCtrl->configurationUpdated(configurations);
    setButtons();
    buildMenuCards();
}

// Empties the view bar and fills it again in the order of the calls below. It is repeated whenever
// something it depends on may have changed: at the first set-up, after a configuration update and
// on a resize.
void TvViewControl::setButtons()
{
    _viewBar->reset();
    QList<ButtonBase*> buttons;
    auto add = [&](ButtonBase* button, void (TvViewControl::*slot)(bool)) {
        connect(button, &ButtonBase::clicked, this, slot);
        buttons.append(button);
    };
    // No button is added when create() returns null. The address that the button is to open is
    // written to _externalAppUrl.
    if (ButtonBase* external = ExternalAppButton::create(_viewBar, &_externalAppUrl))
        add(external, &TvViewControl::slot_launchAppButtonClicked);
    if (_streamingAvailable)
        add(ViewBarButtonFactory::getButton(ButtonBase::ButtonTvToVideo, _viewBar),
            &TvViewControl::slot_modeButtonClicked);
    add(ViewBarButtonFactory::getButton(ButtonBase::ButtonProgramGuide, _viewBar),
        &TvViewControl::slot_esgButtonClicked);
    if (_recorderAvailable) {
        add(ViewBarButtonFactory::getButton(ButtonBase::ButtonRecordings, _viewBar),
            &TvViewControl::slot_recordingsButtonClicked);
        add(ViewBarButtonFactory::getButton(ButtonBase::ButtonSchedulings, _viewBar),
            &TvViewControl::slot_schedulingsButtonClicked);
    }
    add(ViewBarButtonFactory::getButton(ButtonBase::ButtonSettings, _viewBar),
        &TvViewControl::slot_settingsButtonClicked);
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    // Both sides must exceed their limit: 1280 x 720 gets the volume button, while 1024 x 768 and
    // 1280 x 600 do not.
    if (screen.width() > 1024 && screen.height() > 600)
        add(ViewBarButtonFactory::getButton(ButtonBase::ButtonVolume, _viewBar),
            &TvViewControl::slot_volumeButtonClicked);
    add(ViewBarButtonFactory::getButton(ButtonBase::ButtonWindowMode, _viewBar),
        &TvViewControl::slot_windowButtonClicked);
    add(ViewBarButtonFactory::getButton(ButtonBase::ButtonExit, _viewBar), &TvViewControl::slot_exitButtonClicked);
    _viewBar->setButtons(buttons);
}

void TvViewControl::slot_actionReceived(Action* action)
{
    emit signal_handleAction(action);
}

void TvViewControl::slot_modeButtonClicked(bool)
{
    emitAction(Action::PLAY_LAST_CONTENT, QVariant(int(Action::CONTENT_STREAMING)));
}

void TvViewControl::slot_schedulingsButtonClicked(bool) { emitAction(Action::SHOW_SCHEDULINGS); }

// Updates the view's mask now and once more 200 ms later. The first call sets _maskRecheck and
// starts the timer; the timeout calls back in, finds the flag set and clears it without a new
// start. Without the flag the timer would restart itself endlessly. A call at 100 ms clears the
// flag early, so the timeout at 200 ms counts as a first call and the last pass comes at 400 ms.
void TvViewControl::refreshMask()
{
    if (!_maskMode)
        return;
    if (_view)
        _view->slot_handleMask(_playing);
    if (_maskRecheck) {
        _maskRecheck = false;
    } else {
        _maskRecheck = true;
        _visibilityTimer.start();
    }
}

void TvViewControl::overlayToggled()
{
    refreshMask();
    // refreshMask() may just have cleared the flag without starting the timer. Starting it here
    // makes sure that another pass follows this change in either case.
    if (_maskMode)
        _visibilityTimer.start();
    _scene->update();
}

void TvViewControl::slot_visibilityChanged()
{
    refreshMask();
}

void TvViewControl::slot_mouseIdleTimeout()
{
    hideBars();
    if (_view)
        _view->update();
}

// Without playback this simply shows or hides the channel bar. During playback it swaps the
// channel bar and the player bar, and when neither is up it brings back the one recorded in
// _playerBarLast. With that flag false and nothing visible, a first call shows the channel bar, a
// second the player bar, a third the channel bar again.
void TvViewControl::toggleChannelBar()
{
    if (!_playing) {
        // Read before hideViews(), which would otherwise hide the bar first and make every call
        // show it again.
        const bool wasVisible = _channelBar->isVisible();
        hideViews();
        if (!wasVisible)
            showWindow(_channelBar, true);
    } else if (_playerControlBar->isVisible()) {
        hideViews();
        showWindow(_channelBar, true);
        _playerBarLast = false;
    } else if (_channelBar->isVisible()) {
        hideViews();
        showWindow(_playerControlBar, true);
        _playerBarLast = true;
    } else {
        hideViews();
        if (_playerBarLast) {
            showWindow(_playerControlBar, true);
        } else {
            if (_currentService)
                _cardControl->setCurrentMediaObject(_currentService, _currentService->getCurrentObject());
            showWindow(_channelBar, true);
            _playerBarLast = false;
        }
    }
    refreshMask();
}

// The first press clears the screen if an overlay is up, and only the next one opens the menu
// card, filled with the current service and programme.
void TvViewControl::toggleViewsAndCard()
{
    if (hideIfAnyOverlayVisible())
        return;
    if (_channelList) {
        FFService* service = _channelList->getCurrentService();
        MediaObject* current = service ? service->getCurrentObject() : nullptr;
        // A current object that is not an FFProgram reaches the card as null.
        _cardControl->setCurrentMediaObject(service, dynamic_cast<FFProgram*>(current));
    }
    _cardControl->showCard(CtxMainCardControl::CARD_MENU_INFO, -1);
    refreshMask();
    if (_view)
        _view->update();
}

// Bars and cards get the action first, then the switch acts on it. Changing the code to NO_ACTION
// marks the action as used up for whoever reads it next. Channel steps, mute, digits and pause
// keep their code, so they can still be acted on after this.
void TvViewControl::handleAction(Action* action)
{
    if (!action)
        return;
    // An action this control sent itself can come back here. For most codes it must not change the
    // views a second time, as the click or swipe behind it has already done so.
    const bool fromElsewhere = action->getSender() != this;
    passToBars(action, fromElsewhere);
    _cardControl->handleAction(action);

    // The code is read again here, so an action that a bar or card has changed to NO_ACTION ends
    // in the default branch.
    switch (action->getAction()) {
    case Action::BACK:
        if (fromElsewhere)
            hideViews();
        action->setAction(Action::NO_ACTION);
        break;
    case Action::UP:
    case Action::SHOW_CHANNELBAR:
        if (fromElsewhere) {
            toggleChannelBar();
            // The bar is the context of the timer, so the call is dropped if the bar is destroyed
            // within the delay.
            QTimer::singleShot(kPlayerBarFocusDelayMs, _playerControlBar,
                               &PlayerControlBar::slot_setInitialFocusedButton);
        }
        action->setAction(Action::NO_ACTION);
        break;
    case Action::DOWN:
    case Action::SHOW_VIEWBAR:
        if (fromElsewhere) {
            toggleViewBar();
            _viewBar->setInitialFocusedButton(ButtonBase::ButtonProgramGuide);
        }
        action->setAction(Action::NO_ACTION);
        break;
    case Action::VOLUME_UP:
    case Action::VOLUME_DOWN:
        if (fromElsewhere && !_volumeBar->isVisible())
            showVolumeBar(QPoint(0, 0));
        if (action->getAction() == Action::VOLUME_UP)
            _volumeBar->volumeUp();
        else
            _volumeBar->volumeDown();
        // Changing the volume while muted also ends the mute.
        if (_volumeBar->isMuted())
            slot_mute(false);
        action->setAction(Action::NO_ACTION);
        break;
    case Action::NEXT_CHANNEL:
        previewChannel(true);
        break;
    case Action::PREV_CHANNEL:
        previewChannel(false);
        break;
    case Action::MUTE:
        if (fromElsewhere && !_volumeBar->isVisible())
            showVolumeBar(QPoint(0, 0));
        _volumeBar->setMuteVolume(action->getParam().toBool());
        break;
    case Action::SHOW_PLAYERCONTROLBAR:
        // A player bar already on screen is left as it is, instead of being hidden and shown
        // again.
        if (!_playerControlBar->isVisible()) {
            hideViews();
            showWindow(_playerControlBar, true);
            _playerBarLast = true;
        }
        action->setAction(Action::NO_ACTION);
        break;
    case Action::ENTER:
    case Action::INFO:
        if (fromElsewhere)
            toggleViewsAndCard();
        action->setAction(Action::NO_ACTION);
        break;
    case Action::NUMERIC_INPUT: {
        bool ok = false;
        const uint digit = action->getParam().toUInt(&ok);
        // A parameter that is not a number is ignored rather than taken as the digit 0, which
        // toUInt() returns on failure.
        if (ok)
            _numberEntry->numberInput(digit);
        break;
    }
    case Action::PAUSE:
        if (fromElsewhere) {
            // The picture on screen pauses: a channel number half typed goes.
            cancelNumberEntry();
            hideViews();
            showWindow(_playerControlBar, true);
            _playerBarLast = true;
        }
        break;
    default:
        break;
    }
}

// Shows the card of the nearest playable channel in the given direction; the action itself is left
// unchanged. With A current, B not playable and C playable, a step forward passes B and shows C.
void TvViewControl::previewChannel(bool next)
{
    if (!_channelList)
        return;
    FFService* current = _channelList->getCurrentService();
    if (!current)
        return;
    auto step = [&](MediaObject* from) {
        return next ? _channelList->getNextObject(from) : _channelList->getPreviousObject(from);
    };
    MediaObject* found = step(current);
    // Coming back round to the current channel ends the search, so a list without another playable
    // channel does not loop for ever; the current channel's card is then shown again.
    while (found && found != current && !found->isPlayable())
        found = step(found);
    // At the end of a list that does not wrap round, stepping forward shows the current channel
    // again, while stepping backward shows nothing.
    if (found)
        showNewService(qobject_cast<FFService*>(found));
    else if (next)
        showNewService(current);
}

// Presents a service on the bar and the menu card for the initial hide time. A null service is
// ignored, which callers rely on when there is no current one.
void TvViewControl::showNewService(FFService* service)
{
    if (!service)
        return;
    // The signal warning waits a set time from this moment, and clearing its last time lets the
    // new channel warn without sitting out the repeat interval of the previous one.
    _serviceTime = MediaObject::currentDateTime();
    _signalWarningTime = QDateTime();
    refreshChannelBar();
    _cardControl->setCurrentMediaObject(service, service->getCurrentObject());
    _cardControl->showCard(CtxMainCardControl::CARD_MENU_INFO, _initialHideMs);
    refreshMask();
}

// Fills the bar anew from the channel list and marks the playing entry again, since the list is
// emptied first. The recorder's slots use it to show a changed state.
void TvViewControl::refreshChannelBar()
{
    if (!_channelList)
        return;
    _channelBar->clearList();
    _channelBar->addMediaList(_channelList);
    _channelBar->setPlayingObject(_channelList, _channelList->getCurrentObject());
}

FFService* TvViewControl::getCurrentService() const
{
    return _currentService;
}

// Makes a service the current one and listens to its updates. The old connection goes first, so
// passing the same service twice leaves one connection, and null just detaches. The programme
// stored here is what slot_currentServiceUpdated() compares with later.
void TvViewControl::connectCurrentService(FFService* service)
{
    if (_currentService)
        disconnect(_currentService, &MediaList::signal_listUpdated, this, &TvViewControl::slot_currentServiceUpdated);
    _currentService = service;
    _currentProgram = nullptr;
    if (service) {
        connect(service, &MediaList::signal_listUpdated, this, &TvViewControl::slot_currentServiceUpdated);
        _currentProgram = service->getCurrentObject();
    }
}

void TvViewControl::slot_currentServiceUpdated(MediaList* list)
{
    if (!list)
        return;
    // An empty current service means that its content is gone. clearContent() also resets
    // _currentService, so nothing below may run afterwards.
    if (_currentService && list == _currentService && list->getSize() == 0) {
        clearContent();
        return;
    }
    // The programme on now came or changed (they reach the model after the
    // card was made, or the next one started): the card shows it.
    if (!_currentService) {
        FFService* service = _channelList ? _channelList->getCurrentService() : nullptr;
        if (!service)
            return;
        _currentService = service;
    }
    MediaObject* current = _currentService->getCurrentObject();
    // Only a different programme object opens the card again; an update that leaves the same one
    // in place does not disturb the screen.
    if (current != _currentProgram) {
        _currentProgram = current;
        showNewService(_currentService);
        // The radio panel names the programme too, so it has to be filled again.
        if (_radioScreen->isVisible())
            refreshRadioScreen();
    }
}

void TvViewControl::slot_itemSelected(MediaList*, MediaObject* object)
{
    if (!object)
        return;
    // This selection was caused by slot_cardSelectionChanged() moving the bar to match the card.
    // Answering it would set the card again from its own change, so it is swallowed once.
    if (_cardEcho) {
        _cardEcho = false;
        return;
    }
    if (auto* service = qobject_cast<FFService*>(object)) {
        _cardControl->setCurrentMediaObject(service, service->getCurrentObject());
        _cardControl->hideAllExcept(CtxMainCardControl::CARD_MENU_INFO);
        _cardControl->showCard(CtxMainCardControl::CARD_MENU_INFO, -1);
        // The card shown takes back a focus it once had: the strip, being
        // walked, keeps it.
        if (_channelBar->isVisible())
            _channelBar->setFocus(Qt::OtherFocusReason);
        refreshMask();
    }
}

void TvViewControl::slot_cardSelectionChanged(MediaList*, MediaObject* object)
{
    // The bar already stands on this object, so no selection signal is expected back. A flag left
    // set would swallow the user's next real selection.
    if (object == _channelBar->getSelectedObject()) {
        _cardEcho = false;
        return;
    }
    // Set before the bar is moved, because the bar's signal can arrive while selectObject() is
    // still running.
    _cardEcho = true;
    _channelBar->selectObject(_channelList, object);
}

// Walking along the bar only shows the card of each channel; it takes a click on the selected
// entry to play it.
void TvViewControl::slot_selectedItemClicked(MediaList*, MediaObject* object)
{
    if (object)
        emitAction(Action::PLAY, QVariant(), object);
}

void TvViewControl::slot_menucard_extras_btn_pressed(MediaList*, MediaObject* object)
{
    emitAction(Action::SHOW_EXTRAS, QVariant(), object);
}

void TvViewControl::slot_delayedInput(QString text)
{
    // Queued: the entry may have been dropped since.
    if (!_numberEntry->isCollecting())
        return;
    // Pads the text with dashes to the full width: with three digits allowed, "7" is shown as
    // "7--" and "12" as "12-".
    while (text.size() < _maximumDigits)
        text += QLatin1Char('-');
    // Up until the number is taken, which hides it.
    _infoDialog->show(text.left(_maximumDigits), _initialHideMs);
    _numberShown = true;
}

void TvViewControl::slot_inputEnded_Number(uint number)
{
    // Tuned or dropped, the typed number has had its turn.
    if (_numberShown) {
        // The dialog goes before the number is checked, so a number outside the list also leaves
        // the screen clear.
        _numberShown = false;
        _infoDialog->hide();
        refreshMask();
    }
    // Viewers count from 1 and the list from 0. In a list of 40 channels, 1 plays the object at 0
    // and 40 the one at 39, while 0 and 41 are ignored.
    if (!_channelList || number < 1 || number > uint(_channelList->getSize()))
        return;
    emitAction(Action::PLAY, QVariant(), _channelList->getObjectAt(int(number) - 1));
}

void TvViewControl::cancelNumberEntry()
{
    // A digit whose text is still on its way (queued) would show it again.
    if (!_numberEntry->isCollecting() && !_numberShown)
        return;
    // Cancelled before the dialog is hidden, since a queued slot_delayedInput() relies on
    // isCollecting() to tell that its text is out of date.
    _numberEntry->cancel();
    _numberShown = false;
    _infoDialog->hide();
    refreshMask();
}

// Leaves time shift by playing the service itself, as found in the channel list. Outside time
// shift, or without a current service, the click does nothing.
void TvViewControl::slot_liveButtonClicked()
{
    if (!_timeShift || !_channelList)
        return;
    FFService* service = _channelList->getCurrentService();
    if (!service)
        return;
    _currentService = service;
    auto* action = new Action(this, Action::PLAY);
    action->setMediaObject(service);
    action->setMediaList(_channelList);
    toggleChannelBar();
    emit signal_handleAction(action);
}

// A long press swaps the meaning of the buttons. Left toggles the menu card and, when held, hides
// everything; right opens the volume bar at the pointer and, when held, toggles the card.
void TvViewControl::pointerReleased(Qt::MouseButton button, QPoint position)
{
    if (button == Qt::LeftButton) {
        if (_tapAndHold)
            hideViews();
        else
            toggleViewsAndCard();
    } else if (button == Qt::RightButton) {
        if (_tapAndHold)
            toggleViewsAndCard();
        else if (!_volumeBar->isVisible())
            showVolumeBar(position);
    }
}

void TvViewControl::slot_swipeEvent(SwipeGesture* gesture, QObject* target)
{
    if (!gesture)
        return;
    // A swipe over the picture, the backdrop or the volume bar works the bars and channels. On any
    // other target it becomes an arrow action for the cards alone.
    if (target == _playbackWidget || target == _backdrop || target == _volumeBar) {
        swipeTriggered(gesture);
        return;
    }
    Action::Actions code = Action::NO_ACTION;
    switch (gesture->getSwipeDirection()) {
    case SwipeGesture::SWIPE_UP: code = Action::UP; break;
    case SwipeGesture::SWIPE_DOWN: code = Action::DOWN; break;
    case SwipeGesture::SWIPE_LEFT: code = Action::LEFT; break;
    case SwipeGesture::SWIPE_RIGHT: code = Action::RIGHT; break;
    default: return;
    }
    // The action lives on the stack, so it is valid only during the call below and must not be
    // kept.
    Action action(target, code);
    _cardControl->handleAction(&action);
}

void TvViewControl::swipeTriggered(SwipeGesture* gesture)
{
    // A gesture is reported as it starts and moves as well as when it ends. Acting only on the end
    // keeps one swipe from toggling a bar several times.
    if (!gesture || gesture->state() != Qt::GestureFinished)
        return;
    // With LEFTNEXT a swipe to the left goes to the next channel and one to the right to the
    // previous; with RIGHTNEXT it is the other way round.
    const bool leftNext = ScreenGeometryUtils::getSwipeChannelsMode() == QLatin1String("LEFTNEXT");
    switch (gesture->getSwipeDirection()) {
    case SwipeGesture::SWIPE_UP:
        toggleChannelBar();
        break;
    case SwipeGesture::SWIPE_DOWN:
        toggleViewBar();
        _viewBar->clearButtonFocuses();
        break;
    case SwipeGesture::SWIPE_LEFT:
        emitAction(leftNext ? Action::NEXT_CHANNEL : Action::PREV_CHANNEL);
        break;
    case SwipeGesture::SWIPE_RIGHT:
        emitAction(ScreenGeometryUtils::getSwipeChannelsMode() == QLatin1String("RIGHTNEXT") ? Action::NEXT_CHANNEL
                                                                                             : Action::PREV_CHANNEL);
        break;
    default:
        break;
    }
}

void TvViewControl::addBackdropToScene()
{
    // Qt warns when an item is added to the scene it is already in, so callers may use this
    // without knowing where the backdrop is.
    if (_backdrop->scene() != _scene)
        _scene->addItem(_backdrop);
    _backdrop->setZValue(kBackdropZ);
}

void TvViewControl::removeBackdropFromScene()
{
    // After removal the scene no longer owns the backdrop; it stays alive and can be added again.
    if (_backdrop->scene() == _scene)
        _scene->removeItem(_backdrop);
}

// Covers the time from the request for a channel to its first picture: the busy backdrop comes up,
// and slot_playbackStarted() later ends or renews it. A null media object leaves the time shift
// state as it was.
void TvViewControl::handlePlaybackStart(MediaObject* media, int volume)
{
    if (media)
        _timeShift = media->isTimeShift();
    _serviceTime = MediaObject::currentDateTime();
    _playing = true;
    if (_maskMode) {
        // In mask mode the last successful start took the backdrop out of the scene, so it must go
        // back before its busy wheel can be seen.
        addBackdropToScene();
        refreshMask();
    }
    _backdrop->setScanningBackground();
    _backdrop->enableBusyWheel();
    _backdrop->update();
    // Lifts the block of the previous channel, which would otherwise keep the radio panel away.
    _blocked = false;
    _radioScreen->hide();
    showWindow(_channelBar, false);
    // Must come before showNewService() below, which shows the service stored here.
    connectCurrentService(_channelList ? _channelList->getCurrentService() : nullptr);
    _volumeBar->initVolume(volume);
    showWindow(_volumeBar, false);
    showNewService(_currentService);
    keepOverlayOnTop();
}

void TvViewControl::keepOverlayOnTop()
{
    // The controller raises the main window with the new video widget; where
    // no window manager keeps the overlay above it, the overlay would end up
    // under the picture, and its keys with it.
    if (!_view)
        return;
    _view->raise();
    _view->activateWindow();
}

void TvViewControl::slot_playbackStarted(bool status)
{
    if (status) {
        _serviceTime = MediaObject::currentDateTime();
        _playing = true;
        _backdrop->disableBusyWheel();
        _backdrop->clearBackGround();
        if (_maskMode) {
            // With the backdrop gone from the scene, the mask worked out next no longer has it as
            // an item to count in.
            removeBackdropFromScene();
            refreshMask();
            // Makes sure that a later pass follows even if refreshMask() has just cleared its
            // flag.
            _visibilityTimer.start();
        }
        if (_active) {
            _backdrop->update();
            _mouseHider->stop();
            _mouseHider->start();
            if (_playbackWidget) {
                _playbackWidget->setVisible(true);
                _playbackWidget->raise();
                // The overlay as the main window's child is the video
                // widget's sibling: it goes back above it.
                if (_view)
                    _view->raise();
            }
        }
        // Comes after the backdrop was cleared and removed, because for a radio channel it puts
        // the backdrop back behind its panel.
        refreshRadioScreen();
    } else {
        // The start failed or playback ended: the screen returns to the busy backdrop and
        // toggleChannelBar() no longer offers the player bar.
        _playing = false;
        _radioScreen->hide();
        if (_maskMode) {
            addBackdropToScene();
            refreshMask();
        }
        _backdrop->setScanningBackground();
        _backdrop->enableBusyWheel();
        _backdrop->update();
    }
}

// A service that is missing or has no content counts as not being radio.
bool TvViewControl::playsRadio() const
{
    AvContent* content = _currentService ? _currentService->getAvContent() : nullptr;
    return content && content->getStreamType() == AvContent::STREAM_TYPE_AUDIO;
}

void TvViewControl::refreshRadioScreen()
{
    // Beyond this test _currentService is certain to be set, as playsRadio() is false without one.
    // The mask is redone only if the panel was really showing.
    if (!_playing || _blocked || !playsRadio()) {
        if (_radioScreen->isVisible()) {
            _radioScreen->hide();
            refreshMask();
        }
        return;
    }
    // No picture comes: the backdrop stays, and the panel says what plays.
    addBackdropToScene();
    _backdrop->disableBusyWheel();
    _backdrop->setDefaultBackground();
    _backdrop->update();
    MediaObject* programme = _currentService->getCurrentObject();
    _radioScreen->showService(_currentService->getTitle(), _currentService->getLogo(),
                              programme ? programme->getTitle() : QString(), _scene->sceneRect().size());
    refreshMask();
}

// Asks the recorder for its state each time instead of counting its signals, so it may be called
// at any moment. When nothing has changed it returns before touching the mask.
void TvViewControl::refreshRecordingIndicator()
{
    const bool recording = _recorderNotifier && _recorderNotifier->isRecording();
    if (recording == _recordingIndicator->isVisible())
        return;
    _recordingIndicator->setVisible(recording);
    refreshMask();
    _scene->update();
}

// Attaches the overlay to a view, either before playback or, with playing set, while a channel is
// already running. Only a FullScreenView is kept in _view, where masks and raising apply; any
// other view still gets the scene.
void TvViewControl::start(QGraphicsView* view, bool playing)
{
    _playing = playing;
    _channelBar->start();
    _view = qobject_cast<FullScreenView*>(view);
    if (_view)
        _mouseHider->setListenedObject(_view);
    if (_playbackWidget)
        _mouseHider->setListenedObject(_playbackWidget);
    addBackdropToScene();
    if (view)
        view->setScene(_scene);
    _infoDialog->show(QStringLiteral("TV"), _initialHideMs);
    _active = true;
    if (_channelList) {
        _channelBar->addMediaList(_channelList);
        _channelBar->scrollToPlaying();
    }
    if (playing) {
        _mouseHider->stop();
        // The backdrop was added above for the idle screen; with a picture already running it must
        // leave again.
        if (_maskMode) {
            removeBackdropFromScene();
            refreshMask();
        }
        if (_channelList) {
            // Also sets _currentProgram, which the card is given just below.
            connectCurrentService(_channelList->getCurrentService());
            if (_currentService) {
                _cardControl->setCurrentMediaObject(_currentService, _currentProgram);
                if (_currentService->isBlockedByParentalControl())
                    showParentalControlCard();
                showNewService(_currentService);
            }
        }
    } else if (_maskMode) {
        addBackdropToScene();
        refreshMask();
    }
    refreshRecordingIndicator();
    refreshRadioScreen();
    _mouseHider->startLimits();
    _toastCtrl->start();
    // A channel search ends on the start screen, before the first channel.
    if (!getScanResult().isEmpty())
        showScanResult(getScanResult());
    if (view)
        view->update();
    keepOverlayOnTop();
}

void TvViewControl::stop()
{
    // An invalid time keeps slot_statisticsUpdate() from giving signal warnings until a service is
    // shown again.
    _serviceTime = QDateTime();
    _mouseHider->stop();
    _mouseHider->stopLimits();
    if (_playbackWidget) {
        _mouseHider->unsetListenedObject(_playbackWidget);
        // Removes only the connections from the widget to this object; other listeners keep
        // theirs. This has to happen before the pointer is cleared further down.
        disconnect(_playbackWidget, &PlaybackWidget::signal_mousePressEvent, this, nullptr);
        disconnect(_playbackWidget, &PlaybackWidget::signal_mouseReleaseEvent, this, nullptr);
        disconnect(_playbackWidget, &PlaybackWidget::signal_mouseMoveEvent, this, nullptr);
        _playbackWidget->removeEventFilter(_swipeRecognizer);
    }
    if (_active) {
        _active = false;
        if (_view)
            _mouseHider->unsetListenedObject(_view);
        _playbackWidget = nullptr;
        _radioScreen->hide();
        toggleViewsAndCard();
        addBackdropToScene();
        _backdrop->disableBusyWheel();
        _backdrop->clearBackGround();
        if (_maskMode && _view) {
            // Opens the mask to the whole backdrop, so the view is not left cut to the shape of
            // the last overlays.
            _view->setMask(QRegion(0, 0, int(_backdrop->size().width()), int(_backdrop->size().height())));
            refreshMask();
        }
        // Stopped after the last refreshMask(), which may have started it.
        _visibilityTimer.stop();
    }
    _toastCtrl->stop();
    _active = false;
}

void TvViewControl::resize(QSize size)
{
    // Comes first, as the radio panel refreshed at the end takes its size from the scene
    // rectangle.
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    _channelBar->setOrientation(BasicBar::BasicBar_Bottom);
    _channelBar->updatePosition(size);
    _playerControlBar->setOrientation(BasicBar::BasicBar_Bottom);
    _playerControlBar->updatePosition(size);
    _playerControlBar->initLayout();
    _viewBar->updatePosition(size);
    _viewBar->setOrientation(BasicBar::BasicBar_Top);
    // The volume button depends on the screen size, so the row is built again.
    setButtons();
    _cardControl->updatePositions();
    _toastCtrl->initialize(!_maskMode);
    _backdrop->initializeLayout();
    _backdrop->updateLayout();
    _recordingIndicator->place(QSizeF(size));
    if (_radioScreen->isVisible())
        refreshRadioScreen();
}

void TvViewControl::retranslate()
{
    VideoViewControl::retranslate();
    _recordingIndicator->retranslate();
    _radioScreen->retranslate();
}

// Drops the channel list and everything taken from it. The service is disconnected before the list
// is let go, and methods that need the list return early until initContent() brings a new one.
void TvViewControl::clearContent()
{
    _channelBar->stop();
    _cardControl->clearContent();
    connectCurrentService(nullptr);
    _currentProgram = nullptr;
    _channelList = nullptr;
    _channelBar->addMediaList(nullptr);
    _cardControl->setCurrentMediaObject(nullptr, nullptr);
    _cardControl->setCurrentMediaListGroup(nullptr);
}

// Notification cards and warnings.

void TvViewControl::notify(const QString& header, const QString& subheader, const QString& text, int timeout, bool icon)
{
    _cardControl->notify(header, subheader, text, timeout, false, false, icon, QString(), QString());
}

// The recorder names a recording by its programme, or by its channel while
// it knows no programme: the notices name the programme either way.
QString TvViewControl::recordedTitle(MediaObject* object)
{
    // A service without a current programme, or with one whose title is empty, falls back to its
    // own title. The object must not be null; the callers check that first.
    if (auto* service = qobject_cast<FFService*>(object)) {
        if (MediaObject* current = service->getCurrentObject()) {
            if (!current->getTitle().isEmpty())
                return current->getTitle();
        }
    }
    return object->getTitle();
}

void TvViewControl::slot_recordingActivating(MediaObject* object)
{
    if (object)
        notify(tr("recording.starting.title"), recordedTitle(object), tr("recording.starting.description"), 0, false);
    // Outside the null check, so the indicator follows the recorder even when the signal names no
    // recording.
    refreshRecordingIndicator();
}

void TvViewControl::slot_recordingActive(MediaObject* object)
{
    if (object)
        notify(tr("recording.started.title"), recordedTitle(object), tr("recording.started.description"), 0, false);
    refreshChannelBar();
    refreshRecordingIndicator();
}

void TvViewControl::slot_recordingDeactivating(MediaObject* object)
{
    if (object)
        notify(tr("recording.finished.title"), recordedTitle(object), tr("recording.finished.description"), 0, false);
    refreshChannelBar();
    refreshRecordingIndicator();
}

void TvViewControl::slot_schedulingRemoved(MediaObject* object)
{
    if (object)
        notify(tr("scheduling.removed.title"), recordedTitle(object), tr("scheduling.removed.description"), 0, false);
    refreshChannelBar();
    refreshRecordingIndicator();
}

void TvViewControl::slot_reminderEvent(MediaObject* object)
{
    if (!object)
        return;
    // The title is broadcast text: the message shows it as it is, never as markup.
    notify(ReminderNotice::heading(), object->getTitle(),
           Qt::convertFromPlainText(ReminderNotice::firedText(object), Qt::WhiteSpaceNormal), 60000, false);
    refreshMask();
}

void TvViewControl::slot_pluginStatusChange(int status)
{
    // A failed or offline receiver gets its own message; any other status takes the cards down
    // again, the earlier message included.
    if (status == Plugin::PLUGIN_FAILED)
        notify(tr("receiver.unplugged.title"), tr("receiver.unplugged.subtitle"), tr("recorder.error.internal"), -2, true);
    else if (status == Plugin::PLUGIN_OFFLINE)
        notify(tr("receiver.unplugged.title"), tr("receiver.unplugged.subtitle"), tr("receiver.unplugged.info"), -2, true);
    else
        _cardControl->hideCards();
}

// Puts the blocked backdrop and a card in place of the picture. _blocked keeps
// refreshRadioScreen() from laying its panel over them until handlePlaybackStart() clears it.
void TvViewControl::showParentalControlCard()
{
    _blocked = true;
    _radioScreen->hide();
    // In mask mode start() has just removed the backdrop, so it may have to be added again.
    if (_backdrop->scene() != _scene)
        _scene->addItem(_backdrop);
    _backdrop->setBlockedBackground();
    _backdrop->enableBlocked();
    _backdrop->setVisible(true);
    _scene->update();
    _cardControl->notify(tr("parentalcontrol.info.heading"), QString(), tr("parentalcontrol.info.text"), 0, false,
                         false, true, QString(), QString());
    if (_view)
        _view->update();
}

void TvViewControl::slot_statisticsUpdate(quint32, quint32, bool isSignalLocked, quint32 signalQuality,
                                          quint32 batteryLevel)
{
    // Without a signal no picture is on its way: the wheel stands still
    // until the tuner locks again, and the program sleeps meanwhile.
    _backdrop->holdBusyWheel(!isSignalLocked);

    // Each new reading counts half and the fraction is cut off: from an average of 80, readings of
    // 40 give 60, 50 and then 45. A single bad reading thus weighs less than a lasting one.
    _averageSignal = quint32(double(quint32(signalQuality + _averageSignal)) * 0.5);
    _averageBattery = quint32(double(quint32(batteryLevel + _averageBattery)) * 0.5);
    const QDateTime now = MediaObject::currentDateTime();
    // Compares whole seconds and needs more than the limit: with a limit of 10, it is true from 11
    // seconds on.
    auto passed = [&now](const QDateTime& since, int seconds) { return since.secsTo(now) > seconds; };

    if (_averageBattery >= _batteryWarningLevel) {
        // After recovery a warning stays up for its minimum time: with 10 seconds, a recovery
        // after 5 leaves it and a reading after 11 hides it. Clearing the time lets the next drop
        // warn at once instead of after the repeat interval.
        if (!_batteryWarningTime.isNull() && _cardControl->isAnyCardVisible() &&
            passed(_batteryWarningTime, _minimumNotifyTime)) {
            _cardControl->hideCards();
            _batteryWarningTime = QDateTime();
        }
    } else if (_active && (_batteryWarningTime.isNull() || passed(_batteryWarningTime, _repeatInterval))) {
        // Remembered for the repeat interval: while the battery stays low, the warning is not
        // shown again at each reading.
        _batteryWarningTime = now;
        _cardControl->notify(tr("batterylevel.info.title"), tr("batterylevel.info.heading"),
                             tr("batterylevel.info.text%1").arg(batteryLevel), -2, false, false, true, QString(),
                             QString());
        refreshMask();
    }

    if (_averageSignal < _signalWarningLevel) {
        // A new channel gets time to settle. With the default delay of 10 seconds, a weak average
        // stays silent up to second 10 after the service was shown and warns from second 11, then
        // again only after the repeat interval.
        if (_active && _serviceTime.isValid() && passed(_serviceTime, _signalWarningDelay) &&
            (_signalWarningTime.isNull() || passed(_signalWarningTime, _repeatInterval))) {
            _signalWarningTime = now;
            // No lock at all is no weak signal: nothing comes in.
            if (isSignalLocked)
                _cardControl->notify(tr("lowsignal.info.title"), tr("lowsignal.info.heading"),
                                     tr("lowsignal.info.text"), -2, false, false, true, QString(), QString());
            else
                _cardControl->notify(tr("nosignal.info.title"), tr("nosignal.info.heading"), tr("nosignal.info.text"),
                                     -2, false, false, true, QString(), QString());
            refreshMask();
        }
    } else if (!_signalWarningTime.isNull() && _cardControl->isAnyCardVisible() &&
               passed(_signalWarningTime, _minimumNotifyTime)) {
        // The same rule as for the battery: the card goes only after its minimum time, and a later
        // drop may warn again straight away.
        _cardControl->hideCards();
        _signalWarningTime = QDateTime();
    }
}
