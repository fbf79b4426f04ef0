#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM (Ctrl+C in a terminal, the end of the desktop
// session) into a Qt signal on the GUI thread, so the program quits in order
// instead of dying. One object per process; the handlers are put back when
// it goes. The handlers are in place from the start, but a request is only
// delivered once startDelivery() was called: until then it waits, so that a
// request arriving while the program starts is not lost before anyone
// listens.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Delivers the requests received so far and every later one.
    void startDelivery();

signals:
    // On the thread that made the object, once per signal received.
    void signal_terminationRequested();

private:
    static void handleSignal(int number);
    void readPipe();

    static int _pipe[2];
    bool _installed = false;
    QSocketNotifier* _notifier = nullptr;
};
