/*
 * Exercises the way from theme files on disk to the configuration a view control receives. Tests
 * write small property files into a temporary directory, select it with useThemeDir, then ask the
 * ThemeHandler singleton for parsed files, configurations or logo lookups, and check values,
 * pointer identity and the captured log. Recording controls take the place of real views and keep
 * the pointer they are handed. Because the handler is shared by the whole process, the fixture
 * puts the logo factory and the default theme back after each test.
 */
#include "AbstractViewControl.h"
#include "LogoLookup.h"
#include "Properties.h"
#include "ThemeConf.h"
#include "ThemeHandler.h"
#include "UiTestSupport.h"

#include "TempDir.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

namespace {

// A view control that only records the configuration it is handed.
class RecordingViewControl : public AbstractViewControl {
public:
    // The object name is what the handler goes by when it picks a configuration, so it decides
    // what the control receives.
    explicit RecordingViewControl(const char* name) { setObjectName(QLatin1String(name)); }

    void initView() override {}
    void initContent(QList<MediaListGroup*>*) override {}
    void configurationUpdated(QList<AbstractPluginCfgObject*>*) override {}
    void handleAction(Action*) override {}
    void start(QGraphicsView*, bool) override {}
    void stop() override {}
    void updateContent() override {}
    void clearContent() override {}
    void setPlaybackWidget(PlaybackWidget*) override {}
    void handlePlaybackStart(MediaObject*, int) override {}
    void resize(QSize) override {}
    void restoreSettings(QSettings*) override {}
    void setThemeConf(ThemeConf* conf) override
    {
        // Kept as the bare pointer, so tests can tell a shared configuration from an equal copy.
        received = conf;
        AbstractViewControl::setThemeConf(conf);
    }

    // Stays null when the handler passes the control over, which is how the unknown view is
    // detected. The control never deletes it.
    ThemeConf* received = nullptr;
};

// Names the handler must know as the program's own views: each gets a configuration even if the
// theme has no main file.
const char* const kProgramControls[] = {
    "orvik-broadcast-playback-view-control", "orvik-video-playback-view-control", "orvik-program-guide-view-control",
    "orvik-settings-view-control", "orvik-maintenance-view-control", "orvik-extras-view-control",
    "orvik-search-view-control", "orvik-rec-view-control",
};

class ThemeHandlerTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the theme moves away from the temporary
    // directory while dir still exists.
    void TearDown() override
    {
        // A test's factory may capture its local variables by reference; dropping it here keeps
        // later tests from calling into a finished one.
        ThemeHandler::setLogoLookupFactory(nullptr);
        uitest::restoreDefaultTheme();
    }

    // Ends in a slash because file names are appended to it directly.
    QString themeDir() const { return QString::fromStdString(dir.path()) + QLatin1Char('/'); }
    void write(const char* name, const char* text) { uitest::writeFile(themeDir() + QLatin1String(name), text); }

    TempDir dir;
};

TEST_F(ThemeHandlerTest, CachesOneParsedFilePerName)
{
    write("general.properties", "int:a:1\n");
    uitest::useThemeDir(themeDir());
    ThemeHandler* handler = ThemeHandler::getInstance();
    Properties* first = handler->getPropertiesFile("general.properties");
    EXPECT_EQ(first->getInt("a", 0), 1);
    // Comparing addresses, not values, proves that the second request did not parse the file
    // again.
    EXPECT_EQ(handler->getPropertiesFile("general.properties"), first);
    // The name is compared as requested, so another spelling parses anew.
    EXPECT_NE(handler->getPropertiesFile("General.properties"), first);
    // A changed file is seen only after cleanup.
    write("general.properties", "int:a:2\n");
    // The file on disk already says 2; the cached object still answers 1.
    EXPECT_EQ(handler->getPropertiesFile("general.properties")->getInt("a", 0), 1);
    ThemeHandler::cleanup();
    // The instance is asked for again after cleanup, and the pointers taken before it are no
    // longer used.
    EXPECT_EQ(ThemeHandler::getInstance()->getPropertiesFile("general.properties")->getInt("a", 0), 2);

    // A missing file is not an error: its lookups give the defaults.
    QtLogCapture log;
    Properties* missing = ThemeHandler::getInstance()->getPropertiesFile("nothing.properties");
    // Callers get an object even for a missing file, so they can look up values without a null
    // check.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getString("k", "d"), "d");
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ThemeHandlerTest, UnreadableThemeDirectoryLogsOnceAndGivesDefaults)
{
    // Two ways to be unreadable: a path that does not exist, and a path whose last part is a plain
    // file.
    for (const QString& bad : {themeDir() + QStringLiteral("missing/"), themeDir() + QStringLiteral("file/")}) {
        SCOPED_TRACE(bad.toStdString());
        write("file", "a plain file where the theme directory should be");
        uitest::useThemeDir(bad);
        // Capturing starts before the handler is fetched, so a complaint made while it is set up
        // is counted too.
        QtLogCapture log;
        ThemeHandler* handler = ThemeHandler::getInstance();
        EXPECT_EQ(handler->getPropertiesFile("general.properties")->getInt("x", 42), 42);
        EXPECT_EQ(handler->getPropertiesFile("view.properties")->getString("x", "d"), "d");
        // Two different files were requested, yet the directory is reported once, not once per
        // lookup.
        EXPECT_EQ(log.count("is not a readable directory"), 1);
        EXPECT_TRUE(log.contains("ERROR - src/ThemeReader/ThemeHandler"));
    }
}

