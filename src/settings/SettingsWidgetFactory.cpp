/*
 * Chooses a settings page class from the type of the engine option inside a UIOption, then
 * initialises the page before returning it. The result is null when there is no option, no engine
 * option or no page for the type, so callers must check it.
 */
#include "SettingsWidgetFactory.h"

#include "Option.h"
#include "SettingsCheckBoxWidget.h"
#include "SettingsListWidget.h"
#include "SettingsParentalControlWidget.h"
#include "SettingsScanConfigurationWidget.h"
#include "UIOption.h"

SettingsWidget* SettingsWidgetFactory::createSettingsWidget(UIOption* option, QWidget* parent)
{
    Option* engineOption = option ? option->getOption() : nullptr;
    if (!engineOption)
        return nullptr;
    SettingsWidget* widget = nullptr;
    switch (engineOption->getType()) {
    case Option::LANGUAGE:
        widget = new SettingsListWidget(parent);
        break;
    case Option::BOOLEAN:
        widget = new SettingsCheckBoxWidget(parent);
        break;
    case Option::SCAN_CONFIGURATION:
        widget = new SettingsScanConfigurationWidget(parent);
        break;
    case Option::OPTION_TYPE_PARENTAL_CONTROL:
        widget = new SettingsParentalControlWidget(parent);
        break;
    default:
        return nullptr;
    }
    // The default case has already returned, so a page exists here.
    widget->initialize(option);
    return widget;
}
