/*
 * Runs the overlays that lie over a playing clip: bars, cards and a title dialog in one graphics
 * scene. initView() builds them and has to come first, since the other methods use them unchecked;
 * initContent() then supplies the playlist group, start() puts the scene into a view and stop()
 * undoes that. Keys, pointer and swipes either switch overlays or leave as actions for the
 * controller. The current list and clip are read from the group on demand, not stored. In mask
 * mode changes of visibility end in refreshMask(), which has the view update its mask.
 */
#include "PlaybackViewControl.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "BackGroundGraphicsWidget.h"
#include "ButtonBase.h"
#include "ClipObject.h"
#include "CtxCardFactory.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "ExternalAppButton.h"
#include "CtxRelatedContentCardCtrl.h"
#include "FullScreenView.h"
#include "InformationDialogView.h"
#include "MediaObjectBar.h"
#include "MouseHider.h"
#include "MouseWheelFilter.h"
#include "NtfPlayerStatus.h"
#include "NtfScan.h"
#include "NtfStreaming.h"
#include "NtfUpdate.h"
#include "PlaybackWidget.h"
#include "PlayerControlBar.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"
#include "Properties.h"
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
#include <QUrl>

namespace {

const QString kGeneralProperties = QStringLiteral("general.properties");
const int kMaskRecheckMs = 200;
const int kPlayerBarFocusDelayMs = 115;
// Keeps the backdrop beneath the overlays, which share its scene.
const qreal kBackdropZ = -100;

} // namespace

// The setting is in seconds and kept in milliseconds, so the default of 5 becomes 5000; start()
// passes it to the title dialog. _maskMode is read here already, so the base class has to have
// settled it in its own constructor.
PlaybackViewControl::PlaybackViewControl(QObject* parent)
    : VideoViewControl(parent)
{
    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(kGeneralProperties);
    _initialHideMs = theme->getInt("initial_hide_timeout", 5) * 1000;
    if (_maskMode) {
        _visibilityTimer.setInterval(kMaskRecheckMs);
        _visibilityTimer.setSingleShot(true);
        connect(&_visibilityTimer, &QTimer::timeout, this, &PlaybackViewControl::slot_visibilityChanged);
    }
    setObjectName(QStringLiteral("orvik-video-playback-view-control"));
}

PlaybackViewControl::~PlaybackViewControl()
{
    destroyOverlays();
    delete _relatedCtrl;
    delete _clipBar;
}

// Runs from initView() and again on each configurationUpdated(), putting newly created cards on
// both sides of the menu card. Without a menu card view there is no parent for them and nothing is
// built.
void PlaybackViewControl::buildMenuCards()
{
    QGraphicsWidget* parent = _cardControl->getCardView(CtxMainCardControl::CARD_MENU_INFO);
    if (!parent)
        return;
    _cardControl->setFrontCard(CtxCardFactory::createClipMenuCard(_cardControl, parent), false);
    _cardControl->setBackCard(CtxCardFactory::createClipInfoCard(_cardControl, parent), true);
}

