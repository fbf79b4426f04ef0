#pragma once

#include <QGesture>
#include <QMetaType>
#include <QPointF>

// A swipe in one of four directions, as the recogniser reports it. It keeps
// its own state, independent of the one QGesture keeps.
class SwipeGesture : public QGesture {
public:
    enum direction {
        SWIPE_NONE = 0,
        SWIPE_UP = 1,
        SWIPE_DOWN = 2,
        SWIPE_LEFT = 3,
        SWIPE_RIGHT = 4
    };

    SwipeGesture();

    virtual void setState(Qt::GestureState state) { _state = state; }
    virtual Qt::GestureState state() const { return _state; }
    virtual SwipeGesture::direction getSwipeDirection() const { return _direction; }
    virtual void setSwipeDirection(SwipeGesture::direction direction) { _direction = direction; }
    virtual void setStartPos(QPointF position) { _startPos = position; }
    virtual QPointF getStartPos() const { return _startPos; }

private:
    SwipeGesture::direction _direction = SWIPE_NONE;
    Qt::GestureState _state;
    QPointF _startPos;
};

// Carried by signal_swipeTriggered, also through queued connections.
Q_DECLARE_METATYPE(SwipeGesture*)
