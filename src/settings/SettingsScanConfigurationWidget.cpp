/*
 * Lets the user pick a location from a list and start the channel search with a button. The rows
 * show display names but carry the raw values, and the chosen row reaches the option through
 * applyValue(). A press of the button applies the choice and starts a single-shot timer; when it
 * runs out, the choice is applied again, the notifier is told and signal_scanButtonPressed is
 * emitted. The constructor builds the controls and labels, so initialize() has only to fill them
 * and place the content.
 */
#include "SettingsScanConfigurationWidget.h"

#include "Action.h"
#include "ExtrWidgetFactory.h"
#include "KineticScroller.h"
#include "LocationNames.h"
#include "NtfScan.h"
#include "SettingsChoiceList.h"
#include "SettingsListRows.h"
#include "SettingsTheme.h"
#include "UIOption.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

namespace {

const int kScanStartDelayMs = 500;

} // namespace

SettingsScanConfigurationWidget::SettingsScanConfigurationWidget(QWidget* parent)
    : SettingsBasicWidget(parent)
    , _list(new QListWidget(this))
    , _choice(new SettingsChoiceList(_list))
    , _scroller(new KineticScroller(nullptr))
{
    setFocusPolicy(Qt::NoFocus);
    Properties* theme = settingsTheme();
    settingsrows::setUpList(_list);
    _content = new QWidget(this);
    _searchButton = ExtrWidgetFactory::createToolButton(QString(), ESG_SVG_FILENAME, QSize(-1, -1), QSize(-1, -1));
    _searchButton->setText(tr("button.channelsearch"));

    _startTimer.setSingleShot(true);
    _startTimer.setInterval(kScanStartDelayMs);
    connect(&_startTimer, &QTimer::timeout, this, &SettingsScanConfigurationWidget::slot_scanStartTimerTimeout);
    connect(_choice, &SettingsChoiceList::signal_chosen, this, &SettingsScanConfigurationWidget::slot_rowChosen);
    connect(_searchButton, &QToolButton::pressed, this, &SettingsScanConfigurationWidget::slot_buttonPressed);

    _infoLabel = ExtrWidgetFactory::createTextLabel(tr("settings.info.selected"),
                                                    settingsFont(theme, "info-font", "Arial,15,1,0"),
                                                    settingsColor(theme, "info-font-color", "FFFFFF"));
    _valueLabel = ExtrWidgetFactory::createTextLabel(QString(), settingsFont(theme, "selected-font", "Arial,18,1,0"),
                                                     settingsColor(theme, "selected-font-color", "FFFFFF"));
    _listFont = settingsFont(theme, "list-item-font", "Arial,15,0,0");

    auto* labels = new QGridLayout();
    labels->addWidget(_infoLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(_valueLabel, 0, 1, Qt::AlignHCenter | Qt::AlignVCenter);
    _layout = new QGridLayout();
    _layout->addWidget(_list, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
    _layout->addWidget(_searchButton, 0, 1, Qt::AlignHCenter | Qt::AlignBottom);
    _layout->addLayout(labels, 1, 0, Qt::AlignLeft);
    _content->setLayout(_layout);
    _layout->activate();
}

SettingsScanConfigurationWidget::~SettingsScanConfigurationWidget()
{
    // The scroller was given the list in initialize(), so it goes while the list still exists.
    delete _scroller;
    delete _list;
}

void SettingsScanConfigurationWidget::initialize(UIOption* option)
{
    if (!option)
        return;
    setOption(option);
    QListWidgetItem* chosen =
        settingsrows::addValueRows(_list, option->getPossibleStringValues(), option->getValue(), _listFont);
    // Only the shown text changes; the value under Qt::UserRole stays as the option gave it and is
    // what applyValue() writes. This comes before the label is set, which copies the row's text.
    for (int row = 0; row < _list->count(); ++row)
        _list->item(row)->setText(LocationNames::displayName(settingsrows::valueOf(_list->item(row))));
    if (chosen) {
        _choice->setChosen(chosen);
        _valueLabel->setText(chosen->text());
        _list->scrollToItem(chosen, QAbstractItemView::PositionAtCenter);
    }
    _scroller->setScrollable(_list);
    initializeBaseLayout(_content);
}

void SettingsScanConfigurationWidget::slot_rowChosen()
{
    if (QListWidgetItem* chosen = _choice->chosen()) {
        _valueLabel->setText(chosen->text());
        // The new text may need another width than the old one, so the layout is run at once.
        _valueLabel->updateGeometry();
        _layout->activate();
    }
    updateGeometry();
}

void SettingsScanConfigurationWidget::applyValue()
{
    // With no row chosen the option is given its own value again, not an empty one.
    QListWidgetItem* chosen = _choice->chosen();
    if (UIOption* option = getOption())
        option->setValue(chosen ? settingsrows::valueOf(chosen) : option->getValue());
    update();
}

void SettingsScanConfigurationWidget::restore()
{
    if (UIOption* option = getOption()) {
        // A value that no row carries falls back to the first row here, whereas initialize() then
        // marks none.
        if (QListWidgetItem* item = settingsrows::rowForValue(_list, option->getValue())) {
            _choice->setChosen(item);
            _valueLabel->setText(item->text());
        }
        _valueLabel->updateGeometry();
        _layout->activate();
    }
    updateGeometry();
}

void SettingsScanConfigurationWidget::slot_buttonPressed()
{
    if (QListWidgetItem* chosen = _choice->chosen()) {
        applyValue();
        _valueLabel->setText(chosen->text());
    }
    // A press while the timer runs does not restart it: presses at 0 and 300 ms give one timeout
    // at 500 ms, not at 800.
    if (!_startTimer.isActive())
        _startTimer.start();
}

void SettingsScanConfigurationWidget::slot_scanStartTimerTimeout()
{
    // Applied again because another row may have been chosen during the delay; the notifier below
    // then reads the location from the option.
    applyValue();
    // The location reaches the plug-in through the option; the notifier only
    // hears of it.
    if (_scanNotifier && getOption())
        _scanNotifier->setSelectedCountry(getOption()->getValue().toStdString());
    // Emitted last, so that a receiver finds the option and the notifier already set. It is sent
    // even when there is no notifier.
    emit signal_scanButtonPressed(true);
}

void SettingsScanConfigurationWidget::handleAction(Action* action)
{
    _choice->handleAction(action);
}
