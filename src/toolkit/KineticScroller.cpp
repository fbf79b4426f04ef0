/*
 * Turns mouse drags into scrolling that glides on after the release. The event filter moves the
 * scroll bars directly during a drag and adds up the distance, while a timer started by the press
 * samples that distance into a velocity. The release only clears _dragging; the same timer then
 * plays the velocity out until it falls below 1 on both axes and stops itself. Wheel events bypass
 * all this and set the scroll bar at once.
 */
#include "KineticScroller.h"

#include "Properties.h"
#include "ThemeHandler.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace {

const int kTickMs = 30;
const double kMaxVelocity = 100;
const double kFriction = 0.95;

bool isMouseEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
}

} // namespace

// Updates one axis per tick from the distance dragged so far. The first real sample only sets the
// baseline: a total of 20 after 0 gives a change of 0. A total of 50 on the next tick is a change
// of 30 and adds 30 / 5 * 0.9 = 5.4 to the velocity.
void KineticScroller::sampleVelocity(double total, double* lastSample, double* velocity)
{
    if (std::fabs(total) < 1 || std::fabs(*lastSample) < 1)
        *lastSample = total;
    const double change = total - *lastSample;
    *velocity += change / 5 * 0.9;
    if (std::fabs(*velocity) > kMaxVelocity)
        *velocity = *velocity > 0 ? kMaxVelocity : -kMaxVelocity;
    // Holding still before letting go therefore cancels the glide.
    if (std::fabs(change) < 5)
        *velocity = 0;
    *lastSample = total;
}

KineticScroller::KineticScroller(QObject* parent)
    : QObject(parent)
    , _timer(new QTimer(this))
{
    _timer->setInterval(kTickMs);
    connect(_timer, &QTimer::timeout, this, &KineticScroller::slot_timeout);
    Properties* general = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("general.properties"));
    _threshold = general->getInt("kinetic_scrolling_threshold", 1);
}

void KineticScroller::setScrollable(QAbstractScrollArea* area)
{
    if (!area)
        return;
    area->installEventFilter(this);
    // The viewport receives the mouse events first, so the filter must sit there as well as on the
    // area.
    area->viewport()->installEventFilter(this);
    _area = area;
    _areaGuard = area;
}

void KineticScroller::addScrollable(QObject* object)
{
    // Mouse and wheel events on this object scroll the area given to setScrollable().
    if (object)
        object->installEventFilter(this);
}

bool KineticScroller::isActive() const
{
    // Also true while a button is held without moving, since the press starts the timer.
    return _timer->isActive();
}

// The three values must be reset together. An old sample of 300 against a new total of 10 would
// read as a change of -290 and start a false glide.
void KineticScroller::clearMotion()
{
    _velocity = QPointF();
    _dragTotal = QPointF();
    _lastSample = QPointF();
}

void KineticScroller::stop()
{
    clearMotion();
    _timer->stop();
}

void KineticScroller::quit()
{
    if (!area())
        return;
    clearMotion();
    _timer->stop();
    QMutexLocker locker(&_mutex);
    _timer->stop();
    area()->removeEventFilter(this);
    area()->viewport()->removeEventFilter(this);
}

void KineticScroller::repaintArea()
{
    if (area())
        area()->viewport()->update();
}

