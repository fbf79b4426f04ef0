#pragma once

#include "CtxBaseCardControl.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>

class CtxAbstractServiceCard;
class CtxInvisibleCard;
class CtxMediaCard;
class MediaList;
class MediaListGroup;
class MediaObject;
#include "SwipeGesture.h"
class SwipeGestureRecognizer;

// The card a view shows for the selected programme, clip, recording or
// scheduling: a front face (as a rule the menu) and a back face (as a rule
// the information), both media cards. It turns the card over, moves the
// shown object through its list and the shown list through its group on
// swipes and arrow keys (the move matrix), follows the model, and fades the
// card in and out with the base's auto-hide timing. Views reach it through
// their card hub. GUI thread only.
class CtxMenuInfoCardCtrl : public CtxBaseCardControl {
    Q_OBJECT

public:
    enum Triggers {
        TRIGGER_SWIPE_UP = 1,
        TRIGGER_SWIPE_DOWN = 2,
        TRIGGER_SWIPE_LEFT = 3,
        TRIGGER_SWIPE_RIGHT = 4,
        TRIGGER_FLIP = 5
    };

    enum Moves {
        MOVE_NEXT_OBJECT = 1,
        MOVE_PREVIOUS_OBJECT = 2,
        MOVE_NEXT_LIST = 3,
        MOVE_PREVIOUS_LIST = 4,
        MOVE_FLIP = 5
    };

    // What a trigger does: the move, the way the outgoing face leaves and the
    // transition.
    struct MoveMatrixItem {
        int move;
        int direction;
        int animation;
    };

    CtxMenuInfoCardCtrl();
    ~CtxMenuInfoCardCtrl() override;

    void initialize() override;
    using CtxBaseCardControl::showCard;
    void showCard(int autohideMs) override;
    void hideCard() override;
    // Goes to the visible face; the base's closing keys do not apply (the
    // media card turns ENTER and INFO into a flip).
    void handleAction(Action* action) override;

    // false: the fade-out time; true: the long time-out.
    virtual void showCard(bool longTimeout);
    // Install a face; swipe gestures on it move the card when asked. The face
    // it replaces is deleted at the next hideCard(), unless it is one of the
    // controller's other faces. Null is ignored.
    virtual void setFrontCard(CtxAbstractServiceCard* card, bool swipe);
    virtual void setBackCard(CtxAbstractServiceCard* card, bool swipe);
    virtual void setMediaListGroup(MediaListGroup* group);
    // A null list keeps the current list; the object becomes current whatever
    // it is. Both faces show the arguments as given.
    virtual void setCurrentMediaObject(MediaList* list, MediaObject* object);
    virtual void handleMove(CtxMenuInfoCardCtrl::Triggers trigger);
    // Vertical: up and down step through lists, left and right through
    // objects (the playback view); horizontal the other way round.
    virtual void setVerticalScrollDirection(bool vertical);
    // Stored, and given to the front and back faces.
    virtual void setBackgroundColor(QColor colour);
    virtual void updateCardContents();

signals:
    // A move showed another object or list.
    void signal_selectionChanged(MediaList* list, MediaObject* object);

public slots:
    void slot_requestFlip();
    void slot_listUpdated(MediaList* list);
    void slot_currentObjectChanged(MediaList* list, MediaObject* object);
    // From the controller's own recogniser: only swipes on the back face move.
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target);

protected slots:
    // From a face.
    void slot_swipeGesture(SwipeGesture* gesture);

private:
    // Pairs the faces in the container: with a flip the other face becomes
    // the shown side; without one the shown side is paired with the
    // invisible face or the spare face.
    void setCardSides(bool flip, bool withInvisible);
    void installFace(QPointer<CtxAbstractServiceCard>& face, CtxAbstractServiceCard* card, bool swipe);
    void changeNewCard(MediaList* list, MediaObject* object, const MoveMatrixItem& entry);
    // The list after or before the front list in the group that is playable;
    // the front list itself when there is none.
    MediaObject* playableListFrom(MediaList* frontList, bool forward);
    static Triggers triggerOf(SwipeGesture* gesture);
    bool isFaceInUse(CtxAbstractCard* face) const;
    void hideFaces();

    // Faces are children of the container, which the owner's scene may
    // delete before the controller.
    QPointer<CtxAbstractServiceCard> _frontCard;
    QPointer<CtxAbstractServiceCard> _backCard;
    QPointer<CtxMediaCard> _spareCard;
    QPointer<CtxInvisibleCard> _invisibleCard;
    QList<QPointer<CtxAbstractCard>> _retiredCards;
    QHash<int, MoveMatrixItem> _moveMatrix;
    QPointer<MediaListGroup> _group;
    QPointer<MediaList> _currentList;
    QPointer<MediaObject> _currentObject;
    SwipeGestureRecognizer* _swipeRecognizer = nullptr;
    bool _frontShown = true;
    QMutex _moveMutex;
};
