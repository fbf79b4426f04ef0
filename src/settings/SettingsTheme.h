#pragma once

#include "ExtrWidgetFactory.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"

#include <QColor>
#include <QFont>
#include <QLabel>

// The settings screen reads every size, font and colour from
// "settings.properties".
inline Properties* settingsTheme()
{
    return ThemeHandler::getInstance()->getPropertiesFile(SETTINGS_VIEW_PROPERTIES_FILENAME);
}

inline QFont settingsFont(const Properties* file, const char* key, const char* defaultValue)
{
    return ScreenGeometryUtils::getFont(themeString(file, key, defaultValue), true);
}

// "RRGGBB"; text that does not parse is black.
inline QColor settingsColor(const Properties* file, const char* key, const char* defaultValue)
{
    return ScreenGeometryUtils::createColorFromRGBHex(themeString(file, key, defaultValue), QColor(0, 0, 0));
}

// A line that says a whole sentence: it wraps and grows with its text.
inline QLabel* settingsWrappedLabel(const QString& text, const QFont& font, const QColor& colour)
{
    QLabel* label = ExtrWidgetFactory::createTextLabel(text, font, colour);
    label->setWordWrap(true);
    label->setMaximumHeight(QWIDGETSIZE_MAX);
    return label;
}
