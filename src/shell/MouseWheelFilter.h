#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

#include "SwipeGesture.h"

class QTouchEvent;
class QWheelEvent;

// Turns wheel and touch-pad input, fed by its owner, into swipes: one strong
// wheel notch, a wheel sequence that sums past a notch within 250 ms, or a
// touch-pad sequence that moved far enough. After a swipe, wheel input is
// dropped until 250 ms pass without any. GUI thread only.
class MouseWheelFilter : public QObject {
    Q_OBJECT

public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit MouseWheelFilter(QObject* parent = nullptr);
    ~MouseWheelFilter() override;

    void filterMouseWheelEvent(QWheelEvent* event, QObject* target);
    void registerTouchEvent(QTouchEvent* event, QObject* target);
    void generateSwipeEvent(QObject* target);

    // Replaces the clock (tests); resets the sequence times to its now.
    void setClock(Clock clock);
    bool isHandlingSwipe() const { return _handlingSwipe; }
    const QTimer& handlingTimer() const { return _handlingTimer; }

signals:
    // The same gesture object each time; it stays the filter's.
    void signal_swipeTriggered(SwipeGesture* swipe, QObject* target);

private slots:
    void slot_touchHandlingTimeout();

private:
    void addToSum(bool horizontal, int delta);

    bool _inTouchSequence = false;
    bool _handlingSwipe = false;
    int _horizontalSum = 0;
    int _verticalSum = 0;
    Clock _clock;
    qint64 _sequenceStart;
    qint64 _lastEvent;
    SwipeGesture* _gesture;
    QTimer _handlingTimer;
};
