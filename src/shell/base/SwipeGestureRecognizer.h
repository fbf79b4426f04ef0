#pragma once

#include <QObject>
#include <QPointF>

#include "SwipeGesture.h"

// An event filter that reports a swipe when the pointer travelled more than
// its threshold between a left-button press and the following release of a
// watched widget or graphics item. The swipe's release is consumed. GUI
// thread only.
class SwipeGestureRecognizer : public QObject {
    Q_OBJECT

public:
    explicit SwipeGestureRecognizer(QObject* parent);
    ~SwipeGestureRecognizer() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    int getThreshold() const { return _threshold; }

signals:
    // The receiver may read the gesture until the next press on any object
    // the recogniser watches.
    void signal_swipeTriggered(SwipeGesture* swipe, QObject* target);

private:
    void startSwipe(const QPointF& position);
    bool judgeSwipe(const QPointF& end);

    int _threshold;
    SwipeGesture* _gesture;
};
