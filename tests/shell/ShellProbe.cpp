// Helps the tests that need the shell in processes of its own:
//   shell_probe instance <organisation> <application>
//       becomes the running instance of that key ("serving") and prints each
//       message a later start hands over ("message=<text>"); ends on "quit".
//   shell_probe screenshot <directory> [orvik arguments...]
//       starts the program as orvik does and, once its windows show, saves a
//       picture of the whole screen full screen and windowed, then quits.
//   shell_probe poweroff <picture> [orvik arguments...]
//       starts the program as orvik does, saves a picture of the screen once
//       it settled, reports what the controller shows and waits for
//       ("current=", "broadcast=", "receiver-wait=", "plugin-state="), then
//       presses the power-off key on the overlay; after the program's end it
//       reports the threads still running ("threads=").
//   shell_probe fatal <picture> [orvik arguments...]
//       starts the program as orvik does on a start that cannot go on; once
//       its message box shows, saves a picture of the screen and reports the
//       box's text ("dialog=<text>"), then waits for the box's end: the
//       program's status is the probe's.
//   shell_probe directories [orvik arguments...]
//       prints the data, library and theme directories as the start-up reads
//       them from its command line ("start-*=") and as the variable table
//       does ("table-*=").
#include "AbstractViewControl.h"
#include "CeHandler.h"
#include "CommandLineOptions.h"
#include "FullScreenView.h"
#include "InstanceChannel.h"
#include "OrvikMainWindow.h"
#include "SingleApplication.h"
#include "UIControl.h"
#include "VariableHandler.h"
#include "velkMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWindow>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

const int kSettleMs = 400;

int serveInstance(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    InstanceChannel channel(SingleApplication::instanceKey(arguments.value(2), arguments.value(3)));
    if (channel.sendMessage(QStringLiteral("probe"), 2000)) {
        std::printf("handed-over\n");
        return 0;
    }
    QObject::connect(&channel, &InstanceChannel::messageReceived, [](const QString& message) {
        std::printf("message=%s\n", message.toUtf8().constData());
        std::fflush(stdout);
        if (message == QLatin1String("quit"))
            QCoreApplication::quit();
    });
    std::printf("serving\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

bool saveScreen(const QString& file)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(file);
}

int takeScreenshots(int argc, char** argv)
{
    const QString directory = QString::fromLocal8Bit(argv[2]);
    std::vector<char*> programArguments{argv[0]};
    for (int i = 3; i < argc; ++i)
        programArguments.push_back(argv[i]);
    int programArgc = int(programArguments.size());
    programArguments.push_back(nullptr);
    bool saved = true;
    const int result = velkMain(programArgc, programArguments.data(), [&](UIControl* control) {
        QTimer::singleShot(kSettleMs, control, [&, control]() {
            saved = saveScreen(directory + QStringLiteral("/shell-fullscreen.png")) && saved;
            control->getFullScreenView()->hide();
            OrvikMainWindow* window = control->getMainWindow();
            window->setWindowed(true);
            window->showNormal();
            window->restoreLastSizeAndPosition();
            QTimer::singleShot(kSettleMs, control, [&, control]() {
                saved = saveScreen(directory + QStringLiteral("/shell-windowed.png")) && saved;
                control->slot_quit();
            });
        });
    });
    return result != 0 ? result : (saved ? 0 : 3);
}

// The names of the process's threads, the main thread first.
QStringList threadNames()
{
    QStringList names;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
        names.append(comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : task);
    }
    return names;
}

int powerOff(int argc, char** argv)
{
    const QString picture = QString::fromLocal8Bit(argv[2]);
    std::vector<char*> programArguments{argv[0]};
    for (int i = 3; i < argc; ++i)
        programArguments.push_back(argv[i]);
    int programArgc = int(programArguments.size());
    programArguments.push_back(nullptr);
    const int result = velkMain(programArgc, programArguments.data(), [&](UIControl* control) {
        QTimer::singleShot(kSettleMs, control, [&, control]() {
            saveScreen(picture);
            AbstractViewControl* current = control->getCurrentViewControl();
            std::printf("current=%s\n", current ? current->objectName().toUtf8().constData() : "");
            std::printf("broadcast=%d\n", control->isBroadcastConfigured() ? 1 : 0);
            std::printf("receiver-wait=%d\n", control->getReceiverWaitTimer().isActive() ? 1 : 0);
            std::printf("plugin-state=%d\n", control->getCeHandler()->getPluginState(Plugin::BROADCAST_PLUGIN));
            std::fflush(stdout);
            // The key goes where a key press of the user goes: the overlay.
            QWidget* overlay = control->getFullScreenView();
            QCoreApplication::postEvent(overlay,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(overlay,
                                        new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        });
    });
    // A thread that has just ended may still be listed for a moment; one
    // left running stays.
    QStringList threads = threadNames();
    for (int wait = 0; wait < 40 && threads.size() > 1; ++wait) {
        QThread::msleep(50);
        threads = threadNames();
    }
    std::printf("threads=%d\n", int(threads.size()));
    std::printf("thread-names=%s\n", threads.join(QLatin1Char(',')).toUtf8().constData());
    std::fflush(stdout);
    return result;
}

QString g_fatalPicture;

// Runs when the program's application object is made, before anything of
// the start: watches for the message box of a start that cannot go on.
void watchForTheMessageBox()
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        poll->stop();
        // One more turn of the loop, so that the box has painted.
        QTimer::singleShot(kSettleMs, box, [box]() {
            saveScreen(g_fatalPicture);
            std::printf("dialog=%s\n", box->informativeText().replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
            std::fflush(stdout);
        });
    });
    poll->start(50);
}

int showFatalDialog(int argc, char** argv)
{
    g_fatalPicture = QString::fromLocal8Bit(argv[2]);
    std::vector<char*> programArguments{argv[0]};
    for (int i = 3; i < argc; ++i)
        programArguments.push_back(argv[i]);
    int programArgc = int(programArguments.size());
    programArguments.push_back(nullptr);
    qAddPreRoutine(watchForTheMessageBox);
    return velkMain(programArgc, programArguments.data());
}

int reportDirectories(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const CommandLineOptions options =
        CommandLineOptions::parse(QCoreApplication::arguments(), VariableHandler::defaultDataDirectory());
    VariableHandler* table = VariableHandler::getInstance();
    auto line = [](const char* name, const QString& value) { std::printf("%s=%s\n", name, qPrintable(value)); };
    line("start-data", VariableHandler::fullPath(options.dataDirectory));
    line("start-lib", VariableHandler::fullPath(options.libraryDirectory));
    line("start-theme", VariableHandler::fullPath(options.themeDirectory));
    line("table-data", table->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_DATA_PATH"), false).toString());
    line("table-lib", table->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_LIB_PATH"), false).toString());
    line("table-theme", table->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "instance" && argc == 4)
        return serveInstance(argc, argv);
    if (mode == "screenshot" && argc >= 3)
        return takeScreenshots(argc, argv);
    if (mode == "poweroff" && argc >= 3)
        return powerOff(argc, argv);
    if (mode == "fatal" && argc >= 3)
        return showFatalDialog(argc, argv);
    if (mode == "directories")
        return reportDirectories(argc, argv);
    std::fprintf(stderr, "usage: shell_probe instance <organisation> <application> | screenshot <directory> [arguments] | poweroff <picture> [arguments]\n");
    return 2;
}
