/*
 * Passes content, button presses and notifier signals of one view on to four card controllers, and
 * sends their answers back out as signals. initialize() fills the slot table _cards; showing,
 * hiding and visiting cards goes through that table, so before it those calls find no controller.
 * configurationUpdated() supplies the notifiers and feature flags that the button handlers test
 * later. A handled press ends in an Action sent by emitAction(), in a signal to the view, or in
 * cards being filled, shown or hidden. Errors and reminders end on the notification card.
 */
#include "CtxMainCardControl.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "ButtonBase.h"
#include "CtxMenuInfoCardCtrl.h"
#include "CtxNotificationCardControl.h"
#include "CtxRecommendationCardCtrl.h"
#include "CtxRelatedContentCardCtrl.h"
#include "FFServices.h"
#include "Logging.h"
#include "NtfBroadcastStatistics.h"
#include "NtfRecorder.h"
#include "NtfReminder.h"
#include "ReminderNotice.h"
#include "NtfSocialMediaStatus.h"
#include "NtfStreaming.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"
#include "ViewBarButtonFactory.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QTextDocument>
#include <QTimer>

namespace {

const char* const kSource = "src/cards/CtxMainCardControl";
// One minute, handed to the notification controller as the auto-hide time of a reminder.
const int kReminderTimeoutMs = 60000;

} // namespace

// The hub has no QObject parent, so whoever makes it has to delete it.
CtxMainCardControl::CtxMainCardControl()
    : QObject(nullptr)
    , _relatedContentCtrl(new CtxRelatedContentCardCtrl())
    , _menuInfoCtrl(new CtxMenuInfoCardCtrl())
    , _notificationCtrl(new CtxNotificationCardControl())
    , _recommendationCtrl(new CtxRecommendationCardCtrl())
{
}

// The controllers are made without a parent, so Qt does not delete them along with the hub; each
// one has to be deleted here.
CtxMainCardControl::~CtxMainCardControl()
{
    delete _relatedContentCtrl;
    delete _menuInfoCtrl;
    delete _notificationCtrl;
    delete _recommendationCtrl;
}

void CtxMainCardControl::initialize(bool enableAnimations)
{
    // A second run would make every connection again, and each slot would then run twice for one
    // signal.
    if (_initialized)
        return;
    _relatedContentCtrl->initialize();
    _menuInfoCtrl->initialize();
    _notificationCtrl->initialize();
    _recommendationCtrl->initialize();
    _cards.insert(CARD_NOTIFICATION, _notificationCtrl);
    _cards.insert(CARD_MENU_INFO, _menuInfoCtrl);
    _cards.insert(CARD_RELATED_CONTENT, _relatedContentCtrl);
    _cards.insert(CARD_RECOMMENDATION, _recommendationCtrl);
    // Has to follow the controllers' own initialize() calls, because a controller that has no card
    // widget yet is passed over.
    applyStackingOrder();
    if (enableAnimations) {
        _relatedContentCtrl->enableAnimations(true);
        _menuInfoCtrl->enableAnimations(true);
        _notificationCtrl->enableAnimations(true);
        _recommendationCtrl->enableAnimations(true);
    }
    connect(_menuInfoCtrl, &CtxMenuInfoCardCtrl::signal_selectionChanged, this,
            &CtxMainCardControl::slot_selectionChanged);
    connect(_notificationCtrl, &CtxNotificationCardControl::signal_notificationResponse, this,
            &CtxMainCardControl::slot_notificationResponse);
    // The casts give the braced list a single element type; with four different pointer types the
    // loop would not compile.
    for (CtxBaseCardControl* controller : {static_cast<CtxBaseCardControl*>(_menuInfoCtrl),
                                           static_cast<CtxBaseCardControl*>(_notificationCtrl),
                                           static_cast<CtxBaseCardControl*>(_relatedContentCtrl),
                                           static_cast<CtxBaseCardControl*>(_recommendationCtrl)})
        connect(controller, &CtxBaseCardControl::signal_visibilityChanged, this,
                &CtxMainCardControl::slot_visibilityChanged);
    // A message from the recommendation controller ends up on the notification card, by way of
    // slot_notify().
    connect(_recommendationCtrl, &CtxRecommendationCardCtrl::signal_recommendationMessageReceived, this,
            &CtxMainCardControl::slot_notify);
    _initialized = true;
}

