/*
 * Filters the mouse and wheel events of a scroll area, moves its bars with the drag and settles
 * the horizontal bar on page positions. pressEvent starts a timer that samples the vertical
 * velocity in slot_timeout, moveEvent shifts the bars, and releaseEvent asks scrollTo for a page.
 * startAutoScroll animates that move, while the timer lets a vertical drag coast to rest. A value
 * of -1 in _hRequest or _vRequest means that no move is wanted on that axis; stopAutoScroll
 * restores it once the animations have ended. While an animation runs, eventFilter does not act on
 * events.
 */
#include "AdvancedKineticScroller.h"

#include "KineticScroller.h"
#include "Logging.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const char* const kSource = "src/toolkit/AdvancedKineticScroller";
// One tick paces both the velocity samples of a drag and the inertia steps after it.
const int kTickMs = 60;
// Wheel events closer than this to the previous accepted one are dropped, so
// one flick of a free-spinning wheel moves one page.
const qint64 kWheelQuietMs = 74;

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The wheel state belongs to the file, not to an object: a wheel event accepted by one scroller
// also starts the quiet time of the others.
AdvancedKineticScroller::Clock wheelClock = monotonicMs;
// Needed beside lastWheelMs because 0 is a valid clock reading and cannot stand for "no event
// yet".
bool wheelSeen = false;
qint64 lastWheelMs = 0;

} // namespace

AdvancedKineticScroller::AdvancedKineticScroller(QObject* parent)
    : QObject(parent)
    , _timer(new QTimer(this))
{
    _timer->setInterval(kTickMs);
    connect(_timer, &QTimer::timeout, this, &AdvancedKineticScroller::slot_timeout);
}

// The page animations are children; keep their end from calling back while
// the scroller is half gone.
AdvancedKineticScroller::~AdvancedKineticScroller()
{
    for (QPropertyAnimation* animation : {_hAnimation.data(), _vAnimation.data()}) {
        if (animation)
            animation->disconnect(this);
    }
}

void AdvancedKineticScroller::setClock(Clock clock)
{
    // A null clock brings back the default. The last wheel time is forgotten, since readings of
    // two different clocks cannot be compared.
    wheelClock = clock ? clock : Clock(monotonicMs);
    wheelSeen = false;
}

void AdvancedKineticScroller::setScrollable(QAbstractScrollArea* area)
{
    if (!area)
        return;
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    // eventFilter compares the watched object with this pointer to tell the area from its
    // viewport.
    _area = area;
    _areaGuard = area;
}

void AdvancedKineticScroller::addScrollable(QObject* object)
{
    if (object)
        object->installEventFilter(this);
}

void AdvancedKineticScroller::quit()
{
    if (!area())
        return;
    _vVelocity = 0;
    _vDragTotal = 0;
    _vLastSample = 0;
    _hDragDistance = 0;
    QMutexLocker locker(&_mutex);
    _timer->stop();
    area()->removeEventFilter(this);
    area()->viewport()->removeEventFilter(this);
}

void AdvancedKineticScroller::stop()
{
    // The timer is left running: once no button is pressed, its next tick finds no velocity and
    // stops it. A page animation under way is not affected.
    _vVelocity = 0;
    _vDragTotal = 0;
    _vLastSample = 0;
    _hDragDistance = 0;
}

void AdvancedKineticScroller::setEasingCurveType(int type)
{
    // Custom and the values above it are refused, as a custom curve needs a function and not just
    // a type. The previous curve then stays in use.
    if (type < QEasingCurve::Linear || type >= QEasingCurve::Custom) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "invalid easing curve type %d", type);
        return;
    }
    _easingCurve = QEasingCurve(QEasingCurve::Type(type));
}

void AdvancedKineticScroller::setHorizonalItemWidth(int width)
{
    _hItemWidth = width;
    // The default trigger is three quarters of an item, so a width of 200 gives 150. A trigger
    // that is already set is kept.
    if (_hTriggerWidth == 0)
        _hTriggerWidth = 0.75 * width;
}

void AdvancedKineticScroller::setHorizonalAutoScrollTriggerWidth(int width)
{
    // At 0 releaseEvent turns no page and only returns to the current one; a later
    // setHorizonalItemWidth replaces the 0 with its default.
    _hTriggerWidth = std::max(width, 0);
}

