/*
 * Turns a card from its back face to its front face with one rotation on each, driven by a time
 * line. setWidgets() attaches the rotations, animate() translates the direction and flip() starts
 * the time line. updateFlipStep() then sets angles and stacking order, and timeTimeFinished()
 * leaves the front face flat and the back one hidden. Rotations are deleted when a face lets go of
 * them and made again on demand, so they have to be reached through frontRotation() and
 * backRotation().
 */
#include "CtxFlipWidget.h"

#include "ScreenGeometryUtils.h"

#include <QGraphicsRotation>
#include <QMutexLocker>
#include <QTimeLine>

#include <algorithm>
#include <cmath>

CtxFlipWidget::CtxFlipWidget(QGraphicsWidget* parent)
    : CtxAbstractCardAnimation(parent)
    , _frontRotation(new QGraphicsRotation(this))
    , _backRotation(new QGraphicsRotation(this))
{
    setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
    _timeLine = makeTimeLine(_duration, 25, this);
    connect(_timeLine, &QTimeLine::valueChanged, this, &CtxFlipWidget::updateFlipStep);
    connect(_timeLine, &QTimeLine::finished, this, &CtxFlipWidget::timeTimeFinished);
}

// The rectangle has no effect; the faces bring their own sizes.
CtxFlipWidget::CtxFlipWidget(QRectF, QGraphicsWidget* parent)
    : CtxFlipWidget(parent)
{
}

CtxFlipWidget::~CtxFlipWidget()
{
    // A transformation deleted while an item in a scene still lists it is
    // used half-destroyed by Qt: the faces let go of the rotations first.
    if (_frontWidget)
        replaceRotations(_frontWidget, nullptr);
    if (_backWidget)
        replaceRotations(_backWidget, nullptr);
}

QGraphicsRotation* CtxFlipWidget::frontRotation()
{
    if (!_frontRotation)
        _frontRotation = new QGraphicsRotation(this);
    return _frontRotation;
}

QGraphicsRotation* CtxFlipWidget::backRotation()
{
    if (!_backRotation)
        _backRotation = new QGraphicsRotation(this);
    return _backRotation;
}

void CtxFlipWidget::attachRotation(QGraphicsWidget* widget, QGraphicsRotation* rotation, qreal zValue)
{
    // The back face starts with the higher value because it is the one on view when the flip
    // begins.
    if (widget->zValue() != zValue)
        widget->setZValue(zValue);
    widget->setTransformOriginPoint(widget->boundingRect().center());
    const QSizeF size = widget->size();
    // A face without a size has no centre to turn about and gets no rotation.
    if (size.width() > 0 && size.height() > 0) {
        // A face of 200 by 100 turns about the upright line through (100, 50).
        rotation->setOrigin(QVector3D(float(size.width() / 2), float(size.height() / 2), 0));
        rotation->setAxis(Qt::YAxis);
        replaceRotations(widget, rotation);
    }
}

void CtxFlipWidget::replaceRotations(QGraphicsWidget* widget, QGraphicsRotation* keep)
{
    // The list is copied and the widget cleared before anything is deleted, so the widget never
    // lists a deleted transformation. Only the two rotations of this class are deleted; others are
    // merely taken off.
    const QList<QGraphicsTransform*> carried = widget->transformations();
    widget->setTransformations(keep ? QList<QGraphicsTransform*>{keep} : QList<QGraphicsTransform*>{});
    for (QGraphicsTransform* transform : carried) {
        if (transform == keep)
            continue;
        if (transform == _frontRotation)
            delete _frontRotation;
        else if (transform == _backRotation)
            delete _backRotation;
    }
}

void CtxFlipWidget::setWidgets(QGraphicsWidget* front, QGraphicsWidget* back)
{
    QMutexLocker lock(&_mutex);
    stopIfRunning(_timeLine);
    _flipped = false;
    // A face that keeps its place keeps its rotation too; only a changed one is detached and set
    // up.
    const bool frontChanged = front != _frontWidget;
    const bool backChanged = back != _backWidget;
    // Widgets that leave the flip give their rotations back first, so that
    // a swap of the pair does not take the new rotations off again.
    if (frontChanged && _frontWidget)
        replaceRotations(_frontWidget, nullptr);
    if (backChanged && _backWidget)
        replaceRotations(_backWidget, nullptr);
    if (frontChanged) {
        _frontWidget = front;
        if (front)
            attachRotation(front, frontRotation(), 1);
    }
    if (backChanged) {
        _backWidget = back;
        if (back)
            attachRotation(back, backRotation(), 2);
    }
    // Both faces lie flat until flip() starts, even if the last flip was stopped half-way.
    frontRotation()->setAngle(0);
    backRotation()->setAngle(0);
}

