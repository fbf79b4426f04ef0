#pragma once

#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QAbstractScrollArea;
class QTimer;

// Finger-style scrolling of a scroll area with the mouse: a drag moves the
// content with the pointer on both axes, and a drag released while the
// pointer still moves glides on and slows down. Works as an event filter on
// the area and its viewport; sets the scroll bars' values. Ticks every 30 ms.
// GUI thread only (event filter, timer slot); the mutex guards the gesture
// state against a re-entered filter.
class KineticScroller : public QObject {
    Q_OBJECT

public:
    // Destroying the scroller detaches it: Qt drops a destroyed event filter.
    explicit KineticScroller(QObject* parent);

    // Filters the area and its viewport; a previous area keeps its filters.
    void setScrollable(QAbstractScrollArea* area);
    void addScrollable(QObject* object);
    // A drag or a glide is in progress.
    bool isActive() const;
    void stop();
    // Detaches from the area early.
    void quit();

    // Pixels per tick.
    QPointF getVelocity() const { return _velocity; }
    // Lets a test start a glide without a drag.
    void setVelocity(QPointF velocity) { _velocity = velocity; }
    QTimer* getTimer() const { return _timer; }
    bool isDragging() const { return _dragging; }

    // One tick's velocity sampling of one axis during a drag: the drag
    // total's change since the previous tick feeds the velocity (at most 100
    // px per tick); a pointer that moved less than 5 px during the tick stops it.
    static void sampleVelocity(double total, double* lastSample, double* velocity);

    // Moves reach the filtered widget even during a drag; set by owners
    // whose rows react to every move.
    bool passThroughMode = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void slot_timeout();

private:
    void clearMotion();
    void inertiaStep();
    void repaintArea();

    QTimer* _timer;
    QPointF _velocity;
    QPointF _dragTotal;
    QPointF _lastSample;
    QPointF _pointer;
    QPointF _lastEvent;
    bool _dragging = false;
    // The area, or null once it is gone; the guard never casts, so the
    // area may be compared with while it is being destroyed.
    QAbstractScrollArea* area() const { return _areaGuard ? _area : nullptr; }
    QAbstractScrollArea* _area = nullptr;
    QPointer<QObject> _areaGuard;
    QMutex _mutex;
    bool _dragStarted = false;
    bool _movedUp = false;
    int _threshold;
};
