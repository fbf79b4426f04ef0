#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsWidget>
#include <QTime>

#include <functional>

class QGraphicsTextItem;
class QTimer;

// The time of day as text, refreshed every second while started.
class ClockWidget : public QGraphicsWidget {
    Q_OBJECT

public:
    using TimeSource = std::function<QTime()>;

    explicit ClockWidget(QGraphicsWidget* parent);
    ~ClockWidget() override;

    void start();
    void stop();
    void setTextColor(QColor colour);
    void setFont(QFont font);
    QGraphicsTextItem* getTextItem() const { return _textItem; }
    QTimer* getTimer() const { return _timer; }
    // Where the time comes from; the local clock unless replaced.
    void setTimeSource(TimeSource now)
    {
        _now = now;
        slot_updateClock();
    }

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private slots:
    void slot_updateClock();

private:
    void showTime();
    void armForNextMinute();

    QGraphicsTextItem* _textItem;
    QTimer* _timer;
    TimeSource _now;
    bool _running = false;
};