void PlaybackViewControl::initView()
{
    _scene = new QGraphicsScene();
    // The scene holds few items, and they move and change often, so searching them one by one
    // costs less than keeping an index up to date.
    _scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(ScreenGeometryUtils::getScreenSize())));
    _cardControl = new CtxMainCardControl();
    _cardControl->initialize(!_maskMode);
    _cardControl->setVerticalScrollDirection(true);
    buildMenuCards();
    _toastCtrl->initialize(!_maskMode);

    _backdrop = new BackGroundGraphicsWidget(nullptr);

    _relatedCtrl = new CtxRelatedContentCardCtrl();
    _relatedCtrl->initialize();

    _clipBar = new MediaObjectBar(nullptr);
    _clipBar->initializeLayout();
    _playerControlBar = new PlayerControlBar(nullptr);
    _playerControlBar->createAndSetDefaultButtons();
    _viewBar = new ViewBarView(nullptr);
    _volumeBar = new VolumeBarView(nullptr);
    _volumeBar->initLayout();
    _infoDialog = new InformationDialogView(nullptr);

    // Animations are switched on only outside mask mode, where no mask has to keep up with the
    // moving overlays.
    if (!_maskMode) {
        _viewBar->enableAnimations(true);
        _volumeBar->enableAnimations(true);
        _infoDialog->enableAnimations(true);
        _relatedCtrl->enableAnimations(true);
        _clipBar->enableAnimations(true);
        _playerControlBar->enableAnimations(true);
    }

    // This list decides what anyOverlayVisible() counts. The title dialog and the toast view are
    // not in it, so the BACK key can leave the playback while one of them is still showing. The
    // related card's widget may be null here, which is why that loop tests its entries.
    _overlays = {_relatedCtrl->getCardWidget(), _clipBar, _playerControlBar};
    for (int slot = 0; slot <= 5; ++slot) {
        if (QGraphicsWidget* card = _cardControl->getCardView(slot))
            _overlays.append(card);
    }
    _overlays.append(_viewBar);
    _overlays.append(_volumeBar);

    connectOverlays();
    connect(this, &PlaybackViewControl::signal_playbackStarted, _playerControlBar,
            &PlayerControlBar::slot_playbackStarted);
    setButtons();

    // Clip bar and cards follow each other's selection through these connections;
    // slot_cardSelectionChanged() and slot_itemSelected() share a flag that stops the echo.
    connect(_clipBar, &MediaObjectBar::signal_itemSelected, this, &PlaybackViewControl::slot_itemSelected);
    connect(_clipBar, &MediaObjectBar::signal_selectedItemClicked, this,
            &PlaybackViewControl::slot_selectedItemClicked);
    connect(_cardControl, &CtxMainCardControl::signal_selectionChanged, this,
            &PlaybackViewControl::slot_cardSelectionChanged);
    connect(_cardControl, &CtxMainCardControl::signal_extrasButtonPressed, this,
            &PlaybackViewControl::slot_extrasButtonPressed);
    connect(_cardControl, &CtxMainCardControl::signal_visibilityChanged, this,
            &PlaybackViewControl::slot_visibilityChanged);
    connect(_relatedCtrl, &CtxRelatedContentCardCtrl::signal_clipClicked, this,
            &PlaybackViewControl::slot_relatedClipClicked);
    // Cards, related clips and toasts report their changes to one slot, so that in mask mode each
    // of them leads to a new mask.
    connect(_relatedCtrl, &CtxBaseCardControl::signal_visibilityChanged, this,
            &PlaybackViewControl::slot_visibilityChanged);
    connect(_toastCtrl, &ToastCtrl::signal_visibilityChanged, this, &PlaybackViewControl::slot_visibilityChanged);

    _scene->addItem(_infoDialog);
    if (QGraphicsWidget* related = _relatedCtrl->getCardWidget())
        _scene->addItem(related);
    for (int card : {CtxMainCardControl::CARD_MENU_INFO, CtxMainCardControl::CARD_RECOMMENDATION,
                     CtxMainCardControl::CARD_NOTIFICATION}) {
        if (QGraphicsWidget* view = _cardControl->getCardView(card))
            _scene->addItem(view);
    }
    if (_toastCtrl->getView())
        _scene->addItem(_toastCtrl->getView());
    // A card view is known here only as a QGraphicsWidget, so reaching its View side takes a
    // dynamic_cast, which yields null if there is no card or it is not a View.
    showWindow(dynamic_cast<View*>(_cardControl->getCardView(CtxMainCardControl::CARD_MENU_INFO)), false);
}

