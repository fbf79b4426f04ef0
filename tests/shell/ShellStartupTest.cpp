/*
 * Checks what the program settles as it starts: its command line and directories, the Qt platform,
 * the log clock, the focus look, the theme's files and fonts, and the hand-over of a text to an
 * instance already running. The command line and platform checks are tables: a row holds the input
 * and the expected answer, and its name goes into the failure trace. One check starts a helper
 * process and another reads the source tree, so both need the paths the build defines. The channel
 * tests share a fixture that first becomes the running instance, then plays later starts against
 * it while pumping its own event loop.
 */
#include "CommandLineOptions.h"
#include "InstanceChannel.h"
#include "Logging.h"
#include "OrvikStyle.h"
#include "PlatformChoice.h"
#include "ThemeResources.h"
#include "UiTestSupport.h"

#include "TempDir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QLocalSocket>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionFocusRect>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Gives the directory without a trailing separator, hence the "/" in front of whatever is
// appended. It is a function and not a constant because Qt knows the path once the application
// object exists, which is later than static initialisation.
QString appDir()
{
    return QCoreApplication::applicationDirPath();
}

// Feeds whole argument lists, program name included, to parse() and compares the result with the
// defaults plus the row's own changes. An option that comes without a usable value must leave its
// default standing.
TEST(CommandLineOptions, Table)
{
    // The same path is written out again in the lambda below, which captures nothing. Change both
    // together, or each row that keeps the default data directory fails.
    const QString perUser = QStringLiteral("/home/u/.local/share/Velk/orvik");
    struct Case {
        const char* name;
        QStringList arguments;
        QString perUserDirectory;
        CommandLineOptions expected;
    };
    // Builds a row's expectation: the defaults first, then the row's change on top. The two names
    // and the message are not set here, so they keep the initial values of CommandLineOptions.
    auto with = [](std::function<void(CommandLineOptions&)> change) {
        CommandLineOptions options;
        options.dataDirectory = QStringLiteral("/home/u/.local/share/Velk/orvik");
        options.libraryDirectory = appDir();
        options.themeDirectory = appDir() + QStringLiteral("/themes/default/");
        change(options);
        return options;
    };
    // Options and values are read strictly in pairs. In the last row -u takes "-p" as its text, so
    // "Telly" is left as a stray word and the application name keeps its default. Parsing passes
    // over such leftovers silently; reporting them is the task of check(), tested further down.
    const Case cases[] = {
        {"defaults", {"orvik"}, perUser, with([](CommandLineOptions&) {})},
        {"no per-user directory", {"orvik"}, QString(), with([](CommandLineOptions& o) { o.dataDirectory = appDir(); })},
        {"names and directories",
         {"orvik", "-c", "Acme", "-p", "Telly", "-d", "/data", "-l", "/lib", "-u", "hi"},
         perUser,
         with([](CommandLineOptions& o) {
             o.organisation = "Acme";
             o.application = "Telly";
             o.dataDirectory = "/data";
             o.libraryDirectory = "/lib";
             o.message = "hi";
         })},
        // A directory without a separator gets "/": never "\" on this system.
        {"theme without a separator", {"orvik", "-t", "themes"}, perUser,
         with([](CommandLineOptions& o) { o.themeDirectory = "themes/"; })},
        {"theme relative to the program", {"orvik", "-t", "./mytheme"}, perUser,
         with([](CommandLineOptions& o) { o.themeDirectory = appDir() + "/mytheme/"; })},
        {"theme with its separator", {"orvik", "-t", "./mytheme/"}, perUser,
         with([](CommandLineOptions& o) { o.themeDirectory = appDir() + "/mytheme/"; })},
        {"theme with a backslash", {"orvik", "-t", "/x\\"}, perUser,
         with([](CommandLineOptions& o) { o.themeDirectory = "/x\\"; })},
        // The empty value is skipped, not read as an option.
        {"empty message", {"orvik", "-u", "", "-p", "Telly"}, perUser,
         with([](CommandLineOptions& o) { o.application = "Telly"; })},
        {"empty names keep the defaults", {"orvik", "-c", "", "-p", ""}, perUser, with([](CommandLineOptions&) {})},
        {"empty directories take the defaults", {"orvik", "-d", "", "-l", "", "-t", ""}, perUser,
         with([](CommandLineOptions&) {})},
        {"option without a value", {"orvik", "-p"}, perUser, with([](CommandLineOptions&) {})},
        {"later replaces earlier", {"orvik", "-p", "A", "-p", "B"}, perUser,
         with([](CommandLineOptions& o) { o.application = "B"; })},
        {"letters in either case, as the variable table reads them", {"orvik", "-P", "A", "-T", "/t/", "-x"}, perUser,
         with([](CommandLineOptions& o) {
             // The -x that ends this row is unknown and takes nothing with it: both values before
             // it stand.
             o.application = "A";
             o.themeDirectory = "/t/";
         })},
        {"a value that looks like an option", {"orvik", "-u", "-p", "Telly"}, perUser,
         with([](CommandLineOptions& o) { o.message = "-p"; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineOptions options = CommandLineOptions::parse(c.arguments, c.perUserDirectory);
        // Compared field by field, so that a failure names the setting that differs.
        EXPECT_EQ(options.organisation, c.expected.organisation);
        EXPECT_EQ(options.application, c.expected.application);
        EXPECT_EQ(options.dataDirectory, c.expected.dataDirectory);
        EXPECT_EQ(options.libraryDirectory, c.expected.libraryDirectory);
        EXPECT_EQ(options.themeDirectory, c.expected.themeDirectory);
        EXPECT_EQ(options.message, c.expected.message);
    }
}

// What a command line asks before anything starts, and what it gets wrong.
// The start-up and the variable table read one command line alike: the
// directories they publish agree, whatever the case of the letters and
// whatever the values look like.
TEST(CommandLineOptions, StartUpAndVariableTableReadTheSameDirectories)
{
    // The rows are built so that a reader which takes a value for an option goes astray. With "-p
    // -T -t /a/" the "-T" is the application name and /a/ the theme; with "-CACHEMODE -t -t /b/"
    // the first "-t" is the mode's value and the second one sets the theme to /b/. Others use
    // empty values, relative paths and an option left without its value.
    const QStringList cases[] = {
        {"-t", "/a/"},
        {"-T", "/a/", "-L", "/lib", "-D", "/data"},
        {"-p", "-T", "-t", "/a/"},
        {"-u", "-d", "-d", "/data"},
        {"-c", "", "-t", "/a/"},
        {"-t", "", "-l", ""},
        {"-t", "."},
        {"-t", "./mine"},
        {"-CACHEMODE", "-t", "-t", "/b/"},
        {"-cachemode", "ITEMCOORDINATECACHE", "-OPENGL", "-t", "/c"},
        {"-t"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess probe;
        // The first word selects what the probe prints: lines such as start-theme=... and
        // table-theme=..., one set for each of the two readers.
        probe.start(QStringLiteral(ORVIK_SHELL_PROBE), QStringList{"directories"} + arguments);
        ASSERT_TRUE(probe.waitForFinished(120000));
        QMap<QString, QString> values;
        // Split at the first "=" only, so a value that holds another "=" stays whole.
        for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            values.insert(line.section('=', 0, 0), line.section('=', 1));
        for (const char* name : {"data", "lib", "theme"}) {
            SCOPED_TRACE(name);
            const QString start = values.value(QStringLiteral("start-") + QLatin1String(name));
            // Without this check a probe that printed nothing would pass, as two missing values
            // compare equal.
            EXPECT_FALSE(start.isEmpty());
            EXPECT_EQ(values.value(QStringLiteral("table-") + QLatin1String(name)).toStdString(), start.toStdString());
        }
    }
}

// Asks request() and check() about the same arguments. The rows with a mistake still give
// Request::Run, so a caller learns of the mistake from check() alone and has to ask both.
TEST(CommandLineOptions, RequestsAndMistakes)
{
    using Request = CommandLineOptions::Request;
    // An empty problem means the command line is in order. Otherwise the text quotes the argument
    // as it was typed, case included.
    struct Case {
        const char* name;
        QStringList arguments;
        Request request;
        QString problem;
    };
    // Values are skipped here in the same way as in parse(): "--help" after -u is a message, not a
    // request. In the row with Qt's options, -qwindowtitle takes the first "-d" as its value and
    // the second "-d" takes /d, while "-style=Fusion" carries its value in the same word and
    // "-reverse" needs none.
    const Case cases[] = {
        {"nothing", {"orvik"}, Request::Run, ""},
        {"every option", {"orvik", "-c", "A", "-P", "B", "-d", "/d", "-l", "/l", "-t", "/t", "-u", "hi", "-cachemode",
                          "x", "-VIEWPORTUPDATE", "y", "-SWIPECHANNELMODE", "z", "-OPENGL", "-nOvIdEo", "-FFIMAGE", "-SMOOTH"},
         Request::Run, ""},
        {"help", {"orvik", "-d", "/d", "--help"}, Request::Help, ""},
        {"short help", {"orvik", "-h"}, Request::Help, ""},
        {"version", {"orvik", "--version", "-h"}, Request::Version, ""},
        {"a value is never a request", {"orvik", "-u", "--help"}, Request::Run, ""},
        {"unknown option", {"orvik", "-x"}, Request::Run, "unknown option -x"},
        {"long unknown option", {"orvik", "-d", "/d", "--data", "/d"}, Request::Run, "unknown option --data"},
        {"missing value", {"orvik", "-d"}, Request::Run, "option -d needs a value"},
        {"missing mode", {"orvik", "-CACHEMODE"}, Request::Run, "option -CACHEMODE needs a value"},
        {"stray word", {"orvik", "channel"}, Request::Run, "unexpected argument channel"},
        // Qt takes its own options out when the application object is made,
        // after this check.
        {"Qt's options", {"orvik", "-platform", "offscreen", "--display", ":1", "-style=Fusion", "-reverse",
                          "-qwindowtitle", "-d", "-d", "/d"},
         Request::Run, ""},
        {"Qt's option without its value", {"orvik", "-d", "/d", "-platform"}, Request::Run,
         "option -platform needs a value"},
        {"no Qt option", {"orvik", "-platformx", "xcb"}, Request::Run, "unknown option -platformx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandLineOptions::request(c.arguments), c.request);
        EXPECT_EQ(CommandLineOptions::check(c.arguments), c.problem);
    }
    // One line per option, each starting with the option.
    const QStringList help = CommandLineOptions::helpText(QStringLiteral("orvik")).split(QLatin1Char('\n'));
    // The space that ends each entry is part of the match: it keeps "-c " from being found in a
    // longer option that begins with the same letter. The match is case-sensitive, so the spelling
    // here is the one the help must show.
    for (const char* option : {"-c ", "-p ", "-d ", "-l ", "-t ", "-u ", "-CACHEMODE ", "-VIEWPORTUPDATE ",
                               "-SWIPECHANNELMODE ", "-OPENGL ", "-NOVIDEO ", "-FFIMAGE ", "-SMOOTH ", "-h, --help ",
                               "--version "}) {
        SCOPED_TRACE(option);
        // Exactly one line: zero means the option is undocumented, two that it is listed twice.
        // The escaping makes the option match literally.
        EXPECT_EQ(help.filter(QRegularExpression(QStringLiteral("^  ") + QRegularExpression::escape(QLatin1String(option)))).size(), 1);
    }
}

// Every environment variable that the program or a library it loads reads
// is named in the help, found in the sources rather than in a list here.
TEST(CommandLineOptions, HelpNamesEveryVariableRead)
{
    // Finds a name that stands as a literal directly inside the call, qgetenv("...") included,
    // since that ends in the same letters. A name passed through a constant or a macro does not
    // match, so keep the literal in the call if the help is to be checked for it.
    const QRegularExpression read(QStringLiteral("getenv\\(\"(ORVIK_\\w+)\"\\)"));
    QSet<QString> names;
    // A new top-level source folder has to be added here before its variables are looked for. A
    // folder that does not exist yields no files and no error.
    for (const char* folder : {"src", "core", "plugins", "platform", "ruda", "ext"}) {
        QDirIterator files(QStringLiteral(ORVIK_SOURCE_DIR "/") + QLatin1String(folder), {"*.c", "*.cpp", "*.h"},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            QRegularExpressionMatchIterator matches = read.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext())
                names.insert(matches.next().captured(1));
        }
    }
    // Guards the loop below, which would pass without checking anything if the scan found no
    // names, for instance with a wrong source directory.
    EXPECT_GE(names.size(), 5);
    const QString help = CommandLineOptions::helpText(QStringLiteral("orvik"));
    for (const QString& name : names)
        EXPECT_TRUE(help.contains(QStringLiteral("\n  ") + name + QLatin1Char('='))) << name.toStdString();
}

// A Wayland session gets the X11 platform through XWayland, which the
// decoder can draw on; the user's own choice stays.
TEST(PlatformChoice, Table)
{
    using Reason = PlatformChoice::Reason;
    // An empty platform means that choose() names none and the reason says why. The last field is
    // the expected answer of waylandSession(), which sees the variables but not the arguments, so
    // it stays true where the user chose a platform.
    struct Case {
        const char* name;
        QStringList arguments;
        QList<std::pair<QString, QString>> variables;
        Reason reason;
        const char* platform;
        bool waylandSession;
    };
    // The full Wayland session that several rows start from. Its DISPLAY is what makes XWayland
    // possible: the row with the same session type and socket but no DISPLAY expects NoXServer.
    const QList<std::pair<QString, QString>> session{
        {"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}};
    const Case cases[] = {
        {"X11 session", {"orvik"}, {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, Reason::NoWayland, "", false},
        {"no session at all", {"orvik"}, {}, Reason::NoWayland, "", false},
        {"Wayland with XWayland", {"orvik"}, session, Reason::XWayland, "xcb", true},
        {"a compositor's socket only", {"orvik"}, {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}},
         Reason::XWayland, "xcb", true},
        {"Wayland without an X server", {"orvik"}, {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         Reason::NoXServer, "", true},
        {"QT_QPA_PLATFORM", {"orvik"}, session + QList<std::pair<QString, QString>>{{"QT_QPA_PLATFORM", "wayland"}},
         Reason::UserChoice, "", true},
        {"-platform", {"orvik", "-platform", "wayland"}, session, Reason::UserChoice, "", true},
        {"--platform", {"orvik", "-d", "/tmp/d", "--platform", "wayland"}, session, Reason::UserChoice, "", true},
        // An empty variable is no choice; "-platform" as the last word names none.
        {"empty QT_QPA_PLATFORM", {"orvik"}, session + QList<std::pair<QString, QString>>{{"QT_QPA_PLATFORM", ""}},
         Reason::XWayland, "xcb", true},
        {"-platform without a value", {"orvik", "-platform"}, session, Reason::XWayland, "xcb", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts out empty, not as a copy of this process's environment, so the session the tests
        // run in cannot change a row's result.
        QProcessEnvironment environment;
        for (const auto& variable : c.variables)
            environment.insert(variable.first, variable.second);
        const PlatformChoice choice = PlatformChoice::choose(c.arguments, environment);
        EXPECT_EQ(choice.reason, c.reason);
        EXPECT_EQ(choice.platform, QLatin1String(c.platform));
        EXPECT_EQ(PlatformChoice::waylandSession(environment), c.waylandSession);
    }
}

// The log clock runs on the monotonic clock, not the time of day, so it
// does not turn negative after midnight.
TEST(Logging, ClockIsMonotonic)
{
    using namespace std::chrono;
    // Reads the same clock in the same unit as logClockMs() is expected to use. Two readings
    // around the call then bound its result without any allowance for a slow machine.
    const auto steady = []() { return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count(); };
    const qint64 before = steady();
    const qint64 now = logClockMs();
    const qint64 after = steady();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    const int since = msSinceStart();
    EXPECT_GE(since, 0);
    // The elapsed time is read after the upper bound was taken, so the clock may have moved on by
    // then. With 100 ms at the bound, a reading of 101 still passes.
    EXPECT_LE(since, int(after - startTime) + 1);
}

// Draws both focus elements on a plain dark image and reads single pixels back. An outline would
// show as a different colour at the corners, and a fill of the wrong size as a changed pixel just
// outside.
TEST(OrvikStyle, FocusIsAFaintWhiteFillWithoutOutline)
{
    OrvikStyle style;
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(QColor(16, 20, 30));
    QStyleOptionFocusRect option;
    option.rect = QRect(10, 10, 40, 20);
    {
        // The inner block ends the painter before the image is kept and read.
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
        // A second, separate strip at the bottom, rows 35 to 39, shows that the focus frame
        // control is drawn with the same fill as the primitive.
        option.rect = QRect(0, 35, 60, 5);
        style.drawControl(QStyle::CE_FocusFrame, &option, &painter);
    }
    uitest::keepImage(image, QStringLiteral("shell-focus-rect"));
    // White at alpha 39 over the background, the same at the edge as inside.
    const QColor expected(16 + (255 - 16) * 39 / 255, 20 + (255 - 20) * 39 / 255, 30 + (255 - 30) * 39 / 255);
    // The first and third points are opposite corners of the first rectangle, which covers x 10 to
    // 49 and y 10 to 29; the last lies in the strip. The expected colour works out as (52, 55,
    // 64), for example 16 + 239 * 39 / 255 = 52 for red. The tolerance of 1 covers the rounding of
    // the blend.
    for (const QPoint& p : {QPoint(10, 10), QPoint(30, 20), QPoint(49, 29), QPoint(30, 37)}) {
        const QColor pixel = image.pixelColor(p);
        EXPECT_NEAR(pixel.red(), expected.red(), 1) << p.x() << "," << p.y();
        EXPECT_NEAR(pixel.green(), expected.green(), 1);
        EXPECT_NEAR(pixel.blue(), expected.blue(), 1);
    }
    // One pixel left of the fill, and in the next check one pixel past its lower right corner:
    // both must keep the background.
    EXPECT_EQ(image.pixelColor(9, 10), QColor(16, 20, 30));
    EXPECT_EQ(image.pixelColor(50, 30), QColor(16, 20, 30));
    // Anything else is Fusion's.
    EXPECT_EQ(style.baseStyle()->name().toLower(), QStringLiteral("fusion"));
}

// An empty directory serves as the theme. Each loader must answer false and leave a line in the
// log, and the second is called after the first has failed, as a start with an incomplete theme
// would go on.
TEST(ThemeResources, MissingPiecesAreLoggedAndSkipped)
{
    TempDir dir;
    const QString theme = QString::fromStdString(dir.path()) + QLatin1Char('/');
    QtLogCapture log;
    EXPECT_FALSE(ThemeResources::registerResources(theme));
    EXPECT_TRUE(log.contains("registering resources failed!"));
    EXPECT_FALSE(ThemeResources::loadStyleSheet(theme));
    EXPECT_TRUE(log.contains("Loading Qt Style Sheet failed: No such file or directory"));
}

TEST(ThemeResources, StyleSheetEndsAtTheFirstNul)
{
    TempDir dir;
    const QString theme = QString::fromStdString(dir.path()) + QLatin1Char('/');
    // The length is given because a QByteArray made from the bare literal would already stop at
    // the NUL, and the file would hold nothing to cut off. The 30 bytes are 21 of style sheet, the
    // NUL, 7 of "garbage" and the literal's own final NUL.
    uitest::writeFile(theme + "style.qss", QByteArray("QMenu { color: red; }\0garbage", 30));
    // The style sheet belongs to the application object that the other tests share, so it is put
    // back at the end. The checks in between are EXPECTs, which lets a failure still reach that
    // line.
    const QString saved = qApp->styleSheet();
    EXPECT_TRUE(ThemeResources::loadStyleSheet(theme));
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QMenu { color: red; }"));
    qApp->setStyleSheet(saved);
}

TEST(ThemeResources, CompiledInFontsAreTheThemesHeadingFamily)
{
    QtLogCapture log;
    EXPECT_EQ(ThemeResources::loadApplicationFonts(), 2);
    EXPECT_FALSE(log.contains("Font loading failed"));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Open Sans")));
    // Asks for the bold style by name, which the family's presence alone does not prove.
    EXPECT_TRUE(QFontDatabase::isSmoothlyScalable(QStringLiteral("Open Sans"), QStringLiteral("Bold")));
}

// The channel of a later start runs on a thread of its own here: the
// instance answers from this thread's event loop.
class InstanceChannelTest : public ::testing::Test {
protected:
    // Makes this object the running instance. The first sendMessage() finds nobody to take the
    // text, returns false and leaves the channel as the instance; the tests depend on that, so a
    // failure here stops them before their body.
    void SetUp() override
    {
        // The process id and the fixture's address keep the key apart from other test runs on the
        // same machine, whose instance would otherwise answer the first message.
        key = QStringLiteral("orvik-test\n%1-%2").arg(QCoreApplication::applicationPid()).arg(reinterpret_cast<quintptr>(this));
        instance = std::make_unique<InstanceChannel>(key);
        ASSERT_FALSE(instance->sendMessage(QStringLiteral("first"), 1000));
        ASSERT_TRUE(instance->isInstance());
    }

    // Plays a later start of the program and returns whether its text was delivered. The sender
    // blocks in its own thread for up to 5 seconds while this thread handles events; simply
    // joining the thread would leave the instance unable to answer.
    bool sendFromAnotherStart(const QString& message)
    {
        bool delivered = false;
        std::atomic<bool> done{false};
        std::thread later([&]() {
            // Created inside the thread that uses it, because Qt's socket objects belong to the
            // thread they are made in.
            InstanceChannel channel(key);
            delivered = channel.sendMessage(message, 5000);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The join also makes the plain bool fit to read here: the other thread has finished
        // writing it. Only the flag polled during the loop has to be atomic.
        later.join();
        return delivered;
    }

    QString key;
    std::unique_ptr<InstanceChannel> instance;
};

TEST_F(InstanceChannelTest, AnotherStartHandsItsTextOver)
{
    QSignalSpy received(instance.get(), &InstanceChannel::messageReceived);
    // An empty text must arrive as a message too, and not count as nothing sent. The others cover
    // characters outside ASCII and a length of 70000, more than a 16-bit count could hold (65535).
    const QString texts[] = {QStringLiteral("Wake up!"), QString(), QStringLiteral("canal 5 · ação ✓"),
                             QString(70000, QLatin1Char('x'))};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        // Emptied for each text, so that entry 0 below is the one just sent.
        received.clear();
        EXPECT_TRUE(sendFromAnotherStart(text));
        // The signal may already have come while sendFromAnotherStart() was handling events.
        // wait() reports only a new emission, so the count has to be looked at first.
        ASSERT_TRUE(received.count() == 1 || received.wait(2000));
        EXPECT_EQ(received.at(0).at(0).toString(), text);
    }
}

// Speaks to the server socket directly, without InstanceChannel on the sending side, to send what
// that class would not. Neither sender may cause a messageReceived, and the instance must still
// take a proper message afterwards.
TEST_F(InstanceChannelTest, OversizedAndBrokenSendersAreDropped)
{
    QSignalSpy received(instance.get(), &InstanceChannel::messageReceived);
    QtLogCapture log;
    {
        QLocalSocket socket;
        socket.connectToServer(instance->serverName());
        ASSERT_TRUE(socket.waitForConnected(1000));
        QByteArray header(4, '\0');
        // A message starts with its length as four bytes, high byte first. This one announces one
        // byte more than the limit and sends no text after it, so the refusal has to come from the
        // header alone.
        qToBigEndian(quint32(InstanceChannel::kMaxMessageBytes + 1), header.data());
        socket.write(header);
        socket.flush();
        // Both ends live in this thread, so its events must run for the instance to read the
        // header and for this socket to notice the close. The loop ends at the disconnect or after
        // 100 rounds of at most 10 ms.
        for (int i = 0; i < 100 && socket.state() == QLocalSocket::ConnectedState; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_NE(socket.state(), QLocalSocket::ConnectedState);
    }
    EXPECT_TRUE(log.contains("refused a message of"));
    {
        // Half a header, then gone.
        QLocalSocket socket;
        socket.connectToServer(instance->serverName());
        ASSERT_TRUE(socket.waitForConnected(1000));
        // The length is explicit because write() with a bare string stops at the first NUL and
        // would send nothing.
        socket.write("\0\0", 2);
        socket.flush();
        // Lets the instance meet the incomplete header while the sender is still connected. The
        // socket closes at the end of the block, and the next round of events lets the instance
        // see it go.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(received.count(), 0);
    // The instance still serves.
    EXPECT_TRUE(sendFromAnotherStart(QStringLiteral("still here")));
}

// Works on the name alone, with a made-up runtime directory, so no socket is opened. The two keys
// share their first line and differ in the second, which must be enough to give two names.
TEST(InstanceChannel, NamesDifferPerKeyAndStayInTheRuntimeDirectory)
{
    const QString a = InstanceChannel::serverNameFor(QStringLiteral("Velk Technologies\nVelkView"), "/run/user/1");
    const QString b = InstanceChannel::serverNameFor(QStringLiteral("Velk Technologies\nOther"), "/run/user/1");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("/run/user/1/orvik-"))) << a.toStdString();
    // "/run/user/1/" is 12 characters long, so this looks at the file name only: the space in the
    // key must not turn up in it.
    EXPECT_FALSE(a.mid(12).contains(QLatin1Char(' ')));
}

} // namespace
