#pragma once

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QMetaObject>
#include <QObject>
#include <QTimeLine>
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

// Runs every time line and animation running under the object (a card's
// fade, a bar's slide) to its end.
inline void finishTransitions(QObject* root)
{
    for (QTimeLine* line : root->findChildren<QTimeLine*>()) {
        if (line->state() == QTimeLine::Running)
            line->setCurrentTime(line->direction() == QTimeLine::Forward ? line->duration() : 0);
    }
    for (QAbstractAnimation* animation : root->findChildren<QAbstractAnimation*>()) {
        if (animation->state() == QAbstractAnimation::Running)
            finishAnimation(animation);
    }
}

// While it exists, Qt's animations advance only as the test steps them
// (setCurrentTime): their clock stands still however long the test runs
// the event loop.
class StillAnimations : public QAnimationDriver {
public:
    StillAnimations() { install(); }
    ~StillAnimations() override { uninstall(); }
    StillAnimations(const StillAnimations&) = delete;
    StillAnimations& operator=(const StillAnimations&) = delete;

protected:
    qint64 elapsed() const override { return 0; }
};
