/*
 * Switches one row of a bar and a label between two looks, chosen in setTime() by the sign of the
 * percentage. Texts go through setText(), which pins the label's width to them, so a font change
 * runs it again. The flag _startsInMode tells paintEvent() whether to draw the box, in the colour
 * last given to setDefaultTextColor(). After a switch the layout is invalidated and activated, so
 * that the new geometry holds at once.
 */
#include "ProgressInfoAreaLogic.h"

#include "ProgressBarLogic.h"
#include "StyleNames.h"
#include "TimeTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

namespace {

// The first percentage shown as critical: 90 is still normal, 91 is not.
const int kCriticalPercent = 91;

} // namespace

ProgressInfoAreaLogic::ProgressInfoAreaLogic(QString objectName, QWidget* parent)
    : QWidget(parent)
    , _layout(new QHBoxLayout())
    , _bar(new ProgressBarLogic(nullptr))
    , _label(new QLabel())
{
    setFocusPolicy(Qt::NoFocus);
    // Replaces the name the bar gave itself in its constructor, so style sheet rules for this name
    // apply. setTime() swaps it for the critical one.
    _bar->setObjectName(QStringLiteral("ProgressInfoAreaLogic-Normal"));
    _label->setFocusPolicy(Qt::NoFocus);
    _label->setObjectName(QStringLiteral("ProgressInfoAreaLogic-StartsInLabel"));
    setObjectName(objectName);

    setPalette(QPalette(QColor(0, 0, 0, 0)));
    _layout->setSpacing(_spacing);
    _bar->setValue(0);
    setContentsMargins(0, 0, 0, 0);
    _bar->setContentsMargins(0, 0, 0, 0);
    _layout->setContentsMargins(0, 0, 0, 0);
    _bar->setFocusPolicy(Qt::NoFocus);

    _layout->addWidget(_bar, 0, Qt::AlignLeft | Qt::AlignVCenter);
    _layout->addWidget(_label, 0, Qt::AlignCenter);
    setLayout(_layout);

    _bar->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    _label->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    _layout->invalidate();
    _layout->activate();
    _layout->update();
}

QString ProgressInfoAreaLogic::getTimeString(int seconds)
{
    return TimeTexts::duration(seconds);
}

void ProgressInfoAreaLogic::setTime(int secondsUntilStart, int percent)
{
    if (percent < 0) {
        _bar->hide();
        // Out of the layout, but still a child of this widget, so the other branch can put it
        // back.
        _layout->removeWidget(_bar);
        setText(TimeTexts::startsIn(secondsUntilStart));
        _label->adjustSize();
        // The Text role is black, to be read on the box, while WindowText carries the configured
        // colour; see setDefaultTextColor().
        _label->setForegroundRole(QPalette::Text);
        _startsInMode = true;
        _label->show();
    } else {
        _bar->setValue(percent);
        setStyleObjectName(_bar, percent < kCriticalPercent ? QStringLiteral("ProgressInfoAreaLogic-Normal")
                                                            : QStringLiteral("ProgressInfoAreaLogic-Critical"));
        // Repeated calls find the bar already in place and must not insert it twice. Index 0 puts
        // it to the left of the label.
        if (_layout->indexOf(_bar) < 0)
            _layout->insertWidget(0, _bar, 0);
        _bar->show();
        setText(TimeTexts::timeLeft(secondsUntilStart));
        _label->setBackgroundRole(QPalette::Window);
        _label->setForegroundRole(QPalette::WindowText);
        _label->setAutoFillBackground(false);
        _startsInMode = false;
    }
    _layout->invalidate();
    _layout->activate();
    _layout->update();
}

void ProgressInfoAreaLogic::clear()
{
    _bar->hide();
    _layout->removeWidget(_bar);
    setText(QString());
    _startsInMode = false;
    _layout->invalidate();
    _layout->activate();
    // Repaints the area itself, which removes a box drawn earlier now that _startsInMode is false.
    update();
}

void ProgressInfoAreaLogic::setValue(int value)
{
    _bar->setValue(value);
}

void ProgressInfoAreaLogic::setText(QString text)
{
    _label->setText(text);
    // The width the label needs for this text as styled: the style sheet's
    // padding and the label's margins come on top of the bare text. Fixed,
    // so that the area does not jump as the minutes change.
    int width = 0;
    if (!text.isEmpty()) {
        // The size hint depends on the style sheet's font and padding, which a label not yet shown
        // may not have received.
        _label->ensurePolished();
        width = _label->sizeHint().width();
    }
    _label->setMinimumWidth(width);
    _label->setMaximumWidth(width);
}

void ProgressInfoAreaLogic::setFont(QFont font)
{
    _label->setFont(font);
    // The width follows the new font.
    setText(_label->text());
}

void ProgressInfoAreaLogic::setFont(QFont font, QColor colour)
{
    setFont(font);
    setDefaultTextColor(colour);
}

void ProgressInfoAreaLogic::setDefaultTextColor(QColor colour)
{
    QPalette palette = _label->palette();
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(colour, Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(QColor(0, 0, 0), Qt::SolidPattern));
    _boxColour = colour;
    _label->setPalette(palette);
}

void ProgressInfoAreaLogic::paintEvent(QPaintEvent*)
{
    // The box is painted by the parent, so the label, a child, appears on top of it.
    if (!_startsInMode)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(_boxColour);
    painter.setBrush(QBrush(_boxColour, Qt::SolidPattern));
    painter.drawRoundedRect(QRect(0, 0, width(), height()), 8, 8, Qt::AbsoluteSize);
}

void ProgressInfoAreaLogic::resizeEvent(QResizeEvent* event)
{
    setMinimumSize(event->size());
    QWidget::resizeEvent(event);
}