void CtxFlipWidget::animate(ANIMATION_DIRECTION direction)
{
    FLIP_DIRECTION flipDirection = FLIP_FORWARD;
    switch (direction) {
    case DIRECTION_RIGHT:
        _turnMode = FLIP_HORIZONTAL;
        flipDirection = FLIP_BACKWARD;
        break;
    case DIRECTION_LEFT:
        _turnMode = FLIP_HORIZONTAL;
        flipDirection = FLIP_FORWARD;
        break;
    case DIRECTION_UP:
        _turnMode = FLIP_VERTICAL;
        flipDirection = FLIP_FORWARD;
        break;
    case DIRECTION_DOWN:
        _turnMode = FLIP_VERTICAL;
        flipDirection = FLIP_BACKWARD;
        break;
    // Another direction turns forward in the mode of the previous call.
    default:
        break;
    }
    flip(flipDirection, true);
}

bool CtxFlipWidget::isRunning()
{
    return _timeLine->state() == QTimeLine::Running;
}

void CtxFlipWidget::flip(CtxFlipWidget::FLIP_DIRECTION direction)
{
    flip(direction, true);
}

void CtxFlipWidget::flip(CtxFlipWidget::FLIP_DIRECTION direction, bool flippingIn)
{
    // Both faces are seen during the turn, and the last flip may have hidden one of them.
    if (_frontWidget)
        _frontWidget->setVisible(true);
    if (_backWidget)
        _backWidget->setVisible(true);
    _flipDirection = direction;
    _flippingIn = flippingIn;
    // A time line that is stopped does not report finished, so an interrupted flip emits no end
    // and the new one runs from the first frame.
    stopIfRunning(_timeLine);
    _flipped = false;
    _timeLine->setStartFrame(0);
    qreal startAngle = 0;
    if (_backWidget)
        startAngle = direction == FLIP_BACKWARD ? 180 : 0;
    else if (flippingIn)
        startAngle = 90;
    else
        startAngle = direction == FLIP_BACKWARD ? 0 : 180;
    frontRotation()->setAngle(startAngle);
    // Alone, the front face only turns in: half the way, half the time.
    _timeLine->setDuration(std::max(1, _backWidget ? _duration : _duration / 2));
    _timeLine->start();
}

void CtxFlipWidget::updateFlipStep(qreal value)
{
    if (!_frontWidget || !_backWidget)
        return;
    // At value 0.25 a forward flip with _flippingIn set gives 45 degrees and a backward one -45;
    // at value 1 it is 180 either way.
    const qreal turned = _flippingIn ? 180 * value : 180 * value + 90;
    const qreal angle = _flipDirection == FLIP_BACKWARD ? -turned : turned;
    // The faces change places in the stacking order when they stand edge-on.
    const bool backInFront = int(std::fabs(angle)) <= 89;
    // The fraction is cut off before the test: at 89.9 degrees the back face is still above, at 90
    // the front face takes over.
    const qreal backZ = backInFront ? 2 : 1;
    const qreal frontZ = backInFront ? 1 : 2;
    if (_backWidget->zValue() != backZ)
        _backWidget->setZValue(backZ);
    if (_frontWidget->zValue() != frontZ)
        _frontWidget->setZValue(frontZ);
    if (_turnMode == FLIP_HORIZONTAL)
        backRotation()->setAngle(angle);
    else if (_turnMode == FLIP_VERTICAL)
        backRotation()->setAngle(0);
    // The front face runs half a turn ahead: at 0 it stands at 180, turned away, and at 180 it
    // reaches 360 and faces the viewer.
    frontRotation()->setAngle(180 + angle);
    _frontWidget->update();
    _backWidget->update();
}

void CtxFlipWidget::timeTimeFinished()
{
    _flipped = true;
    if (!_flippingIn)
        emit flipped();
    // The angles are reset while the rotations still exist; after the calls below the accessors
    // would have to create new ones.
    frontRotation()->setAngle(0);
    backRotation()->setAngle(0);
    if (_frontWidget) {
        if (_frontWidget->zValue() != 1)
            _frontWidget->setZValue(1);
        replaceRotations(_frontWidget, nullptr);
    }
    if (_backWidget) {
        _backWidget->setVisible(false);
        replaceRotations(_backWidget, nullptr);
    }
    // This has to come last: a receiver may set a new pair and start the next flip at once, and
    // cleaning up after that would take off the new rotations.
    emit signal_animationFinished();
}

void CtxFlipWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    CtxAbstractCardAnimation::resizeEvent(event);
    // The centre comes from each face's own bounds, not from the new size of this item.
    if (_frontWidget)
        _frontWidget->setTransformOriginPoint(_frontWidget->boundingRect().center());
    if (_backWidget)
        _backWidget->setTransformOriginPoint(_backWidget->boundingRect().center());
}
