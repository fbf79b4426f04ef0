#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class ProgressBarLogic;
class QHBoxLayout;
class QLabel;

// The progress of a programme: on air, a bar and the time left beside it;
// not yet started, a rounded box of the text colour with the translated
// starts-in text and the waiting time in black.
class ProgressInfoAreaLogic : public QWidget {
    Q_OBJECT

public:
    ProgressInfoAreaLogic(QString objectName, QWidget* parent);

    // A negative percent means the programme has not started.
    void setTime(int secondsUntilStart, int percent);
    // Shows nothing: no bar, no text, no box (no programme to tell of).
    void clear();
    void setValue(int value);
    void setText(QString text);
    void setFont(QFont font);
    void setFont(QFont font, QColor colour);
    void setDefaultTextColor(QColor colour);

    // The time in its two largest units ("1 h 46 min"); empty for a
    // negative number of seconds.
    static QString getTimeString(int seconds);

    ProgressBarLogic* getBar() const { return _bar; }
    QLabel* getLabel() const { return _label; }
    bool isStartsInMode() const { return _startsInMode; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The area never shrinks below a size it once had.
    void resizeEvent(QResizeEvent* event) override;

private:
    QHBoxLayout* _layout;
    ProgressBarLogic* _bar;
    QLabel* _label;
    int _spacing = 4;
    bool _startsInMode = false;
    QColor _boxColour = QColor(0, 0, 0);
};
