/*
 * Ties a check box to a boolean option: restore() copies the option into the box and applyValue()
 * writes the box back, so a click alone leaves the option unchanged.
 */
#include "SettingsCheckBoxWidget.h"

#include "ExtrWidgetFactory.h"
#include "SettingsTheme.h"
#include "UIOption.h"

#include <QCheckBox>

SettingsCheckBoxWidget::SettingsCheckBoxWidget(QWidget* parent)
    : SettingsBasicWidget(parent)
    , _checkBox(ExtrWidgetFactory::createCheckBox(settingsTheme()))
{
}

SettingsCheckBoxWidget::~SettingsCheckBoxWidget()
{
    // Laid out, it is a child and goes with the page; without an option it
    // never was.
    if (!_checkBox->parent())
        delete _checkBox;
}

void SettingsCheckBoxWidget::initialize(UIOption* option)
{
    if (!option)
        return;
    // Must come before the layout call, which does nothing without an option and ends in
    // restore().
    setOption(option);
    initializeBaseLayout(_checkBox);
}

void SettingsCheckBoxWidget::restore()
{
    UIOption* option = getOption();
    if (!option)
        return;
    // Starts as false, so the box has a defined state even if no value is written.
    bool value = false;
    option->getValue(&value);
    _checkBox->setChecked(value);
    update();
}

void SettingsCheckBoxWidget::applyValue()
{
    if (UIOption* option = getOption())
        option->setValue(_checkBox->isChecked());
}
