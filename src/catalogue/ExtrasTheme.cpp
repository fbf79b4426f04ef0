/*
 * Each lookup takes the property text under the key, or the caller's fallback, and has the screen
 * helpers turn it into a font or a colour.
 */
#include "ExtrasTheme.h"

#include "Properties.h"
#include "ScreenGeometryUtils.h"

namespace ExtrasTheme {

QFont font(Properties* properties, const char* key, const char* fallback)
{
    return ScreenGeometryUtils::getFont(QString::fromStdString(properties->getString(key, fallback)), true);
}

QColor color(Properties* properties, const char* key, const char* fallback)
{
    return ScreenGeometryUtils::createColorFromRGBHex(QString::fromStdString(properties->getString(key, fallback)),
                                                      QColor(0, 0, 0));
}

} // namespace ExtrasTheme
