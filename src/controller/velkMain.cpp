#include "velkMain.h"

#include "BridgeMetaTypes.h"
#include "Clip.h"
#include "CommandLineOptions.h"
#include "ContentEngine.h"
#include "DataDirectory.h"
#include "DictionaryHandler.h"
#include "FFProgram.h"
#include "Logging.h"
#include "MiddlewareLog.h"
#include "OrvikStyle.h"
#include "PlatformChoice.h"
#include "Playlist.h"
#include "ProgramFiles.h"
#include "Properties.h"
#include "SingleApplication.h"
#include "SocialMediaRecommendation.h"
#include "TerminationSignals.h"
#include "ThemeHandler.h"
#include "ThemeResources.h"
#include "UIControl.h"
#include "VariableHandler.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextStream>
#include <QMessageBox>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTimer>

namespace {

const char* const kSource = "src/controller/velkMain";
// How long a later start waits for the running instance to answer.
const int kHandOverTimeoutMs = 5000;
const int kStartDelayMs = 100;

// The theme's debug switch turns every subsystem below the GUI up to info and
// debug lines; QT_LOGGING_RULES still has the last word.
void applyThemeDebugSwitch(bool enabled)
{
    const QString belowTheGui = QStringLiteral("orvik.*.info=true\norvik.*.debug=true\n"
                                               "orvik.gui.info=false\norvik.gui.debug=false");
    QLoggingCategory::setFilterRules(enabled ? belowTheGui : QString());
    MiddlewareLog::followRules();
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

// A start that cannot go on: logged, and told in a box where a user can
// see one. SIGINT and SIGTERM close the box as they end the program: the
// answer is then 0 (the end asked for), else -1.
int reportStartFailure(TerminationSignals& termination, const QString& organisation, int line,
                       const QString& reason)
{
    errPrintfStyle(msSinceStart(), kSource, line, "%s", qUtf8Printable(QString(reason).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (!canShowDialogs())
        return -1;
    QMessageBox box;
    box.setWindowTitle(organisation);
    box.setText(QStringLiteral("Critical error has occured and application must be closed."));
    box.setInformativeText(reason);
    box.setIcon(QMessageBox::Critical);
    bool terminated = false;
    QObject::connect(&termination, &TerminationSignals::signal_terminationRequested, &box, [&box, &terminated]() {
        terminated = true;
        box.done(QMessageBox::Close);
    });
    // A request that came before the box waits in the pipe and closes it at once.
    termination.startDelivery();
    box.exec();
    return terminated ? 0 : -1;
}

// Empty when the theme is there, else why the start cannot go on.
QString themeProblem()
{
    const QString themeFile =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString()
        + QStringLiteral("theme.svg");
    if (QFileInfo::exists(themeFile))
        return QString();
    return QStringLiteral("Unknown or missing theme definition!") + QStringLiteral("\n") + QStringLiteral("File: ")
           + themeFile;
}

// The decoder layer reads the platform in use from QT_QPA_PLATFORM, and
// draws the picture only on the X11 one.
void reportPlatform(const PlatformChoice& choice)
{
    const QString name = QGuiApplication::platformName();
    qputenv("QT_QPA_PLATFORM", name.toUtf8());
    if (choice.reason == PlatformChoice::Reason::NoXServer) {
        warnPrintfStyle(msSinceStart(), kSource, __LINE__,
                        "a Wayland session without an X server (XWayland): the picture cannot be shown");
    } else if (canShowDialogs() && name != QLatin1String("xcb")) {
        warnPrintfStyle(msSinceStart(), kSource, __LINE__,
                        "the picture is shown on the X11 platform (xcb) only, not on %s", qUtf8Printable(name));
    }
}

QStringList argumentList(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int velkMain(int argc, char** argv, const std::function<void(UIControl*)>& started)
{
    // Help and the version need no display, so they come before the
    // application object.
    const QStringList rawArguments = argumentList(argc, argv);
    const QString program = rawArguments.isEmpty() ? QStringLiteral("orvik") : QFileInfo(rawArguments.first()).fileName();
    switch (CommandLineOptions::request(rawArguments)) {
    case CommandLineOptions::Request::Help:
        QTextStream(stdout) << CommandLineOptions::helpText(program);
        return 0;
    case CommandLineOptions::Request::Version: {
        const std::string version = ContentEngine::getVersionString();
        QTextStream(stdout) << program << ' ' << QStringLiteral(ORVIK_VERSION) << '\n'
                            << QString::fromStdString(version) << (version.empty() ? "" : "\n");
        return 0;
    }
    case CommandLineOptions::Request::Run:
        break;
    }
    // Before the application object, which ends the program when it finds
    // no display.
    const QString mistake = CommandLineOptions::check(rawArguments);
    if (!mistake.isEmpty()) {
        QTextStream(stderr) << program << ": " << mistake << "\n\n" << CommandLineOptions::helpText(program);
        return 2;
    }

    // Before the application object, which takes the platform.
    const PlatformChoice platform = PlatformChoice::choose(rawArguments, QProcessEnvironment::systemEnvironment());
    if (!platform.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.platform.toUtf8());

    QApplication::setDesktopSettingsAware(false);
    QApplication::setStyle(new OrvikStyle());
    SingleApplication app(argc, argv);
    reportPlatform(platform);
    // From here on SIGINT and SIGTERM wait for the controller instead of
    // ending the program on the spot.
    TerminationSignals termination;
    MiddlewareLog middlewareLog;

    // The desktop entry's name, so that the desktop matches the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVIK_DESKTOP_ID));

    const CommandLineOptions options =
        CommandLineOptions::parse(QCoreApplication::arguments(), VariableHandler::defaultDataDirectory());

    ThemeResources::registerResources(options.themeDirectory);
    ThemeResources::loadStyleSheet(options.themeDirectory);
    ThemeResources::loadApplicationFonts();
    applyThemeDebugSwitch(ThemeHandler::getInstance()
                              ->getPropertiesFile(QStringLiteral("debug_dialog.properties"))
                              ->getBoolean("debug_enabled", false));

    app.setInstanceKey(options.organisation, options.application);
    if (app.sendMessage(options.message, kHandOverTimeoutMs)) {
        ThemeHandler::cleanup();
        return 0;
    }

    registerMetaTypes();

    const QString dataDirectory = VariableHandler::fullPath(options.dataDirectory);
    const QString dataProblem = DataDirectory::prepare(dataDirectory);
    if (!dataProblem.isEmpty()) {
        const int status = reportStartFailure(termination, options.organisation, __LINE__, dataProblem);
        ThemeHandler::cleanup();
        return status;
    }
    // One engine per data directory, whatever the names and the timing: the
    // instance holds the directory until it ends. A later start on it hands
    // its message to the holder, or says that it cannot and ends.
    DataDirectoryLock dataLock(dataDirectory);
    if (!dataLock.tryLock(app.instanceChannelName())) {
        const QString holder = dataLock.holderChannel();
        // The holder of these names was asked already.
        if (holder != app.channelName() && SingleApplication::handOverTo(holder, options.message, kHandOverTimeoutMs)) {
            ThemeHandler::cleanup();
            return 0;
        }
        const int status = reportStartFailure(
            termination, options.organisation, __LINE__,
            QStringLiteral("The program is already running on the data directory %1 and does not "
                           "answer. Wait until it has started, or end it, and try again.")
                .arg(dataDirectory));
        ThemeHandler::cleanup();
        return status;
    }
    VariableHandler* variables = VariableHandler::getInstance();
    variables->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_DATA_PATH"), dataDirectory, false);
    const QString libraryDirectory = VariableHandler::fullPath(options.libraryDirectory);
    variables->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_LIB_PATH"), libraryDirectory, true);
    // The engine handler reads it from the private namespace.
    variables->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_LIB_PATH"), libraryDirectory, false);
    variables->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"),
                           VariableHandler::fullPath(options.themeDirectory), true);

    if (const QString problem = themeProblem(); !problem.isEmpty()) {
        const int status = reportStartFailure(termination, options.organisation, __LINE__, problem);
        ThemeHandler::cleanup();
        return status;
    }

    // The controller deletes the dictionary when it quits.
    QPointer<DictionaryHandler> dictionary = new DictionaryHandler();
    dictionary->loadTranslations();

    QCoreApplication::setOrganizationName(options.organisation);
    QCoreApplication::setApplicationName(options.application);

    int result = 0;
    {
        UIControl control(QSettings::UserScope);
        if (control.init(dictionary)) {
            control.restoreSettings(options.organisation, options.application);
            QTimer::singleShot(kStartDelayMs, &control, [&control, &started]() {
                control.slot_start();
                if (started)
                    started(&control);
            });
            QObject::connect(&app, &SingleApplication::messageReceived, &control, &UIControl::slot_activateUrl);
            QObject::connect(&termination, &TerminationSignals::signal_terminationRequested, &control,
                             &UIControl::slot_terminate);
            termination.startDelivery();
            result = QApplication::exec();
        } else {
            // The controller has logged why (no translation could be loaded).
            result = reportStartFailure(termination, options.organisation, __LINE__,
                                        QStringLiteral("No translation of the program could be loaded from %1.")
                                            .arg(ProgramFiles::translationsDirectory()));
            ThemeHandler::cleanup();
        }
    }
    delete dictionary.data();
    ThemeResources::unregisterResources(options.themeDirectory);
    return result;
}
