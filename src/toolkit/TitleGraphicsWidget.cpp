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
    // The margin is part of the room the text needs.
    setMinimumWidth(_leftMargin + bounds.width());
    placeText();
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
    setText(_textItem->toPlainText());
}

void TitleGraphicsWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    placeText();
    QGraphicsWidget::resizeEvent(event);
}

void TitleGraphicsWidget::placeText()
{
    const QSizeF g = size();
    const QRectF b = _textItem->boundingRect();
    // In the widget's own coordinates: where the widget stands in its
    // parent does not move the text within it.
    _textItem->setPos(int(_leftMargin + (g.width() - _leftMargin) / 2 - b.width() / 2),
                      int(g.height() / 2 - b.height() / 2));
}
