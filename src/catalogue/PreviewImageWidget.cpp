/*
 * Paints one picture centred in a box filled with the border colour and refits it when the box
 * changes size. The picture as given is kept beside a scaled copy: a new picture, a new border
 * width and a resize derive the copy from the kept one, and painting reads just the copy. The play
 * mark has two sizes made once in the constructor, and pointer enter and leave switch which of
 * them the next repaint draws.
 */
#include "PreviewImageWidget.h"

#include "SvgTool.h"
#include "VariableHandler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

PreviewImageWidget::PreviewImageWidget(QWidget* parent)
    : QWidget(parent)
{
    const QString sheet =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString() +
        QStringLiteral("icons/icons.svg");
    _playMark = SvgTool::getInstance()->loadIconFromSvg(sheet, QStringLiteral("icon_youtube_play_big"));
    // Scaling a null pixmap makes Qt print a warning, so without a mark the large one stays null
    // too and paintEvent draws neither.
    if (!_playMark.isNull())
        _largePlayMark = _playMark.scaledToHeight(int(_playMark.height() * 1.5), Qt::FastTransformation);
    _currentPlayMark = _playMark;
}

void PreviewImageWidget::rescale(int height)
{
    if (_original.isNull())
        return;
    // A border that uses up the height must not give a size below one: a box 10 high with a border
    // of 8 asks for -6 and gets 1.
    _picture = _original.scaledToHeight(qMax(1, height), Qt::FastTransformation);
}

void PreviewImageWidget::setPixmap(const QPixmap& picture)
{
    if (picture.isNull())
        return;
    _original = picture;
    rescale(height() - 2 * _borderWidth);
    update();
}

void PreviewImageWidget::setBorderWidth(int width)
{
    _borderWidth = width;
    rescale(height() - 2 * _borderWidth);
}

void PreviewImageWidget::setBorderColor(const QColor& colour)
{
    _borderColor = colour;
}

void PreviewImageWidget::reset()
{
    _original = QPixmap();
    _picture = QPixmap();
    update();
}

void PreviewImageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    if (!_picture.isNull()) {
        // The whole box is filled first; the border seen is whatever the picture drawn on top
        // leaves uncovered.
        painter.fillRect(rect(), QBrush(_borderColor, Qt::SolidPattern));
        // Only the height is fitted, so a picture wider than the box gets a negative x and loses
        // equal parts left and right: 300 in a box of 200 starts at -50.
        painter.drawPixmap((w - _picture.width()) / 2, (h - _picture.height()) / 2, _picture);
    } else {
        painter.setPen(QPen(_borderColor));
        painter.setBrush(Qt::NoBrush);
        // Qt 4's roundness 10 in both directions: 10 % of half the edges.
        painter.drawRoundedRect(QRect(1, 1, w - 3, h - 3), 10, 10, Qt::RelativeSize);
    }
    if (playMarkOn && !_currentPlayMark.isNull())
        painter.drawPixmap((w - _currentPlayMark.width()) / 2, (h - _currentPlayMark.height()) / 2, _currentPlayMark);
}

void PreviewImageWidget::resizeEvent(QResizeEvent* event)
{
    // The whole height: the border applies again from the next setPixmap.
    rescale(height());
    update();
    QWidget::resizeEvent(event);
}

void PreviewImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    emit signal_clicked();
    QWidget::mouseReleaseEvent(event);
}

void PreviewImageWidget::enterEvent(QEnterEvent* event)
{
    _currentPlayMark = _largePlayMark;
    update();
    QWidget::enterEvent(event);
}

void PreviewImageWidget::leaveEvent(QEvent* event)
{
    _currentPlayMark = _playMark;
    update();
    QWidget::leaveEvent(event);
}
