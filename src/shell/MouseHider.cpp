/*
 * Hides an idle cursor and reports a cursor near the top or bottom edge, with two timers that
 * share the hidden state. Input seen by eventFilter shows the cursor and restarts the single-shot
 * idle timer; when that runs out while hiding is enabled, the cursor is blanked. Edge reports come
 * from mouse moves and from the repeating edge timer: both let bandOf judge the height and update
 * the band flags, then emitReport sends the signal. updateEdgePoll alone starts the edge timer, so
 * code that changes the limits, the reporting or the hidden state has to call it afterwards.
 */
#include "MouseHider.h"

#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeHandler.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsWidget>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Also the usual delay before the poll notices a cursor that reached a band without a move event
// on a watched object.
const int kEdgePollMs = 150;
// Poll ticks left out after a report, so a bar that slides in is not
// told at once that the cursor left again.
const int kTicksSkippedAfterReport = 3;

// Picks the events that show the cursor and restart the idle time. Enter, leave and hover events
// are left to stirsPointer, because they can also occur when an object appears under a cursor that
// lies still.
bool countsAsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseRelease:
    case QEvent::GraphicsSceneMouseDoubleClick:
    case QEvent::GraphicsSceneWheel:
    case QEvent::Gesture:
        return true;
    default:
        return false;
    }
}

// Events of the pointer moving over, into or out of a watched object.
bool stirsPointer(QEvent::Type type)
{
    switch (type) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::GraphicsSceneHoverEnter:
    case QEvent::GraphicsSceneHoverMove:
    case QEvent::GraphicsSceneHoverLeave:
        return true;
    default:
        // Whatever counts as input counts as a stir too, so a key press also wakes a resting poll.
        return countsAsInput(type);
    }
}

} // namespace

// The theme gives the idle time in seconds and the timer wants milliseconds: the fallback of 10
// becomes 10000. The timers are only set up here, not started.
MouseHider::MouseHider(QObject* parent)
    : QObject(parent)
    , _hideTime(ThemeHandler::getInstance()
                    ->getPropertiesFile(QStringLiteral("general.properties"))
                    ->getInt("mouse_cursor_hide_time", 10)
                * 1000)
    , _cursorPosition([]() { return QCursor::pos(); })
{
    _hideTimer.setSingleShot(true);
    _hideTimer.setInterval(_hideTime);
    connect(&_hideTimer, &QTimer::timeout, this, &MouseHider::slot_timeout);
    _edgeTimer.setInterval(kEdgePollMs);
    connect(&_edgeTimer, &QTimer::timeout, this, &MouseHider::slot_limitTimeout);
}

// Once both timers are stopped and disconnected, no timeout can reach a slot while the members are
// being destroyed.
MouseHider::~MouseHider()
{
    _hideTimer.stop();
    _edgeTimer.stop();
    _hideTimer.disconnect();
    _edgeTimer.disconnect();
}

void MouseHider::start()
{
    QMutexLocker locker(&_hideMutex);
    restartHideTimer();
    _hidingEnabled = true;
}

void MouseHider::stop()
{
    {
        // slot_timeout checks the flag under the same mutex, so after this block it can no longer
        // find hiding enabled.
        QMutexLocker locker(&_hideMutex);
        _hidingEnabled = false;
        _hideTimer.stop();
    }
    setCursorShape(Qt::ArrowCursor);
    _cursorHidden = false;
    updateEdgePoll();
}

void MouseHider::reset()
{
    setCursorShape(Qt::ArrowCursor);
    _cursorHidden = false;
    // bandOf holds back a poll report while its flag is up. With the flags down, a cursor still
    // lying in a band after a key press counts as entering it again.
    _inTopBand = false;
    _inBottomBand = false;
    restartHideTimer();
    updateEdgePoll();
}

void MouseHider::startLimits()
{
    _limitsStarted = true;
    // updateEdgePoll leaves a running timer alone. Stopping it first makes the next tick come a
    // full interval after this call.
    _edgeTimer.stop();
    updateEdgePoll();
}

// Ends the poll only. Moves on watched objects are still reported as long as edge reporting is on.
void MouseHider::stopLimits()
{
    _limitsStarted = false;
    updateEdgePoll();
}

void MouseHider::sendMessageOnLimits(bool on, int topBand, int bottomBand)
{
    _edgeReporting = on;
    _topBand = topBand;
    _bottomBand = bottomBand;
    updateEdgePoll();
}

void MouseHider::updateEdgePoll()
{
    if (!_limitsStarted || !_edgeReporting || _cursorHidden) {
        _edgeTimer.stop();
        // An empty value equals no position, so the first tick after a restart cannot be taken for
        // a cursor at rest.
        _lastPolled.reset();
    } else if (!_edgeTimer.isActive()) {
        // Started only when inactive: a restart on each move event would push the tick back for as
        // long as the mouse keeps moving.
        _edgeTimer.start(kEdgePollMs);
    }
}

// Called with the edge mutex held. A cursor resting in a band keeps being
// reported there; (0, 0) is no reading.
bool MouseHider::pollAtRest(const QPoint& position) const
{
    const int screenHeight = ScreenGeometryUtils::getScreenSize().height();
    const bool inABand
        = !position.isNull() && (position.y() < _topBand || position.y() > screenHeight - _bottomBand);
    // A raised band flag means that the leaving has not been told yet, so the poll must go on even
    // if the cursor is still.
    return _lastPolled == position && !inABand && !_inTopBand && !_inBottomBand;
}

