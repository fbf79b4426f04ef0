#include "ClockWidget.h"

#include "TimeTexts.h"

#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QTimer>

ClockWidget::ClockWidget(QGraphicsWidget* parent)
    : QGraphicsWidget(parent)
    , _textItem(new QGraphicsTextItem(this))
    , _timer(new QTimer())
    , _now([] { return QTime::currentTime(); })
{
    showTime();
    setFocusPolicy(Qt::NoFocus);
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &ClockWidget::slot_updateClock);
}

ClockWidget::~ClockWidget()
{
    _timer->stop();
    _timer->disconnect();
    delete _timer;
    delete _textItem;
}

namespace {

// A tick comes this long after the minute turns.
const int kLateMs = 5;

}

void ClockWidget::start()
{
    _running = true;
    armForNextMinute();
}

void ClockWidget::stop()
{
    _running = false;
    _timer->stop();
}

// The clock shows minutes: one tick as each minute turns, not one a second.
void ClockWidget::armForNextMinute()
{
    _timer->start(60000 - _now().msecsSinceStartOfDay() % 60000 + kLateMs);
}

void ClockWidget::setTextColor(QColor colour)
{
    _textItem->setDefaultTextColor(colour);
}

void ClockWidget::setFont(QFont font)
{
    _textItem->setFont(font);
    slot_updateClock();
}

void ClockWidget::showTime()
{
    _textItem->document()->clear();
    _textItem->setPlainText(TimeTexts::clock(_now()));
    // One line, however narrow the widget: "21:10" never breaks at the colon.
    _textItem->setTextWidth(-1);
}

void ClockWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
    slot_updateClock();
}

void ClockWidget::slot_updateClock()
{
    if (_running)
        armForNextMinute();
    showTime();
    const QRectF g = geometry();
    const QRectF b = _textItem->boundingRect();
    _textItem->setPos(int(g.width() / 2 - b.width() / 2), int(g.height() / 2 - b.height() / 2));
}