// Rebuilds the row from nothing, because what it holds depends on the streaming flag and the
// screen size; initView(), configurationUpdated() and resize() call it. The order of the add()
// calls is the order in which the bar receives the buttons.
void PlaybackViewControl::setButtons()
{
    _viewBar->reset();
    QList<ButtonBase*> buttons;
    auto add = [&](ButtonBase* button, void (PlaybackViewControl::*slot)(bool)) {
        connect(button, &ButtonBase::clicked, this, slot);
        buttons.append(button);
    };
    add(ViewBarButtonFactory::getButton(ButtonBase::ButtonVideoToTv, _viewBar),
        &PlaybackViewControl::slot_modeButtonClicked);
    // This button is optional: create() may return null, and then the row simply has one entry
    // fewer.
    if (ButtonBase* external = ExternalAppButton::create(_viewBar, &_externalAppUrl))
        add(external, &PlaybackViewControl::slot_launchAppButtonClicked);
    add(ViewBarButtonFactory::getButton(ButtonBase::ButtonProgramGuide, _viewBar),
        &PlaybackViewControl::slot_esgButtonClicked);
    // Search and recordings share one place in the row: search needs a streaming plugin whose
    // notifier was found by configurationUpdated().
    if (_streamingAvailable)
        add(ViewBarButtonFactory::getButton(ButtonBase::ButtonSearch, _viewBar),
            &PlaybackViewControl::slot_searchButtonClicked);
    else
        add(ViewBarButtonFactory::getButton(ButtonBase::ButtonRecordings, _viewBar),
            &PlaybackViewControl::slot_recordingsButtonClicked);
    add(ViewBarButtonFactory::getButton(ButtonBase::ButtonSettings, _viewBar),
        &PlaybackViewControl::slot_settingsButtonClicked);
    // Both limits must be met: a screen of 1024 x 600 gets the volume button, one of 1280 x 480
    // does not. The size of the screen counts, not the size given to resize().
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    if (screen.width() >= 1024 && screen.height() >= 600)
        add(ViewBarButtonFactory::getButton(ButtonBase::ButtonVolume, _viewBar),
            &PlaybackViewControl::slot_volumeButtonClicked);
    add(ViewBarButtonFactory::getButton(ButtonBase::ButtonWindowMode, _viewBar),
        &PlaybackViewControl::slot_windowButtonClicked);
    add(ViewBarButtonFactory::getButton(ButtonBase::ButtonExit, _viewBar),
        &PlaybackViewControl::slot_exitButtonClicked);
    _viewBar->setButtons(buttons);
}

void PlaybackViewControl::slot_handle_action(Action* action) { emit signal_handleAction(action); }
void PlaybackViewControl::slot_actionReceived(Action* action) { emit signal_handleAction(action); }

void PlaybackViewControl::slot_modeButtonClicked(bool)
{
    emitAction(Action::PLAY_LAST_CONTENT, QVariant(int(Action::CONTENT_BROADCAST)));
}

void PlaybackViewControl::slot_searchButtonClicked(bool)
{
    // Without a playlist group, as after clearContent(), the click is dropped.
    if (_playlistGroup)
        emitAction(Action::SHOW_SEARCH);
}

// Takes the playlist group out of the mixed groups; if there are several, the last one wins. The
// card control gets all groups before it is told which one is current.
void PlaybackViewControl::initContent(QList<MediaListGroup*>* groups)
{
    if (!groups)
        return;
    for (MediaListGroup* group : std::as_const(*groups)) {
        if (group && group->getType() == MediaObject::OBJECT_TYPE_PLAYLIST_GROUP)
            _playlistGroup = qobject_cast<PlaylistGroup*>(group);
    }
    _cardControl->initContent(groups);
    if (_playlistGroup) {
        _toastCtrl->setCurrentMediaListGroup(_playlistGroup);
        _cardControl->setCurrentMediaListGroup(_playlistGroup);
    }
}

// Stops the bar before its list is taken away. From here until the next initContent()
// currentList() and currentClip() return null, so callers that test their result do nothing.
void PlaybackViewControl::clearContent()
{
    _clipBar->stop();
    _playlistGroup = nullptr;
    _clipBar->addMediaList(nullptr);
    _cardControl->setCurrentMediaObject(nullptr, nullptr);
    _cardControl->setCurrentMediaListGroup(nullptr);
    _cardControl->clearContent();
}

// The group's current object is itself a list. A missing group, no current object and an object of
// another type all come back as null, so callers need a single test.
MediaList* PlaybackViewControl::currentList() const
{
    return _playlistGroup ? qobject_cast<MediaList*>(_playlistGroup->getCurrentObject()) : nullptr;
}

// Only a PlaylistObject has a current clip here; for any other list the result is null.
MediaObject* PlaybackViewControl::currentClip() const
{
    auto* playlist = qobject_cast<PlaylistObject*>(currentList());
    return playlist ? playlist->getCurrentObject() : nullptr;
}

