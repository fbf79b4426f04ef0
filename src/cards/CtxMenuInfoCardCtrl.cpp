/*
 * Keeps two faces on the same list and object and turns each input into a move. A swipe or a flip
 * request becomes a trigger, handleMove() looks it up in the move matrix and finds the target, and
 * changeNewCard() fills both faces, pairs the sides and starts the animation. initialize() has to
 * come before showing or moving, because it makes the spare and invisible faces that
 * setCardSides() pairs with the shown one. Replaced faces wait in a retired list until hideCard()
 * disposes of them.
 */
#include "CtxMenuInfoCardCtrl.h"

#include "Action.h"
#include "CtxInvisibleCard.h"
#include "CtxMediaCard.h"
#include "MediaListGroup.h"
#include "SwipeGesture.h"
#include "SwipeGestureRecognizer.h"

#include <QMutexLocker>
#include <QSet>
#include <QTimer>

namespace {

using Item = CtxMenuInfoCardCtrl::MoveMatrixItem;

// Horizontal (the default): vertical swipes step through objects, horizontal
// ones through lists. Vertical: the other way round. Either way the card
// scrolls the way the finger moved.
const Item kHorizontal[] = {
    {CtxMenuInfoCardCtrl::MOVE_NEXT_OBJECT, DIRECTION_UP, CtxContextCard::ANIMATION_SCROLL},
    {CtxMenuInfoCardCtrl::MOVE_PREVIOUS_OBJECT, DIRECTION_DOWN, CtxContextCard::ANIMATION_SCROLL},
    {CtxMenuInfoCardCtrl::MOVE_NEXT_LIST, DIRECTION_LEFT, CtxContextCard::ANIMATION_SCROLL},
    {CtxMenuInfoCardCtrl::MOVE_PREVIOUS_LIST, DIRECTION_RIGHT, CtxContextCard::ANIMATION_SCROLL},
    {CtxMenuInfoCardCtrl::MOVE_FLIP, DIRECTION_LEFT, CtxContextCard::ANIMATION_FLIP},
};
// The row order is the trigger order: trigger n reads row n - 1. A left swipe is trigger 3 and
// reads row 2, which is MOVE_NEXT_OBJECT here and MOVE_NEXT_LIST in the horizontal table.
// Directions are the same in both tables; only the moves trade places.
const Item kVertical[] = {
    {CtxMenuInfoCardCtrl::MOVE_NEXT_LIST, DIRECTION_UP, CtxContextCard::ANIMATION_SCROLL},
    {CtxMenuInfoCardCtrl::MOVE_PREVIOUS_LIST, DIRECTION_DOWN, CtxContextCard::ANIMATION_SCROLL},
    {CtxMenuInfoCardCtrl::MOVE_NEXT_OBJECT, DIRECTION_LEFT, CtxContextCard::ANIMATION_SCROLL},
    {CtxMenuInfoCardCtrl::MOVE_PREVIOUS_OBJECT, DIRECTION_RIGHT, CtxContextCard::ANIMATION_SCROLL},
    {CtxMenuInfoCardCtrl::MOVE_FLIP, DIRECTION_LEFT, CtxContextCard::ANIMATION_FLIP},
};

// Tests one bit rather than the whole id, so a type that combines this bit with others counts too.
bool showsMedia(CtxAbstractCard* face)
{
    return face && (face->getCardTypeId() & CtxAbstractCard::CARD_TYPE_MEDIA_BIT);
}

} // namespace

CtxMenuInfoCardCtrl::CtxMenuInfoCardCtrl()
{
    // Sees events only from faces on which installFace() has put it as an event filter.
    _swipeRecognizer = new SwipeGestureRecognizer(this);
    connect(_swipeRecognizer, &SwipeGestureRecognizer::signal_swipeTriggered, this,
            &CtxMenuInfoCardCtrl::slot_swipeEvent);
    setVerticalScrollDirection(false);
}

