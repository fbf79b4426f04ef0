// The program in processes of its own: the single instance across real
// starts, the start without a theme, and a picture of its windows under a
// real X server.
#include "UiTestSupport.h"

#include "TempDir.h"
#include "ruda_db.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room for a busy machine: the program now starts the middleware over the
// virtual stick with the broadcast plug-in.
const int kStartMs = 120000;

class ShellProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = QString::fromStdString(dir.path());
        runtime = home + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        chmod(runtime.toLocal8Bit().constData(), 0700);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
        environment.insert("XDG_DATA_HOME", home + QStringLiteral("/data"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void TearDown() override
    {
        for (QProcess* process : running) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }

    QProcess* start(const QString& program, const QStringList& arguments)
    {
        auto* process = new QProcess();
        running.append(process);
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(kStartMs)) << program.toStdString();
        return process;
    }

    // Runs to its end; the exit code, or -1000 when it did not end normally.
    int run(const QString& program, const QStringList& arguments, QByteArray* errors = nullptr,
            QByteArray* output = nullptr)
    {
        QProcess* process = start(program, arguments);
        if (!process->waitForFinished(kStartMs) || process->exitStatus() != QProcess::NormalExit)
            return -1000;
        if (errors)
            *errors = process->readAllStandardError();
        if (output)
            *output = process->readAllStandardOutput();
        return process->exitCode();
    }

    // An X server of its own on a free display; empty when none can start.
    QString startXvfb()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QString();
        QProcess* server = start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x720x24", "-nolisten", "tcp"});
        QElapsedTimer timer;
        timer.start();
        while (!server->canReadLine() && timer.elapsed() < 10000 && server->state() == QProcess::Running)
            server->waitForReadyRead(200);
        const QByteArray display = server->readLine().trimmed();
        return display.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(display);
    }

    // The system's X keyboard library reads past a string under ASan's strict
    // string checks and keeps allocations to the end: not ours to check.
    void useDisplay(const QString& display)
    {
        environment.insert("DISPLAY", display);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("ASAN_OPTIONS",
                           environment.value("ASAN_OPTIONS") + ":strict_string_checks=0:detect_leaks=0");
    }

    // The program on the build's library directory and an empty data
    // directory, with the terms accepted; it settles, then gets the power-off
    // key. The probe's report, one "name=value" per line.
    QMap<QString, QString> startAndPowerOff(const QString& application, const QString& picture, int* exitCode,
                                            QByteArray* errors)
    {
        const QString config = home + QStringLiteral("/config/Velk Technologies");
        QDir().mkpath(config);
        QFile terms(config + QLatin1Char('/') + application + QStringLiteral(".conf"));
        if (terms.open(QIODevice::WriteOnly))
            terms.write("[application]\ngeneral\\eula-accepted=true\n");
        terms.close();
        // A data directory that does not exist yet: the program makes it.
        const QString data = home + QStringLiteral("/new/nested/data-") + application;
        QByteArray output;
        *exitCode = run(probe(),
                        {"poweroff", picture, "-p", application, "-l", QStringLiteral(ORVIK_LIBRARY_DIR), "-d", data,
                         "-t", QStringLiteral(ORVIK_RUN_THEME_DIR)},
                        errors, &output);
        QMap<QString, QString> report;
        for (const QByteArray& line : output.split('\n')) {
            const int equals = line.indexOf('=');
            if (equals > 0)
                report.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
        }
        // The engine, the middleware and the recorder made their databases
        // there, and the broadcast plug-in found its files by full paths.
        for (const char* file : {"/ce_db.dat", "/options.dat", "/manager.dat", "/recorder.dat"})
            EXPECT_TRUE(QFile::exists(data + QLatin1String(file))) << file;
        EXPECT_FALSE(errors->contains("cannot open")) << errors->toStdString();
        EXPECT_FALSE(errors->contains("no /scan_conf.txt")) << errors->toStdString();
        return report;
    }

    // What a start on the build's library directory shows. The broadcast
    // plug-in, once the build has it, is configured, finds the virtual stick
    // and is never left failed; until then no broadcast plug-in is configured
    // and nothing waits for a receiver.
    static void expectStartScreen(const QMap<QString, QString>& report)
    {
        EXPECT_EQ(report.value("current"), QStringLiteral("orvik-maintenance-view-control"));
        if (QFile::exists(QStringLiteral(ORVIK_LIBRARY_DIR "/libtvplugin.so"))) {
            EXPECT_EQ(report.value("broadcast"), QStringLiteral("1"));
            EXPECT_NE(report.value("plugin-state"), QStringLiteral("1"));
        } else {
            EXPECT_EQ(report.value("broadcast"), QStringLiteral("0"));
            EXPECT_EQ(report.value("receiver-wait"), QStringLiteral("0"));
        }
        // Nothing but the main thread outlives the program. Qt's D-Bus
        // connection thread (the desktop's platform services under X) is a
        // process-wide global of Qt that ends with the process itself.
        QStringList threads = report.value("thread-names").split(QLatin1Char(','), Qt::SkipEmptyParts);
        threads.removeAll(QStringLiteral("QDBusConnection"));
        EXPECT_EQ(threads.size(), 1) << report.value("thread-names").toStdString();
    }

    static QString orvik() { return QStringLiteral(ORVIK_PROGRAM); }
    static QString probe() { return QStringLiteral(ORVIK_SHELL_PROBE); }

    static bool waitForLine(QProcess* process, const QByteArray& line)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kStartMs) {
            while (process->canReadLine()) {
                if (process->readLine().trimmed() == line)
                    return true;
            }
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
            const QStringList sockets =
                QDir(runtime).entryList({QStringLiteral("orvik-*")}, QDir::System | QDir::Files);
            for (const QString& name : sockets) {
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
    QList<QProcess*> running;
};

TEST_F(ShellProcessTest, ALaterStartHandsItsMessageOverAndEnds)
{
    QProcess* instance = start(probe(), {"instance", "Velk Technologies", "HandOver"});
    ASSERT_TRUE(waitForLine(instance, "serving"));

    EXPECT_EQ(run(orvik(), {"-p", "HandOver", "-u", "canal 5 · ação"}), 0);
    EXPECT_TRUE(waitForLine(instance, "message=canal 5 · ação"));
    EXPECT_EQ(run(orvik(), {"-p", "HandOver"}), 0);
    EXPECT_TRUE(waitForLine(instance, "message=Wake up!"));
    // Another application name is another instance: it does not hand over.
    QProcess* other = start(probe(), {"instance", "Velk Technologies", "Other"});
    EXPECT_TRUE(waitForLine(other, "serving"));

    EXPECT_EQ(run(orvik(), {"-p", "HandOver", "-u", "quit"}), 0);
    ASSERT_TRUE(instance->waitForFinished(kStartMs));
    EXPECT_EQ(instance->exitCode(), 0);
}

TEST_F(ShellProcessTest, ACrashedInstanceIsTakenOver)
{
    QProcess* crashed = start(probe(), {"instance", "Velk Technologies", "Crash"});
    ASSERT_TRUE(waitForLine(crashed, "serving"));
    crashed->kill(); // leaves its lock and its socket
    ASSERT_TRUE(crashed->waitForFinished(kStartMs));

    QProcess* next = start(probe(), {"instance", "Velk Technologies", "Crash"});
    ASSERT_TRUE(waitForLine(next, "serving"));
    EXPECT_EQ(run(orvik(), {"-p", "Crash", "-u", "quit"}), 0);
    EXPECT_TRUE(waitForLine(next, "message=quit"));
}

// Two starts of the program itself; the first quits in order on SIGTERM.
TEST_F(ShellProcessTest, TheProgramIsTheInstanceAndQuitsInOrder)
{
    QProcess* first = start(orvik(), {"-p", "Twice", "-d", home + "/orvik-data"});
    ASSERT_TRUE(waitForInstance());
    EXPECT_EQ(run(orvik(), {"-p", "Twice", "-u", "hello"}), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    ::kill(pid_t(first->processId()), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(kStartMs));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
    // The quit took the lock and the socket with it.
    EXPECT_TRUE(QDir(runtime).entryList({QStringLiteral("orvik-*")}, QDir::System | QDir::Files).isEmpty());
}

// One engine per data directory. A first start that holds the directory but
// cannot answer (stopped here, as a slow start on a busy machine is) makes a
// later start on the same directory, under any names, say so and end without
// an engine of its own; once it answers, a later start hands over to it.
TEST_F(ShellProcessTest, OneProgramPerDataDirectoryWhateverTheTiming)
{
    const QString data = home + QStringLiteral("/shared-data");
    const QString lockFile = data + QStringLiteral("/instance.lock");
    QProcess* first = start(orvik(), {"-p", "First", "-d", data});
    QElapsedTimer timer;
    timer.start();
    // The holder writes its channel into the lock once it holds it.
    while (QFileInfo(lockFile).size() == 0 && timer.elapsed() < kStartMs && first->state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_GT(QFileInfo(lockFile).size(), 0);
    ::kill(pid_t(first->processId()), SIGSTOP);

    QByteArray errors;
    EXPECT_EQ(run(orvik(), {"-p", "Second", "-d", data}, &errors), 255); // -1
    EXPECT_TRUE(errors.contains("already running on the data directory " + data.toUtf8())) << errors.toStdString();
    ::kill(pid_t(first->processId()), SIGCONT);
    ASSERT_TRUE(waitForInstance());

    EXPECT_EQ(run(orvik(), {"-p", "Third", "-d", data, "-u", "hello"}), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    ::kill(pid_t(first->processId()), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(kStartMs));
    EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
}

TEST_F(ShellProcessTest, AThemeWithoutItsDefinitionEndsTheStart)
{
    const QString theme = home + QStringLiteral("/broken-theme");
    QDir().mkpath(theme);
    QByteArray errors;
    EXPECT_EQ(run(orvik(), {"-p", "NoTheme", "-t", theme}, &errors), 255); // -1
    EXPECT_TRUE(errors.contains("Unknown or missing theme definition! File: " + theme.toUtf8() + "/theme.svg"))
        << errors.toStdString();
}

// Help, the version and mistakes on the command line are answered without
// a display and without starting anything; a mistake with the usage.
TEST_F(ShellProcessTest, CommandLineAnswers)
{
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        QByteArray output;
        QByteArray errors;
    };
    const Case cases[] = {
        {"help", {"--help"}, 0, "  -d <directory>   data directory, made when missing", ""},
        {"short help", {"-p", "Twice", "-h"}, 0, "Usage: orvik [options]", ""},
        {"version", {"--version"}, 0, "orvik " ORVIK_VERSION, ""},
        {"help lists the environment", {"--help"}, 0, "\n  ORVIK_TUNER=auto|dvb|virtual\n", ""},
        {"unknown option", {"--channel", "5"}, 2, "", "orvik: unknown option --channel\n\nUsage: orvik [options]\n"},
        {"unknown option after Qt's", {"-platform", "offscreen", "-display", ":99", "-x"}, 2, "",
         "orvik: unknown option -x\n\nUsage: orvik [options]\n"},
        {"missing value", {"-d"}, 2, "", "orvik: option -d needs a value\n\nUsage: orvik [options]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray errors;
        QByteArray output;
        EXPECT_EQ(run(orvik(), c.arguments, &errors, &output), c.exitCode);
        EXPECT_TRUE(output.contains(c.output)) << output.toStdString();
        EXPECT_TRUE(errors.contains(c.errors)) << errors.toStdString();
    }
}

// A start that cannot go on ends with a non-zero status and says why.
TEST_F(ShellProcessTest, AStartThatCannotGoOnSaysWhyAndFails)
{
    QFile file(home + QStringLiteral("/a-file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString theme = QStringLiteral(ORVIK_RUN_THEME_DIR);
    QByteArray errors;
    EXPECT_EQ(run(orvik(), {"-p", "NoData", "-t", theme, "-d", file.fileName() + "/data"}, &errors), 255);
    EXPECT_TRUE(errors.contains("The data directory " + file.fileName().toUtf8() + "/data cannot be created."))
        << errors.toStdString();
    EXPECT_EQ(run(orvik(), {"-p", "NoData", "-t", theme, "-d", file.fileName()}, &errors), 255);
    EXPECT_TRUE(errors.contains("is a file, not a folder")) << errors.toStdString();

    // A copy of the program without its translations beside it.
    const QString bare = home + QStringLiteral("/bare");
    QDir().mkpath(bare);
    ASSERT_TRUE(QFile::copy(orvik(), bare + QStringLiteral("/orvik")));
    EXPECT_EQ(run(bare + QStringLiteral("/orvik"), {"-p", "NoTranslations", "-t", theme, "-d", home + "/data"}, &errors),
              255);
    EXPECT_TRUE(errors.contains("Could not load any translation files!")) << errors.toStdString();
}

// Every entry under the folder, links not followed: its kind and, for a
// file, its bytes; for a link, where it points.
QMap<QString, QByteArray> folderTree(const QString& root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray what;
        if (info.isSymLink()) {
            what = "link to " + QFile::symLinkTarget(path).toUtf8();
        } else if (info.isFile()) {
            QFile file(path);
            what = "file " + (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
        } else {
            what = info.isDir() ? "directory" : "other";
        }
        entries.insert(QDir(root).relativeFilePath(path), what);
    }
    return entries;
}

// The names of the recordings "recorder.dat" lists; empty while it cannot be read.
QStringList listedRecordings(const QString& data)
{
    QStringList names;
    ruda_db_t* db = nullptr;
    if (ruda_db_open((data + QStringLiteral("/recorder.dat")).toLocal8Bit().constData(), &db, 0) != RUDA_OK)
        return names;
    ruda_db_result_t* result = nullptr;
    if (ruda_db_execute(db, "SELECT name FROM recording;", &result) == RUDA_OK) {
        while (ruda_db_result_next_row(result) == RUDA_OK) {
            const char* name = nullptr;
            ruda_db_result_get_str(result, "name", &name);
            names.append(QString::fromUtf8(name ? name : ""));
        }
    }
    ruda_db_result_free(result);
    ruda_db_close(db);
    return names;
}

// The data folder may be a folder of the user's own: the default one with
// a link to the user's documents in it, or one given with -d. A start lists
// the recording kept there and leaves every other file as it was, byte for
// byte, whatever it is named and wherever a link leads; links that loop
// hold neither the start nor the end, which SIGTERM brings within 2 s.
TEST_F(ShellProcessTest, AStartLeavesTheUsersFilesAsTheyWereAndEndsAtOnce)
{
    const QString config = home + QStringLiteral("/config/Velk Technologies");
    QDir().mkpath(config);
    QFile terms(config + QStringLiteral("/Foreign.conf"));
    ASSERT_TRUE(terms.open(QIODevice::WriteOnly));
    terms.write("[application]\ngeneral\\eula-accepted=true\n");
    terms.close();
    const QString elsewhere = home + QStringLiteral("/MyDocuments");
    auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    };
    // The end is timed: the leak check at the exit of a sanitized process is
    // the test's instrument, not the program's end (other cases keep it).
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    // The plug-in says when the start has settled: the receiver is there.
    environment.insert("QT_LOGGING_RULES", "orvik.tvplugin.info=true");
    write(elsewhere + QStringLiteral("/settings.xml"), "<settings><font>large</font></settings>\n");
    write(elsewhere + QStringLiteral("/project/pom.xml"), "<project><modelVersion>4.0.0</project>");

    const QString recording = QStringLiteral("2027-01-01T10_00_00_Orvik HD_Gravado");
    const QByteArray sidecar =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<recording>\n\t<protocol>1</protocol>\n"
        "\t<service_name>Orvik HD</service_name>\n\t<activation_alarm_sec>30</activation_alarm_sec>\n"
        "\t<start_time>1798797600</start_time>\n\t<end_time>1798801200</end_time>\n\t<name>Gravado</name>\n"
        "\t<is_timer>0</is_timer>\n\t<is_recording>1</is_recording>\n\t<extra_info/>\n\t<event/>\n\t<feeds/>\n"
        "</recording>\n";
    for (bool givenWithD : {false, true}) {
        SCOPED_TRACE(givenWithD ? "a folder given with -d" : "the default data folder");
        const QString data = givenWithD ? home + QStringLiteral("/Meus arquivos")
                                        : home + QStringLiteral("/data/Velk/orvik");
        write(data + "/" + recording + "/" + recording + ".ts", QByteArray(188 * 10, 'G'));
        write(data + "/" + recording + "/" + recording + ".xml", sidecar);
        write(data + QStringLiteral("/playlist.xml"), "<playlist><entry>1</playlist>");
        write(data + QStringLiteral("/VIDEO_TS/index.xml"), "not xml at all");
        // A sidecar where the recorder never writes one is not read either.
        write(data + QStringLiteral("/settings.xml"), QByteArray(sidecar).replace("Gravado", "Alheio"));
        ASSERT_TRUE(QFile::link(elsewhere, data + QStringLiteral("/Documents")));
        for (const char* loop : {"/a", "/b", "/c"})
            ASSERT_TRUE(QFile::link(QStringLiteral("."), data + QLatin1String(loop)));
        const QMap<QString, QByteArray> before = folderTree(data);
        const QMap<QString, QByteArray> beforeElsewhere = folderTree(elsewhere);

        QStringList arguments = {"-p", "Foreign", "-l", QStringLiteral(ORVIK_LIBRARY_DIR), "-t",
                                 QStringLiteral(ORVIK_RUN_THEME_DIR)};
        if (givenWithD)
            arguments << "-d" << data;
        QProcess* program = start(orvik(), arguments);
        QByteArray errors;
        QElapsedTimer timer;
        timer.start();
        while (!errors.contains("the receiver is ready") && timer.elapsed() < kStartMs &&
               program->state() == QProcess::Running) {
            program->waitForReadyRead(200);
            errors += program->readAllStandardError();
        }
        ASSERT_TRUE(errors.contains("the receiver is ready")) << errors.toStdString();
        // The recorder listed it before the plug-in went on.
        EXPECT_EQ(listedRecordings(data), QStringList{"Gravado"});

        ::kill(pid_t(program->processId()), SIGTERM);
        QElapsedTimer ending;
        ending.start();
        ASSERT_TRUE(program->waitForFinished(kStartMs));
        // Held by the loops the close never came; otherwise it takes well under
        // 2 s on a quiet machine and some seconds on a loaded one (a sanitized
        // engine and middleware closing on two busy cores).
        std::cout << "SIGTERM to the end: " << ending.elapsed() << " ms" << std::endl;
        EXPECT_LT(ending.elapsed(), 15000) << "SIGTERM ends the program at once";
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0) << (errors + program->readAllStandardError()).toStdString();

        // The program's own files are new; every one of the user's is as it was.
        const QMap<QString, QByteArray> after = folderTree(data);
        for (auto entry = before.begin(); entry != before.end(); ++entry)
            EXPECT_EQ(after.value(entry.key()), entry.value()) << entry.key().toStdString();
        for (const QString& name : after.keys())
            EXPECT_FALSE(name.contains(QStringLiteral(".damaged"))) << name.toStdString();
        EXPECT_EQ(folderTree(elsewhere), beforeElsewhere);
    }
}

// A start that cannot go on shows its message box where someone can read
// it; SIGTERM (the end of a session) and SIGINT (Ctrl+C) close it and end
// the program with status 0, not only kill -9. Under Xvfb, one box per
// cause, each kept as a picture.
TEST_F(ShellProcessTest, EachFatalDialogEndsOnTerminationSignals)
{
    const QString display = startXvfb();
    if (display.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed or did not start";
    useDisplay(display);
    const QString output = QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/ui");
    QDir().mkpath(output);
    const QString theme = QStringLiteral(ORVIK_RUN_THEME_DIR);
    QFile file(home + QStringLiteral("/a-file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own");
    file.close();
    // Nothing can be written there, whoever runs the test (root writes in
    // any folder of its own, whatever its mode).
    QString locked = QStringLiteral("/proc");
    if (geteuid() != 0) {
        locked = home + QStringLiteral("/locked");
        QDir().mkpath(locked);
        chmod(locked.toLocal8Bit().constData(), 0555);
    }
    const QString noTheme = home + QStringLiteral("/no-theme");
    QDir().mkpath(noTheme);
    struct Case {
        const char* name;
        QStringList arguments;
        int signal;
        QString shown;
    };
    const Case cases[] = {
        {"data-is-a-file", {"-t", theme, "-d", file.fileName()}, SIGTERM, "is a file, not a folder"},
        {"data-cannot-be-made", {"-t", theme, "-d", file.fileName() + "/data"}, SIGTERM, "cannot be created"},
        {"data-not-writable", {"-t", theme, "-d", locked}, SIGTERM, "Nothing can be written in the data directory"},
        {"theme-without-theme", {"-t", noTheme, "-d", home + "/data"}, SIGTERM, "Unknown or missing theme"},
        {"theme-without-theme-sigint", {"-t", noTheme, "-d", home + "/data"}, SIGINT, "Unknown or missing theme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString picture = output + QStringLiteral("/shell-fatal-") + QLatin1String(c.name) + ".png";
        QFile::remove(picture);
        QProcess* probeProcess = start(probe(), QStringList{"fatal", picture, "-p", "Fatal"} + c.arguments);
        QByteArray shown;
        QElapsedTimer timer;
        timer.start();
        while (!shown.startsWith("dialog=") && timer.elapsed() < kStartMs) {
            if (probeProcess->canReadLine())
                shown = probeProcess->readLine().trimmed();
            else if (!probeProcess->waitForReadyRead(500) && probeProcess->state() == QProcess::NotRunning)
                break;
        }
        ASSERT_TRUE(shown.contains(c.shown.toUtf8())) << shown.toStdString() << "\n"
                                                      << probeProcess->readAllStandardError().toStdString();
        ::kill(pid_t(probeProcess->processId()), c.signal);
        QElapsedTimer ending;
        ending.start();
        ASSERT_TRUE(probeProcess->waitForFinished(kStartMs));
        EXPECT_LT(ending.elapsed(), 10000) << "the box closes at once";
        EXPECT_EQ(probeProcess->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probeProcess->exitCode(), 0) << probeProcess->readAllStandardError().toStdString();
        const QImage screen(picture);
        EXPECT_FALSE(screen.isNull());
        EXPECT_FALSE(uitest::isBlank(screen));
    }
    // Nothing of the user's was touched.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the user's own"));
}

// Xvfb is started here; without it (or when it cannot start) the test skips.
TEST_F(ShellProcessTest, PictureOfTheWindowsUnderXvfb)
{
    const QString display = startXvfb();
    if (display.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed or did not start";

    const QString output = QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/ui");
    QDir().mkpath(output);
    QFile::remove(output + "/shell-fullscreen.png");
    QFile::remove(output + "/shell-windowed.png");
    useDisplay(display);
    QByteArray errors;
    EXPECT_EQ(run(probe(), {"screenshot", output, "-p", "Xvfb", "-t", QStringLiteral(ORVIK_RUN_THEME_DIR)}, &errors), 0)
        << errors.toStdString();

    const QImage fullScreen(output + "/shell-fullscreen.png");
    ASSERT_EQ(fullScreen.size(), QSize(1280, 720));
    EXPECT_FALSE(uitest::isBlank(fullScreen));
    const QImage windowed(output + "/shell-windowed.png");
    ASSERT_EQ(windowed.size(), QSize(1280, 720));
    // The main window alone, at its default windowed size in the corner.
    EXPECT_FALSE(uitest::isBlank(windowed.copy(0, 0, 640, 480)));
    EXPECT_NE(windowed.pixelColor(700, 600), fullScreen.pixelColor(700, 600));
}

// The program on the engine and the build's plug-ins quits on the power-off
// key with status 0 and leaves no thread running; here offscreen, below
// under a real X server.
TEST_F(ShellProcessTest, QuitsOnThePowerOffKeyWithNoThreadLeft)
{
    int exitCode = -1;
    QByteArray errors;
    const QMap<QString, QString> report = startAndPowerOff(QStringLiteral("PowerOff"), home + "/poweroff.png",
                                                           &exitCode, &errors);
    EXPECT_EQ(exitCode, 0) << errors.toStdString();
    expectStartScreen(report);
}

TEST_F(ShellProcessTest, StartsOnTheEngineUnderXvfbAndQuitsOnThePowerOffKey)
{
    const QString display = startXvfb();
    if (display.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed or did not start";
    useDisplay(display);
    const QString output = QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/ui");
    QDir().mkpath(output);
    const QString picture = output + QStringLiteral("/shell-start-screen-xvfb.png");
    QFile::remove(picture);
    int exitCode = -1;
    QByteArray errors;
    const QMap<QString, QString> report = startAndPowerOff(QStringLiteral("XvfbPowerOff"), picture, &exitCode, &errors);
    EXPECT_EQ(exitCode, 0) << errors.toStdString();
    expectStartScreen(report);
    // The start screen's backdrop fills the screen.
    const QImage screen(picture);
    ASSERT_EQ(screen.size(), QSize(1280, 720));
    EXPECT_FALSE(uitest::isBlank(screen));
    EXPECT_FALSE(uitest::isBlank(screen.copy(900, 500, 300, 200)));
}

} // namespace