void PlaybackViewControl::configurationUpdated(QList<AbstractPluginCfgObject*>* configurations)
{
    // Cleared first and set again only if a streaming notifier turns up, so a plugin that has gone
    // also takes the search button with it.
    _streamingAvailable = false;
    if (configurations) {
        for (AbstractPluginCfgObject* configuration : std::as_const(*configurations)) {
            if (!configuration)
                continue;
            const int type = configuration->getPluginType();
            if (type != AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST &&
                type != AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING)
                continue;
            const bool broadcast = type == AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST;
            if (broadcast) {
                connectScan(configuration);
            } else if (auto* streaming = qobject_cast<NtfStreaming*>(
                           configuration->getNotifier(AbstractNotifier::NOTIFIER_STREAMING))) {
                _relatedCtrl->setNotifier(streaming);
                _streamingNotifier = streaming;
                _streamingAvailable = true;
            }
            // Reached for both plugin types, also when a streaming plugin has no usable notifier.
            connectPlayerStatus(configuration, broadcast);
        }
    }
    _toastCtrl->configurationUpdated(configurations);
    _cardControl->configurationUpdated(configurations);
    // Has to follow the loop, since setButtons() reads the streaming flag found there.
    setButtons();
    buildMenuCards();
}

// Has the view work out its mask again and arms the timer for another look. The timer is single
// shot, but its timeout leads through slot_visibilityChanged() back to here, so in mask mode the
// check repeats about every 200 ms until stop() ends it. A call in between restarts the interval.
// Without mask mode or a FullScreenView nothing happens.
void PlaybackViewControl::refreshMask()
{
    if (!_maskMode || !_view)
        return;
    _view->slot_handleMask(_playing);
    _visibilityTimer.start();
}

void PlaybackViewControl::slot_visibilityChanged()
{
    _scene->update();
    refreshMask();
}

void PlaybackViewControl::slot_mouseIdleTimeout()
{
    hideBars();
    if (_playbackWidget)
        _playbackWidget->update();
}

// During playback the key swaps the two bottom bars: from the player bar to the clip bar, then
// back again. With neither visible the one used last returns, as remembered in _playerBarLast,
// which also decides what sideways swipes mean. Without playback there is only the clip bar to
// show or hide.
void PlaybackViewControl::toggleClipBar()
{
    if (_playing) {
        if (_playerControlBar->isVisible()) {
            hideViews();
            showWindow(_clipBar, true);
            _playerBarLast = false;
        } else if (_clipBar->isVisible()) {
            hideViews();
            showWindow(_playerControlBar, true);
            _playerBarLast = true;
        } else {
            hideViews();
            // The two bars have different pointer types, and the conditional operator needs a
            // common one, so one side is cast to View.
            showWindow(_playerBarLast ? static_cast<View*>(_playerControlBar) : _clipBar, true);
        }
    } else {
        // Has to be read before hideViews(), which would otherwise hide the bar and make the
        // answer false.
        const bool wasVisible = _clipBar->isVisible();
        hideViews();
        if (!wasVisible)
            showWindow(_clipBar, true);
    }
    refreshMask();
}

bool PlaybackViewControl::anyOverlayVisible() const
{
    for (QGraphicsObject* overlay : std::as_const(_overlays)) {
        if (overlay && overlay->isVisible())
            return true;
    }
    return _cardControl->isAnyCardVisible();
}

// The first call with something on screen only clears it; the menu card appears on a call that
// finds the picture free. The notification card makes way for it.
void PlaybackViewControl::toggleViewsAndCard()
{
    if (hideIfAnyOverlayVisible())
        return;
    _cardControl->hideCard(CtxMainCardControl::CARD_NOTIFICATION);
    _cardControl->showCard(CtxMainCardControl::CARD_MENU_INFO, -1);
    if (_view)
        _view->update();
    refreshMask();
}