TEST_F(ThemeHandlerTest, WithoutMainConfigurationEveryControlGetsTheUninitialisedDefault)
{
    uitest::useThemeDir(themeDir());
    // The vector owns the controls and the list only borrows them. When the vector grows it moves
    // the unique_ptrs, not the controls, so the addresses in the list stay valid.
    std::vector<std::unique_ptr<RecordingViewControl>> controls;
    QList<AbstractViewControl*> list;
    for (const char* name : kProgramControls) {
        controls.push_back(std::make_unique<RecordingViewControl>(name));
        list.append(controls.back().get());
    }
    RecordingViewControl stranger("orvik-unknown-view-control");
    list.append(&stranger);
    QtLogCapture log;
    ThemeHandler::getInstance()->setThemeConfigurations(list);

    ThemeConf* shared = controls.front()->received;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->name, "uninitilized_default_theme");
    // A height of 0 and a red font mark a configuration that no layout or font file has filled. A
    // loaded one gets fallbacks for absent keys instead, such as the bottom bar height of 80 in
    // the next test.
    EXPECT_EQ(shared->topBarHeight, 0);
    EXPECT_EQ(shared->fontColorDefault, QColor(Qt::red));
    for (const auto& control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(control->received, shared);
    }
    // Only a control that is none of the program's views is named in the log.
    EXPECT_EQ(stranger.received, nullptr);
    // The single line belongs to the stranger, so the absent main configuration itself is not
    // logged.
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.contains("theme not found for view: \"orvik-unknown-view-control\""));
}

TEST_F(ThemeHandlerTest, ViewsWithAFileGetTheirOwnConfiguration)
{
    // Maps view keys to files. The settings view has no key here, so it falls back to
    // default-conf.
    write("theme-conf-main.properties",
          "string:default-conf:default.properties\n"
          "string:program-guide-conf:guide.properties\n"
          "string:search-view-conf:guide.properties\n");
    // Layout and fonts may live in files of their own, named by these two keys.
    write("default.properties",
          "string:configuration-name:plain\n"
          "string:theme-conf-layout:layout.properties\n"
          "string:theme-conf-fonts:fonts.properties\n");
    write("layout.properties", "int:top-bar-height:60\nint:spacer-large:12\n");
    // This file carries a configuration-name too. It ends up in configurationName, while name
    // keeps the "plain" of default.properties.
    write("fonts.properties",
          "string:configuration-name:fonts-name\n"
          "string:font-color-active:00FF00\n"
          "string:font-color-default:#FFFFFF\n"
          "string:font-heading-1:Verdana,30,0,1;\n");
    // One file can serve all three roles by naming itself as its layout and fonts file.
    write("guide.properties",
          "string:configuration-name:guide\n"
          "string:theme-conf-layout:guide.properties\n"
          "string:theme-conf-fonts:guide.properties\n"
          "int:margin-large:40\n");
    uitest::useThemeDir(themeDir());

    RecordingViewControl guide("orvik-program-guide-view-control");
    RecordingViewControl search("orvik-search-view-control");
    RecordingViewControl settings("orvik-settings-view-control");
    ThemeHandler::getInstance()->setThemeConfigurations({&guide, &search, &settings});

    ASSERT_NE(settings.received, nullptr);
    const ThemeConf& plain = *settings.received;
    EXPECT_EQ(plain.name, "plain");
    EXPECT_EQ(plain.configurationName, "fonts-name");
    EXPECT_EQ(plain.topBarHeight, 60);
    // The layout file sets only the top bar height and the large spacer, so 80 here and 24 for the
    // large margin are fallbacks.
    EXPECT_EQ(plain.bottomBarHeight, 80);
    EXPECT_EQ(plain.spacerLarge, 12);
    EXPECT_EQ(plain.marginLarge, 24);
    EXPECT_EQ(plain.fontColorActive, QColor(0, 255, 0));
    EXPECT_EQ(plain.fontColorDefault, QColor(0, 0, 0)); // the "#" spoils the first pair
    EXPECT_EQ(plain.fontColorDisabled, QColor(204, 204, 204));
    EXPECT_EQ(plain.fontHeading1.family(), "Verdana");
    EXPECT_TRUE(plain.fontHeading1.italic());
    EXPECT_EQ(plain.fontHeading2.pixelSize(), 20);
    EXPECT_EQ(plain.fontBodySmall.pixelSize(), 13);

    // Two keys naming the same file still give two configurations of their own.
    ASSERT_NE(guide.received, nullptr);
    ASSERT_NE(search.received, nullptr);
    EXPECT_NE(guide.received, search.received);
    EXPECT_NE(guide.received, settings.received);
    EXPECT_EQ(guide.received->name, "guide");
    EXPECT_EQ(guide.received->marginLarge, 40);
    // guide.properties sets no font, so the heading has its fallback size of 24 pixels, untouched
    // by the Verdana font of the default configuration.
    EXPECT_EQ(guide.received->fontHeading1.pixelSize(), 24);
}