QList<CtxBaseCardControl*> CtxMainCardControl::controllersInOrder() const
{
    QList<CtxBaseCardControl*> controllers;
    // A QHash keeps no order, so the loop counts through the slot numbers 1 to 4 instead. A slot
    // without a controller is left out, which makes the list empty before initialize().
    for (int card = CARD_NOTIFICATION; card <= CARD_MENU_INFO; ++card) {
        if (CtxBaseCardControl* controller = _cards.value(card))
            controllers.append(controller);
    }
    return controllers;
}

// The menu card lowest, the notification on top.
void CtxMainCardControl::applyStackingOrder()
{
    QGraphicsWidget* menu = _menuInfoCtrl->getCardWidget();
    if (!menu)
        return;
    // The other cards are placed relative to the menu card: with the menu at 5, related content
    // gets 6, recommendation 7 and notification 8. The menu's own value is not changed here, so
    // calling this again does not make the numbers climb.
    const qreal z = menu->zValue();
    const std::pair<CtxBaseCardControl*, qreal> above[] = {
        {_relatedContentCtrl, z + 1}, {_recommendationCtrl, z + 2}, {_notificationCtrl, z + 3}};
    for (const auto& entry : above) {
        if (QGraphicsWidget* card = entry.first->getCardWidget())
            card->setZValue(entry.second);
    }
}

// Only records the notifier; the caller makes the connection when the answer is true. Callers test
// for null first.
bool CtxMainCardControl::connectOnce(AbstractNotifier* notifier)
{
    // An entry whose notifier was deleted compares as null and so matches no live notifier. Such
    // entries stay in the list.
    for (const QPointer<AbstractNotifier>& connected : std::as_const(_connectedNotifiers)) {
        if (connected == notifier)
            return false;
    }
    _connectedNotifiers.append(notifier);
    return true;
}

void CtxMainCardControl::configurationUpdated(QList<AbstractPluginCfgObject*>* configurations)
{
    if (!configurations)
        return;
    // The results are gathered in locals and stored after the loop, so a plug-in that is gone from
    // the new list loses its flag. A list with just a streaming configuration leaves streaming
    // true and the other three false. A null list has already returned and leaves the old flags
    // standing.
    bool broadcast = false;
    bool streaming = false;
    bool socialMedia = false;
    bool recorder = false;
    for (AbstractPluginCfgObject* configuration : std::as_const(*configurations)) {
        if (!configuration)
            continue;
        switch (configuration->getPluginType()) {
        case AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST: {
            auto* statistics = qobject_cast<NtfBroadcastStatistics*>(
                configuration->getNotifier(AbstractNotifier::NOTIFIER_BROADCAST_STATISTICS));
            // This method runs again whenever the configurations change; without connectOnce()
            // each run would add a connection and one update would arrive several times.
            if (statistics && connectOnce(statistics))
                connect(statistics, &NtfBroadcastStatistics::signal_statisticsUpdate, this,
                        &CtxMainCardControl::slot_statisticsUpdate);
            auto* recorderNotifier =
                qobject_cast<NtfRecorder*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_RECORDER));
            if (recorderNotifier) {
                if (connectOnce(recorderNotifier))
                    connect(recorderNotifier, &NtfRecorder::signal_error, this, &CtxMainCardControl::slot_recorderError);
                // Stored even if the notifier was connected before, so the last recorder in the
                // list is the one kept. The button handlers test this pointer and not the flag; it
                // turns null by itself when the notifier is deleted.
                _recorderNotifier = recorderNotifier;
                recorder = true;
            }
            // Broadcast, streaming and social media count as available once their configuration is
            // in the list, with or without a notifier. The recorder flag alone needs its notifier.
            broadcast = true;
            break;
        }
        case AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING:
            // The controller gets the notifier itself, on every update; the hub makes no
            // connection to it.
            if (auto* notifier =
                    qobject_cast<NtfStreaming*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_STREAMING)))
                _relatedContentCtrl->setNotifier(notifier);
            streaming = true;
            break;
        case AbstractPluginCfgObject::PLUGIN_TYPE_SOCIAL_MEDIA:
            if (auto* notifier = qobject_cast<NtfSocialMediaStatus*>(
                    configuration->getNotifier(AbstractNotifier::NOTIFIER_SOCIAL_MEDIA_STATUS)))
                _recommendationCtrl->setNotifier(notifier);
            socialMedia = true;
            break;
        case AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION: {
            auto* reminders =
                qobject_cast<NtfReminder*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_REMINDER));
            // Reminders have no feature flag; the connection is all that is taken from this
            // configuration.
            if (reminders && connectOnce(reminders))
                connect(reminders, &NtfReminder::signal_reminderEvent, this, &CtxMainCardControl::slot_reminderEvent);
            break;
        }
        default:
            break;
        }
    }
    _broadcastAvailable = broadcast;
    _streamingAvailable = streaming;
    _socialMediaAvailable = socialMedia;
    _recorderAvailable = recorder;
}