void AdvancedKineticScroller::setVerticalPageHeight(int height)
{
    // The page is rounded down to whole items, so the item height must be set first. A height of
    // 500 with items of 120 gives 4 * 120 = 480. A height below one item gives 0, which pageCount
    // treats as a single page.
    if (_vItemHeight == 0)
        _vPageHeight = height;
    else
        _vPageHeight = std::floor(height / _vItemHeight) * _vItemHeight;
}

bool AdvancedKineticScroller::isScrolling() const
{
    return _hAnimRunning || _vAnimRunning;
}

bool AdvancedKineticScroller::isAboutToScroll() const
{
    return _pressed && _hDragDistance > 0;
}

bool AdvancedKineticScroller::isMoved() const
{
    return std::fabs(_pressPos.x() - _movePos.x()) > 1e-12 || std::fabs(_pressPos.y() - _movePos.y()) > 1e-12;
}

bool AdvancedKineticScroller::isAtFirstPage() const
{
    // Without an area, or with nothing to scroll, the view counts as being at the first and the
    // last page at once.
    return !area() || area()->horizontalScrollBar()->value() <= 0;
}

bool AdvancedKineticScroller::isAtLastPage() const
{
    return !area() || area()->horizontalScrollBar()->value() >= horizontalMaximum();
}

int AdvancedKineticScroller::horizontalMaximum() const
{
    return area() ? area()->horizontalScrollBar()->maximum() : 0;
}

int AdvancedKineticScroller::verticalMaximum() const
{
    return area() ? area()->verticalScrollBar()->maximum() : 0;
}

// Without a page size the whole range is one page.
int AdvancedKineticScroller::pageCount(int maximum, double pageSize) const
{
    if (pageSize <= 0)
        return 1;
    // With a maximum of 1000 and pages of 300 this is int(4.33) = 4.
    return int(maximum / pageSize + 1);
}

int AdvancedKineticScroller::pagePosition(int page, int maximum, double pageSize) const
{
    if (page < 1)
        return 0;
    // Full pages start at multiples of the page size, and from the count upwards the position is
    // the maximum. With 1000 and 300, page 3 is at 900 and page 4 at 1000, so the count itself is
    // a usable page number.
    if (page < pageCount(maximum, pageSize))
        return int(pageSize * page);
    return maximum;
}

// A value between two page positions counts as the higher page.
int AdvancedKineticScroller::currentPage(int value, double pageSize) const
{
    if (pageSize <= 0)
        return 0;
    // With pages of 300, the value 300 is page 1 and 310 is already page 2. Rounding up also gives
    // the short last page its own number: 1000 is page 4.
    return int(std::ceil(value / pageSize));
}

int AdvancedKineticScroller::pageOfIndex(int item, double itemSize, double pageSize) const
{
    const int start = int(item * itemSize);
    if (pageSize <= 0 || start < pageSize)
        return 0;
    // Rounded down, unlike currentPage, because an item belongs to the page it starts on. Item 5
    // of height 120 starts at 600, and with pages of 480 that is page 1.
    return int(std::floor(start / pageSize));
}

int AdvancedKineticScroller::getHPageCount() const
{
    return pageCount(horizontalMaximum(), _hPageWidth);
}

int AdvancedKineticScroller::getVPageCount() const
{
    return pageCount(verticalMaximum(), _vPageHeight);
}

int AdvancedKineticScroller::getHPagePos(int page) const
{
    return pagePosition(page, horizontalMaximum(), _hPageWidth);
}

int AdvancedKineticScroller::getVPagePos(int page) const
{
    return pagePosition(page, verticalMaximum(), _vPageHeight);
}

int AdvancedKineticScroller::getPrevHPagePos() const
{
    // Before page 0 the result is 0, as pagePosition limits it.
    return getHPagePos(_currentHPage - 1);
}

int AdvancedKineticScroller::getNextHPagePos() const
{
    return getHPagePos(_currentHPage + 1);
}

int AdvancedKineticScroller::getHPageOfIndex(int item) const
{
    return pageOfIndex(item, _hItemWidth, _hPageWidth);
}

