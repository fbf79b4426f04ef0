/*
 * Gives the GUI tests of a program one shared QApplication, made before the first test and deleted
 * after the last. The environment registers itself during static initialisation, so linking this
 * code in is enough.
 */
#include "UiTestSupport.h"

#include "ScreenGeometryUtils.h"
#include "SvgTool.h"
#include "ThemeHandler.h"
#include "ThemeResources.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// QApplication keeps references to these, so they have to outlive it and cannot be locals of
// SetUp().
int appArgc = 1;
char appName[] = "ui_tests";
char* appArgv[] = {appName, nullptr};

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The platform is chosen when QApplication is constructed, so this has to come before it;
        // a platform set from outside is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The per-user data directory is made under the build, not in the home.
        const QString dataHome = QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/xdg-data");
        QDir().mkpath(dataHome);
        qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
        app = new QApplication(appArgc, appArgv);
        ScreenGeometryUtils::setScreenSize(QSize(1280, 720));
        uitest::restoreDefaultTheme();
        // The theme's headings use the program's compiled-in family.
        ThemeResources::loadApplicationFonts();
    }

    void TearDown() override
    {
        // The theme and SVG clean-ups run while the application still exists.
        ThemeHandler::cleanup();
        SvgTool::getInstance()->cleanup();
        delete app;
        app = nullptr;
    }

private:
    QApplication* app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
