/*
 * Checks the variable store in two ways. Command lines are tried in a fresh probe process each,
 * because the handler and the screen settings are process-wide and read their arguments once per
 * process; the probe's printed lines come back as a map that is compared key by key. The other
 * tests call the handler or its static path helper in the test process itself. They share that one
 * handler, so a value set by one test is still there for the next.
 */
#include "ScreenGeometryUtils.h"
#include "UiTestSupport.h"
#include "VariableHandler.h"

#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Runs the probe with the given command line in a fresh process and reads
// back its "name=value" lines.
QMap<QString, QString> probeVariables(const QStringList& arguments, const QString& dataHome)
{
    // The child gets the system environment with two entries replaced: the data home, so that the
    // default data directory falls under the test's temporary directory, and the platform, so that
    // no display is needed.
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dataHome);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(ORVIK_UI_PROBE), QStringList{"variables"} + arguments);
    QMap<QString, QString> values;
    // A probe that cannot start or needs more than 20 seconds gives an empty map, which the caller
    // rejects before it compares values.
    if (!probe.waitForFinished(20000))
        return values;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        // Only the first equals sign splits the line, so a value may hold one itself: "data=/a=b"
        // gives "data" and "/a=b".
        const int equals = line.indexOf('=');
        values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

TEST(VariableHandler, CommandLineTable)
{
    TempDir home;
    const QString dataHome = QString::fromStdString(home.path());
    // Paths starting with "./" are expected relative to the directory of the probe's executable,
    // not to the working directory.
    const QString probeDir = QFileInfo(QStringLiteral(ORVIK_UI_PROBE)).absolutePath();
    const QString defaultData = dataHome + "/Velk/" + QFileInfo(QStringLiteral(ORVIK_UI_PROBE)).fileName();
    const QString smart = QString::number(int(QGraphicsView::SmartViewportUpdate));
    const QString itemCache = QString::number(int(QGraphicsItem::ItemCoordinateCache));

    // A case lists only the keys it is about; the other lines of the probe are not compared.
    struct Case {
        const char* name;
        QStringList arguments;
        QMap<QString, QString> expected;
    };
    // An option takes the next argument as its value, whatever that looks like. In "-c -T -t /t/"
    // the "-T" belongs to "-c", so "-t" sets the theme to "/t/"; read as an option, "-T" would
    // have taken "-t" as its directory.
    const Case cases[] = {
        {"no arguments",
         {},
         {{"data", defaultData}, {"lib", probeDir}, {"theme", probeDir + "/themes/default/"}, {"swipe", "LEFTNEXT"},
          {"cache", itemCache}, {"viewport", smart}, {"opengl", "0"}, {"novideo", "0"}, {"ffimage", "0"}, {"smooth", "0"}}},
        {"directories in either case",
         {"-d", "/data/dir", "-L", "./plugins", "-t", "./mytheme"},
         {{"data", "/data/dir"}, {"lib", probeDir + "/plugins"}, {"theme", probeDir + "/mytheme/"}}},
        // The theme directory always ends with "/" on this system.
        {"theme without separator", {"-T", "mytheme"}, {{"theme", "mytheme/"}}},
        {"theme with separator", {"-T", "./mytheme/"}, {{"theme", probeDir + "/mytheme/"}}},
        // As the start-up reads it: an empty value keeps the default.
        {"empty library directory", {"-L", ""}, {{"lib", probeDir}}},
        {"a value that looks like an option", {"-c", "-T", "-t", "/t/"}, {{"theme", "/t/"}}},
        {"switch without value", {"-T"}, {{"theme", probeDir + "/themes/default/"}}},
        {"cache mode upper-cased",
         {"-cachemode", "devicecoordinatecache"},
         {{"cache", QString::number(int(QGraphicsItem::DeviceCoordinateCache))}}},
        {"unknown cache mode", {"-CACHEMODE", "FAST"}, {{"cache", itemCache}}},
        {"viewport modes",
         {"-VIEWPORTUPDATE", "minimalviewportupdate"},
         {{"viewport", QString::number(int(QGraphicsView::MinimalViewportUpdate))}}},
        {"full viewport update cannot be chosen", {"-VIEWPORTUPDATE", "FULL"}, {{"viewport", smart}}},
        {"swipe mode", {"-swipechannelmode", "rightnext"}, {{"swipe", "RIGHTNEXT"}}},
        {"flags",
         {"-opengl", "-NOVIDEO", "-FfImage", "-smooth", "--unknown"},
         {{"opengl", "1"}, {"novideo", "1"}, {"ffimage", "1"}, {"smooth", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, QString> values = probeVariables(c.arguments, dataHome);
        ASSERT_FALSE(values.isEmpty());
        // A key the probe did not print reads as an empty string, and as no expected value is
        // empty, it fails here.
        for (auto it = c.expected.constBegin(); it != c.expected.constEnd(); ++it)
            EXPECT_EQ(values.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    }
    // The test does not create this directory, so a probe run without "-d" must have done it.
    EXPECT_TRUE(QDir(defaultData).exists());
}

TEST(VariableHandler, SetVariableSignalsOnlyChangesPerNamespace)
{
    VariableHandler* variables = VariableHandler::getInstance();
    // The handler is the process's: the test's own name starts unset.
    variables->setVariable("TEST_VALUE", QVariant(), true);
    // Both namespaces are cleared before the spy is attached, so these resets are not counted
    // below.
    variables->setVariable("TEST_VALUE", QVariant(), false);
    QSignalSpy spy(variables, &VariableHandler::setValue);
    variables->setVariable("TEST_VALUE", 5, true);
    variables->setVariable("TEST_VALUE", 5, true);
    // Setting 5 twice must signal once. The check is fatal because the next lines read the first
    // recorded signal.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "TEST_VALUE");
    EXPECT_EQ(spy.at(0).at(1).toInt(), 5);

    // The same name in the other namespace is a separate value: changing it signals too, and the 5
    // stays as it was.
    variables->setVariable("TEST_VALUE", "private", false);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(variables->getVariable("TEST_VALUE", true).toInt(), 5);
    EXPECT_EQ(variables->getVariable("TEST_VALUE", false).toString(), "private");
    EXPECT_FALSE(variables->getVariable("NO_SUCH_VARIABLE", true).isValid());
}

TEST(VariableHandler, Defaults)
{
    VariableHandler* variables = VariableHandler::getInstance();
    const QVariant proactivation = variables->getVariable("RUDA_SYS_VARIABLE_REMINDER_PROACTIVATION_TIME", false);
    // The type is checked as well as the text, since toString() would also turn a number 0 into
    // "0".
    EXPECT_EQ(proactivation.typeId(), QMetaType::QString);
    EXPECT_EQ(proactivation.toString(), "0");
    EXPECT_EQ(variables->getVariable("RUDA_SYS_VARIABLE_APP_NAME", true).toString(), "VelkView");
    const QFont label = variables->getVariable("RUDA_SYS_FONT_LABEL", true).value<QFont>();
    EXPECT_EQ(label.family(), "Verdana");
    EXPECT_EQ(label.pixelSize(), 12);
    EXPECT_EQ(variables->getVariable("RUDA_SYS_COLOR_PROGRAM_DELIMETER", true).value<QColor>(), QColor(150, 150, 150));
    EXPECT_EQ(variables->getVariable("RUDA_SYS_VARIABLE_SCAN_PERCENT", true).toInt(), 0);
    EXPECT_EQ(variables->getVariable("RUDA_SYS_VARIABLE_CURRENT_PROGRAM_ICON_IMAGE", true).typeId(), QMetaType::QImage);
    EXPECT_EQ(variables->getVariable("RUDA_SYS_VARIABLE_PLAYING_PROGRAM_ICON_IMAGE", true).typeId(), QMetaType::QString);
    EXPECT_EQ(variables->getVariable("RUDA_SYS_VARIABLE_CURRENT_SERVICE_INTERACTIVITIES", true).typeId(),
              QMetaType::QStringList);
    EXPECT_FALSE(variables->getVariable("RUDA_SYS_VARIABLE_CURRENT_SERVICE_ID", true).isValid());
    EXPECT_TRUE(variables->getVariable("RUDA_SYS_VARIABLE_CURRENT_SERVICE_ID", false).isValid());
}

TEST(VariableHandler, FullPathTable)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // Each pair is an input and its result. Only a dot followed by a slash or backslash is
    // replaced by the application directory, and the rest gets forward slashes: ".\data" becomes
    // the directory plus "/data". A bare "./" loses its slash, while a lone dot and an empty text
    // stay as they are.
    const std::pair<QString, QString> cases[] = {
        {"./", appDir},
        {".\\", appDir},
        {"./themes/default/", appDir + "/themes/default/"},
        {".\\data", appDir + "/data"},
        {".", "."},
        {"/absolute/path", "/absolute/path"},
        {"relative", "relative"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        EXPECT_EQ(VariableHandler::fullPath(c.first), c.second);
    }
}

} // namespace