int AdvancedKineticScroller::getVPageOfIndex(int item) const
{
    return pageOfIndex(item, _vItemHeight, _vPageHeight);
}

void AdvancedKineticScroller::updateCurrentPage()
{
    if (!area())
        return;
    _currentHPage = currentPage(area()->horizontalScrollBar()->value(), _hPageWidth);
    _currentVPage = currentPage(area()->verticalScrollBar()->value(), _vPageHeight);
}

void AdvancedKineticScroller::scrollTo(int x, int y)
{
    if (!area())
        return;
    // -1 leaves an axis alone, so it cannot be used as a position; other negative values become 0.
    if (y != -1) {
        // Below 0 as well as above the maximum the bar would stop at its end.
        y = std::clamp(y, 0, std::max(verticalMaximum(), 0));
        _vTarget = y;
        if (y != area()->verticalScrollBar()->value()) {
            // Marks the move as requested; startAutoScroll creates no animation while this is -1.
            _vRequest = 0;
            startAutoScroll(false);
        } else if (_vRequest != -1) {
            // The bar is already at its target, but a move was requested. It is still animated,
            // because the end of the animation clears the request and emits
            // signal_autoScrollFinished.
            startAutoScroll(false);
        }
    }
    if (x != -1) {
        x = std::clamp(x, 0, std::max(horizontalMaximum(), 0));
        _hTarget = x;
        if (x != area()->horizontalScrollBar()->value()) {
            _hRequest = 0;
            startAutoScroll(true);
        } else if (_hRequest != -1) {
            startAutoScroll(true);
        }
    }
}

void AdvancedKineticScroller::scrollToHPage(int page)
{
    // Set before scrollTo, so that the animation and its finished signal come even if the bar
    // already stands on the page.
    _hRequest = 0;
    scrollTo(getHPagePos(page), -1);
}

void AdvancedKineticScroller::scrollToPrevHPage()
{
    if (_currentHPage > 0)
        scrollToHPage(_currentHPage - 1);
}

void AdvancedKineticScroller::scrollToNextHPage()
{
    // The page number may reach the count, because that last step leads to the bar's maximum.
    if (_currentHPage < getHPageCount())
        scrollToHPage(_currentHPage + 1);
}

void AdvancedKineticScroller::scrollBackToCurrentHPage()
{
    scrollToHPage(_currentHPage);
}

void AdvancedKineticScroller::snapBackToCurrentHPage()
{
    scrollToHPage(_currentHPage);
}

// The bars may have moved without the scroller (a view's own scrollTo): at
// rest, the page is read from them before it is compared.
void AdvancedKineticScroller::scrollToHPageByItemIndex(int item)
{
    if (!isScrolling())
        updateCurrentPage();
    const int page = getHPageOfIndex(item);
    // Nothing is animated here, so signal_autoScrollFinished does not follow.
    if (page == _currentHPage)
        return;
    _hRequest = 0;
    scrollTo(getHPagePos(page), -1);
}

void AdvancedKineticScroller::scrollToVPageByItemIndex(int item)
{
    if (!isScrolling())
        updateCurrentPage();
    const int page = getVPageOfIndex(item);
    if (page == _currentVPage)
        return;
    _vRequest = 0;
    scrollTo(-1, getVPagePos(page));
}

void AdvancedKineticScroller::moveToHPageByItemIndex(int item)
{
    if (!area())
        return;
    // Sets the bar directly, without an animation or signal_autoScrollFinished, so the current
    // page has to be read again afterwards.
    area()->horizontalScrollBar()->setValue(getHPagePos(getHPageOfIndex(item)));
    updateCurrentPage();
}

void AdvancedKineticScroller::clearPositions()
{
    _pressPos = QPointF();
    _releasePos = QPointF();
    _movePos = QPointF();
}

