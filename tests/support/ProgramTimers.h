#pragma once

#include <QAbstractAnimation>
#include <QMetaObject>
#include <QTimer>

// A program's timers and animations stepped by the test, never waited for
// on the wall clock: a loaded machine runs them late, not otherwise.

// Fires the timer now, as if its time had come: a single shot stops first,
// as it does when it fires.
inline void fireTimer(QTimer* timer)
{
    if (timer->isSingleShot())
        timer->stop();
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// The same for a timer its class shows only for reading.
inline void fireTimer(const QTimer& timer)
{
    fireTimer(const_cast<QTimer*>(&timer));
}

// Runs a started animation to its end, whichever its direction (its
// finished() signal included).
inline void finishAnimation(QAbstractAnimation* animation)
{
    animation->setCurrentTime(animation->direction() == QAbstractAnimation::Forward ? animation->totalDuration() : 0);
}