void CtxMainCardControl::initContent(QList<MediaListGroup*>* groups)
{
    if (!groups)
        return;
    for (MediaListGroup* group : std::as_const(*groups)) {
        if (!group)
            continue;
        // The type number picks the branch and the cast checks the class; a group where the two
        // disagree is skipped. If several groups fit, the last one is kept.
        if (group->getType() == MediaObject::OBJECT_TYPE_SERVICE_GROUP) {
            if (auto* services = qobject_cast<FFServices*>(group))
                _servicesGroup = services;
        } else if (group->getType() == MediaObject::OBJECT_TYPE_PLAYLIST_GROUP) {
            if (auto* playlists = qobject_cast<PlaylistGroup*>(group))
                _playlistGroup = playlists;
        }
    }
}

void CtxMainCardControl::clearContent()
{
    // The stored pair is cleared as well, or a later retranslate() would put the old list and
    // object back on the menu card.
    _servicesGroup = nullptr;
    _playlistGroup = nullptr;
    _currentList = nullptr;
    _currentObject = nullptr;
    _recommendationCtrl->setContent(nullptr, nullptr);
    _menuInfoCtrl->setCurrentMediaObject(nullptr, nullptr);
}

void CtxMainCardControl::setCurrentMediaListGroup(MediaListGroup* group)
{
    // A null group is ignored, so the menu card keeps the group it had.
    if (group && _initialized)
        _menuInfoCtrl->setMediaListGroup(group);
}

void CtxMainCardControl::setCurrentMediaObject(MediaList* list, MediaObject* object)
{
    // Stored even before initialize(), but initialize() does not hand the pair on: until then only
    // a later retranslate() or a new call brings it to the menu card.
    _currentList = list;
    _currentObject = object;
    if (_initialized)
        _menuInfoCtrl->setCurrentMediaObject(list, object);
}

void CtxMainCardControl::retranslate()
{
    if (!_initialized)
        return;
    ViewBarButtonFactory::retranslate(getCardView(CARD_MENU_INFO));
    // Passes the unchanged pair in again so that the texts are written anew. If the list or object
    // has been deleted meanwhile, its pointer is null here.
    _menuInfoCtrl->setCurrentMediaObject(_currentList, _currentObject);
}

void CtxMainCardControl::setFrontCard(CtxAbstractServiceCard* card, bool swipe)
{
    if (_initialized)
        _menuInfoCtrl->setFrontCard(card, swipe);
}

