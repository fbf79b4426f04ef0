/*
 * Sets the screen size first, then fonts, style sheet and English texts, for one screen's test; a
 * QApplication must already exist, since the style sheet is set on it and cleared again when the
 * fixture goes.
 */
#include "ScreenTestSetUp.h"

#include "DictionaryHandler.h"
#include "ScreenGeometryUtils.h"
#include "ThemeResources.h"
#include "UiTestSupport.h"

namespace uitest {

ScreenTestSetUp::ScreenTestSetUp()
{
    ScreenGeometryUtils::setScreenSize(QSize(1280, 720));
    static bool fontsLoaded = false;
    if (!fontsLoaded) {
        ThemeResources::loadApplicationFonts();
        fontsLoaded = true;
    }
    _styleSheet = std::make_unique<ThemeStyleSheet>();
    _dictionary = std::make_unique<DictionaryHandler>();
    _dictionary->loadTranslations();
    _dictionary->setLanguage(QStringLiteral("en_US"));
}

ScreenTestSetUp::~ScreenTestSetUp()
{
    _styleSheet.reset();
    _dictionary.reset();
}

} // namespace uitest