void MouseHider::setListenedObject(QObject* object)
{
    if (!object)
        return;
    // Without mouse tracking a widget gets move events only while a button is held, and
    // eventFilter makes no edge report from those. Graphics widgets need hover events switched on
    // in the same way.
    if (object->isWidgetType())
        static_cast<QWidget*>(object)->setAttribute(Qt::WA_MouseTracking, true);
    else if (auto* item = qobject_cast<QGraphicsWidget*>(object))
        item->setAcceptHoverEvents(true);
    // Never installed twice.
    object->removeEventFilter(this);
    object->installEventFilter(this);
}

void MouseHider::unsetListenedObject(QObject* object)
{
    if (!object)
        return;
    if (object->isWidgetType())
        static_cast<QWidget*>(object)->setAttribute(Qt::WA_MouseTracking, false);
    else if (auto* item = qobject_cast<QGraphicsWidget*>(object))
        item->setAcceptHoverEvents(false);
    object->removeEventFilter(this);
}

// Returns false on every path, so the watched objects still receive their events.
bool MouseHider::eventFilter(QObject*, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Also covers the hover and enter events that are not input: they wake a resting poll without
    // showing the cursor.
    if (stirsPointer(type))
        updateEdgePoll();
    if (countsAsInput(type)) {
        reset();
        if (_cursorHidden) {
            setCursorShape(Qt::ArrowCursor);
            _cursorHidden = false;
        }
    }
    if (!_edgeReporting)
        return false;

    QPoint position;
    if (type == QEvent::GraphicsSceneMouseMove) {
        auto* move = static_cast<QGraphicsSceneMouseEvent*>(event);
        // A drag has already shown the cursor and restarted the idle time above, but it gives no
        // edge report.
        if (move->buttons() != Qt::NoButton)
            return false;
        position = move->screenPos();
    } else if (type == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        if (move->buttons() != Qt::NoButton)
            return false;
        position = move->position().toPoint();
        setCursorShape(Qt::ArrowCursor);
    } else {
        return false;
    }
    if (position.isNull())
        return false;

    EdgeReport report;
    {
        QMutexLocker locker(&_edgeMutex);
        report = bandOf(position.y(), false);
    }
    emitReport(report);
    return false;
}

void MouseHider::slot_timeout()
{
    {
        QMutexLocker locker(&_hideMutex);
        // reset() runs the idle timer even when hiding is off, so a timeout can arrive here that
        // must not blank the cursor.
        if (!_hidingEnabled)
            return;
        _cursorHidden = true;
    }
    setCursorShape(Qt::BlankCursor);
    updateEdgePoll();
    emit signal_mouseIdleTimeout();
}

void MouseHider::slot_limitTimeout()
{
    EdgeReport report = EdgeReport::None;
    {
        QMutexLocker hideLocker(&_hideMutex);
        if (!_edgeReporting)
            return;
        if (_justReported && _skipCount <= kTicksSkippedAfterReport) {
            ++_skipCount;
            return;
        }
        _justReported = false;
        _skipCount = 0;
        const QPoint position = _cursorPosition();
        QMutexLocker edgeLocker(&_edgeMutex);
        if (pollAtRest(position)) {
            // A still cursor outside the bands: the next stir starts the poll.
            _edgeTimer.stop();
            return;
        }
        // Stored before the null check, so a second null reading in a row equals it and can put
        // the poll to rest.
        _lastPolled = position;
        if (position.isNull())
            return;
        report = bandOf(position.y(), true);
    }
    emitReport(report);
}

// Called with the edge mutex held. A move reports each time it lies in a
// band; the poll reports entering a band, and on its next tick the leaving.
MouseHider::EdgeReport MouseHider::bandOf(int y, bool fromPoll)
{
    const int screenHeight = ScreenGeometryUtils::getScreenSize().height();
    // With a top band of 10, a poll at y = 4 raises the flag and gives Top. The next tick that is
    // not skipped finds the flag up, falls through to the checks below, lowers it and gives
    // MovedOut.
    if (y < _topBand && !(fromPoll && _inTopBand)) {
        _inTopBand = true;
        _justReported = true;
        return EdgeReport::Top;
    }
    // On a screen 1080 high with a bottom band of 10, y = 1071 is the first row inside and 1070 is
    // still outside.
    if (y > screenHeight - _bottomBand && !(fromPoll && _inBottomBand)) {
        _inBottomBand = true;
        _justReported = true;
        return EdgeReport::Bottom;
    }
    if (!fromPoll)
        return EdgeReport::None;
    if (_inTopBand) {
        _inTopBand = false;
        return EdgeReport::MovedOut;
    }
    if (_inBottomBand) {
        _inBottomBand = false;
        return EdgeReport::MovedOut;
    }
    return EdgeReport::None;
}

void MouseHider::emitReport(EdgeReport report)
{
    switch (report) {
    case EdgeReport::Top:
        emit signal_mouseInLimit(true);
        break;
    case EdgeReport::Bottom:
        emit signal_mouseInLimit(false);
        break;
    case EdgeReport::MovedOut:
        emit signal_mouseMovedOut();
        break;
    case EdgeReport::None:
        break;
    }
}

// Counts the full idle time from now: with 10 seconds set and input after 9, the cursor stays
// visible until second 19.
void MouseHider::restartHideTimer()
{
    _hideTimer.stop();
    _hideTimer.setInterval(_hideTime);
    _hideTimer.setSingleShot(true);
    _hideTimer.start();
}

// One override level at most: the shape shown is the one set last.
void MouseHider::setCursorShape(Qt::CursorShape shape)
{
    // Qt keeps override cursors on a stack, and pushing one for each input event would make it
    // grow without end. An override that is already there, whoever set it, is changed in place.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(QCursor(shape));
    else
        QApplication::setOverrideCursor(QCursor(shape));
}