void AdvancedKineticScroller::startAutoScroll(bool horizontal)
{
    if (area()) {
        const int request = horizontal ? _hRequest : _vRequest;
        QPointer<QPropertyAnimation>& current = horizontal ? _hAnimation : _vAnimation;
        // Only a requested move runs; a new one replaces the one under way.
        if (request != -1) {
            if (current) {
                // Disconnected before it is stopped, so that the replaced animation cannot reach
                // the finished slots, which would reset the request of the new one.
                current->disconnect(this);
                current->stop();
            }
            QScrollBar* bar = horizontal ? area()->horizontalScrollBar() : area()->verticalScrollBar();
            auto* animation = new QPropertyAnimation(bar, "value", this);
            animation->setDuration(_animDuration);
            animation->setStartValue(bar->value());
            animation->setEndValue(int(horizontal ? _hTarget : _vTarget));
            animation->setEasingCurve(_easingCurve);
            if (horizontal) {
                connect(animation, &QAbstractAnimation::finished, this,
                        &AdvancedKineticScroller::horizontalScrollAnimFinished);
                // Set before start(), because an animation of zero duration ends within that call
                // and its slot relies on the flag.
                _hAnimRunning = true;
            } else {
                connect(animation, &QAbstractAnimation::finished, this,
                        &AdvancedKineticScroller::verticalScrollAnimFinished);
                _vAnimRunning = true;
            }
            current = animation;
            // The animation deletes itself when it stops, and the QPointer in current then becomes
            // null.
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    clearPositions();
}

void AdvancedKineticScroller::horizontalScrollAnimFinished()
{
    // With both axes moving, the first to end only clears its own flag; the second one does the
    // full reset and emits the signal once.
    if (_vAnimRunning) {
        _hAnimRunning = false;
        return;
    }
    stopAutoScroll();
}

void AdvancedKineticScroller::verticalScrollAnimFinished()
{
    if (_hAnimRunning) {
        _vAnimRunning = false;
        return;
    }
    stopAutoScroll();
}

void AdvancedKineticScroller::stopAutoScroll()
{
    if (!_hAnimRunning && !_vAnimRunning)
        return;
    clearPositions();
    _hRequest = -1;
    _vRequest = -1;
    _hDragDistance = 0;
    _hAnimRunning = false;
    _vAnimRunning = false;
    updateCurrentPage();
    // Emitted last, so that receivers find isScrolling() false and the page numbers up to date,
    // and can request the next move at once.
    emit signal_autoScrollFinished();
}

bool AdvancedKineticScroller::pressEvent(const QPointF& position)
{
    QMutexLocker locker(&_mutex);
    // If the timer still runs, an earlier drag is coasting or being sampled, and its velocity and
    // totals are kept.
    if (!_timer->isActive()) {
        _vVelocity = 0;
        _vDragTotal = 0;
        _previousPointer = _pointer = _lastEvent = _releasePos = _pressPos = position;
        _vLastSample = 0;
    }
    _pressed = true;
    _pointer = _pressPos = position;
    _timer->start();
    // The press is passed on, so the widget below still receives it.
    return false;
}

bool AdvancedKineticScroller::moveEvent(const QPointF& position, Qt::MouseButtons buttons, bool* pageMoved)
{
    QMutexLocker locker(&_mutex);
    if (buttons != Qt::LeftButton)
        return false;
    _lastEvent = _movePos = position;
    // Old position minus new, so the content follows the pointer: dragging up from 300 to 288
    // gives 12 and raises the vertical bar by 12.
    const QPointF step = _pointer - position;
    _hDragDistance = std::abs(int(_pressPos.x() - position.x()));
    if (_yScroll)
        _vDragTotal += step.y();
    const double length = std::fabs(step.x()) + std::fabs(step.y());
    if (length >= 1 && area()) {
        QScrollBar* horizontal = area()->horizontalScrollBar();
        QScrollBar* vertical = area()->verticalScrollBar();
        _barPos = QPointF(horizontal->value(), vertical->value());
        if (_xScroll) {
            horizontal->setValue(int(horizontal->value() + step.x()));
            *pageMoved = step.x() > 5;
        }
        if (_yScroll)
            vertical->setValue(int(vertical->value() + step.y()));
        if (length > 5)
            area()->viewport()->update();
    }
    _pointer = position;
    if (_vDragTotal > 10)
        _vDragStarted = true;
    return _vDragStarted;
}

bool AdvancedKineticScroller::releaseEvent(const QPointF& position)
{
    QMutexLocker locker(&_mutex);
    if (!_pressed)
        return false;
    _lastEvent = _releasePos = position;
    _pressed = false;
    _hDragDistance = std::abs(int(_pressPos.x() - _releasePos.x()));
    // With a trigger of 150, a press at 400 released at 240 has travelled 160 to the left and asks
    // for the next page. Released at 300 it falls short and returns to the current page, whose
    // number moveEvent has not changed.
    if (_hTriggerWidth > 0 && _hDragDistance >= _hTriggerWidth) {
        if (_pressPos.x() > _releasePos.x() && _currentHPage < getHPageCount()) {
            _hRequest = 0;
            scrollTo(getHPagePos(_currentHPage + 1), -1);
        } else if (_pressPos.x() < _releasePos.x() && _currentHPage > 0) {
            _hRequest = 0;
            scrollTo(getHPagePos(_currentHPage - 1), -1);
        }
    } else if (_hDragDistance > 0) {
        scrollToHPage(_currentHPage);
    }
    // The release is swallowed if a vertical drag left velocity or distance behind, or if the
    // pointer moved after the last move event; a plain click passes through.
    return _vVelocity != 0 || _vDragTotal != 0 || _releasePos != _pointer;
}

bool AdvancedKineticScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (isScrolling() || !_enabled)
        return QObject::eventFilter(watched, event);
    // A mouse event the viewport leaves unhandled travels on to the area: it
    // was seen once already, at the viewport's coordinates.
    const QEvent::Type type = event->type();
    if (watched == _area && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove
                             || type == QEvent::MouseButtonRelease))
        return false;
    switch (type) {
    case QEvent::MouseButtonPress:
        return pressEvent(static_cast<QMouseEvent*>(event)->position());
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        bool pageMoved = false;
        const bool swallow = moveEvent(mouse->position(), mouse->buttons(), &pageMoved);
        // Emitted here and not in moveEvent, where the mutex is still held; a receiver may call
        // quit(), which locks it too.
        if (pageMoved)
            emit signal_pageMoved();
        return swallow;
    }
    case QEvent::MouseButtonRelease:
        return releaseEvent(static_cast<QMouseEvent*>(event)->position());
    case QEvent::Wheel: {
        if (!area())
            return false;
        const qint64 now = wheelClock();
        // A dropped event does not renew the quiet time. Of events at 0, 50 and 100 ms, the second
        // is swallowed and the third accepted, because 100 - 0 exceeds 74.
        if (wheelSeen && now - lastWheelMs <= kWheelQuietMs)
            return true;
        wheelSeen = true;
        lastWheelMs = now;
        // The filter runs before the watched object handles the event, so this is the page before
        // the wheel moves the bar.
        updateCurrentPage();
        emit signal_pageMoved();
        return false;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void AdvancedKineticScroller::slot_timeout()
{
    QMutexLocker locker(&_mutex);
    // While the button is down the timer only measures; inertia begins with the first tick after
    // the release.
    if (_pressed) {
        _previousPointer = _pointer;
        if (_yScroll)
            KineticScroller::sampleVelocity(_vDragTotal, &_vLastSample, &_vVelocity);
        return;
    }
    if (std::fabs(_vVelocity) >= 1) {
        // The drag's totals are cleared once coasting begins, so that they do not count towards a
        // later velocity sample.
        _vDragTotal = 0;
        _vLastSample = 0;
        inertiaStep();
        return;
    }
    _vVelocity = 0;
    _timer->stop();
}

void AdvancedKineticScroller::inertiaStep()
{
    if (area()) {
        QScrollBar* vertical = area()->verticalScrollBar();
        // Each step moves the bar by 95 percent of the velocity, which then shrinks by the same
        // factor. From 100 with velocity 10 the bar goes to 109, then 118. After 45 steps, about
        // 2.7 seconds, the velocity is below 1 and slot_timeout stops the timer.
        vertical->setValue(int(vertical->value() + 0.95 * _vVelocity));
        _barPos = QPointF(area()->horizontalScrollBar()->value(), vertical->value());
        // At either end of the range nothing is left to scroll, so the velocity is dropped and the
        // next tick ends the motion.
        if (vertical->value() == 0 || vertical->value() == vertical->maximum())
            _vVelocity = 0;
    }
    _vVelocity *= 0.95;
}
