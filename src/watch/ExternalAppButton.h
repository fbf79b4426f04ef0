#pragma once

#include <QString>

class ButtonBase;
class ViewBarView;

// The view-bar button of the external application that the theme may name
// ("external_app_icon_name", "external_app_name", "external_app_url_name" of
// "general.properties"), shared by the live and playback views.
class ExternalAppButton {
public:
    // The button, child of the bar, when the theme's "icons/icons.svg" holds
    // the named icon; null otherwise. The target is written to url.
    static ButtonBase* create(ViewBarView* bar, QString* url);
};