void CtxMainCardControl::setBackCard(CtxAbstractServiceCard* card, bool swipe)
{
    if (_initialized)
        _menuInfoCtrl->setBackCard(card, swipe);
}

void CtxMainCardControl::setVerticalScrollDirection(bool vertical)
{
    _menuInfoCtrl->setVerticalScrollDirection(vertical);
}

void CtxMainCardControl::showCard(CardWidgets card, int autohideMs)
{
    if (CtxBaseCardControl* controller = _cards.value(card))
        controller->showCard(autohideMs);
    // Sent even when the slot has no controller, and on top of the one slot_visibilityChanged()
    // sends when a controller reports a change. A receiver can therefore get it more than once for
    // one call.
    emit signal_cardVisibilityStateChanged();
}

void CtxMainCardControl::hideCard(CardWidgets card)
{
    if (CtxBaseCardControl* controller = _cards.value(card))
        controller->hideCard();
}

void CtxMainCardControl::hideCards()
{
    for (CtxBaseCardControl* controller : controllersInOrder())
        controller->hideCard();
    emit signal_cardVisibilityStateChanged();
}

// Only hides the others: the named card is not brought up if it is hidden, and no signal is sent
// from here.
void CtxMainCardControl::hideAllExcept(CardWidgets card)
{
    for (int slot = CARD_NOTIFICATION; slot <= CARD_MENU_INFO; ++slot) {
        CtxBaseCardControl* controller = _cards.value(slot);
        if (controller && slot != card)
            controller->hideCard();
    }
}

void CtxMainCardControl::notify(QString header, QString subheader, QString text, int autohideMs, bool showCancel,
                                bool showOk, bool showIcon, QString cancelText, QString okText)
{
    _notificationCtrl->showCard(autohideMs);
    _notificationCtrl->notify(header, subheader, text, autohideMs, showCancel, showOk, showIcon, cancelText, okText);
}

Action* CtxMainCardControl::handleAction(Action* action)
{
    if (!action)
        return action;
    for (CtxBaseCardControl* controller : controllersInOrder()) {
        QGraphicsWidget* card = controller->getCardWidget();
        // Visibility is read when each controller's turn comes, so a card that an earlier
        // controller has just hidden or shown counts in its new state.
        if (card && card->isVisible())
            controller->handleAction(action);
    }
    return action;
}

bool CtxMainCardControl::isAnyCardVisible()
{
    for (CtxBaseCardControl* controller : controllersInOrder()) {
        QGraphicsWidget* card = controller->getCardWidget();
        if (card && card->isVisible())
            return true;
    }
    return false;
}

// Asks the controllers for their own state, where isAnyCardVisible() asks the card widgets, so the
// two answers need not agree.
bool CtxMainCardControl::getVisibilityState()
{
    for (CtxBaseCardControl* controller : controllersInOrder()) {
        if (controller->getVisibilityState())
            return true;
    }
    return false;
}

QGraphicsWidget* CtxMainCardControl::getCardView(int card)
{
    // value() gives null for an unknown number, so slot 0 or 5 is answered with null and not with
    // an error.
    CtxBaseCardControl* controller = _cards.value(card);
    return controller ? controller->getCardWidget() : nullptr;
}

void CtxMainCardControl::updatePositions()
{
    for (CtxBaseCardControl* controller : controllersInOrder())
        controller->setDefaultSizeAndPosition();
}

void CtxMainCardControl::setCardPosition(double x, double y)
{
    for (CtxBaseCardControl* controller : controllersInOrder())
        controller->setCardPosition(x, y);
}

void CtxMainCardControl::setBackgroundColor(QColor colour)
{
    // The qualified name calls the base class version directly, even where a controller class has
    // a setBackgroundColor() of its own.
    for (CtxBaseCardControl* controller : controllersInOrder())
        controller->CtxBaseCardControl::setBackgroundColor(colour);
}

void CtxMainCardControl::setCardBackgroundColor(CardWidgets card, QColor colour)
{
    if (CtxBaseCardControl* controller = _cards.value(card))
        controller->CtxBaseCardControl::setBackgroundColor(colour);
}

