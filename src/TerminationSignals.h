#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM (Ctrl+C in a terminal, the end of the desktop
// session) into a Qt signal on the GUI thread, so the program quits in order
// instead of dying. One object per process; the handlers are put back when
// it goes.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    // On the thread that made the object, once per signal received.
    void signal_terminationRequested();

private:
    static void handleSignal(int number);
    void readPipe();

    static int _pipe[2];
    QSocketNotifier* _notifier = nullptr;
};
