#pragma once

#include <QGraphicsWidget>

class QTimeLine;

// The way the outgoing face leaves in a scroll, and the turn of a flip.
// Based on int: callers may pass any number, which the transitions ignore.
enum ANIMATION_DIRECTION : int {
    DIRECTION_RIGHT = 0,
    DIRECTION_LEFT = 1,
    DIRECTION_UP = 2,
    DIRECTION_DOWN = 3
};

// A transition between two faces of a card: the incoming face is shown when
// it ends, the outgoing one hidden. Transitions only move, fade, stack and
// rotate the faces; they draw nothing themselves. Each runs on a QTimeLine
// from 0 to 1 and emits signal_animationFinished() once when it reaches its
// end; a transition that is stopped emits nothing.
class CtxAbstractCardAnimation : public QGraphicsWidget {
    Q_OBJECT

public:
    explicit CtxAbstractCardAnimation(QGraphicsWidget* parent)
        : QGraphicsWidget(parent)
    {
    }

    virtual void setWidgets(QGraphicsWidget* incoming, QGraphicsWidget* outgoing) = 0;
    virtual void animate(ANIMATION_DIRECTION direction) = 0;
    virtual bool isRunning() = 0;

signals:
    void signal_animationFinished();

protected:
    // The time line every transition uses: Qt 4's ease-in-out curve (a sine),
    // forward, one loop.
    static QTimeLine* makeTimeLine(int durationMs, int updateIntervalMs, QObject* parent);
    static void stopIfRunning(QTimeLine* timeLine);
    // Stacks the outgoing face just above the incoming one and shows it.
    static void raiseOutgoing(QGraphicsWidget* incoming, QGraphicsWidget* outgoing);
};
