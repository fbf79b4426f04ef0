/*
 * Fills the bottom strip of a card with one of two sets of widgets, chosen by the stored
 * recommendation count. initializeLayout() makes that choice and rebuilds the grid; it runs from
 * the constructor, on new media content, and when the battery level reaches or leaves full.
 * Receiver reports come in through slot_updateIndicators(), which keeps the last values shown and
 * drops repeats. Both paths share _batteryLevel, which must be stored before the grid is rebuilt.
 */
#include "CtxRecommendationBottomArea.h"

#include "CardLayout.h"
#include "CardTheme.h"
#include "IndicatorArea.h"
#include "MediaList.h"
#include "TextIconButton.h"
#include "UITextArea.h"

#include <QFontMetricsF>
#include <QGraphicsGridLayout>

namespace {

// One SVG file serves the button and both indicators; the icon ids passed beside it pick the
// drawing.
const QString kIcons = QStringLiteral("icons/icons.svg");
// Below this quality without lock the tuner has no usable signal.
const int kNoSignalBelow = 46;
const int kFullBattery = 100;

} // namespace

CtxRecommendationBottomArea::CtxRecommendationBottomArea(QGraphicsWidget* parent)
    : CtxCardMediaWidget(parent)
    , _layout(new QGraphicsGridLayout())
{
    setFocusPolicy(Qt::NoFocus);
    Properties* theme = cardTheme(CTX_MEDIA_CARD_PROPERTIES);
    _margin = cardHeight(theme, "margin-size", 4);
    const int buttonHeight = cardHeight(theme, "bottomwidget-height", 32);
    const QFont font = cardFont(theme, "button-text-font", "Arial,13,0,0");
    const QColor colour = cardColor(theme, "button-text-font-color", "FFFFFF");

    _recommendersButton =
        new TextIconButton(QStringLiteral("icon_recommend"), kIcons, QSize(32, 32), QSize(32, buttonHeight), this);
    _recommendersButton->setFocusPolicy(Qt::NoFocus);
    _recommendersButton->setContentsMargins(0, 0, 0, 0);
    _recommendersButton->setMinimumSize(32, buttonHeight);
    _recommendersButton->setPreferredSize(32, buttonHeight);
    _recommendersButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(_recommendersButton, &ButtonBase::clicked, this, &CtxRecommendationBottomArea::slot_recommendersClicked);

    _countText = new UITextArea(this);
    _countText->setFont(font, colour);
    _countText->setContentsMargins(0, 0, 0, 0);
    _countText->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    _countText->setPreferredHeight(QFontMetricsF(font).height());
    _countText->setText(tr("recommendation.info.count%n", "", _count));

    _batteryIndicator = new IndicatorArea(QStringLiteral("icon_battery"), kIcons, this);
    _signalIndicator = new IndicatorArea(QStringLiteral("icon_atenna"), kIcons, this);
    _signalIndicator->setErrorText(tr("error.info.nosignal"));
    for (IndicatorArea* indicator : {_batteryIndicator, _signalIndicator}) {
        indicator->setValue(100);
        indicator->setPreferredHeight(32);
    }
    // A virtual call from a constructor runs this class's own version, even when a subclass is
    // being built. _object is still null and _count 0 here, so the strip starts with the signal
    // indicator alone.
    initializeLayout();
}

void CtxRecommendationBottomArea::initializeLayout()
{
    if (_object)
        _count = _object->getRecommendationCount();
    // All four are taken out first, because the set and the columns differ between layouts: the
    // signal indicator moves between column 0 and column 1.
    for (QGraphicsLayoutItem* item : std::initializer_list<QGraphicsLayoutItem*>{
             _recommendersButton, _countText, _batteryIndicator, _signalIndicator})
        removeFromLayout(_layout, item);
    const bool recommended = _count > 0;
    // A full battery is what every receiver on the computer's power reports:
    // the level shows only when it says something.
    const bool battery = !recommended && _batteryLevel < kFullBattery;
    // Taking an item out of the grid does not hide it, since it stays a child of the strip.
    // Visibility therefore has to follow the same conditions as the placing below.
    _recommendersButton->setVisible(recommended);
    _countText->setVisible(recommended);
    _batteryIndicator->setVisible(battery);
    _signalIndicator->setVisible(!recommended);
    if (recommended) {
        _countText->setText(tr("recommendation.info.count%n", "", _count));
        _layout->addItem(_recommendersButton, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
        _layout->addItem(_countText, 0, 1, Qt::AlignCenter);
    } else {
        if (battery)
            _layout->addItem(_batteryIndicator, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // With the battery at 80 the signal sits centred in column 1; at 100 there is no battery
        // indicator, and the signal moves to column 0 on the left.
        _layout->addItem(_signalIndicator, 0, battery ? 1 : 0, battery ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    _layout->setContentsMargins(_margin, 0, 0, 0);
    setContentsMargins(_margin, 0, 0, _margin);
    if (layout() != _layout)
        setLayout(_layout);
    _layout->invalidate();
    _layout->activate();
    update();
}

void CtxRecommendationBottomArea::setMediaContent(MediaList* list, MediaObject* object)
{
    _list = list;
    _object = object;
    initializeLayout();
}

void CtxRecommendationBottomArea::reset()
{
    _countText->setText(tr("recommendation.info.count%n", "", _count));
}

// Both pointers are QPointers, so a list or object deleted since setMediaContent() goes out as
// null.
void CtxRecommendationBottomArea::slot_recommendersClicked()
{
    emit signal_recommendersClicked(_list, _object);
}

// Statistics come every second; the indicators are restyled and repainted
// only when a level changed.
void CtxRecommendationBottomArea::slot_updateIndicators(int signalQuality, int batteryLevel, bool isSignalLocked)
{
    // Both conditions are needed for -1: quality 45 without lock gives -1, 45 with lock stays 45,
    // and 46 without lock stays 46.
    const int signal = signalQuality < kNoSignalBelow && !isSignalLocked ? -1 : signalQuality;
    // The mapped signal is compared, so an unlocked tuner going from 20 to 30 counts as unchanged.
    // _indicatorsSet lets the first report through even if it equals the initial zeros.
    if (_indicatorsSet && batteryLevel == _shownBattery && signal == _shownSignal)
        return;
    _indicatorsSet = true;
    _shownBattery = batteryLevel;
    _shownSignal = signal;
    _batteryIndicator->setValue(batteryLevel);
    const bool wasFull = _batteryLevel >= kFullBattery;
    _batteryLevel = batteryLevel;
    // Only crossing the full mark changes the grid: 100 to 80 rebuilds it, 80 to 75 does not.
    if (wasFull != (_batteryLevel >= kFullBattery))
        initializeLayout();
    _signalIndicator->setValue(signal);
    if (isVisible()) {
        _batteryIndicator->update();
        _signalIndicator->update();
    }
}
