/*
 * Turns a list of followed programmes into one report per programme and timer tick. Adding a
 * programme starts the timer; a tick reads the clock once, compares each programme still alive
 * with that one time and emits the outcome as a signal. The list is changed and walked under one
 * mutex, while the calculation takes no lock itself and can be called directly with a chosen time.
 */
#include "ProgramProgressMonitor.h"

#include "CeClock.h"
#include "FFProgram.h"
#include "Logging.h"

#include <QMutexLocker>
#include <QTimer>

namespace {

const char* const kSource = "src/catalogue/ProgramProgressMonitor";

} // namespace

ProgramProgressMonitor::ProgramProgressMonitor(QObject* parent)
    : QObject(parent)
    , _timer(new QTimer(this))
{
    // One second of the engine's clock, so that a test clock speeds it up.
    _timer->setInterval(int(CeClock::millisecondsPerSecond()));
    connect(_timer, &QTimer::timeout, this, &ProgramProgressMonitor::slot_timeout);
}

void ProgramProgressMonitor::monitorProgram(FFProgram* program)
{
    if (!program) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "monitorProgram() - invalid program");
        return;
    }
    QMutexLocker lock(&_mutex);
    // Restarting begins a fresh interval for the programmes already followed as well. The list is
    // not checked for duplicates, so a programme added twice is reported twice a tick.
    _timer->stop();
    _programs.append(program);
    _timer->setInterval(int(CeClock::millisecondsPerSecond()));
    _timer->start();
}

void ProgramProgressMonitor::removeProgram(FFProgram* program)
{
    if (!program) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "removeProgram() - invalid program");
        return;
    }
    QMutexLocker lock(&_mutex);
    for (int i = 0; i < _programs.size(); ++i) {
        if (_programs.at(i) == program) {
            // Just the first match goes; a programme added twice is still followed once.
            _programs.removeAt(i);
            return;
        }
    }
}

void ProgramProgressMonitor::reset()
{
    QMutexLocker lock(&_mutex);
    _timer->stop();
    _programs.clear();
}

void ProgramProgressMonitor::calculateProgress(FFProgram* program, const QDateTime& now)
{
    const QDateTime start = program->getStartDateTime();
    const QDateTime end = program->getEndDateTime();
    // The start belongs to the programme and the end does not, so at the exact end it already
    // counts as ended.
    if (start <= now && now < end) {
        const qint64 duration = start.secsTo(end);
        const qint64 remaining = now.msecsTo(end) / 1000;
        // From 20:00 to 21:30 is 5400 seconds; at 20:30, 3600 remain, left is 66.7 and 33 is
        // emitted as the percentage passed. A programme shorter than a second has duration 0 and
        // must not be divided by.
        double left = duration > 0 ? double(remaining) / double(duration) * 100.0 : 0.0;
        left = qBound(0.0, left, 100.0);
        emit signal_programProgress(program, PROGRAM_RUNNING, int(remaining), int(100.0 - left));
    } else if (now >= end) {
        emit signal_programProgress(program, PROGRAM_ENDED, 0, -1);
    } else {
        const qint64 until = start.toSecsSinceEpoch() - now.toSecsSinceEpoch();
        // The percentage is -1 outside the running state, where no share has a meaning.
        emit signal_programProgress(program, PROGRAM_NOT_STARTED, int(until), -1);
    }
}

void ProgramProgressMonitor::slot_timeout()
{
    QMutexLocker lock(&_mutex);
    const QDateTime now = MediaObject::currentDateTime();
    for (const QPointer<FFProgram>& program : std::as_const(_programs)) {
        if (program)
            calculateProgress(program, now);
    }
}
