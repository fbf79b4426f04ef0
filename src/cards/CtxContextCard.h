#pragma once

#include "CtxAbstractCardAnimation.h"
#include "View.h"

#include <QHash>
#include <QMutex>
#include <QPointer>

class CtxCrossFadeCard;
class CtxFlipWidget;
class CtxScrollingCard;
class QTouchEvent;
class QWheelEvent;

// The scene item of one card. It holds the two faces a transition changes
// between (the first slot the incoming face, the second the outgoing one),
// owns one transition of each kind and runs the selected one when the card is
// shown, hidden or turned. A request that arrives while a transition runs
// waits as the one pending request and is replayed when it ends; a later
// request replaces it. The faces belong to the card's controller.
class CtxContextCard : public View {
    Q_OBJECT

public:
    // Based on int: callers may pass any number, which selects nothing.
    enum Animations : int {
        ANIMATION_NONE = 0,
        ANIMATION_FLIP = 1,
        ANIMATION_SCROLL = 2,
        ANIMATION_CROSSFADE = 3
    };

    explicit CtxContextCard(QGraphicsWidget* parent);
    ~CtxContextCard() override;

    void enableAnimations(bool enabled);
    // 1, 2 or 3 selects that transition; any other value keeps the current one.
    void setCurrentAnimation(Animations animation);
    void selectAnimation(Animations animation);
    // Without transitions the face to show goes into the second slot.
    void setWidgets(QGraphicsWidget* incoming, QGraphicsWidget* outgoing);
    void animate(Animations animation, ANIMATION_DIRECTION direction);
    void animatedHide(Animations animation, ANIMATION_DIRECTION direction);
    bool isRunning();

    bool event(QEvent* event) override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

signals:
    void signal_visibilityChanged();
    void signal_animationFinished();
    void signal_wheelEvent(QWheelEvent* event, QObject* target);
    void signal_touchEvent(QTouchEvent* event, QObject* target);

public slots:
    void slot_animationFinished();

private:
    enum PendingKind {
        PENDING_NONE = 0,
        PENDING_SHOW = 1,
        PENDING_HIDE = 2
    };

    bool anyTransitionRunning();
    // The one request that waits for the running transition; a later one
    // replaces it.
    void storePending(int kind, Animations animation, ANIMATION_DIRECTION direction);

    CtxAbstractCardAnimation* _currentAnimation = nullptr;
    CtxFlipWidget* _flip;
    CtxScrollingCard* _scroll;
    CtxCrossFadeCard* _crossFade;
    // Faces may be deleted by their controller at any time.
    QPointer<QGraphicsWidget> _firstSlot;
    QPointer<QGraphicsWidget> _secondSlot;
    bool _hiding = false;
    // A show came while a hide ran: at the hide's end the pair goes back to
    // its order, so that the replayed show brings the face in, not out.
    bool _hideInterrupted = false;
    bool _animationsEnabled = false;
    int _pendingKind = PENDING_NONE;
    ANIMATION_DIRECTION _pendingDirection = DIRECTION_LEFT;
    Animations _pendingAnimation = ANIMATION_NONE;
    QMutex _mutex;
    QHash<Animations, CtxAbstractCardAnimation*> _animations;
};
