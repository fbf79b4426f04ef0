#pragma once

#include "FFProgram.h"
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>

class QTimer;

// Follows programmes and reports, once a second of the engine's clock, for
// each whether it has not started, runs or has ended, the seconds left until
// its start or its end, and how much of it has passed. GUI thread only; the
// report is emitted while the list lock is held, so a receiver must not call
// monitorProgram, removeProgram or reset of the same monitor.
class ProgramProgressMonitor : public QObject {
    Q_OBJECT

public:
    enum ProgramProgress { PROGRAM_ENDED = 0, PROGRAM_RUNNING = 1, PROGRAM_NOT_STARTED = 2 };
    Q_ENUM(ProgramProgress)

    explicit ProgramProgressMonitor(QObject* parent = nullptr);

    // The first report for the programme comes one tick later.
    void monitorProgram(FFProgram* program);
    // The ticks go on, also with nothing left to follow.
    void removeProgram(FFProgram* program);
    // No more reports.
    void reset();
    void calculateProgress(FFProgram* program, const QDateTime& now);

signals:
    void signal_programProgress(FFProgram* program, ProgramProgressMonitor::ProgramProgress progress, int time,
                                int percent);

private slots:
    void slot_timeout();

private:
    // Guarded: a programme update deletes programmes that a view may still
    // follow; a deleted one is skipped.
    QList<QPointer<FFProgram>> _programs;
    QMutex _mutex;
    QTimer* _timer;
};
