/*
 * Shows plain text that wraps at the width a layout gives it. The layout sizes the inner widget,
 * and resizeEvent passes that width to the text item. In the other direction sizeHint tells the
 * outer layout how much room the unwrapped text would like, so changes of text or font call
 * updateGeometry to have it asked again.
 */
#include "UITextArea.h"

#include <QGraphicsGridLayout>
#include <QGraphicsTextItem>
#include <QTextDocument>

#include <cmath>

UITextArea::UITextArea(QGraphicsObject* parent)
    : QGraphicsWidget(parent)
    , _layout(new QGraphicsGridLayout())
    , _inner(new QGraphicsWidget(this))
    , _textItem(new QGraphicsTextItem(_inner))
{
    setFocusPolicy(Qt::NoFocus);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _layout->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _inner->setFocusPolicy(Qt::NoFocus);
    _inner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _inner->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    _layout->addItem(_inner, 0, 0, 1, 1);
    setLayout(_layout);
    _textItem->document()->setDocumentMargin(0);
}

void UITextArea::setText(QString text)
{
    _text = text;
    _textItem->setPlainText(text);
    updateGeometry();
    // Activating at once applies the layout before setText returns instead of waiting for a posted
    // event.
    _layout->invalidate();
    _layout->activate();
}

QSizeF UITextArea::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const
{
    if (which != Qt::PreferredSize || _text.isEmpty())
        return QGraphicsWidget::sizeHint(which, constraint);
    // Measured unwrapped: the shown document wraps at the area's width.
    QTextDocument measure;
    // The copy needs the same font and margin as the shown document, or the hint would not fit it.
    measure.setDefaultFont(_textItem->font());
    measure.setDocumentMargin(_textItem->document()->documentMargin());
    measure.setPlainText(_text);
    // Rounded up, so 120.3 asks for 121; a width cut to 120 could make the last word wrap.
    return QSizeF(std::ceil(measure.size().width()), std::ceil(measure.size().height()));
}

void UITextArea::setFont(QFont font)
{
    _textItem->setFont(font);
    updateGeometry();
}

void UITextArea::setFont(QFont font, QColor colour)
{
    _textItem->setFont(font);
    _textItem->setDefaultTextColor(colour);
    updateGeometry();
}

void UITextArea::setDefaultTextColor(QColor colour)
{
    _textItem->setDefaultTextColor(colour);
}

void UITextArea::setDocumentMargin(int margin)
{
    _textItem->document()->setDocumentMargin(margin);
}

void UITextArea::setAlignment(Qt::Alignment alignment)
{
    // removeItem does not delete the inner widget, so it can go back into the same cell with the
    // new alignment.
    _layout->removeItem(_inner);
    _layout->addItem(_inner, 0, 0, 1, 1, alignment);
    _layout->invalidate();
    _layout->activate();
    update();
}

void UITextArea::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    // QGraphicsWidget passes a resize to its layout before this handler runs, so the inner widget
    // already has its new width.
    _textItem->setTextWidth(_inner->boundingRect().width());
    QGraphicsWidget::resizeEvent(event);
}