// Offers the action to the bars and visible cards first, then acts on it here. Setting NO_ACTION
// changes the caller's own object and so marks the key as used up; MUTE and PAUSE keep their code,
// so the caller can still carry them out after the bar has been shown.
void PlaybackViewControl::handleAction(Action* action)
{
    if (!action)
        return;
    const bool own = action->getSender() == this;
    passToBars(action, !own);
    if (QGraphicsWidget* related = _relatedCtrl->getCardWidget(); related && related->isVisible())
        _relatedCtrl->handleAction(action);
    if (_cardControl->isAnyCardVisible())
        _cardControl->handleAction(action);
    // Actions sent by this object stop here; acting on them again would switch overlays in answer
    // to its own request.
    if (own)
        return;

    // Read only now, so a change that the bars or cards made to the action counts.
    switch (action->getAction()) {
    case Action::BACK:
        // With nothing over the picture the key leaves the playback: the
        // controller goes back to where it came from.
        if (anyOverlayVisible()) {
            hideViews();
            action->setAction(Action::NO_ACTION);
        }
        break;
    case Action::UP:
    case Action::SHOW_CHANNELBAR:
        toggleClipBar();
        // The focus is set 115 ms later from the event loop, after the toggle is done. With the
        // player bar as context object the call is dropped if the bar is destroyed in the
        // meantime.
        QTimer::singleShot(kPlayerBarFocusDelayMs, _playerControlBar,
                           &PlayerControlBar::slot_setInitialFocusedButton);
        action->setAction(Action::NO_ACTION);
        break;
    case Action::DOWN:
    case Action::SHOW_VIEWBAR:
        toggleViewBar();
        _viewBar->setInitialFocusedButton(ButtonBase::ButtonProgramGuide);
        break;
    case Action::VOLUME_UP:
        // A key has no pointer position to offer, unlike the right click in pointerReleased().
        showVolumeBar(QPoint(0, 0));
        _volumeBar->volumeUp();
        action->setAction(Action::NO_ACTION);
        break;
    case Action::VOLUME_DOWN:
        showVolumeBar(QPoint(0, 0));
        _volumeBar->volumeDown();
        action->setAction(Action::NO_ACTION);
        break;
    case Action::MUTE:
        showVolumeBar(QPoint(0, 0));
        _volumeBar->setMuteVolume(action->getParam().toBool());
        break;
    case Action::SHOW_PLAYERCONTROLBAR:
        if (!_playerControlBar->isVisible()) {
            hideViews();
            showWindow(_playerControlBar, true);
            _playerBarLast = true;
        }
        action->setAction(Action::NO_ACTION);
        break;
    case Action::ENTER:
        toggleViewsAndCard();
        action->setAction(Action::NO_ACTION);
        break;
    case Action::PAUSE:
        hideViews();
        showWindow(_playerControlBar, true);
        _playerBarLast = true;
        break;
    default:
        break;
    }
}

// Brings bar and menu card to the group's current clip before they are shown; without a list both
// stay as they are.
void PlaybackViewControl::syncClipBar()
{
    if (MediaList* list = currentList()) {
        _clipBar->addMediaList(list);
        _cardControl->setCurrentMediaObject(list, list->getCurrentObject());
    }
}

// Tap and hold changes the roles of the buttons: the left one then only hides the overlays and the
// right one opens the menu. Otherwise left opens or hides the menu and right shows the volume bar
// at the pointer.
void PlaybackViewControl::pointerReleased(Qt::MouseButton button, QPoint position)
{
    if (button == Qt::LeftButton) {
        if (_tapAndHold) {
            hideViews();
        } else {
            syncClipBar();
            toggleViewsAndCard();
        }
    } else if (button == Qt::RightButton) {
        if (_tapAndHold) {
            syncClipBar();
            toggleViewsAndCard();
        } else {
            showVolumeBar(position);
        }
    }
}

void PlaybackViewControl::slot_swipeEvent(SwipeGesture* gesture, QObject*)
{
    swipeTriggered(gesture);
}

void PlaybackViewControl::swipeTriggered(SwipeGesture* gesture)
{
    // A gesture is reported in several states; acting only on the finished one makes one swipe
    // count once.
    if (!gesture || gesture->state() != Qt::GestureFinished)
        return;
    const QString mode = ScreenGeometryUtils::getSwipeChannelsMode();
    const bool leftNext = mode == QLatin1String("LEFTNEXT");
    switch (gesture->getSwipeDirection()) {
    case SwipeGesture::SWIPE_UP:
        toggleClipBar();
        break;
    case SwipeGesture::SWIPE_DOWN:
        toggleViewBar();
        _viewBar->clearButtonFocuses();
        break;
    // After the player bar was last in use, sideways swipes wind the clip, otherwise they step
    // through the items. With LEFTNEXT a swipe to the left means fast forward or next and one to
    // the right rewind or previous; with RIGHTNEXT it is the other way round.
    case SwipeGesture::SWIPE_LEFT:
        if (_playerBarLast)
            emitAction(leftNext ? Action::FAST_FORWARD : Action::REWIND);
        else
            emitAction(leftNext ? Action::NEXT_CHANNEL : Action::PREV_CHANNEL);
        break;
    case SwipeGesture::SWIPE_RIGHT:
        if (_playerBarLast)
            emitAction(leftNext ? Action::REWIND : Action::FAST_FORWARD);
        else
            emitAction(mode == QLatin1String("RIGHTNEXT") ? Action::NEXT_CHANNEL : Action::PREV_CHANNEL);
        break;
    default:
        break;
    }
}

