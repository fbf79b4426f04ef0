#pragma once

#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <climits>

// Theme files of the context cards, relative to the theme directory.
static const QString CTX_BASE_CARD_PROPERTIES = QStringLiteral("ctxbasecard.properties");
static const QString CTX_GENERAL_PROPERTIES = QStringLiteral("general.properties");
static const QString CTX_MENU_VIEW_PROPERTIES = QStringLiteral("menuview.properties");
static const QString CTX_NOTIFICATION_CARD_PROPERTIES = QStringLiteral("ctxnotificationcard.properties");
static const QString CTX_MEDIA_CARD_PROPERTIES = QStringLiteral("ctxmediacard.properties");
static const QString CTX_RELATED_CONTENT_CARD_PROPERTIES = QStringLiteral("ctxrelatedcontentcard.properties");

inline Properties* cardTheme(const QString& fileName)
{
    return ThemeHandler::getInstance()->getPropertiesFile(fileName);
}

// Card colours are opaque "RRGGBB"; text that does not parse is black.
inline QColor cardColor(const Properties* file, const char* key, const char* defaultValue)
{
    return ScreenGeometryUtils::createColorFromRGBHex(themeString(file, key, defaultValue), QColor(0, 0, 0));
}

// Card fonts are "family, pixel size, bold, italic".
inline QFont cardFont(const Properties* file, const char* key, const char* defaultValue)
{
    return ScreenGeometryUtils::getFont(themeString(file, key, defaultValue), true);
}

// A size of the theme, in pixels of the screen.
inline int cardHeight(const Properties* file, const char* key, int defaultValue)
{
    return int(ScreenGeometryUtils::getHeightFor(file->getInt(key, defaultValue)));
}

// Seconds of a theme entry as milliseconds, kept inside the int range so that
// an outsized value cannot overflow.
inline int cardSecondsToMs(int seconds)
{
    const long long ms = static_cast<long long>(seconds) * 1000;
    if (ms > INT_MAX)
        return INT_MAX;
    if (ms < INT_MIN)
        return INT_MIN;
    return static_cast<int>(ms);
}
