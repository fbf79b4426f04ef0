#include "TitleGraphicsWidget.h"

#include <QGraphicsSceneResizeEvent>
#include <QGraphicsTextItem>

TitleGraphicsWidget::TitleGraphicsWidget(QGraphicsWidget* parent)
    : QGraphicsWidget(parent)
    , _textItem(new QGraphicsTextItem(this))
{
}

void TitleGraphicsWidget::setText(QString text)
{
    _textItem->setPlainText(text);
    const QRectF bounds = _textItem->boundingRect();
    setMinimumHeight(bounds.height());
    setMinimumWidth(bounds.width());
}

void TitleGraphicsWidget::setLeftMargin(int margin)
{
    _leftMargin = margin;
    setText(_textItem->toPlainText());
}

void TitleGraphicsWidget::setTextColor(QColor colour)
{
    _textItem->setDefaultTextColor(colour);
}

void TitleGraphicsWidget::setFont(QFont font)
{
    _textItem->setFont(font);
}

void TitleGraphicsWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    const QRectF g = geometry();
    const QRectF b = _textItem->boundingRect();
    // The widget's own x enters the horizontal placement; its y does not.
    _textItem->setPos(int(g.x() + _leftMargin + (g.width() - _leftMargin) / 2 - b.width() / 2),
                      int(g.height() / 2 - b.height() / 2));
    QGraphicsWidget::resizeEvent(event);
}
