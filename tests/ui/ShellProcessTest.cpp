// The program in processes of its own: the single instance across real
// starts, the start without a theme, and a picture of its windows under a
// real X server.
#include "UiTestSupport.h"

#include "TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

// Bounds each single wait, not a whole test: run() may use it twice, once for the start and once
// for the end.
const int kStartMs = 20000;

// Every process a test starts sees a home and a runtime directory under dir, so locks and sockets
// stay apart from those of the user's own session. Tests start processes through start() or run(),
// and TearDown() ends whatever is left, also after a failed ASSERT.
class ShellProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = QString::fromStdString(dir.path());
        runtime = home + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        // A runtime directory has to be accessible to its owner alone; mkpath() leaves the mode to
        // the umask.
        chmod(runtime.toLocal8Bit().constData(), 0700);
        // Starts from the system's environment so that variables such as PATH survive; the inserts
        // below replace single entries.
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
        environment.insert("XDG_DATA_HOME", home + QStringLiteral("/data"));
        // Needs no display. The picture test replaces this with xcb once its X server runs.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void TearDown() override
    {
        // Runs before the members are destroyed, so no process started here still uses dir when it
        // goes.
        for (QProcess* process : running) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }

    // The fixture keeps ownership of the returned process; callers must not delete it.
    QProcess* start(const QString& program, const QStringList& arguments)
    {
        auto* process = new QProcess();
        running.append(process);
        // The process gets a copy, so changes to environment reach only processes started
        // afterwards.
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        // An ASSERT cannot be used in a function that returns a value. After a failed start the
        // caller still gets the process, and its later waits fail.
        EXPECT_TRUE(process->waitForStarted(kStartMs)) << program.toStdString();
        return process;
    }

    // Runs to its end; the exit code, or -1000 when it did not end normally.
    int run(const QString& program, const QStringList& arguments, QByteArray* errors = nullptr)
    {
        QProcess* process = start(program, arguments);
        // A process that runs out of time is not killed here but left to TearDown(). On this path
        // errors stays untouched.
        if (!process->waitForFinished(kStartMs) || process->exitStatus() != QProcess::NormalExit)
            return -1000;
        if (errors)
            *errors = process->readAllStandardError();
        return process->exitCode();
    }

    static QString orvik() { return QStringLiteral(ORVIK_PROGRAM); }
    static QString probe() { return QStringLiteral(ORVIK_SHELL_PROBE); }

    // Reads and discards lines up to the match, so expected lines must be waited for in the order
    // they are printed. Lines after the match stay buffered for the next call.
    static bool waitForLine(QProcess* process, const QByteArray& line)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kStartMs) {
            while (process->canReadLine()) {
                // The whole line has to match; trimmed() only takes off the line end and outer
                // blanks.
                if (process->readLine().trimmed() == line)
                    return true;
            }
            // A timeout of 500 ms alone is no failure: the loop goes on while the process runs. It
            // gives up early only when nothing new came and the process has ended.
            if (!process->waitForReadyRead(500) && process->state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    // The instance's socket appears once it listens.
    bool waitForInstance()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kStartMs) {
            // QDir::System is what makes sockets appear in the list; QDir::Files alone covers
            // regular files such as the lock.
            const QStringList sockets =
                QDir(runtime).entryList({QStringLiteral("orvik-*")}, QDir::System | QDir::Files);
            for (const QString& name : sockets) {
                // A lock file does not show that anyone listens yet, so only another name counts.
                if (!name.endsWith(QLatin1String(".lock")))
                    return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    TempDir dir;
    QString home;
    QString runtime;
    QProcessEnvironment environment;
    // Owns its processes; TearDown() deletes them.
    QList<QProcess*> running;
};

TEST_F(ShellProcessTest, ALaterStartHandsItsMessageOverAndEnds)
{
    QProcess* instance = start(probe(), {"instance", "Velk Technologies", "HandOver"});
    // Without this wait the next start could come before anyone listens.
    ASSERT_TRUE(waitForLine(instance, "serving"));

    // The text beyond ASCII checks that the message survives the command line and the socket: the
    // line read back is compared byte for byte.
    EXPECT_EQ(run(orvik(), {"-p", "HandOver", "-u", "canal 5 · ação"}), 0);
    EXPECT_TRUE(waitForLine(instance, "message=canal 5 · ação"));
    // Without -u the instance is expected to receive a default message.
    EXPECT_EQ(run(orvik(), {"-p", "HandOver"}), 0);
    EXPECT_TRUE(waitForLine(instance, "message=Wake up!"));
    // Another application name is another instance: it does not hand over.
    QProcess* other = start(probe(), {"instance", "Velk Technologies", "Other"});
    // This one is never told to quit; TearDown() kills it.
    EXPECT_TRUE(waitForLine(other, "serving"));

    // The quit message has two results to check: the sender ends with 0, and so does the instance
    // that received it.
    EXPECT_EQ(run(orvik(), {"-p", "HandOver", "-u", "quit"}), 0);
    ASSERT_TRUE(instance->waitForFinished(kStartMs));
    EXPECT_EQ(instance->exitCode(), 0);
}

TEST_F(ShellProcessTest, ACrashedInstanceIsTakenOver)
{
    QProcess* crashed = start(probe(), {"instance", "Velk Technologies", "Crash"});
    ASSERT_TRUE(waitForLine(crashed, "serving"));
    crashed->kill(); // leaves its lock and its socket
    // The old process must be gone before the next start, which would otherwise meet a live owner.
    ASSERT_TRUE(crashed->waitForFinished(kStartMs));

    QProcess* next = start(probe(), {"instance", "Velk Technologies", "Crash"});
    // Serving shows that the leftovers did not stop the new instance; the quit message below shows
    // that later starts reach it.
    ASSERT_TRUE(waitForLine(next, "serving"));
    EXPECT_EQ(run(orvik(), {"-p", "Crash", "-u", "quit"}), 0);
    EXPECT_TRUE(waitForLine(next, "message=quit"));
}

// Two starts of the program itself; the first quits in order on SIGTERM.
TEST_F(ShellProcessTest, TheProgramIsTheInstanceAndQuitsInOrder)
{
    QProcess* first = start(orvik(), {"-p", "Twice", "-d", home + "/orvik-data"});
    // The program is watched through its socket here, not through a line of output as the probe
    // is.
    ASSERT_TRUE(waitForInstance());
    EXPECT_EQ(run(orvik(), {"-p", "Twice", "-u", "hello"}), 0);
    // An ordinary message must leave the first start running.
    EXPECT_EQ(first->state(), QProcess::Running);
    ::kill(pid_t(first->processId()), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(kStartMs));
    // Tells an orderly quit from death by the signal: an unhandled SIGTERM would be reported as
    // CrashExit.
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
    // The quit took the lock and the socket with it.
    EXPECT_TRUE(QDir(runtime).entryList({QStringLiteral("orvik-*")}, QDir::System | QDir::Files).isEmpty());
}

TEST_F(ShellProcessTest, AThemeWithoutItsDefinitionEndsTheStart)
{
    const QString theme = home + QStringLiteral("/broken-theme");
    // The directory exists but is empty, so it is the definition that is missing and not the theme
    // directory.
    QDir().mkpath(theme);
    QByteArray errors;
    // An exit status keeps only the low eight bits, so -1 arrives as 255.
    EXPECT_EQ(run(orvik(), {"-p", "NoTheme", "-t", theme}, &errors), 255); // -1
    EXPECT_TRUE(errors.contains("Unknown or missing theme definition! File: " + theme.toUtf8() + "/theme.svg"))
        << errors.toStdString();
}

// Xvfb is started here; without it (or when it cannot start) the test skips.
TEST_F(ShellProcessTest, PictureOfTheWindowsUnderXvfb)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    // With -displayfd 1 the server picks a free display number and writes it to its standard
    // output, so no fixed number can clash. The screen size is the one the pictures are checked
    // against below.
    QProcess* server = start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x720x24", "-nolisten", "tcp"});
    QByteArray display;
    QElapsedTimer timer;
    timer.start();
    // Ends at the first full line, after about 10 seconds, or when the server exits; in the last
    // two cases display normally stays empty and the test skips.
    while (!server->canReadLine() && timer.elapsed() < 10000 && server->state() == QProcess::Running)
        server->waitForReadyRead(200);
    display = server->readLine().trimmed();
    if (display.isEmpty())
        GTEST_SKIP() << "Xvfb did not start: " << server->readAllStandardError().toStdString();

    const QString output = QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/ui");
    QDir().mkpath(output);
    // Pictures of an earlier run must not pass for those of this one.
    QFile::remove(output + "/shell-fullscreen.png");
    QFile::remove(output + "/shell-windowed.png");
    // A line "99" becomes ":99". This has to be set before run(), which hands the environment to
    // the probe.
    environment.insert("DISPLAY", ":" + QString::fromLatin1(display));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // The system's X keyboard library reads past a string under ASan's strict
    // string checks and keeps allocations to the end: not ours to check.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":strict_string_checks=0:detect_leaks=0");
    QByteArray errors;
    EXPECT_EQ(run(probe(), {"screenshot", output, "-p", "Xvfb", "-t", QStringLiteral(ORVIK_RUN_THEME_DIR)}, &errors), 0)
        << errors.toStdString();

    const QImage fullScreen(output + "/shell-fullscreen.png");
    // A missing or unreadable file gives a null image of size 0 x 0, so this also stops the test
    // before any pixel is read.
    ASSERT_EQ(fullScreen.size(), QSize(1280, 720));
    EXPECT_FALSE(uitest::isBlank(fullScreen));
    const QImage windowed(output + "/shell-windowed.png");
    ASSERT_EQ(windowed.size(), QSize(1280, 720));
    // The main window alone, at its default windowed size in the corner.
    EXPECT_FALSE(uitest::isBlank(windowed.copy(0, 0, 640, 480)));
    // The point (700, 600) lies outside the 640 x 480 corner but inside the screen, so only the
    // full-screen picture should show the main window there.
    EXPECT_NE(windowed.pixelColor(700, 600), fullScreen.pixelColor(700, 600));
}

} // namespace
