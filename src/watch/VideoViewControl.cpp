/*
 * Routes pointer, wheel and swipe input, player reports and notices to the overlays, or to the
 * controller as actions through signal_handleAction. A derived view makes the overlays and the
 * scene first, then calls connectOverlays(), and ends with destroyOverlays(); most methods between
 * the two use the overlay pointers without a null check. Bars are shown and hidden through
 * showWindow(), which ends in overlayToggled() so that the derived view can bring its mask up to
 * date. What a release, a swipe or the media bar does is left to the derived view's virtual
 * methods.
 */
#include "VideoViewControl.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "BackGroundGraphicsWidget.h"
#include "ButtonBase.h"
#include "CtxMainCardControl.h"
#include "InformationDialogView.h"
#include "MediaObjectBar.h"
#include "MouseHider.h"
#include "MouseWheelFilter.h"
#include "NtfPlayerStatus.h"
#include "NtfScan.h"
#include "PlayerControlBar.h"
#include "Properties.h"
#include "SwipeGestureRecognizer.h"
#include "ThemeHandler.h"
#include "ToastCtrl.h"
#include "ViewBarButtonFactory.h"
#include "ViewBarView.h"
#include "VolumeBarView.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QUrl>

namespace {

// How long the window mode's notice stays.
const int kWindowHintMs = 8000;

} // namespace

// The overlay pointers stay null here. The toast control gets no parent and is deleted in
// destroyOverlays(); the three input helpers are handed this view and are not deleted there.
VideoViewControl::VideoViewControl(QObject* parent)
    : AbstractViewControl(parent)
    , _toastCtrl(new ToastCtrl())
    , _wheelFilter(new MouseWheelFilter(this))
    , _swipeRecognizer(new SwipeGestureRecognizer(this))
    , _mouseHider(new MouseHider(this))
{
    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("general.properties"));
    // Only the exact value 1 turns mask mode off, so with the fallback 0 it is on. The two
    // switches below work the other way round: they are off unless the value is exactly 1.
    _maskMode = theme->getInt("composite_rendering", 0) != 1;
    _tapAndHold = theme->getInt("use_tap_and_hold_trigger", 0) == 1;
    _showBarsWithCursor = theme->getInt("show_bars_with_cursor", 0) == 1;
}

// Frees no overlays: they and the scene go in destroyOverlays(), which the derived view has to
// call.
VideoViewControl::~VideoViewControl() = default;

// Input is cut off first, then the items leave the scene, then they are deleted, and the scene
// goes last. Every pointer is set to null, so a second call finds nothing left to delete.
void VideoViewControl::destroyOverlays()
{
    _mouseHider->stopLimits();
    if (_playbackWidget) {
        disconnect(_playbackWidget, nullptr, this, nullptr);
        _playbackWidget->removeEventFilter(_swipeRecognizer);
    }
    if (_backdrop)
        _backdrop->removeEventFilter(_swipeRecognizer);
    disconnect(_swipeRecognizer, nullptr, this, nullptr);
    // The scene deletes what it holds; the overlays are deleted here once.
    if (_scene) {
        // items() returns a list of its own, so removing from the scene inside the loop is fine.
        // Only top-level items are taken out, as children leave with their parent; an overlay left
        // in would be deleted again by the scene's destructor.
        for (QGraphicsItem* item : _scene->items()) {
            if (!item->parentItem())
                _scene->removeItem(item);
        }
    }
    delete _cardControl;
    _cardControl = nullptr;
    delete _toastCtrl;
    _toastCtrl = nullptr;
    delete _viewBar;
    _viewBar = nullptr;
    delete _volumeBar;
    _volumeBar = nullptr;
    delete _infoDialog;
    _infoDialog = nullptr;
    delete _playerControlBar;
    _playerControlBar = nullptr;
    delete _backdrop;
    _backdrop = nullptr;
    delete _scene;
    _scene = nullptr;
}

