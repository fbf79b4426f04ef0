/*
 * Carries termination signals from the handler to Qt's event loop through a non-blocking pipe. The
 * constructor opens the pipe and installs the handlers, the handler writes one byte, and a
 * notifier created by startDelivery() reads it and emits the Qt signal.
 */
#include "TerminationSignals.h"

#include "Logging.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const kSource = "src/shell/TerminationSignals";
const int kSignals[] = {SIGINT, SIGTERM};

} // namespace

// Static because a signal handler receives no object pointer; -1 marks the pipe as closed.
int TerminationSignals::_pipe[2] = {-1, -1};

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // A second object made while the first lives stops here with _installed false, so its
    // destructor leaves the first one's pipe and handlers alone.
    if (_pipe[0] >= 0 || pipe2(_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "cannot watch for termination signals");
        return;
    }
    _installed = true;
    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        sigaction(number, &action, nullptr);
}

void TerminationSignals::startDelivery()
{
    if (!_installed || _notifier)
        return;
    // A byte already waiting in the pipe wakes the notifier at once.
    _notifier = new QSocketNotifier(_pipe[0], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals()
{
    if (!_installed)
        return;
    // Default handling returns before the pipe closes, so a late signal cannot write to a closed
    // or reused descriptor.
    for (int number : kSignals)
        signal(number, SIG_DFL);
    delete _notifier;
    close(_pipe[0]);
    close(_pipe[1]);
    _pipe[0] = _pipe[1] = -1;
}

// Runs in the signal handler: only the write, which is async-signal-safe.
void TerminationSignals::handleSignal(int)
{
    // The interrupted code may be about to check errno, which write() can change.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(_pipe[1], &byte, 1);
    errno = saved;
}

void TerminationSignals::readPipe()
{
    char bytes[16];
    bool received = false;
    // Reads until the pipe is empty, so three bytes waiting together lead to a single emission.
    while (read(_pipe[0], bytes, sizeof bytes) > 0)
        received = true;
    if (received)
        emit signal_terminationRequested();
}