void CtxMainCardControl::emitAction(int code, MediaList* list, MediaObject* object)
{
    // With the hub as parent, an action that no receiver deletes is still freed together with the
    // hub. List and object are set before the signal, because a directly connected receiver reads
    // the action during the emit.
    auto* action = new Action(this, Action::Actions(code), QVariant());
    action->setMediaObject(object);
    action->setMediaList(list);
    emit signal_handleAction(action);
}

void CtxMainCardControl::slot_buttonClicked(ButtonBase* button, MediaList* list, MediaObject* object)
{
    // Comes before the null test, so a press without a button also restarts the menu card's time.
    // The recommend branch stops the timer again afterwards.
    _menuInfoCtrl->restartTimer();
    if (!button)
        return;
    switch (button->buttonType) {
    case ButtonBase::ButtonExtras:
        if (list && object)
            emit signal_extrasButtonPressed(list, object);
        break;
    case ButtonBase::ButtonFavoriteAdd: {
        // The button area toggled the mark; an object of the favourites has
        // just left that list, so its card goes.
        auto* playlist = qobject_cast<PlaylistObject*>(list);
        // A null list or one of another class gives a null cast, and then the cards stay up, as
        // they do for playlists with another role.
        if (playlist && playlist->getType() == MediaObject::OBJECT_TYPE_PLAYLIST
            && playlist->role == PlaylistObject::ROLE_FAVORITES)
            hideCards();
        break;
    }
    case ButtonBase::ButtonRecommend:
        recommendButtonPressed(button, list, object);
        break;
    case ButtonBase::ButtonRecordStart:
        recordButtonPressed(button, list, object);
        break;
    // Both buttons send STOP_RECORD, and the action holds nothing that tells them apart.
    case ButtonBase::ButtonRecordStop:
    case ButtonBase::ButtonSchedulingRemove:
        if (_recorderNotifier && list && object) {
            hideCards();
            emitAction(Action::STOP_RECORD, list, object);
        }
        break;
    case ButtonBase::ButtonRecordRemove:
        // The same action as for stopping, but only for an object that isRecording(); for others
        // the press does nothing and the cards stay.
        if (_recorderNotifier && list && object && object->isRecording()) {
            hideCards();
            emitAction(Action::STOP_RECORD, list, object);
        }
        break;
    case ButtonBase::ButtonRecordPlay:
        // Playing needs no recorder notifier, unlike stopping and removing.
        if (list && object && object->isRecording()) {
            hideCards();
            emitAction(Action::PLAY, list, object);
        }
        break;
    default:
        break;
    }
}

void CtxMainCardControl::recordButtonPressed(ButtonBase*, MediaList* list, MediaObject* object)
{
    // Without broadcast the press is only logged, and the menu card is not refreshed. A missing
    // recorder is logged too, but the refresh at the end still runs.
    if (!_broadcastAvailable) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "bcast not available!");
        return;
    }
    // With a recorder present this one button works both ways: an object whose isRecorded() is
    // true sends STOP_RECORD, any other sends RECORD.
    if (!_recorderNotifier) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "btfRecorder not available!");
    } else if (list && object) {
        // The cards stay: the menu card shows the new recording state.
        emitAction(object->isRecorded() ? Action::STOP_RECORD : Action::RECORD, list, object);
    } else {
        notify(tr("recording.timer.setting.failed.heading"), QString(),
               tr("recording.timer.setting.failed.no.program"), 0, false, false, false, QString(), QString());
    }
    // Follows the emit, so a directly connected receiver has already acted by the time the card is
    // refreshed.
    _menuInfoCtrl->updateCardContents();
}

