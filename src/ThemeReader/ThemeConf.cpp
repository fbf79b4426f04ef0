/*
 * Copies entries of two parsed property files into the public fields of a ThemeConf. loadLayout()
 * fills the measures, loadFonts() the fonts, colours and configuration name; they share no field,
 * so either may run first. Both return 1, or log a line and return 0 with the fields untouched
 * when given null. A missing key is no failure, because each read carries its own default.
 */
#include "ThemeConf.h"

#include "Logging.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"

namespace {

const char* const kSource = "src/ThemeReader/ThemeConf";

QFont fontOf(Properties* file, const char* key, const char* defaultText)
{
    return ScreenGeometryUtils::getFont(QString::fromLatin1(file->getString(key, defaultText).c_str()));
}

QColor colourOf(Properties* file, const char* key)
{
    // "CCCCCC" stands in for a missing key only; an entry that is present goes to the conversion
    // as written.
    return ScreenGeometryUtils::createColorFromRGBHex(QString::fromLatin1(file->getString(key, "CCCCCC").c_str()),
                                                      QColor(0, 0, 0));
}

} // namespace

ThemeConf::ThemeConf(const QString& confName)
    : name(confName)
{
}

int ThemeConf::loadLayout(Properties* layout)
{
    if (!layout) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "loadLayout() - invalid properties");
        return 0;
    }
    // Defaults apply key by key: a file that only sets margin-small to 6 gives 6 there, 80 for
    // both bars and 24 for margin-large.
    topBarHeight = layout->getInt("top-bar-height", 80);
    bottomBarHeight = layout->getInt("bottom-bar-height", 80);
    marginSmall = layout->getInt("margin-small", 2);
    marginMedium = layout->getInt("margin-medium", 4);
    marginLarge = layout->getInt("margin-large", 24);
    spacerSmall = layout->getInt("spacer-small", 2);
    spacerMedium = layout->getInt("spacer-medium", 4);
    spacerLarge = layout->getInt("spacer-large", 10);
    return 1;
}

int ThemeConf::loadFonts(Properties* fonts)
{
    if (!fonts) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "loadFonts() - invalid properties");
        return 0;
    }
    fontHeading1 = fontOf(fonts, "font-heading-1", "Arial,24,1,0;");
    fontHeading2 = fontOf(fonts, "font-heading-2", "Arial,20,1,0;");
    fontHeading3 = fontOf(fonts, "font-heading-3", "Arial,15,1,0;");
    fontBody = fontOf(fonts, "font-body", "Arial,15,0,0;");
    fontBodySmall = fontOf(fonts, "font-body-small", "Arial,13,0,0;");
    fontColorDefault = colourOf(fonts, "font-color-default");
    fontColor2ndPriority1 = colourOf(fonts, "font-color-2nd-priority-1");
    fontColor2ndPriority2 = colourOf(fonts, "font-color-2nd-priority-2");
    fontColorDisabled = colourOf(fonts, "font-color-disabled");
    fontColorActive = colourOf(fonts, "font-color-active");
    // Without this entry the name becomes empty, even if an earlier call had set it.
    configurationName = QString::fromLatin1(fonts->getString("configuration-name", "").c_str());
    return 1;
}
