/*
 * Keeps one QGraphicsLineItem centred in the widget. Each constructor sets up the pen and places
 * the line, and resizeEvent() then moves it through updateLine(). The setters restyle the line
 * without placing it again.
 */
#include "Separator.h"

#include "ScreenGeometryUtils.h"

#include <QGraphicsLineItem>
#include <QGraphicsSceneResizeEvent>

Separator::Separator(bool horizontal, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , _line(new QGraphicsLineItem(this))
    , _pen(QBrush(Qt::white), 1, Qt::SolidLine)
    , _horizontal(horizontal)
{
    _line->setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
    _line->setPen(_pen);
    updateLine(size());
}

Separator::Separator(bool horizontal, QColor colour, Qt::PenStyle style, int width, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , _line(new QGraphicsLineItem(this))
    , _pen(QBrush(colour), width, style)
    , _horizontal(horizontal)
{
    setFocusPolicy(Qt::NoFocus);
    // The hint is the pen width in both directions, so the line gets its length from a layout or
    // an explicit resize.
    setPreferredSize(width, width);
    _line->setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
    _line->setPen(_pen);
    updateLine(size());
}

void Separator::setLinePen(QPen pen)
{
    _pen = pen;
    _line->setPen(_pen);
}

void Separator::setLineWidth(int width)
{
    // The line item holds its own copy of the pen, so a change to _pen shows only after setPen().
    _pen.setWidth(width);
    _line->setPen(_pen);
}

void Separator::setLineStyle(Qt::PenStyle style)
{
    _pen.setStyle(style);
    _line->setPen(_pen);
}

void Separator::setLineColor(QColor colour)
{
    _pen.setColor(colour);
    _line->setPen(_pen);
}

void Separator::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    updateLine(event->newSize());
    QGraphicsWidget::resizeEvent(event);
}

void Separator::updateLine(QSizeF s)
{
    // Integer division: a pen 1 wide gives 0, so a horizontal line in a widget 10 high lies at y =
    // 5.
    const int half = _pen.width() / 2;
    if (_horizontal)
        _line->setLine(0, s.height() * 0.5 - half, s.width(), s.height() * 0.5 - half);
    else
        _line->setLine(s.width() * 0.5 - half, 0, s.width() * 0.5 - half, s.height());
}