// Needs the backdrop, the cards, the volume bar and the player control bar to exist. The
// connections are not unique ones, so a second call on the same overlays would run each slot twice
// per signal.
void VideoViewControl::connectOverlays()
{
    _backdrop->setAcceptTouchEvents(true);
    _mouseHider->setListenedObject(_backdrop);
    _mouseHider->sendMessageOnLimits(_showBarsWithCursor, 10, 10);
    connect(_mouseHider, &MouseHider::signal_mouseIdleTimeout, this, &VideoViewControl::slot_mouseIdleTimeout);
    connect(_mouseHider, &MouseHider::signal_mouseInLimit, this, &VideoViewControl::slot_mouseInLimit);
    connect(_volumeBar, &VolumeBarView::signal_volumeChanged, this, &VideoViewControl::slot_volumeSliderChanged);
    connect(_volumeBar, &VolumeBarView::signal_mute, this, &VideoViewControl::slot_mute);
    connect(_volumeBar, &VolumeBarView::signal_handleAction, this, &AbstractViewControl::signal_handleAction);
    connect(_backdrop, &BackGroundGraphicsWidget::signal_mousePressEvent, this,
            &VideoViewControl::slot_mousePressSceneEvent);
    connect(_backdrop, &BackGroundGraphicsWidget::signal_mouseReleaseEvent, this,
            &VideoViewControl::slot_mouseReleaseSceneEvent);
    connect(_backdrop, &BackGroundGraphicsWidget::signal_mouseMoveEvent, this,
            &VideoViewControl::slot_mouseMoveSceneEvent);
    connect(_backdrop, &BackGroundGraphicsWidget::signal_wheelEvent, this, &VideoViewControl::slot_wheelEvent);
    connect(_cardControl, &CtxMainCardControl::signal_handleAction, this, &AbstractViewControl::signal_handleAction);
    connect(_cardControl, &CtxMainCardControl::signal_notificationResponse, this,
            &VideoViewControl::slot_notificationResponse);
    connect(_playerControlBar, &PlayerControlBar::signal_handleAction, this, &AbstractViewControl::signal_handleAction);
    // Wheel movement and touch swipes meet in the same slot, so a derived view handles both in one
    // place.
    connect(_wheelFilter, &MouseWheelFilter::signal_swipeTriggered, this, &VideoViewControl::slot_swipeEvent);
    connect(_swipeRecognizer, &SwipeGestureRecognizer::signal_swipeTriggered, this,
            &VideoViewControl::slot_swipeEvent);
    _backdrop->installEventFilter(_swipeRecognizer);
}

// Returns true only the first time a notifier is seen, which keeps repeated configuration updates
// from doubling its connections. The list holds guarded pointers: a deleted notifier's entry turns
// null, so a new one at the same address still counts as new. Callers check for null beforehand.
bool VideoViewControl::connectOnce(AbstractNotifier* notifier)
{
    for (const QPointer<AbstractNotifier>& known : std::as_const(_connectedNotifiers)) {
        if (known == notifier)
            return false;
    }
    _connectedNotifiers.append(notifier);
    return true;
}

void VideoViewControl::connectScan(AbstractPluginCfgObject* configuration)
{
    if (auto* scan = qobject_cast<NtfScan*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_SCAN));
        scan && connectOnce(scan))
        connect(scan, &NtfScan::signal_scanStatusUpdate, this, &VideoViewControl::slot_scanStatusUpdate);
}

// The player control bar must exist, as it receives the status signals directly. The first call
// for a notifier settles whether its pause state is connected; later calls with another pauseState
// return early.
void VideoViewControl::connectPlayerStatus(AbstractPluginCfgObject* configuration, bool pauseState)
{
    auto* player =
        qobject_cast<NtfPlayerStatus*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_PLAYER_STATUS));
    if (!player || !connectOnce(player))
        return;
    connect(player, &NtfPlayerStatus::signal_muteStatusChanged, this, &VideoViewControl::slot_mutedStatusChanged);
    connect(player, &NtfPlayerStatus::signal_playbackStarted, this, &VideoViewControl::slot_playbackStarted);
    if (pauseState)
        connect(player, &NtfPlayerStatus::signal_pauseStateChanged, _playerControlBar,
                &PlayerControlBar::slot_pauseStateChanged);
    connect(player, &NtfPlayerStatus::signal_playbackStatus, _playerControlBar,
            &PlayerControlBar::slot_updatePlayerControl);
}

