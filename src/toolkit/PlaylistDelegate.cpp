/*
 * Cycles the view mode and paints wrapped text with two text layouts: one for the whole lines, one
 * for the single elided line below them. The height of the first layout decides where the second
 * is drawn.
 */
#include "PlaylistDelegate.h"

#include "TimeTexts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTime>

PlaylistDelegate::PlaylistDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void PlaylistDelegate::setNextViewMode()
{
    if (_viewMode == DescriptionMode)
        _viewMode = PreviewMode;
    else if (_viewMode == PreviewMode)
        _viewMode = ListMode;
    else
        _viewMode = DescriptionMode;
}

QString PlaylistDelegate::formatDurationText(unsigned int seconds) const
{
    return TimeTexts::duration(seconds);
}

void PlaylistDelegate::paintTextArea(QPainter* painter, const QRectF& rect, const QString& text, QFont font) const
{
    if (!painter || !painter->isActive())
        return;
    const int width = int(rect.width());
    const int height = int(rect.height());
    const QFontMetrics metrics(font);
    const int leading = metrics.leading();
    const int lineHeight = metrics.height();

    QTextLayout body(text, font);
    QString tail;
    double y = 0;
    body.beginLayout();
    for (;;) {
        QTextLine line = body.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        y += leading;
        line.setPosition(QPointF(0, y));
        y += line.height();
        // Stops once less than one further line would stay free. With height 100, line height 20
        // and no leading, lines end at 20, 40, 60 and 80; at 80 the loop ends and the last 20 go
        // to the tail.
        if (y >= height - lineHeight) {
            // Stays empty when the text ends before the area is full.
            tail = metrics.elidedText(text.mid(line.textStart() + line.textLength()), Qt::ElideRight, width);
            break;
        }
    }
    body.endLayout();

    QTextLayout last(tail, font);
    last.beginLayout();
    QTextLine line = last.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, leading));
    }
    last.endLayout();

    body.draw(painter, rect.topLeft());
    last.draw(painter, QPointF(rect.x(), rect.y() + int(body.boundingRect().height())));
}