void PlaybackViewControl::slot_itemSelected(MediaList* list, MediaObject* object)
{
    if (!object)
        return;
    // This selection was caused by slot_cardSelectionChanged(), so the card already shows the
    // object and must not be set again.
    if (_skipNextSelection) {
        _skipNextSelection = false;
        return;
    }
    _cardControl->setCurrentMediaObject(list, object);
    _cardControl->showCard(CtxMainCardControl::CARD_MENU_INFO, -1);
}

// A selection made on a card moves the tile if the bar shows the same list; otherwise the bar
// changes to the card's list. The flag is raised before selectObject(), because the bar may report
// the new selection within that call.
void PlaybackViewControl::slot_cardSelectionChanged(MediaList* list, MediaObject* object)
{
    if (list && list == _clipBar->getCurrentList()) {
        _skipNextSelection = true;
        _clipBar->selectObject(list, object);
    } else {
        _clipBar->addMediaList(list);
    }
}

void PlaybackViewControl::slot_selectedItemClicked(MediaList*, MediaObject* object)
{
    if (!object)
        return;
    // Objects with this type bit are played only if they are lists with at least two entries:
    // sizes 0 and 1 end here, 2 goes on. Objects without the bit go straight to PLAY.
    if (object->getType() & 0x100) {
        auto* list = qobject_cast<MediaList*>(object);
        if (!list || list->getSize() < 2)
            return;
    }
    emitAction(Action::PLAY, QVariant(), object);
}

void PlaybackViewControl::slot_extrasButtonPressed(MediaList*, MediaObject* object)
{
    if (object)
        emitAction(Action::SHOW_EXTRAS, QVariant(), object);
}

void PlaybackViewControl::slot_relatedClipClicked(ClipObject* clip)
{
    if (clip)
        emitAction(Action::PLAY, QVariant(), clip);
}

void PlaybackViewControl::start(QGraphicsView* view, bool playing)
{
    _playing = playing;
    // Null for any other kind of view, in which case the steps that need _view are skipped and
    // refreshMask() does nothing.
    _view = qobject_cast<FullScreenView*>(view);
    if (_view)
        _mouseHider->setListenedObject(_view);
    _clipBar->start();
    // A start() without a stop() in between may find the backdrop still in the scene, and an item
    // must not be added to the same scene twice.
    if (_backdrop->scene() != _scene)
        _scene->addItem(_backdrop);
    _backdrop->setZValue(kBackdropZ);
    _active = true;
    _mouseHider->startLimits();
    MediaObject* clip = currentClip();
    if (playing) {
        _mouseHider->stop();
        if (clip) {
            _cardControl->setCurrentMediaObject(currentList(), clip);
            _cardControl->showCard(CtxMainCardControl::CARD_MENU_INFO, 0);
        }
        // In mask mode the backdrop leaves the scene during playback, so it cannot cover the
        // picture.
        if (_maskMode) {
            _scene->removeItem(_backdrop);
            refreshMask();
            _visibilityTimer.start();
        }
    } else {
        // Without playback the backdrop fills the screen and the bar offers the playlist, scrolled
        // to its playing entry. If no clip is current, a notification card says so.
        if (!clip) {
            _cardControl->showCard(CtxMainCardControl::CARD_NOTIFICATION, 0);
            _cardControl->notify(tr("videocatalog.noclip.header"), tr("videocatalog.noclip.title"),
                                 tr("videocatalog.noclip.text"), -1, false, false, true, QString(), QString());
        }
        refreshMask();
        _backdrop->setDefaultBackground();
        _backdrop->update();
        if (auto* playlist = qobject_cast<PlaylistObject*>(currentList())) {
            _clipBar->addMediaList(playlist);
            _clipBar->scrollToPlaying();
        }
    }
    if (_view) {
        _view->setScene(_scene);
        _view->update();
        _view->raise();
    }
    _infoDialog->show(tr("playback.mode.title"), _initialHideMs);
    if (_streamingNotifier)
        _streamingNotifier->updatePlaylists();
    _toastCtrl->start();
}

