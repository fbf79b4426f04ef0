/*
 * Turns entries of the theme files into the colours, fonts, sizes and numbers that the guide's
 * parts use. Colours and fonts are read as text through themeString and then parsed, while the
 * number readers ask the file directly and fall back to the default when the file is null.
 */
#pragma once

#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"

#include <QColor>
#include <QFont>
#include <QString>

// Theme files of the programme guide and the readers its parts share.
static const QString TIME_SELECTOR_PROPERTIES_FILENAME = QStringLiteral("timeselector.properties");
// A static constant in a header exists separately in each source file that includes it.
static const QString GUIDE_GENERAL_PROPERTIES_FILENAME = QStringLiteral("general.properties");

inline Properties* guideTheme(const QString& fileName)
{
    return ThemeHandler::getInstance()->getPropertiesFile(fileName);
}

// "RRGGBB" (further digits ignored); text that does not parse is opaque black.
inline QColor guideColor(const Properties* file, const char* key, const char* defaultValue)
{
    return ScreenGeometryUtils::createColorFromRGBHex(themeString(file, key, defaultValue), QColor(0, 0, 0));
}

// "RRGGBBAA".
inline QColor guideRgbaColor(const Properties* file, const char* key, const char* defaultValue)
{
    return ScreenGeometryUtils::createColorFromRGBAHex(themeString(file, key, defaultValue));
}

// "family, pixel size, bold, italic;".
inline QFont guideFont(const Properties* file, const char* key, const char* defaultValue)
{
    return ScreenGeometryUtils::getFont(themeString(file, key, defaultValue), true);
}

// The default is converted just like a value from the file, so give it in the theme's measure and
// not in converted pixels.
inline double guideWidth(const Properties* file, const char* key, int defaultValue)
{
    return ScreenGeometryUtils::getWidthFor(file ? file->getInt(key, defaultValue) : defaultValue);
}

inline double guideHeight(const Properties* file, const char* key, int defaultValue)
{
    return ScreenGeometryUtils::getHeightFor(file ? file->getInt(key, defaultValue) : defaultValue);
}

// Returns the number unconverted, for values that must not change with the screen's size.
inline int guideInt(const Properties* file, const char* key, int defaultValue)
{
    return file ? file->getInt(key, defaultValue) : defaultValue;
}

inline QString guideIconSheet()
{
    return themeDirectory() + QStringLiteral("icons/icons.svg");
}
