/*
 * Shared steps of the transitions: one time line shape, a stop that skips idle time lines, and
 * stacking of the leaving face.
 */
#include "CtxAbstractCardAnimation.h"

#include <QEasingCurve>
#include <QGraphicsWidget>
#include <QTimeLine>

QTimeLine* CtxAbstractCardAnimation::makeTimeLine(int durationMs, int updateIntervalMs, QObject* parent)
{
    auto* timeLine = new QTimeLine(durationMs, parent);
    timeLine->setEasingCurve(QEasingCurve(QEasingCurve::InOutSine));
    timeLine->setDirection(QTimeLine::Forward);
    timeLine->setLoopCount(1);
    timeLine->setUpdateInterval(updateIntervalMs);
    return timeLine;
}

void CtxAbstractCardAnimation::stopIfRunning(QTimeLine* timeLine)
{
    if (timeLine->state() == QTimeLine::Running)
        timeLine->stop();
}

void CtxAbstractCardAnimation::raiseOutgoing(QGraphicsWidget* incoming, QGraphicsWidget* outgoing)
{
    if (!outgoing)
        return;
    // Without an incoming face the outgoing one keeps its own z value; over a face at 3 it goes to
    // 4.
    if (incoming)
        outgoing->setZValue(incoming->zValue() + 1);
    outgoing->setVisible(true);
}
