#pragma once

#include <QEasingCurve>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPropertyAnimation>

#include <functional>

class QAbstractScrollArea;
class QTimer;

// Paged kinetic scrolling: the horizontal axis moves page by page (a drag
// longer than the trigger width flips to the next or previous page, a
// shorter one snaps back), page moves are animated on the scroll bars, and
// only the vertical axis glides, ticking every 60 ms. Works as an event
// filter on the area and its viewport. GUI thread only; the mutex guards the
// gesture state, and no signal is emitted while it is held.
//
// Page and item sizes start at 0 and callers set them before paging; until
// then the page arithmetic treats the whole range as one page.
class AdvancedKineticScroller : public QObject {
    Q_OBJECT

public:
    // Milliseconds of a monotonic clock; shared by every scroller.
    using Clock = std::function<qint64()>;

    // Destroying the scroller detaches it: Qt drops a destroyed event filter.
    explicit AdvancedKineticScroller(QObject* parent);
    ~AdvancedKineticScroller() override;

    void setScrollable(QAbstractScrollArea* area);
    void addScrollable(QObject* object);
    void quit();
    void stop();

    void setXScroll(bool on) { _xScroll = on; }
    void setYScroll(bool on) { _yScroll = on; }
    void setEnabled(bool on) { _enabled = on; }
    void setAnimDuration(int ms) { _animDuration = ms; }
    void setEasingCurve(QEasingCurve curve) { _easingCurve = curve; }
    void setEasingCurveType(int type);
    void setHorizonalPageWidth(int width) { _hPageWidth = width; }
    // Also sets the trigger width to 3/4 of the item width while it is 0.
    void setHorizonalItemWidth(int width);
    // A negative width stores 0, which turns the page flip off.
    void setHorizonalAutoScrollTriggerWidth(int width);
    void setVerticalItemHeight(int height) { _vItemHeight = height; }
    void setVerticalPageHeight(int height);

    bool isScrolling() const;
    bool isAboutToScroll() const;
    bool isMoved() const;
    bool isAtFirstPage() const;
    bool isAtLastPage() const;
    int getHPageCount() const;
    int getVPageCount() const;
    int getHPagePos(int page) const;
    int getVPagePos(int page) const;
    int getPrevHPagePos() const;
    int getNextHPagePos() const;
    int getHPageOfIndex(int item) const;
    int getVPageOfIndex(int item) const;
    int getCurrentHPage() const { return _currentHPage; }
    int getCurrentVPage() const { return _currentVPage; }
    double getHorizontalTriggerWidth() const { return _hTriggerWidth; }
    double getHorizontalItemWidth() const { return _hItemWidth; }
    double getHorizontalPageWidth() const { return _hPageWidth; }
    double getVerticalPageHeight() const { return _vPageHeight; }
    double getVerticalVelocity() const { return _vVelocity; }
    int getAnimDuration() const { return _animDuration; }
    QEasingCurve getEasingCurve() const { return _easingCurve; }
    QTimer* getTimer() const { return _timer; }
    // The running page animations, for a test to step; null when idle.
    QPropertyAnimation* getHorizontalAnimation() const { return _hAnimation; }
    QPropertyAnimation* getVerticalAnimation() const { return _vAnimation; }

    // -1 leaves an axis alone.
    void scrollTo(int x, int y);
    void scrollToHPage(int page);
    void scrollToPrevHPage();
    void scrollToNextHPage();
    void scrollBackToCurrentHPage();
    void snapBackToCurrentHPage();
    void scrollToHPageByItemIndex(int item);
    void scrollToVPageByItemIndex(int item);
    // Without animation.
    void moveToHPageByItemIndex(int item);
    void updateCurrentPage();
    void startAutoScroll(bool horizontal);
    void stopAutoScroll();
    void scrollToNextVPage() {}
    void scrollToPrevVPage() {}
    void printDebug() {}

    static void setClock(Clock clock);

signals:
    void signal_autoScrollFinished();
    void signal_pageMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void slot_timeout();
    void horizontalScrollAnimFinished();
    void verticalScrollAnimFinished();

private:
    int pageCount(int maximum, double pageSize) const;
    int pagePosition(int page, int maximum, double pageSize) const;
    int currentPage(int value, double pageSize) const;
    int pageOfIndex(int item, double itemSize, double pageSize) const;
    int horizontalMaximum() const;
    int verticalMaximum() const;
    void clearPositions();
    void inertiaStep();
    bool pressEvent(const QPointF& position);
    bool moveEvent(const QPointF& position, Qt::MouseButtons buttons, bool* pageMoved);
    bool releaseEvent(const QPointF& position);

    QTimer* _timer;
    QEasingCurve _easingCurve = QEasingCurve(QEasingCurve::InOutCubic);
    // The area, or null once it is gone; the guard never casts, so the
    // area may be compared with while it is being destroyed.
    QAbstractScrollArea* area() const { return _areaGuard ? _area : nullptr; }
    QAbstractScrollArea* _area = nullptr;
    QPointer<QObject> _areaGuard;
    QMutex _mutex;
    QPointF _pressPos;
    QPointF _releasePos;
    QPointF _movePos;
    QPointF _pointer;
    QPointF _previousPointer;
    QPointF _lastEvent;
    QPointF _barPos;
    int _animDuration = 1000;
    int _hRequest = -1;
    int _vRequest = -1;
    int _currentHPage = 0;
    int _currentVPage = 0;
    double _hTarget = 0;
    double _vTarget = 0;
    double _hPageWidth = 0;
    double _hItemWidth = 0;
    double _vPageHeight = 0;
    double _vItemHeight = 0;
    double _hTriggerWidth = 0;
    double _vVelocity = 0;
    double _vDragTotal = 0;
    double _vLastSample = 0;
    int _hDragDistance = 0;
    bool _pressed = false;
    bool _vDragStarted = false;
    bool _xScroll = true;
    bool _yScroll = true;
    bool _hAnimRunning = false;
    bool _vAnimRunning = false;
    bool _enabled = true;
    QPointer<QPropertyAnimation> _hAnimation;
    QPointer<QPropertyAnimation> _vAnimation;
};
