/*
 * Wraps a QGraphicsTextItem and fits the widget around it. Changes to text, font, wrapping width
 * or maximum height end in adjustSize(), which measures the document, resizes the widget, switches
 * clipping and places the text. A resize comes back through resizeEvent(), which wraps the text to
 * the new width and calls adjustSize() again; this settles once the size no longer changes.
 */
#include "TextArea.h"

#include "ScreenGeometryUtils.h"
#include "VariableHandler.h"

#include <QGraphicsSceneResizeEvent>
#include <QGraphicsTextItem>
#include <QTextDocument>

#include <cmath>

TextArea::TextArea(QGraphicsWidget* parent)
    : QGraphicsWidget(parent)
    , _textItem(new QGraphicsTextItem(this))
{
    setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
    VariableHandler* variables = VariableHandler::getInstance();
    _textItem->setFont(variables->getVariable(QStringLiteral("RUDA_SYS_FONT_LABEL"), true).value<QFont>());
    _textItem->setDefaultTextColor(variables->getVariable(QStringLiteral("RUDA_SYS_COLOR_LABEL"), true).value<QColor>());
    _textItem->document()->setDocumentMargin(0);
    _textItem->setPos(0, 0);
}

void TextArea::setText(QString text)
{
    _text = text;
    _textItem->setHtml(text);
    _textItem->document()->setDocumentMargin(0);
    adjustSize(false);
    update();
}

void TextArea::setFont(QFont font)
{
    _textItem->setFont(font);
    _textItem->setPos(0, 0);
    adjustSize(false);
}

void TextArea::setFont(QFont font, QColor colour)
{
    _textItem->setDefaultTextColor(colour);
    setFont(font);
}

void TextArea::setFont(QString family, int pixelSize, QColor colour, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    setFont(font, colour);
}

void TextArea::setDefaultTextColor(QColor colour)
{
    _textItem->setDefaultTextColor(colour);
}

QFont TextArea::font() const
{
    return _textItem->font();
}

QTextDocument* TextArea::document() const
{
    return _textItem->document();
}

void TextArea::setTextWidth(int width)
{
    _textItem->setTextWidth(width);
    adjustSize(false);
}

void TextArea::setMaximumHeight(double height)
{
    QGraphicsWidget::setMaximumHeight(height);
    adjustSize(false);
}

void TextArea::adjustSize(bool fitWidth)
{
    QTextDocument* doc = _textItem->document();
    if (fitWidth)
        _textItem->setTextWidth(doc->idealWidth());
    const double maximum = effectiveSizeHint(Qt::MaximumSize).height();
    const double textHeight = doc->size().height();
    const int width = fitWidth ? int(std::ceil(doc->size().width())) : int(size().width());
    // With a maximum of 100, text 60 high gives an area of 60, while text 120 high gives 100 and
    // is clipped.
    if (maximum > textHeight) {
        setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
        resize(width, int(textHeight));
    } else {
        setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
        resize(width, int(maximum));
    }
    // The alignment is one flag, compared as a whole value.
    const double itemHeight = _textItem->boundingRect().height();
    // Overflowing text gets a negative offset: 120 in an area of 100 sits at -20 for the bottom,
    // showing its end, and at -10 for the centre.
    if (_vAlign == Qt::AlignBottom)
        _textItem->setY(size().height() - itemHeight);
    else if (_vAlign == Qt::AlignVCenter)
        _textItem->setY((size().height() - itemHeight) * 0.5);
}

void TextArea::adjustSizeToOneLine()
{
    // A width of -1 turns wrapping off, so that idealWidth() in adjustSize() yields the longest
    // line.
    _textItem->setTextWidth(-1);
    adjustSize(true);
}

void TextArea::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    // The wrapping width has to be set first, as the height measured next depends on it.
    _textItem->setTextWidth(int(event->newSize().width()));
    adjustSize(false);
    QGraphicsWidget::resizeEvent(event);
}
