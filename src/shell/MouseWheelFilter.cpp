/*
 * Sums wheel deltas per axis and emits a swipe when the movement was strong enough. Wheel events
 * pass a fixed order of checks: an open touch sequence, the quiet time after a swipe, a single
 * full notch, then a timed sequence. Touch events only open and close a touch sequence; its deltas
 * arrive as wheel events in between. generateSwipeEvent takes the direction from the two sums, so
 * they must hold the movement before it is called.
 */
#include "MouseWheelFilter.h"

#include "Logging.h"
#include "SwipeGesture.h"

#include <QInputDevice>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cstdlib>

namespace {

const int kNotch = 120;           // wheel delta of one notch
const int kQuietMs = 250;         // after a swipe, and the length of a wheel sequence
const int kSequenceGapMs = 49;    // a longer pause starts a new sequence
const int kTouchThreshold = 50;   // summed delta of a touch-pad sequence

} // namespace

// The two times are read through _clock, so it has to stay declared before them: members are
// initialised in the order of their declaration.
MouseWheelFilter::MouseWheelFilter(QObject* parent)
    : QObject(parent)
    , _clock(&logClockMs)
    , _sequenceStart(_clock())
    , _lastEvent(_sequenceStart)
    , _gesture(new SwipeGesture())
{
    _handlingTimer.setSingleShot(true);
    connect(&_handlingTimer, &QTimer::timeout, this, &MouseWheelFilter::slot_touchHandlingTimeout);
}

MouseWheelFilter::~MouseWheelFilter()
{
    delete _gesture;
}

void MouseWheelFilter::setClock(Clock clock)
{
    _clock = std::move(clock);
    _sequenceStart = _lastEvent = _clock();
}

void MouseWheelFilter::filterMouseWheelEvent(QWheelEvent* event, QObject* target)
{
    if (!event)
        return;
    // A wheel event is horizontal or vertical; a tilt wins when it is the larger.
    const QPoint angle = event->angleDelta();
    const bool horizontal = std::abs(angle.x()) > std::abs(angle.y());
    const int delta = horizontal ? angle.x() : angle.y();
    const qint64 now = _clock();

    // Only collects here; the touch end decides whether the sum makes a swipe.
    if (_inTouchSequence) {
        addToSum(horizontal, delta);
        return;
    }
    if (_handlingSwipe) {
        _handlingTimer.start(kQuietMs);
        _sequenceStart = _lastEvent = now;
        _horizontalSum = _verticalSum = 0;
        return;
    }
    if (std::abs(delta) == kNotch) {
        // Set, not added, so that a rest from an earlier sequence cannot turn the direction.
        _horizontalSum = horizontal ? delta : 0;
        _verticalSum = horizontal ? 0 : delta;
        generateSwipeEvent(target);
        return;
    }
    // The event that opens a sequence only marks its start, and its own delta is not counted.
    if (now - _lastEvent > kSequenceGapMs) {
        _sequenceStart = _lastEvent = now;
        _horizontalSum = _verticalSum = 0;
        return;
    }
    // With a start at 1000 ms and events of 20 every 40 ms, those from 1040 to 1240 are summed
    // here. The one at 1280 closes the sequence: seven times 20 is 140, more than a notch, so it
    // becomes a swipe.
    if (now - _sequenceStart < kQuietMs) {
        addToSum(horizontal, delta);
        _lastEvent = now;
        return;
    }
    addToSum(horizontal, delta);
    if (std::abs(_horizontalSum) > kNotch || std::abs(_verticalSum) > kNotch)
        generateSwipeEvent(target);
    _sequenceStart = _lastEvent = now;
    _horizontalSum = _verticalSum = 0;
}

void MouseWheelFilter::registerTouchEvent(QTouchEvent* event, QObject* target)
{
    if (!event || !event->device() || event->device()->type() != QInputDevice::DeviceType::TouchPad)
        return;
    if (event->type() == QEvent::TouchBegin) {
        _inTouchSequence = true;
        _handlingTimer.stop();
        _horizontalSum = _verticalSum = 0;
        event->accept();
    } else if (event->type() == QEvent::TouchEnd) {
        _inTouchSequence = false;
        // Each axis is tested alone: 40 on both gives nothing, 51 on one is enough.
        if (std::abs(_horizontalSum) > kTouchThreshold || std::abs(_verticalSum) > kTouchThreshold)
            generateSwipeEvent(target);
    }
}

void MouseWheelFilter::generateSwipeEvent(QObject* target)
{
    _gesture->setState(Qt::GestureFinished);
    // Wheel deltas are positive away from the user and to the left.
    if (std::abs(_horizontalSum) > std::abs(_verticalSum))
        _gesture->setSwipeDirection(_horizontalSum > 0 ? SwipeGesture::SWIPE_LEFT : SwipeGesture::SWIPE_RIGHT);
    else
        _gesture->setSwipeDirection(_verticalSum > 0 ? SwipeGesture::SWIPE_UP : SwipeGesture::SWIPE_DOWN);
    // Raised before the signal, so wheel input that arrives while a receiver is running is already
    // dropped.
    _handlingSwipe = true;
    emit signal_swipeTriggered(_gesture, target);
    // Started after the signal, so the quiet time begins once directly connected receivers have
    // returned.
    _handlingTimer.start(kQuietMs);
}

void MouseWheelFilter::slot_touchHandlingTimeout()
{
    _handlingSwipe = false;
}

void MouseWheelFilter::addToSum(bool horizontal, int delta)
{
    if (horizontal)
        _horizontalSum += delta;
    else
        _verticalSum += delta;
}
