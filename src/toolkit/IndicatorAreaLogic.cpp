/*
 * Switches one row between two states: icon and bar while a level is known, or the error button
 * alone. setValue() makes the switch, taking the outgoing widgets out of the layout and hiding
 * them before the others go in. Whether the error button is hidden serves as the record of the
 * current state, so nothing else should show or hide it.
 */
#include "IndicatorAreaLogic.h"

#include "ExtrWidgetFactory.h"
#include "ProgressBarLogic.h"
#include "ScreenGeometryUtils.h"
#include "StyleNames.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// Six segments of 7 px with 1 px on each side.
const int kBarWidth = (7 + 2 * 1) * 6;
const int kIconSize = 32;

// Scales a design size to the screen and cuts fractions off.
QSize scaledSize(int width, int height)
{
    return QSize(int(ScreenGeometryUtils::getWidthFor(width)), int(ScreenGeometryUtils::getHeightFor(height)));
}

} // namespace

IndicatorAreaLogic::IndicatorAreaLogic(QString iconId, QString svgFile, QWidget* parent)
    : QWidget(parent)
    , _layout(new QHBoxLayout(this))
    , _iconButton(ExtrWidgetFactory::createToolButton(iconId, svgFile, QSize(-1, -1), QSize(-1, -1)))
    , _bar(new ProgressBarLogic(this))
{
    _iconButton->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(iconId);
    setPalette(QPalette(QColor(0, 0, 0, 0)));
    // Room for icon and bar side by side: 32 + 54 = 86 wide and 32 high before scaling.
    setMinimumSize(scaledSize(kIconSize + kBarWidth, kIconSize));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _iconButton->setMinimumSize(scaledSize(kIconSize, kIconSize));
    _iconButton->setContentsMargins(0, 0, 0, 0);
    _bar->setMinimumSize(scaledSize(kBarWidth, 6));
    _bar->setMaximumSize(scaledSize(kBarWidth, 6));

    _layout->addWidget(_iconButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The stretch of 1 gives the bar's cell the remaining width, while the maximum size keeps the
    // bar itself small and centred in it.
    _layout->addWidget(_bar, 1, Qt::AlignCenter);
    _layout->invalidate();
    _layout->activate();
    _layout->update();
}

void IndicatorAreaLogic::setErrorText(QString text)
{
    QToolButton* previous = _errorButton;
    _errorButton = ExtrWidgetFactory::createToolButton(QStringLiteral("icon_nosignal"), QStringLiteral("icons/icons.svg"),
                                                       QSize(-1, -1), QSize(-1, -1));
    // Needed because the button joins the layout only when an error is shown; until then nothing
    // else would own it.
    _errorButton->setParent(this);
    _errorButton->setFocusPolicy(Qt::NoFocus);
    _errorButton->setText(text);
    _errorButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _errorButton->setMinimumSize(scaledSize(kIconSize, kIconSize));
    _errorButton->setContentsMargins(0, 0, 0, 0);
    // Stays hidden until the next setValue() with a negative value.
    _errorButton->hide();
    // A second call replaces the first error button instead of leaving it behind.
    if (previous) {
        _layout->removeWidget(previous);
        delete previous;
        // The bar is missing from the layout only if the old button was on display. Icon and bar
        // then return, matching the hidden state of the new button.
        if (_layout->indexOf(_bar) < 0) {
            _iconButton->show();
            _bar->show();
            _layout->addWidget(_iconButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
            _layout->addWidget(_bar, 1, Qt::AlignCenter);
        }
    }
}

void IndicatorAreaLogic::setValue(int value)
{
    _value = value;
    // isHidden() reports the button's own state even while the whole widget is off screen, when
    // isVisible() would be false regardless. Without an error button a negative value goes on to
    // the bar and counts as Red.
    if (value < 0 && _errorButton && _errorButton->isHidden()) {
        _layout->removeWidget(_iconButton);
        _layout->removeWidget(_bar);
        _bar->hide();
        _iconButton->hide();
        _errorButton->show();
        _layout->addWidget(_errorButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    if (value >= 0 && _errorButton && !_errorButton->isHidden()) {
        _layout->removeWidget(_errorButton);
        _errorButton->hide();
        _bar->show();
        _iconButton->show();
        _layout->addWidget(_iconButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
        _layout->addWidget(_bar, 1, Qt::AlignCenter);
    }
    _layout->invalidate();
    _layout->activate();
    _bar->setValue(value);
    QString level = QStringLiteral("Green");
    // Values up to 24 are Red, 25 to 49 Orange, and 50 or more Green.
    if (value <= 24)
        level = QStringLiteral("Red");
    else if (value <= 49)
        level = QStringLiteral("Orange");
    setStyleObjectName(_bar, QStringLiteral("IndicatorAreaLogic-") + level);
}