bool KineticScroller::eventFilter(QObject* watched, QEvent* event)
{
    // A mouse event the viewport leaves unhandled travels on to the area: it
    // was seen once already, at the viewport's coordinates.
    if (isMouseEvent(event->type()) && watched == _area)
        return false;
    if (isMouseEvent(event->type())) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF position = mouse->position();
        const bool rightButton = mouse->button() == Qt::RightButton;

        // A right press or release ends any motion and still reaches the watched object.
        if (event->type() != QEvent::MouseMove && rightButton) {
            QMutexLocker locker(&_mutex);
            _timer->stop();
            clearMotion();
            _pointer = _lastEvent = position;
            _dragStarted = false;
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            // A press during a glide stops it on the spot, then restarts the timer to sample the
            // new drag.
            _timer->stop();
            clearMotion();
            _pointer = _lastEvent = position;
            _movedUp = false;
            _dragStarted = false;
            _dragging = true;
            _timer->start();
            return false;
        }
        if (event->type() == QEvent::MouseMove) {
            QMutexLocker locker(&_mutex);
            if (mouse->buttons() != Qt::LeftButton)
                return false;
            _lastEvent = position;
            // Old minus new position makes the content follow the pointer: moving up from y 200 to
            // 190 gives a step of 10, so the vertical bar goes from 40 to 50.
            const QPointF step = _pointer - position;
            _dragTotal += step;
            const double length = std::fabs(step.x()) + std::fabs(step.y());
            // Shorter steps leave the bars alone but still count in _dragTotal.
            if (length >= _threshold && area()) {
                if (QScrollBar* bar = area()->horizontalScrollBar())
                    bar->setValue(int(bar->value() + step.x()));
                if (QScrollBar* bar = area()->verticalScrollBar())
                    bar->setValue(int(bar->value() + step.y()));
                if (length > 5)
                    repaintArea();
            }
            _pointer = position;
            if (_dragTotal.x() > 10 || _dragTotal.y() > 10)
                _dragStarted = true;
            return _dragStarted && !passThroughMode;
        }
        // Release: the glide follows on the running timer.
        QMutexLocker locker(&_mutex);
        _lastEvent = position;
        _dragging = false;
        // A plain click, with no movement at all, is passed on so that the watched object sees its
        // release.
        if (_velocity.isNull() && _dragTotal.isNull() && _pointer == position) {
            _movedUp = false;
            return false;
        }
        if (passThroughMode && !_movedUp)
            return false;
        _movedUp = false;
        // Swallowing the release keeps a drag from ending as a click on the watched object.
        return true;
    }

    if (event->type() == QEvent::Wheel && area()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        const bool horizontal = delta.y() == 0 && delta.x() != 0;
        QScrollBar* bar = horizontal ? area()->horizontalScrollBar() : area()->verticalScrollBar();
        if (!bar)
            return false;
        // Clamped to the bar's range: value 50 with a delta of 120 gives -70 and becomes 0.
        const int value = std::min(std::max(bar->value() - (horizontal ? delta.x() : delta.y()), 0), bar->maximum());
        // At the end of the range the event is left unhandled, so others can still use it.
        if (value == bar->value())
            return false;
        bar->setValue(value);
        repaintArea();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void KineticScroller::slot_timeout()
{
    QMutexLocker locker(&_mutex);
    if (_dragging) {
        _dragTotal += _pointer - _lastEvent;
        _movedUp = _dragTotal.y() > 3;
        double sampleX = _lastSample.x(), sampleY = _lastSample.y();
        double velocityX = _velocity.x(), velocityY = _velocity.y();
        sampleVelocity(_dragTotal.x(), &sampleX, &velocityX);
        sampleVelocity(_dragTotal.y(), &sampleY, &velocityY);
        _lastSample = QPointF(sampleX, sampleY);
        _velocity = QPointF(velocityX, velocityY);
        return;
    }
    // Both axes share one timer, so it runs on until the slower of them has died down too.
    if (std::fabs(_velocity.x()) >= 1 || std::fabs(_velocity.y()) >= 1) {
        inertiaStep();
        return;
    }
    _velocity = QPointF();
    _timer->stop();
}

void KineticScroller::inertiaStep()
{
    QScrollBar* horizontal = area() ? area()->horizontalScrollBar() : nullptr;
    QScrollBar* vertical = area() ? area()->verticalScrollBar() : nullptr;
    if (horizontal || vertical) {
        double magnitude = std::fabs(_velocity.x()) + std::fabs(_velocity.y());
        if (magnitude == 0)
            magnitude = 1;
        double velocityX = _velocity.x(), velocityY = _velocity.y();
        const double stepX = velocityX / magnitude * std::fabs(kFriction * velocityX);
        const double stepY = velocityY / magnitude * std::fabs(kFriction * velocityY);
        if (horizontal) {
            horizontal->setValue(int(horizontal->value() + stepX));
            // An axis that reaches either end loses its velocity, so the timer need not run on
            // against a bar that cannot move. A bar with nothing to scroll stops at once, as its
            // value and maximum are both 0.
            if (horizontal->value() == 0 || horizontal->value() == horizontal->maximum())
                velocityX = 0;
        }
        if (vertical) {
            vertical->setValue(int(vertical->value() + stepY));
            if (vertical->value() == 0 || vertical->value() == vertical->maximum())
                velocityY = 0;
        }
        _velocity = QPointF(velocityX, velocityY);
        repaintArea();
    }
    // Takes off 5 percent per tick, even without scroll bars, so the timer winds down in every
    // case. From the top velocity of 100 it falls below 1 after 90 ticks, about 2.7 seconds.
    _velocity -= _velocity / 20;
}
