#pragma once

class QWidget;
class SettingsWidget;
class UIOption;

// Picks the page of an option by the engine type of the option it wraps:
// list for languages, check box for booleans, the scan-location and the
// parental-control pages; null for any other type.
class SettingsWidgetFactory {
public:
    // The page is made with the parent and initialised with the option.
    static SettingsWidget* createSettingsWidget(UIOption* option, QWidget* parent);
};
