/*
 * Paints a title bar and runs its busy wheel. The full title is kept apart from the shortened one
 * that paintEvent draws, so each resize can shorten it afresh from the whole text. showLoading
 * switches the wheel and the room left for the title together, then repaints.
 */
#include "TitleWidget.h"

#include "BusyWheelLogic.h"
#include "ThemeFiles.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {

const int kTitleLeft = 10;
const int kWheelRightMargin = 5;

} // namespace

// Members are built in the order they are declared, so _titleFont already exists when _titleHeight
// is measured from it.
TitleWidget::TitleWidget(QWidget* parent)
    : QWidget(parent)
    , _separatorPen(QBrush(Qt::white), 2, Qt::SolidLine)
    , _titleHeight(int(QFontMetricsF(_titleFont).height()))
    , _wheel(new BusyWheelLogic(QStringLiteral("icon_endless_progresswheel"), 13, ESG_SVG_FILENAME, QSize(32, 32), this))
{
    _wheel->QWidget::hide();
}

TitleWidget::~TitleWidget()
{
    delete _wheel;
}

int TitleWidget::wheelWidth() const
{
    return _wheel->QWidget::width();
}

void TitleWidget::elideTitle(int available)
{
    _shownTitle = QFontMetricsF(_titleFont).elidedText(_title, Qt::ElideRight, available);
}

void TitleWidget::setTitle(QString title)
{
    _title = title;
    elideTitle(width() - kTitleLeft - wheelWidth());
}

void TitleWidget::showLoading(bool show)
{
    _loading = show;
    if (show) {
        _wheel->QWidget::show();
        // A repeated showLoading(true) finds the wheel running or paused and does not start it
        // again.
        if (_wheel->state() == QAbstractAnimation::Stopped) {
            _wheel->start();
            if (!_wheel->isVisible())
                _wheel->pause(); // goes on when the title is shown
        }
        elideTitle(width() - kTitleLeft - wheelWidth());
    } else {
        _wheel->QWidget::hide();
        if (_wheel->state() != QAbstractAnimation::Stopped)
            _wheel->stop();
        elideTitle(width() - kTitleLeft);
    }
    repaint();
}

void TitleWidget::setSeparatorColor(QColor colour)
{
    _separatorPen.setColor(colour);
}

void TitleWidget::setTitleFont(QFont font)
{
    // The weight is forced to bold whatever the caller passes. The height is measured after that,
    // because paintEvent centres the title with it.
    _titleFont = font;
    _titleFont.setWeight(QFont::Bold);
    _titleHeight = int(QFontMetricsF(_titleFont).height());
}

void TitleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    emit signal_mouseReleased(event);
    QWidget::mouseReleaseEvent(event);
}

void TitleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(_titleFont);
    painter.setPen(QPen(QColor(0, 0, 0)));
    const int titleWidth = int(QFontMetricsF(_titleFont).horizontalAdvance(_shownTitle));
    painter.drawText(QRect(kTitleLeft, (height() - _titleHeight) / 2, titleWidth, _titleHeight),
                     Qt::AlignLeft, _shownTitle);
    // The wheel is placed at paint time, so it follows the current size of the bar.
    if (_loading)
        _wheel->move(width() - wheelWidth() - kWheelRightMargin, (height() - _wheel->QWidget::height()) / 2);
    painter.setPen(_separatorPen);
    painter.drawLine(0, height() - 2, width(), height() - 2);
}

void TitleWidget::resizeEvent(QResizeEvent* event)
{
    // At a width of 300 with a wheel 32 wide, the title gets 300 - 10 - 32 = 258 while loading and
    // 290 otherwise.
    elideTitle(width() - kTitleLeft - (_loading ? wheelWidth() : 0));
    QWidget::resizeEvent(event);
}