// Progress reports and unsuccessful ends are ignored. A successful search that found 0 channels
// gets the failure text, while one that found 12 gets the plural text with 12 filled in.
void VideoViewControl::slot_scanStatusUpdate(bool isFinished, bool isSuccessful, quint32, quint32 channelCount,
                                             quint32, QStringList)
{
    if (!isFinished || !isSuccessful)
        return;
    const QString text = channelCount > 0 ? tr("channelsearch.foundchannels%n", "", int(channelCount))
                                          : tr("channelsearch.failed.info");
    // A search runs on the start screen: the result waits for the view.
    if (!_active) {
        _scanResult = text;
        return;
    }
    showScanResult(text);
}

// The text is taken by value because the caller may pass getScanResult(), a reference to the very
// string cleared on the next line; by reference the card would come up empty.
void VideoViewControl::showScanResult(QString text)
{
    _scanResult.clear();
    _cardControl->notify(tr("channelsearch.complete.card.title"), tr("channelsearch.complete"), text, 0,
                         false, false, false, QString(), QString());
    refreshMask();
}

// The code is an int so that the header does not need the Action enum; it is cast back here.
// Object and list are null for actions that concern no media.
void VideoViewControl::emitAction(int code, QVariant param, MediaObject* object, MediaObject* list)
{
    auto* action = new Action(this, Action::Actions(code), param);
    action->setMediaObject(object);
    action->setMediaList(list);
    emit signal_handleAction(action);
}

void VideoViewControl::setPlaybackWidget(PlaybackWidget* widget)
{
    if (!widget) {
        _playbackWidget = nullptr;
        return;
    }
    // A widget being replaced is let go completely, or its events would still reach this view.
    // Setting the same widget again skips this, and the unique connections below keep each signal
    // connected once.
    if (_playbackWidget && _playbackWidget != widget) {
        disconnect(_playbackWidget, nullptr, this, nullptr);
        _playbackWidget->removeEventFilter(_swipeRecognizer);
        _mouseHider->unsetListenedObject(_playbackWidget);
    }
    _playbackWidget = widget;
    connect(widget, &PlaybackWidget::signal_mousePressEvent, this, &VideoViewControl::slot_mousePressEvent,
            Qt::UniqueConnection);
    connect(widget, &PlaybackWidget::signal_mouseReleaseEvent, this, &VideoViewControl::slot_mouseReleaseEvent,
            Qt::UniqueConnection);
    connect(widget, &PlaybackWidget::signal_mouseMoveEvent, this, &VideoViewControl::slot_mouseMoveEvent,
            Qt::UniqueConnection);
    connect(widget, &PlaybackWidget::signal_wheelEvent, this, &VideoViewControl::slot_wheelEvent,
            Qt::UniqueConnection);
    connect(widget, &PlaybackWidget::signal_touchEvent, this, &VideoViewControl::slot_touchEvent,
            Qt::UniqueConnection);
    widget->installEventFilter(_swipeRecognizer);
    if (_view)
        _mouseHider->setListenedObject(_view);
    _mouseHider->setListenedObject(widget);
}

// Null is accepted and changes nothing. Otherwise the result is also true, so it does not tell
// whether the visibility changed.
bool VideoViewControl::showWindow(View* view, bool show)
{
    if (!view)
        return true;
    if (show)
        view->show();
    else
        view->hide();
    // Only a view without a QObject parent and without a parent item is added to the scene; a
    // child already belongs to its parent's scene, and adding it on its own would detach it.
    if (view->scene() != _scene && !view->parent() && !view->parentItem())
        _scene->addItem(view);
    overlayToggled();
    return true;
}

// A bar already on screen keeps its position. Otherwise the other overlays are hidden first, so
// the volume bar shows alone.
void VideoViewControl::showVolumeBar(QPoint position)
{
    if (_volumeBar->isVisible())
        return;
    hideViews();
    _volumeBar->setTapAndHoldPos(position);
    showWindow(_volumeBar, true);
}

