#pragma once

#include <QObject>
#include <QString>

class QTimer;

// Collects digits typed one at a time into a number: each digit reports the
// text so far at once; the number follows when no digit comes within the
// time-out, or at once when the maximum count of characters is reached.
class DelayedInputHandler : public QObject {
    Q_OBJECT

public:
    DelayedInputHandler(unsigned int timeout, int maximumCount, QObject* parent = nullptr);
    ~DelayedInputHandler() override;

    // A value of 10 or more adds all its decimal digits.
    void numberInput(unsigned int digit);
    // For the digits that follow.
    void setInputTimeout(unsigned int timeout);
    // Drops the digits typed so far: no number follows.
    void cancel();
    bool isCollecting() const { return !_text.isEmpty(); }

signals:
    void signal_inputtedText(QString text);
    void signal_inputEnded_Number(uint num);
    void signal_inputEnded_Index(uint idx);

private slots:
    void slot_endInput();

private:
    unsigned int _inputTimeout;
    int _maximumCount;
    QTimer* _timer;
    QString _text;
};
