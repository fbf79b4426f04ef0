/*
 * Gathers typed digits in a text and lets a single-shot timer, restarted by each digit, decide
 * when the number is complete. Its expiry runs slot_endInput(), which reports the number and
 * empties the text for the next one.
 */
#include "DelayedInputHandler.h"

#include <QTimer>

DelayedInputHandler::DelayedInputHandler(unsigned int timeout, int maximumCount, QObject* parent)
    : QObject(parent)
    , _inputTimeout(timeout)
    , _maximumCount(maximumCount)
    , _timer(new QTimer(this))
{
    _timer->setSingleShot(true);
    // Queued: a digit that comes between the expiry and its delivery wins.
    connect(_timer, &QTimer::timeout, this, &DelayedInputHandler::slot_endInput, Qt::QueuedConnection);
}

DelayedInputHandler::~DelayedInputHandler()
{
    disconnect(_timer, &QTimer::timeout, this, &DelayedInputHandler::slot_endInput);
    delete _timer;
}

void DelayedInputHandler::numberInput(unsigned int digit)
{
    _text.append(QString::number(digit, 10));
    emit signal_inputtedText(_text);
    _timer->stop();
    // A full text starts a 0 ms timer, so the number comes from the event loop and not from within
    // this call.
    _timer->start(_text.size() < _maximumCount ? static_cast<int>(_inputTimeout) : 0);
}

void DelayedInputHandler::setInputTimeout(unsigned int timeout)
{
    _inputTimeout = timeout;
}

void DelayedInputHandler::cancel()
{
    _timer->stop();
    _text.clear();
}

void DelayedInputHandler::slot_endInput()
{
    // Also an expiry queued before a cancel: nothing is typed any more.
    if (_timer->isActive() || _text.isEmpty())
        return;
    _timer->stop();
    bool ok = false;
    uint number = _text.toUInt(&ok, 10);
    if (!ok)
        number = 0;
    emit signal_inputEnded_Number(number);
    // Typing 12 gives number 12 and index 11; 0, or text too large for a uint, gives 0 for both.
    emit signal_inputEnded_Index(number == 0 ? 0 : number - 1);
    // Cleared last, so isCollecting() is still true in slots connected directly to the two
    // signals.
    _text.clear();
}