void VideoViewControl::hideBars()
{
    showWindow(mediaBar(), false);
    showWindow(_playerControlBar, false);
    showWindow(_volumeBar, false);
    showWindow(_viewBar, false);
}

void VideoViewControl::hideViews()
{
    hideBars();
    _cardControl->hideCards();
    if (_view)
        _view->update();
}

// The result tells the caller whether something was closed, so one input can either close the
// overlays or do its usual work. One visible overlay is enough to hide them all.
bool VideoViewControl::hideIfAnyOverlayVisible()
{
    for (QGraphicsObject* overlay : std::as_const(_overlays)) {
        if (overlay && overlay->isVisible()) {
            hideViews();
            return true;
        }
    }
    return false;
}

// The view bar gets an action from any source, the other two only with fromElsewhere set. More
// than one visible bar can receive the same action.
void VideoViewControl::passToBars(Action* action, bool fromElsewhere)
{
    _mouseHider->reset();
    if (_viewBar->isVisible())
        _viewBar->handleAction(action);
    if (mediaBar()->isVisible() && fromElsewhere) {
        // The bar on screen keeps the navigation unless the user went into
        // the card's buttons: the scene's focus is there. A card only
        // remembering a focus it once had (it takes it back when shown) does
        // not count, and the bar gets its focus back.
        QGraphicsWidget* menuCard = _cardControl->getCardView(CtxMainCardControl::CARD_MENU_INFO);
        QGraphicsItem* focus = _scene->focusItem();
        // isAncestorOf() is false for the card itself, so only focus on an item inside the card
        // keeps the action from the media bar.
        if (!menuCard || !menuCard->isVisible() || !focus || !menuCard->isAncestorOf(focus)) {
            if (!mediaBar()->hasFocus())
                mediaBar()->setFocus(Qt::OtherFocusReason);
            mediaBar()->handleAction(action);
        }
    }
    if (_playerControlBar->isVisible() && fromElsewhere)
        _playerControlBar->handleAction(action);
}

void VideoViewControl::toggleViewBar()
{
    // Has to be read before hideViews(), which hides this bar too; read afterwards it would be
    // false and the bar could never be toggled off.
    const bool wasVisible = _viewBar->isVisible();
    hideViews();
    if (!wasVisible)
        showWindow(_viewBar, true);
}

void VideoViewControl::slot_mouseInLimit(bool atTop)
{
    if (atTop) {
        if (!_viewBar->isVisible()) {
            hideViews();
            showWindow(_viewBar, true);
        }
    } else if (!mediaBar()->isVisible() && !_playerControlBar->isVisible()) {
        // Reached only while both lower bars are hidden, so the toggle cannot close a bar when the
        // pointer touches the edge again.
        toggleMediaBar();
    }
}

// The position is in the coordinates of the item that got the event, while the widget's release
// below gives widget coordinates. Both are rounded to whole pixels, so 10.6 becomes 11.
void VideoViewControl::slot_mouseReleaseSceneEvent(QGraphicsSceneMouseEvent* event)
{
    if (event)
        pointerReleased(event->button(), event->pos().toPoint());
}

void VideoViewControl::slot_mouseReleaseEvent(QMouseEvent* event)
{
    if (event)
        pointerReleased(event->button(), event->position().toPoint());
}

void VideoViewControl::slot_wheelEvent(QWheelEvent* event, QObject* target)
{
    _wheelFilter->filterMouseWheelEvent(event, target);
}

void VideoViewControl::slot_touchEvent(QTouchEvent* event, QObject* target)
{
    _wheelFilter->registerTouchEvent(event, target);
}

// The bar is set to the new value right away instead of waiting for a report from the player.
void VideoViewControl::slot_volumeSliderChanged(int volume)
{
    emitAction(Action::SET_VOLUME, QVariant(volume));
    _volumeBar->setVolume(volume, false);
}

// The argument is ignored and the action carries no state. The bar changes only when the player
// reports back through slot_mutedStatusChanged().
void VideoViewControl::slot_mute(bool)
{
    emitAction(Action::MUTE);
}