CtxMenuInfoCardCtrl::~CtxMenuInfoCardCtrl()
{
    getAutoHideTimer()->stop();
    // A face may fill several roles (the front turned into the back, a
    // retired face installed again): each is deleted once.
    QSet<QObject*> deleted;
    // The roles are QPointers, so once a face is deleted the other roles that named it read null
    // and are skipped by the first test.
    auto deleteOnce = [&deleted](QObject* face) {
        if (face && !deleted.contains(face)) {
            deleted.insert(face);
            delete face;
        }
    };
    deleteOnce(_frontCard);
    deleteOnce(_backCard);
    deleteOnce(_spareCard);
    deleteOnce(_invisibleCard);
    for (const QPointer<CtxAbstractCard>& face : std::as_const(_retiredCards))
        deleteOnce(face);
    // Goes after the faces it filters. Deleting a child takes it off its parent's list, so the
    // QObject base does not delete it again.
    delete _swipeRecognizer;
}

void CtxMenuInfoCardCtrl::initialize()
{
    // The spare face doubles as the mark that initialisation has been done; a second call would
    // otherwise replace the faces.
    if (_spareCard)
        return;
    // Comes before the faces are made, since a CtxMediaCard copies its parent's size in its
    // constructor.
    setDefaultSizeAndPosition();
    _spareCard = new CtxMediaCard(getCard());
    _invisibleCard = new CtxInvisibleCard(getCard());
    setCardSides(false, true);
    setAnimation(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    setFrontCard(new CtxMediaCard(getCard()), false);
    setBackCard(new CtxMediaCard(getCard()), true);
    _spareCard->hide();
    hideFaces();
    if (getCard())
        getCard()->hide();
}

// Leaves the invisible face and the container as they are.
void CtxMenuInfoCardCtrl::hideFaces()
{
    for (CtxAbstractCard* face : {static_cast<CtxAbstractCard*>(_frontCard), static_cast<CtxAbstractCard*>(_backCard),
                                  static_cast<CtxAbstractCard*>(_spareCard)}) {
        if (face)
            face->hide();
    }
}

void CtxMenuInfoCardCtrl::setCardSides(bool flip, bool withInvisible)
{
    if (flip) {
        // The face to reveal is passed first and the outgoing one second. With the front shown
        // this is (back, front) and _frontShown becomes false; the next flip passes (front, back)
        // and makes it true again.
        if (_frontShown)
            setCards(_backCard, _frontCard);
        else
            setCards(_frontCard, _backCard);
        _frontShown = !_frontShown;
        return;
    }
    // _frontShown is left alone here, so moving to another object after a flip keeps the back face
    // in view.
    CtxAbstractCard* shown = _frontShown ? _frontCard : _backCard;
    CtxAbstractCard* partner = withInvisible ? static_cast<CtxAbstractCard*>(_invisibleCard)
                                             : static_cast<CtxAbstractCard*>(_spareCard);
    setCards(shown, partner);
}

bool CtxMenuInfoCardCtrl::isFaceInUse(CtxAbstractCard* face) const
{
    // A null face matches any role that is empty, so callers must test for null first.
    return face == static_cast<CtxAbstractCard*>(_frontCard) || face == static_cast<CtxAbstractCard*>(_backCard)
        || face == static_cast<CtxAbstractCard*>(_spareCard) || face == static_cast<CtxAbstractCard*>(_invisibleCard);
}

void CtxMenuInfoCardCtrl::installFace(QPointer<CtxAbstractServiceCard>& face, CtxAbstractServiceCard* card, bool swipe)
{
    if (!card)
        return;
    // Compares addresses, not faces: the argument must be the member _frontCard or _backCard
    // itself, because a copy would be taken for the back.
    const QPointer<CtxAbstractServiceCard>& other = (&face == &_frontCard) ? _backCard : _frontCard;
    if (CtxAbstractServiceCard* old = face) {
        // A face that stays the other side keeps its wiring.
        if (old != other) {
            // If the same card is being installed again, its wiring is dropped here and rebuilt
            // below, so a changed swipe argument takes effect.
            disconnect(old, &CtxAbstractCard::signal_requestFlip, this, &CtxMenuInfoCardCtrl::slot_requestFlip);
            disconnect(old, &CtxAbstractCard::signal_triggerSwipe, this, &CtxMenuInfoCardCtrl::slot_swipeGesture);
            old->removeEventFilter(_swipeRecognizer);
            old->hide();
        }
        const bool keeps = card == static_cast<CtxAbstractCard*>(_spareCard) || card == old || card == other
            || card == static_cast<CtxAbstractCard*>(_invisibleCard);
        // The old face is only listed here, not deleted, so it outlives any call or animation it
        // is still part of.
        if (!keeps && old != other && !_retiredCards.contains(old))
            _retiredCards.append(old);
    }
    face = card;
    if (getCard())
        card->resize(getCard()->size());
    // The qualified name calls View's own version, whatever a derived class declares.
    card->View::setBackgroundColor(getBackgroundColor());
    // A card that already serves as the other side is connected by now. A second connection would
    // run the flip twice for one click and end where it began.
    connect(card, &CtxAbstractCard::signal_requestFlip, this, &CtxMenuInfoCardCtrl::slot_requestFlip,
            Qt::UniqueConnection);
    // Swipes have two ways in: the event filter leads to slot_swipeEvent() and the card's own
    // signal to slot_swipeGesture().
    if (swipe) {
        card->installEventFilter(_swipeRecognizer);
        connect(card, &CtxAbstractCard::signal_triggerSwipe, this, &CtxMenuInfoCardCtrl::slot_swipeGesture,
                Qt::UniqueConnection);
    }
    card->setMediaObject(_currentList, _currentObject);
    card->updateContents();
    card->hide();
}

void CtxMenuInfoCardCtrl::setFrontCard(CtxAbstractServiceCard* card, bool swipe)
{
    installFace(_frontCard, card, swipe);
}

void CtxMenuInfoCardCtrl::setBackCard(CtxAbstractServiceCard* card, bool swipe)
{
    installFace(_backCard, card, swipe);
}

// A group is itself a MediaList, so it shares slot_listUpdated() with the current list, and the
// slot tells them apart by pointer. Null is ignored, so a group can be replaced but not taken away
// here.
void CtxMenuInfoCardCtrl::setMediaListGroup(MediaListGroup* group)
{
    if (!group || group == _group)
        return;
    if (_group)
        disconnect(_group, &MediaList::signal_listUpdated, this, &CtxMenuInfoCardCtrl::slot_listUpdated);
    _group = group;
    connect(group, &MediaList::signal_listUpdated, this, &CtxMenuInfoCardCtrl::slot_listUpdated);
}

void CtxMenuInfoCardCtrl::setCurrentMediaObject(MediaList* list, MediaObject* object)
{
    // The signals are moved only when the list really changes; connecting on each call would make
    // the slots run several times for one update.
    if (list && list != _currentList) {
        if (_currentList) {
            disconnect(_currentList, &MediaList::signal_listUpdated, this, &CtxMenuInfoCardCtrl::slot_listUpdated);
            disconnect(_currentList, &MediaList::signal_currentObjectChanged, this,
                       &CtxMenuInfoCardCtrl::slot_currentObjectChanged);
        }
        _currentList = list;
        connect(list, &MediaList::signal_listUpdated, this, &CtxMenuInfoCardCtrl::slot_listUpdated);
        connect(list, &MediaList::signal_currentObjectChanged, this, &CtxMenuInfoCardCtrl::slot_currentObjectChanged);
    }
    _currentObject = object;
    for (CtxAbstractServiceCard* face : {_frontCard.data(), _backCard.data()}) {
        if (!face)
            continue;
        face->setMediaObject(list, object);
        face->updateContents();
    }
}

CtxMenuInfoCardCtrl::Triggers CtxMenuInfoCardCtrl::triggerOf(SwipeGesture* gesture)
{
    // Only a finished gesture counts, so the start and update stages of one swipe do not move the
    // card as well. The 0 returned has no row in the matrix, and handleMove() ignores it.
    if (!gesture || gesture->state() != Qt::GestureFinished)
        return Triggers(0);
    const int direction = gesture->getSwipeDirection();
    if (direction < SwipeGesture::SWIPE_UP || direction > SwipeGesture::SWIPE_RIGHT)
        return Triggers(0);
    // Up, down, left and right are the triggers 1 to 4.
    return Triggers(direction);
}

void CtxMenuInfoCardCtrl::slot_swipeGesture(SwipeGesture* gesture)
{
    handleMove(triggerOf(gesture));
}

void CtxMenuInfoCardCtrl::slot_swipeEvent(SwipeGesture* gesture, QObject* target)
{
    if (!target || target != _backCard)
        return;
    handleMove(triggerOf(gesture));
}

void CtxMenuInfoCardCtrl::slot_requestFlip()
{
    handleMove(TRIGGER_FLIP);
}

MediaObject* CtxMenuInfoCardCtrl::playableListFrom(MediaList* frontList, bool forward)
{
    MediaObject* element = frontList;
    // Steps over lists that are not playable: from A in a group A, B, C with B not playable, going
    // forward gives C. The walk ends when the group returns null or comes round to the front list.
    // The caller must have checked _group.
    for (;;) {
        element = forward ? _group->getNextObject(element) : _group->getPreviousObject(element);
        if (!element || element == frontList)
            return frontList;
        if (element->isPlayable())
            return element;
    }
}

void CtxMenuInfoCardCtrl::handleMove(CtxMenuInfoCardCtrl::Triggers trigger)
{
    const auto found = _moveMatrix.constFind(trigger);
    if (found == _moveMatrix.constEnd())
        return;
    const MoveMatrixItem entry = found.value();
    // The starting point is what the front face holds, even while the back face is the one shown.
    MediaList* frontList = _frontCard ? _frontCard->getMediaList() : nullptr;
    MediaObject* frontObject = _frontCard ? _frontCard->getMediaObject() : nullptr;
    const bool mediaFace = showsMedia(_frontCard);
    MediaList* list = nullptr;
    MediaObject* object = nullptr;
    switch (entry.move) {
    case MOVE_NEXT_OBJECT:
    case MOVE_PREVIOUS_OBJECT:
        if (!mediaFace || !frontList)
            return;
        object = entry.move == MOVE_NEXT_OBJECT ? frontList->getNextObject(frontObject)
                                                : frontList->getPreviousObject(frontObject);
        // At the end of the list nothing happens: no animation, no signal and no timer restart.
        if (!object)
            return;
        list = frontList;
        break;
    case MOVE_NEXT_LIST:
    case MOVE_PREVIOUS_LIST: {
        if (!_group || !mediaFace)
            return;
        MediaObject* element = playableListFrom(frontList, entry.move == MOVE_NEXT_LIST);
        list = qobject_cast<MediaList*>(element);
        if (list) {
            // Prefers the object the list was left on and falls back to its first one; an empty
            // list gives no object.
            object = list->getCurrentObject();
            if (!object && list->getSize() > 0)
                object = list->getObjectAt(0);
        }
        break;
    }
    case MOVE_FLIP:
        // A flip keeps the selection and only shows its other side.
        list = _currentList;
        object = _currentObject;
        break;
    default:
        return;
    }
    changeNewCard(list, object, entry);
}

void CtxMenuInfoCardCtrl::changeNewCard(MediaList* list, MediaObject* object, const MoveMatrixItem& entry)
{
    hideFaces();
    const auto animation = CtxContextCard::Animations(entry.animation);
    const auto direction = ANIMATION_DIRECTION(entry.direction);
    if (entry.move == MOVE_FLIP) {
        for (CtxAbstractServiceCard* face : {_frontCard.data(), _backCard.data()}) {
            if (face)
                face->setMediaObject(list, object);
        }
        setCardSides(true, false);
        if (getCard())
            getCard()->animate(animation, direction);
    } else {
        bool changed = false;
        {
            // The lock ends before the signal is emitted. The mutex is not recursive, so a
            // receiver that started another move while it was held would block forever.
            QMutexLocker lock(&_moveMutex);
            MediaList* previousList = _currentList;
            MediaObject* previousObject = _currentObject;
            _currentList = list;
            _currentObject = object;
            for (CtxAbstractServiceCard* face : {_frontCard.data(), _backCard.data()}) {
                if (face)
                    face->setMediaObject(list, object);
            }
            setCardSides(false, false);
            resetPosition();
            if (getCard())
                getCard()->animate(animation, direction);
            // When no other list is playable, the move can land on the list and object already
            // shown; the card still animates, but no selection change is reported.
            changed = previousList != list || previousObject != object;
        }
        if (changed)
            emit signal_selectionChanged(_currentList, _currentObject);
    }
    restartTimer();
}

void CtxMenuInfoCardCtrl::setVerticalScrollDirection(bool vertical)
{
    _moveMatrix.clear();
    const Item* table = vertical ? kVertical : kHorizontal;
    // Triggers 1 to 5 read rows 0 to 4, so a new trigger needs a row in both tables.
    for (int trigger = TRIGGER_SWIPE_UP; trigger <= TRIGGER_FLIP; ++trigger)
        _moveMatrix.insert(trigger, table[trigger - 1]);
}

void CtxMenuInfoCardCtrl::setBackgroundColor(QColor colour)
{
    CtxBaseCardControl::setBackgroundColor(colour);
    for (CtxAbstractServiceCard* face : {_frontCard.data(), _backCard.data()}) {
        if (face)
            face->View::setBackgroundColor(colour);
    }
}

void CtxMenuInfoCardCtrl::updateCardContents()
{
    for (CtxAbstractServiceCard* face : {_frontCard.data(), _backCard.data()}) {
        if (!face)
            continue;
        face->updateContents();
        face->update();
    }
}

void CtxMenuInfoCardCtrl::showCard(int autohideMs)
{
    hideFaces();
    // Pairs the shown face with the invisible one, so that the fade has no second picture; moves
    // use the spare face instead.
    setCardSides(false, true);
    setAnimation(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    CtxBaseCardControl::showCard(autohideMs);
}

void CtxMenuInfoCardCtrl::showCard(bool longTimeout)
{
    // The argument type picks the overload: showCard(true) comes here and passes -1 on, while
    // showCard(1) goes straight to the version that takes an int.
    showCard(longTimeout ? -1 : 0);
}

void CtxMenuInfoCardCtrl::hideCard()
{
    setCardSides(false, true);
    hideFaces();
    if (getCard() && (getCard()->isVisible() || getCard()->isRunning()))
        setAnimation(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_RIGHT);
    CtxBaseCardControl::hideCard();
    for (const QPointer<CtxAbstractCard>& face : std::as_const(_retiredCards)) {
        // A retired face installed again stays.
        if (face && !isFaceInUse(face))
            face->deleteLater();
    }
    _retiredCards.clear();
}

void CtxMenuInfoCardCtrl::handleAction(Action* action)
{
    // One face at most gets the action, the front being asked first; with neither visible it is
    // dropped.
    if (_frontCard && _frontCard->isVisible())
        _frontCard->handleAction(action);
    else if (_backCard && _backCard->isVisible())
        _backCard->handleAction(action);
}

void CtxMenuInfoCardCtrl::slot_listUpdated(MediaList* list)
{
    if (!list)
        return;
    if (list == _currentList) {
        if (list->getSize() == 0) {
            // The list stays current and connected, so objects added later are still noticed.
            _currentObject = nullptr;
            for (CtxAbstractServiceCard* face : {_frontCard.data(), _backCard.data()}) {
                if (face)
                    face->setMediaObject(_currentList, nullptr);
            }
        } else if (!_currentObject) {
            _currentObject = list->getCurrentObject();
        }
        return;
    }
    // Reached only for a list other than the current one. A group that still has entries changes
    // nothing; an empty one clears the selection and stops following the old list.
    if (list == static_cast<MediaList*>(_group.data()) && list->getSize() == 0) {
        _currentObject = nullptr;
        if (_currentList)
            disconnect(_currentList, nullptr, this, nullptr);
        _currentList = nullptr;
        for (CtxAbstractServiceCard* face : {_frontCard.data(), _backCard.data()}) {
            if (face)
                face->setMediaObject(nullptr, nullptr);
        }
    }
}

void CtxMenuInfoCardCtrl::slot_currentObjectChanged(MediaList* list, MediaObject* object)
{
    // Fills an empty selection only. Once an object is chosen, a change of the list's own current
    // object does not move the card.
    if (!list || list != _currentList || _currentObject || !object)
        return;
    _currentObject = object;
    setCurrentMediaObject(list, object);
}