// The playback widget is released even if start() never ran, while the steps on scene and view are
// taken only once per start(), guarded by _active.
void PlaybackViewControl::stop()
{
    _mouseHider->stop();
    _mouseHider->stopLimits();
    if (_playbackWidget) {
        // A null slot drops all connections of this signal to this object and leaves other
        // receivers connected.
        disconnect(_playbackWidget, &PlaybackWidget::signal_mousePressEvent, this, nullptr);
        disconnect(_playbackWidget, &PlaybackWidget::signal_mouseReleaseEvent, this, nullptr);
        disconnect(_playbackWidget, &PlaybackWidget::signal_mouseMoveEvent, this, nullptr);
        disconnect(_playbackWidget, &PlaybackWidget::signal_wheelEvent, this, nullptr);
        _playbackWidget->removeEventFilter(_swipeRecognizer);
        _mouseHider->unsetListenedObject(_playbackWidget);
        _playbackWidget = nullptr;
    }
    if (_active) {
        _active = false;
        if (_view)
            _mouseHider->unsetListenedObject(_view);
        toggleViewsAndCard();
        if (_maskMode && _view) {
            _view->setMask(QRegion(0, 0, int(_backdrop->size().width()) - 1, int(_backdrop->size().height()) - 1));
            _view->clearMask();
        }
        // Comes after toggleViewsAndCard(), which can arm the timer again through refreshMask().
        _visibilityTimer.stop();
        if (_backdrop->scene() == _scene)
            _scene->removeItem(_backdrop);
    }
    _mouseHider->stop();
    _toastCtrl->stop();
}

// Switches from the idle picture to the running clip. The clip is taken from the playlist, not
// from the unnamed argument. The overlays are hidden first, because the menu card shown further
// down would otherwise vanish again.
void PlaybackViewControl::handlePlaybackStart(MediaObject*, int volume)
{
    _playing = true;
    _backdrop->clearBackGround();
    _backdrop->update();
    hideViews();
    _cardControl->hideCard(CtxMainCardControl::CARD_NOTIFICATION);
    if (MediaList* list = currentList()) {
        // The bar needs the list before an object in it can be marked as playing.
        _clipBar->addMediaList(list);
        if (auto* playlist = qobject_cast<PlaylistObject*>(list)) {
            MediaObject* clip = playlist->getCurrentObject();
            _clipBar->setPlayingObject(playlist, clip);
            _cardControl->setCurrentMediaObject(playlist, clip);
            _cardControl->showCard(CtxMainCardControl::CARD_MENU_INFO, 0);
        }
    }
    if (_maskMode) {
        if (_backdrop->scene() == _scene)
            _scene->removeItem(_backdrop);
        refreshMask();
        _visibilityTimer.start();
    }
    _volumeBar->setVolume(volume, true);
    refreshMask();
    if (_view) {
        // Above the main window the controller raised with the new video
        // widget, also where no window manager keeps it there.
        _view->raise();
        _view->activateWindow();
    }
}

void PlaybackViewControl::slot_playbackStarted(bool started)
{
    if (started) {
        _playing = true;
        refreshMask();
        _visibilityTimer.start();
        // The pointer is hidden only between start() and stop(); a report outside that time still
        // updates _playing and is passed on. Stopping before starting gives the hider a fresh
        // start.
        if (_active) {
            _mouseHider->stop();
            _mouseHider->start();
        }
    } else {
        _playing = false;
    }
    emit signal_playbackStarted(_playing);
}

// Fits scene, bars, cards and backdrop to a new size. The scene rectangle follows the size from
// the origin, so the bars, placed with the same size, stay at its edges.
void PlaybackViewControl::resize(QSize size)
{
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    _clipBar->updatePosition(size);
    _clipBar->setOrientation(BasicBar::BasicBar_Bottom);
    _viewBar->updatePosition(size);
    _viewBar->setOrientation(BasicBar::BasicBar_Top);
    _playerControlBar->updatePosition(size);
    _playerControlBar->setOrientation(BasicBar::BasicBar_Bottom);
    setButtons();
    _toastCtrl->initialize(!_maskMode);
    _cardControl->updatePositions();
    _backdrop->initializeLayout();
    _backdrop->updateLayout();
}