void VideoViewControl::slot_mutedStatusChanged(bool muted)
{
    _volumeBar->setMuteVolume(muted);
}

void VideoViewControl::slot_launchAppButtonClicked(bool)
{
    emitAction(Action::OPEN_URL, QVariant(QUrl::fromLocalFile(_externalAppUrl)));
}

void VideoViewControl::slot_esgButtonClicked(bool) { emitAction(Action::SHOW_ESG); }
void VideoViewControl::slot_recordingsButtonClicked(bool) { emitAction(Action::SHOW_RECORDINGS); }
void VideoViewControl::slot_settingsButtonClicked(bool) { emitAction(Action::SHOW_SETTINGS); }
void VideoViewControl::slot_windowButtonClicked(bool) { emitAction(Action::SET_WINDOWED); }
void VideoViewControl::slot_exitButtonClicked(bool) { emitAction(Action::CLOSE_ORVIK); }

void VideoViewControl::slot_volumeButtonClicked(bool)
{
    if (_volumeBar->isVisible())
        showWindow(_volumeBar, false);
    else
        showVolumeBar(QPoint(0, 0));
}

// Null is allowed and ends the update notices. The old connection is dropped first, so setting the
// same notifier twice still leaves one. A state reached earlier is not announced; the next change
// is.
void VideoViewControl::setUpdateNotifier(NtfUpdate* notifier)
{
    if (_updateNotifier)
        disconnect(_updateNotifier, nullptr, this, nullptr);
    _updateNotifier = notifier;
    if (_updateNotifier)
        connect(_updateNotifier, &NtfUpdate::signal_stateChanged, this, &VideoViewControl::slot_updateStateChanged);
}

// A change that arrives while the view is inactive shows no card and, unlike a search result, is
// not kept for later.
void VideoViewControl::slot_updateStateChanged()
{
    if (!_active || !_updateNotifier)
        return;
    switch (_updateNotifier->currentState()) {
    case NtfUpdate::UPDATE_AVAILABLE:
        _cardControl->notify(tr("update.title"), tr("update.available"), tr("update.info.available"),
                             -1, true, true, false, QString(), tr("update.action.download"));
        break;
    case NtfUpdate::UPDATE_READY:
        _cardControl->notify(tr("update.title"), tr("update.ready"), tr("update.info.updateok"), -1,
                             true, true, false, QString(), tr("update.action.install"));
        break;
    case NtfUpdate::UPDATE_DOWNLOAD_FAILED:
        _cardControl->notify(tr("update.title"), tr("update.error"),
                             tr("update.info.downloadfailure"), 0, false, false, true, QString(), QString());
        break;
    default:
        break;
    }
}

// The card goes whatever the answer. The state is read anew, so accepting acts on the update's
// state at that moment: a download if one is available, the installer if it is ready, otherwise
// nothing.
void VideoViewControl::slot_notificationResponse(bool accepted)
{
    _cardControl->hideCard(CtxMainCardControl::CARD_NOTIFICATION);
    if (!accepted || !_updateNotifier)
        return;
    const int state = _updateNotifier->currentState();
    if (state == NtfUpdate::UPDATE_AVAILABLE)
        _updateNotifier->downloadAvailableUpdate();
    else if (state == NtfUpdate::UPDATE_READY)
        _updateNotifier->launchInstaller();
}

void VideoViewControl::screenModeChanged(bool windowed)
{
    if (!windowed)
        return;
    _cardControl->notify(tr("windowmode.title"), QString(), tr("windowmode.fullscreen.hint"), kWindowHintMs, false,
                         false, false, QString(), QString());
    // In mask mode the overlay window covers only what the mask lets through, so the mask has to
    // be renewed for the new card to show.
    refreshMask();
}

void VideoViewControl::retranslate()
{
    // The bars' buttons and the menu card (also while shown); notices are
    // made in the language of their day.
    ViewBarButtonFactory::retranslate(_viewBar);
    _playerControlBar->retranslate();
    _cardControl->retranslate();
}
