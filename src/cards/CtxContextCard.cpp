/*
 * Runs the transitions between a card's two faces and passes its wheel and touch input on as
 * signals. setWidgets() hands the pair to the transitions and has to come before animate() or
 * animatedHide(), which start one of them or store the request while one runs. The end of a
 * transition arrives in slot_animationFinished(), which settles the faces, informs the receivers
 * and replays a stored request. The two hide flags tell that slot what the ended transition was
 * for.
 */
#include "CtxContextCard.h"

#include "CtxCrossFadeCard.h"
#include "CtxFlipWidget.h"
#include "CtxScrollingCard.h"
#include "ScreenGeometryUtils.h"

#include <QGraphicsSceneWheelEvent>
#include <QMutexLocker>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

CtxContextCard::CtxContextCard(QGraphicsWidget* parent)
    : View(QStringLiteral("CtxContextCard"), parent)
{
    setFocusPolicy(Qt::NoFocus);
    // A graphics item gets no touch events unless it asks for them.
    setAcceptTouchEvents(true);
    _flip = new CtxFlipWidget(this);
    _flip->SetFlipAnimation(CtxFlipWidget::FLIP_CARD);
    _flip->SetFlipDuration(500);
    _scroll = new CtxScrollingCard(this);
    _crossFade = new CtxCrossFadeCard(this);
    _animations.insert(ANIMATION_FLIP, _flip);
    _animations.insert(ANIMATION_SCROLL, _scroll);
    _animations.insert(ANIMATION_CROSSFADE, _crossFade);
    _currentAnimation = _crossFade;
    for (CtxAbstractCardAnimation* animation : {static_cast<CtxAbstractCardAnimation*>(_flip),
                                                static_cast<CtxAbstractCardAnimation*>(_scroll),
                                                static_cast<CtxAbstractCardAnimation*>(_crossFade)})
        connect(animation, &CtxAbstractCardAnimation::signal_animationFinished, this,
                &CtxContextCard::slot_animationFinished);
    setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
    // The card starts hidden and animate() does not call show() on it, so making the card item
    // visible is up to the caller.
    setVisible(false);
    initLayoutDefaults();
}

CtxContextCard::~CtxContextCard()
{
    // The transitions are child items. Deleting one takes it off its parent, so the base
    // destructor does not delete it a second time.
    delete _flip;
    delete _scroll;
    delete _crossFade;
}

void CtxContextCard::enableAnimations(bool enabled)
{
    _animationsEnabled = enabled;
}

void CtxContextCard::setCurrentAnimation(Animations animation)
{
    // Numbers without a transition find nothing in the table, so _currentAnimation never becomes
    // null and is used unchecked elsewhere.
    if (CtxAbstractCardAnimation* selected = _animations.value(animation, nullptr))
        _currentAnimation = selected;
}

void CtxContextCard::selectAnimation(Animations animation)
{
    setCurrentAnimation(animation);
}

// Takes no lock itself: animatedHide() and slot_animationFinished() call it with the mutex held,
// and locking that again would block for good.
void CtxContextCard::setWidgets(QGraphicsWidget* incoming, QGraphicsWidget* outgoing)
{
    // A new pair stops the transitions: no interrupted hide is left to undo.
    _hideInterrupted = false;
    // With animations on, a null face leaves its slot as it was; with animations off both slots
    // are overwritten below, null included.
    if (incoming) {
        _firstSlot = incoming;
        incoming->update();
    }
    if (outgoing) {
        _secondSlot = outgoing;
        outgoing->update();
    }
    update();
    if (!_animationsEnabled) {
        _firstSlot = outgoing;
        _secondSlot = incoming;
    }
    // A transition needs both faces; with one missing, the transitions keep the pair they had.
    if (!_firstSlot || !_secondSlot)
        return;
    for (CtxAbstractCardAnimation* animation : {static_cast<CtxAbstractCardAnimation*>(_flip),
                                                static_cast<CtxAbstractCardAnimation*>(_scroll),
                                                static_cast<CtxAbstractCardAnimation*>(_crossFade)}) {
        if (_animationsEnabled)
            animation->setWidgets(_firstSlot, _secondSlot);
        // The transitions draw nothing; their size matters to the flip, which
        // turns the faces about its centre.
        if (std::fabs(animation->pos().x() - pos().x()) > 1e-12 || std::fabs(animation->pos().y() - pos().y()) > 1e-12)
            animation->setPos(pos());
        if (!qFuzzyCompare(animation->size().width(), size().width())
            || !qFuzzyCompare(animation->size().height(), size().height()))
            animation->resize(size());
    }
    _firstSlot->setPos(0, 0);
    _secondSlot->setPos(0, 0);
    // A fade that was stopped half-way leaves its opacities behind, for example 0.3 and 0.7, so
    // both faces are made opaque again.
    _secondSlot->setOpacity(1.0);
    _firstSlot->setOpacity(1.0);
    // With animations off the loop has skipped this step, and the current transition gets its pair
    // only here.
    _currentAnimation->setWidgets(_firstSlot, _secondSlot);
}