void CtxMainCardControl::recommendButtonPressed(ButtonBase*, MediaList* list, MediaObject* object)
{
    // The flag is false until configurationUpdated() has seen a social media configuration, so an
    // earlier press gets this message and no recommendation card.
    if (!_socialMediaAvailable) {
        notify(tr("feature.info.title.notavailable"), tr("feature.info.heading.notavailable"),
               tr("feature.info.text.notavailable"), 0, false, false, false, QString(), QString());
        return;
    }
    // The order depends on the menu card's present z value, so it is worked out again before
    // another card comes up over it.
    applyStackingOrder();
    _recommendationCtrl->setContent(list, object);
    _recommendationCtrl->showRecommendCard();
    // Undoes the restart made in slot_buttonClicked(), so that the menu card does not time out
    // beneath the recommendation card. It has to come after that restart.
    _menuInfoCtrl->stopTimer();
}

void CtxMainCardControl::slot_recommendersButtonClicked(MediaList* list, MediaObject* object)
{
    // Restart and stop are both in this method; the stop at the end is the one that holds.
    _menuInfoCtrl->restartTimer();
    applyStackingOrder();
    _recommendationCtrl->setContent(list, object);
    _recommendationCtrl->showRecommendersCard();
    _menuInfoCtrl->stopTimer();
}

void CtxMainCardControl::slot_notify(QString header, QString subheader, QString text)
{
    notify(header, subheader, text, 0, false, false, false, QString(), QString());
}

void CtxMainCardControl::slot_statisticsUpdate(quint32, quint32, bool isSignalLocked, quint32 signalQuality,
                                               quint32 batteryLevel)
{
    // The order changes on the way out: quality and battery level go first and the lock state
    // last. Frequency and bandwidth are dropped.
    emit signal_updateIndicators(int(signalQuality), int(batteryLevel), isSignalLocked);
}

bool CtxMainCardControl::isOnScreen()
{
    for (CtxBaseCardControl* controller : controllersInOrder()) {
        QGraphicsWidget* card = controller->getCardWidget();
        // A card that has not been added to a scene yet says nothing about the screen and is
        // passed over.
        QGraphicsScene* scene = card ? card->scene() : nullptr;
        if (!scene)
            continue;
        for (QGraphicsView* view : scene->views()) {
            // A widget inside a hidden parent does not count as visible, so a view on a hidden
            // page is not taken for the one on screen. One visible view of the scene is enough.
            if (view->isVisible())
                return true;
        }
    }
    return false;
}

// Every view's hub hears the one recorder notifier. A hub with a card up
// shows the error over it; otherwise the hub of the view on screen does, so
// that a failed recording is never left unsaid and is said once.
void CtxMainCardControl::slot_recorderError(QString heading, QString subheading, QString text)
{
    if (!isAnyCardVisible() && !isOnScreen())
        return;
    // The recording state on the menu card may no longer hold after an error, so it is refreshed
    // before the message is shown.
    _menuInfoCtrl->updateCardContents();
    notify(heading, subheading, text, 0, false, false, true, QString(), QString());
}

// Unlike slot_recorderError(), this does not ask whether the hub's view is on screen: every
// connected hub passes the reminder to its notification controller.
void CtxMainCardControl::slot_reminderEvent(MediaObject* object)
{
    if (!object)
        return;
    // The title is broadcast text: the message shows it as it is, never as markup.
    _notificationCtrl->notify(ReminderNotice::heading(), object->getTitle(),
                              Qt::convertFromPlainText(ReminderNotice::firedText(object), Qt::WhiteSpaceNormal),
                              kReminderTimeoutMs, false, false, false, QString(), QString());
}

void CtxMainCardControl::slot_selectionChanged(MediaList* list, MediaObject* object)
{
    emit signal_selectionChanged(list, object);
}

void CtxMainCardControl::slot_notificationResponse(bool response)
{
    emit signal_notificationResponse(response);
}

// One change gives two signals. The first is sent from here alone, the second also by showCard()
// and hideCards().
void CtxMainCardControl::slot_visibilityChanged()
{
    emit signal_visibilityChanged();
    emit signal_cardVisibilityStateChanged();
}