TEST_F(ThemeHandlerTest, CreateThemeConfRejectsANullFile)
{
    QtLogCapture log;
    // A null file yields a null configuration and a log entry; loadLayout below signals the same
    // failure by returning 0.
    EXPECT_EQ(ThemeHandler::getInstance()->createThemeConf(nullptr), nullptr);
    EXPECT_TRUE(log.contains("createThemeConf() - invalid properties"));
    ThemeConf conf("x");
    EXPECT_EQ(conf.loadLayout(nullptr), 0);
    EXPECT_TRUE(log.contains("ERROR - src/ThemeReader/ThemeConf"));
}

TEST_F(ThemeHandlerTest, LogoLookupsAreMadeOncePerDirectory)
{
    uitest::useThemeDir(themeDir());
    int made = 0;
    // The lambda counts through a reference to a local, so it is valid only until this test
    // returns; TearDown removes it.
    ThemeHandler::setLogoLookupFactory([&made] {
        ++made;
        return new LogoLookup();
    });
    LogoLookup* first = ThemeHandler::getInstance()->getLogoDatabase("channelicons");
    EXPECT_EQ(ThemeHandler::getInstance()->getLogoDatabase("channelicons"), first);
    EXPECT_EQ(first->getPath(), (themeDir() + "channelicons").toStdString());
    EXPECT_NE(ThemeHandler::getInstance()->getLogoDatabase("other"), first);
    // Three requests for two names: the repeated "channelicons" must not reach the factory a
    // second time.
    EXPECT_EQ(made, 2);
}

// Every property file of the default theme parses without a malformed entry
// and its configuration reaches the views.
TEST_F(ThemeHandlerTest, DefaultThemeFilesAreClean)
{
    QtLogCapture log;
    QDirIterator files(uitest::defaultThemeDir(), {"*.properties"}, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        // Constructing the object parses the file, and malformed entries show up in the log; the
        // object itself is not needed.
        Properties properties(path);
        ++count;
    }
    // Keeps the test from passing on an empty or wrong directory, where the loop would find
    // nothing to complain about.
    EXPECT_GE(count, 6);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();

    // No directory is selected here: the test relies on the default theme, which TearDown leaves
    // in force after the other tests.
    RecordingViewControl settings("orvik-settings-view-control");
    ThemeHandler::getInstance()->setThemeConfigurations({&settings});
    ASSERT_NE(settings.received, nullptr);
    EXPECT_EQ(settings.received->name, "orvik-default");
    EXPECT_EQ(settings.received->fontColorActive, QColor(0x2E, 0xA6, 0xD6));
    EXPECT_EQ(settings.received->fontBody.pixelSize(), 15);
}

} // namespace
