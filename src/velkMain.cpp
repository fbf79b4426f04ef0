/*
 * Starts the GUI program, runs its event loop and takes it down again. The options come first,
 * then the theme's resources; a start that can hand its message to a running instance ends there.
 * Otherwise the paths are published as variables, the theme is checked and the dictionary is
 * loaded before the controller is built. The controller's start is delayed into the event loop,
 * and messages from later starts and termination requests reach it as signals. Teardown runs in
 * reverse: controller, dictionary, resources.
 */
#include "velkMain.h"

#include "BridgeMetaTypes.h"
#include "Clip.h"
#include "CommandLineOptions.h"
#include "ContentEngine.h"
#include "DictionaryHandler.h"
#include "FFProgram.h"
#include "Logging.h"
#include "OrvikStyle.h"
#include "Playlist.h"
#include "Properties.h"
#include "SingleApplication.h"
#include "SocialMediaRecommendation.h"
#include "TerminationSignals.h"
#include "ThemeHandler.h"
#include "ThemeResources.h"
#include "UIControl.h"
#include "VariableHandler.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

const char* const kSource = "src/velkMain";
// How long a later start waits for the running instance to answer.
const int kHandOverTimeoutMs = 5000;
// Long enough only to let the event loop begin; both the start and the quit after a failed init
// use it.
const int kStartDelayMs = 100;

void passDebugSwitchToEngine(bool enabled)
{
    ContentEngine::setDebug(enabled, false);
}

// The types that queued signals carry, under the names connections by
// signature use.
void registerMetaTypes()
{
    qRegisterMetaType<std::vector<Clip*>>("ClipMetaType");
    qRegisterMetaType<std::vector<Playlist*>>("PlaylistMetaType");
    qRegisterMetaType<std::vector<SocialMediaRecommendation>>("vector<SocialMediaRecommendation>");
    qRegisterMetaType<QList<SocialMediaRecommendation>>("QList<SocialMediaRecommendation>");
    qRegisterMetaType<SocialMediaRecommendation>("SocialMediaRecommendation");
    qRegisterMetaType<QList<FFProgram*>>("QList<FFProgram*>");
    qRegisterMetaType<QList<int>>("QList<int>");
    registerBridgeMetaTypes();
}

// Nobody can answer a box on a platform without a screen; the log line says
// the same.
bool canShowDialogs()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The path variable and the file name are joined without a separator, so the variable must end
// with one. A missing file is always logged; the box is extra and blocks until it is closed.
bool themeIsPresent(const QString& organisation)
{
    const QString themeFile =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString()
        + QStringLiteral("theme.svg");
    if (QFileInfo::exists(themeFile))
        return true;
    errPrintfStyle(msSinceStart(), kSource, __LINE__, "Unknown or missing theme definition! File: %s",
                   qPrintable(themeFile));
    if (canShowDialogs()) {
        QMessageBox box;
        box.setWindowTitle(organisation);
        box.setText(QStringLiteral("Critical error has occured and application must be closed."));
        box.setInformativeText(QStringLiteral("Unknown or missing theme definition!") + QStringLiteral("\n")
                               + QStringLiteral("File: ") + themeFile);
        box.setIcon(QMessageBox::Critical);
        box.exec();
    }
    return false;
}

} // namespace

int velkMain(int argc, char** argv, const std::function<void(UIControl*)>& started)
{
    // Qt wants this set before the application object exists. The style is handed over here as
    // well, and QApplication owns it from then on.
    QApplication::setDesktopSettingsAware(false);
    QApplication::setStyle(new OrvikStyle());
    SingleApplication app(argc, argv);

    // QCoreApplication::arguments() needs the application object, so parsing cannot move above it.
    const CommandLineOptions options =
        CommandLineOptions::parse(QCoreApplication::arguments(), VariableHandler::defaultDataDirectory());

    ThemeResources::registerResources(options.themeDirectory);
    ThemeResources::loadStyleSheet(options.themeDirectory);
    ThemeResources::loadApplicationFonts();
    passDebugSwitchToEngine(ThemeHandler::getInstance()
                                ->getPropertiesFile(QStringLiteral("debug_dialog.properties"))
                                ->getBoolean("debug_enabled", false));

    app.setInstanceKey(options.organisation, options.application);
    // True means that a running instance has taken the message: this process then ends with
    // success and builds no controller.
    if (app.sendMessage(options.message, kHandOverTimeoutMs)) {
        ThemeHandler::cleanup();
        return 0;
    }

    registerMetaTypes();

    VariableHandler* variables = VariableHandler::getInstance();
    variables->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_DATA_PATH"),
                           VariableHandler::fullPath(options.dataDirectory), false);
    const QString libraryDirectory = VariableHandler::fullPath(options.libraryDirectory);
    variables->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_LIB_PATH"), libraryDirectory, true);
    // The engine handler reads it from the private namespace.
    variables->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_LIB_PATH"), libraryDirectory, false);
    variables->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"),
                           VariableHandler::fullPath(options.themeDirectory), true);

    // Reads the theme path variable set just above, so it must come after it. Without a theme the
    // process ends with -1.
    if (!themeIsPresent(options.organisation)) {
        ThemeHandler::cleanup();
        return -1;
    }

    // The controller deletes the dictionary when it quits.
    QPointer<DictionaryHandler> dictionary = new DictionaryHandler();
    dictionary->loadTranslations();

    QCoreApplication::setOrganizationName(options.organisation);
    QCoreApplication::setApplicationName(options.application);

    int result = 0;
    {
        // The inner scope destroys the controller and the signal watcher before the dictionary and
        // the theme's resources go, as the controller was given the dictionary.
        UIControl control(QSettings::UserScope);
        if (control.init(dictionary)) {
            control.restoreSettings(options.organisation, options.application);
            // Runs once exec() is processing events. With the controller as context, the call is
            // dropped if the controller is gone, and the captured references outlive the loop.
            QTimer::singleShot(kStartDelayMs, &control, [&control, &started]() {
                control.slot_start();
                if (started)
                    started(&control);
            });
        } else {
            // A failed init also quits through the event loop: a quit asked for before exec()
            // would not end the loop that starts afterwards.
            QTimer::singleShot(kStartDelayMs, &control, &UIControl::slot_quit);
        }
        QObject::connect(&app, &SingleApplication::messageReceived, &control, &UIControl::slot_activateUrl);
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::signal_terminationRequested, &control,
                         &UIControl::slot_quit);

        result = QApplication::exec();
    }
    // The QPointer is null if the controller has already deleted the dictionary, and deleting null
    // does nothing; otherwise it is deleted here.
    delete dictionary.data();
    ThemeResources::unregisterResources(options.themeDirectory);
    return result;
}