bool CtxContextCard::anyTransitionRunning()
{
    // selectAnimation() can change the current transition while another one still runs, so the
    // others are asked too.
    if (_currentAnimation->isRunning())
        return true;
    for (CtxAbstractCardAnimation* animation : std::as_const(_animations)) {
        if (animation->isRunning())
            return true;
    }
    return false;
}

void CtxContextCard::storePending(int kind, Animations animation, ANIMATION_DIRECTION direction)
{
    _pendingKind = kind;
    _pendingAnimation = animation;
    _pendingDirection = direction;
}

bool CtxContextCard::isRunning()
{
    return _flip->isRunning() || _scroll->isRunning() || _crossFade->isRunning();
}

void CtxContextCard::animate(Animations animation, ANIMATION_DIRECTION direction)
{
    QMutexLocker lock(&_mutex);
    // Clearing _hiding below keeps the running hide from hiding the card at its end; this flag
    // remembers that its pair still has to be swapped back.
    if (_hiding && anyTransitionRunning())
        _hideInterrupted = true;
    _hiding = false;
    if (_animationsEnabled && animation != ANIMATION_NONE) {
        if (anyTransitionRunning()) {
            storePending(PENDING_SHOW, animation, direction);
            return;
        }
        setCurrentAnimation(animation);
        _currentAnimation->animate(direction);
        return;
    }
    // Without a transition the faces change at once: with animations off, setWidgets() has put the
    // one to show into the second slot.
    if (_firstSlot)
        _firstSlot->update();
    if (_secondSlot) {
        _secondSlot->update();
        _secondSlot->setVisible(true);
    }
    update();
}

void CtxContextCard::animatedHide(Animations animation, ANIMATION_DIRECTION direction)
{
    {
        QMutexLocker lock(&_mutex);
        if (_animationsEnabled && animation != ANIMATION_NONE) {
            if (anyTransitionRunning()) {
                storePending(PENDING_HIDE, animation, direction);
                return;
            }
            // The shown face becomes the outgoing one.
            setWidgets(_secondSlot, _firstSlot);
            _hiding = true;
            setCurrentAnimation(animation);
            _currentAnimation->animate(direction);
            return;
        }
        // Only this immediate hide emits signal_visibilityChanged(); an animated one ends with
        // signal_animationFinished().
        hide();
        update();
    }
    // Emitted without the lock: a receiver may show the card again at once.
    emit signal_visibilityChanged();
}

void CtxContextCard::slot_animationFinished()
{
    {
        QMutexLocker lock(&_mutex);
        if (_hiding) {
            // Undoes the swap of animatedHide(): a pair B, A was hidden as A, B and is B, A again
            // for the next show.
            setWidgets(_secondSlot, _firstSlot);
            if (_firstSlot)
                _firstSlot->update();
            if (_secondSlot)
                _secondSlot->update();
            update();
            _hiding = false;
            if (_firstSlot)
                _firstSlot->setVisible(false);
            if (_secondSlot)
                _secondSlot->setVisible(false);
            hide();
        } else if (_hideInterrupted) {
            // The same swap back, but the card is not hidden, because a show took the place of the
            // hide.
            setWidgets(_secondSlot, _firstSlot);
        }
        _hideInterrupted = false;
    }
    // The lock is released by now, since receivers may request a transition and the replay below
    // locks the mutex again.
    emit signal_animationFinished();
    const int kind = _pendingKind;
    if (kind == PENDING_SHOW)
        animate(_pendingAnimation, _pendingDirection);
    else if (kind == PENDING_HIDE)
        animatedHide(_pendingAnimation, _pendingDirection);
    // A replay that found a transition still running stored itself again:
    // it is dropped with the rest.
    _pendingKind = PENDING_NONE;
}

bool CtxContextCard::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        emit signal_wheelEvent(static_cast<QWheelEvent*>(event), this);
        return true;
    case QEvent::GraphicsSceneWheel: {
        // Inside a scene the wheel reaches items as a scene event; receivers
        // take the plain wheel event.
        auto* sceneWheel = static_cast<QGraphicsSceneWheelEvent*>(event);
        // The scene event has one number for its axis: a delta of 120 becomes (120, 0) when
        // horizontal and (0, 120) when vertical.
        const QPoint angle = sceneWheel->orientation() == Qt::Horizontal ? QPoint(sceneWheel->delta(), 0)
                                                                         : QPoint(0, sceneWheel->delta());
        QWheelEvent wheel(sceneWheel->pos(), QPointF(sceneWheel->screenPos()), sceneWheel->pixelDelta(), angle,
                          sceneWheel->buttons(), sceneWheel->modifiers(), sceneWheel->phase(),
                          sceneWheel->isInverted());
        // The event lives on the stack, so receivers must be connected directly and must not keep
        // the pointer.
        emit signal_wheelEvent(&wheel, this);
        sceneWheel->accept();
        return true;
    }
    // The begin has to be consumed as well, or the scene would not send this item the updates and
    // the end that follow.
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        emit signal_touchEvent(static_cast<QTouchEvent*>(event), this);
        return true;
    default:
        return View::event(event);
    }
}
