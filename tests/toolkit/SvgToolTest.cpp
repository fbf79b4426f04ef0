/*
 * Exercises a shared tool that draws single elements of SVG sheets as icons, supplies placeholder
 * logos from the default theme and loads channel logos from image files. Results are judged by
 * size, pixels and cache keys, and failures by the number of log lines. The tool's caches, the
 * theme directory and the logo lookup factory outlive a single test. The fixture therefore empties
 * the caches before a test and resets the factory and the theme after it.
 */
#include "LogoLookup.h"
#include "SvgTool.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"
#include "UiTestSupport.h"

#include "TempDir.h"

#include <QFile>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <map>

namespace {

// The literals are joined at compile time, so the directory macro must itself expand to a string
// literal.
const QString kSheet = QStringLiteral(ORVIK_TEST_DATA_DIR "/ui/sheet.svg");

// Answers logo files from a fixed table of channel names.
class TableLogoLookup : public LogoLookup {
public:
    explicit TableLogoLookup(std::map<std::string, std::string> files) : _files(std::move(files)) {}
    std::string getFilename(std::string name) override
    {
        ++lookups;
        const auto found = _files.find(name);
        // An unknown channel gives an empty string, which the tool has to treat as no logo.
        return found == _files.end() ? std::string() : found->second;
    }
    static int lookups;

private:
    std::map<std::string, std::string> _files;
};
int TableLogoLookup::lookups = 0;

class SvgToolTest : public ::testing::Test {
protected:
    // An icon or a broken sheet left in the cache by an earlier test would hide the log lines
    // counted here.
    void SetUp() override { SvgTool::getInstance()->cleanup(); }
    void TearDown() override
    {
        // The factory set in a test captures that test's local paths by reference, so it must not
        // be called afterwards.
        ThemeHandler::setLogoLookupFactory(nullptr);
        uitest::restoreDefaultTheme();
    }
    SvgTool* tool() { return SvgTool::getInstance(); }
};

TEST_F(SvgToolTest, IconsAreDrawnUnscaledAndCachedPerFileIdAndSize)
{
    // An empty file name or id gives a null icon, unlike an unknown id, which gives a transparent
    // image of the size asked for.
    EXPECT_TRUE(tool()->getIcon("", "icon_ok", QSize(32, 32)).isNull());
    EXPECT_TRUE(tool()->getIcon(kSheet, "", QSize(32, 32)).isNull());

    const QIcon first = tool()->getIcon(kSheet, "icon_square40", QSize(32, 32));
    // Equal keys mean that both icons share one cached object. Changing just the size or just the
    // id below must give another one.
    EXPECT_EQ(tool()->getIcon(kSheet, "icon_square40", QSize(32, 32)).cacheKey(), first.cacheKey());
    EXPECT_NE(tool()->getIcon(kSheet, "icon_square40", QSize(32, 24)).cacheKey(), first.cacheKey());
    EXPECT_NE(tool()->getIcon(kSheet, "icon_ok", QSize(32, 32)).cacheKey(), first.cacheKey());

    // 40 x 40 into 32 x 32: cut off at the right and bottom, every pixel red.
    const QImage cut = tool()->getIconPixmap(kSheet, "icon_square40", QSize(32, 32)).toImage();
    ASSERT_EQ(cut.size(), QSize(32, 32));
    EXPECT_EQ(cut.pixelColor(31, 31), QColor(255, 0, 0));
    // Into 48 x 48: top-left corner, the rest transparent.
    const QImage roomy = tool()->getIconPixmap(kSheet, "icon_square40", QSize(48, 48)).toImage();
    ASSERT_EQ(roomy.size(), QSize(48, 48));
    EXPECT_EQ(roomy.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(roomy.pixelColor(39, 39), QColor(255, 0, 0));
    // Had the element been stretched to 48 x 48, this pixel would be red as well.
    EXPECT_EQ(roomy.pixelColor(44, 44).alpha(), 0);

    const QPixmap natural = tool()->loadIconFromSvg(kSheet, "icon_ok");
    // Without a size the element is drawn at its own 20 x 10.
    EXPECT_EQ(natural.size(), QSize(20, 10));
    EXPECT_TRUE(tool()->isIconValid(kSheet, "icon_ok"));
    EXPECT_FALSE(tool()->isIconValid(kSheet, "icon_none"));
    // One shared renderer per sheet.
    EXPECT_EQ(tool()->getRenderer(kSheet), tool()->getRenderer(kSheet));
}

TEST_F(SvgToolTest, MissingElementsAndSheetsGiveEmptyIconsAndOneLogLine)
{
    QtLogCapture log;
    const QImage missing = tool()->getIconPixmap(kSheet, "icon_none", QSize(16, 16)).toImage();
    ASSERT_EQ(missing.size(), QSize(16, 16));
    EXPECT_TRUE(uitest::isBlank(missing));
    EXPECT_EQ(missing.pixelColor(0, 0).alpha(), 0);
    tool()->getIconPixmap(kSheet, "icon_none", QSize(16, 16));
    // The second request for the same missing element adds no line.
    EXPECT_EQ(log.count("no element \"icon_none\""), 1);
    // Here a missing element gives a null pixmap, as there is no requested size to fill.
    EXPECT_TRUE(tool()->loadIconFromSvg(kSheet, "icon_none").isNull());

    log.clear();
    const QString noSheet = QStringLiteral("/nonexistent/icons.svg");
    EXPECT_TRUE(uitest::isBlank(tool()->getIconPixmap(noSheet, "icon_ok", QSize(8, 8)).toImage()));
    EXPECT_FALSE(tool()->isIconValid(noSheet, "icon_ok"));
    // The sheet was asked for twice, for a pixmap and for the validity check, but the failed load
    // is logged once.
    EXPECT_EQ(log.count("cannot load SVG file /nonexistent/icons.svg"), 1);
    // The broken renderer stays cached until cleanup.
    QSvgRenderer* broken = tool()->getRenderer(noSheet);
    EXPECT_EQ(tool()->getRenderer(noSheet), broken);
}

// Each kind's placeholder is its element of the default sheet (as Qt draws
// it at its natural size), scaled to the size asked for.
TEST_F(SvgToolTest, PlaceholderLogosFromTheDefaultTheme)
{
    struct Case {
        const char* name;
        QPixmap pixmap;
        const char* element; // none: a null pixmap
        QSize expected;
    };
    // A single given side sets the other one from the proportions, so 32 wide gives 32 x 32. Two
    // given sides are used exactly, even if that distorts: 80 x 20 from a square. Zero or a
    // negative width with no height keeps the natural 64 x 64. Types without a placeholder give a
    // null pixmap.
    const Case cases[] = {
        {"audio, width only", tool()->getDefaultChannelIconForStreamType(SvgTool::STREAM_TYPE_AUDIO, 32, 0),
         "icon_default_audio", QSize(32, 32)},
        {"video, both sizes", tool()->getDefaultChannelIconForStreamType(SvgTool::STREAM_TYPE_VIDEO, 80, 20),
         "icon_default_video", QSize(80, 20)},
        {"video, natural size", tool()->getDefaultChannelIconForStreamType(SvgTool::STREAM_TYPE_VIDEO, 0, 0),
         "icon_default_video", QSize(64, 64)},
        {"stream type not set", tool()->getDefaultChannelIconForStreamType(0, 64, 0), nullptr, QSize()},
        {"recording", tool()->getDefaultChannelIconForAvType(SvgTool::AV_TYPE_RECORDING, 0, 16), "icon_mmg",
         QSize(16, 16)},
        {"programme", tool()->getDefaultChannelIconForAvType(SvgTool::AV_TYPE_PROGRAM, -1, 0), "icon_default_video",
         QSize(64, 64)},
        {"service", tool()->getDefaultChannelIconForAvType(1, 64, 64), nullptr, QSize()},
    };
    const QString sheet = uitest::defaultThemeDir() + ESG_SVG_FILENAME;
    QSvgRenderer renderer(sheet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.element) {
            EXPECT_TRUE(c.pixmap.isNull());
            continue;
        }
        EXPECT_EQ(c.pixmap.size(), c.expected);
        const QString id = QLatin1String(c.element);
        // The reference is drawn at natural size and then scaled, because drawing it directly at
        // the target size would smooth the edges differently.
        const QImage element = uitest::svgElement(sheet, id, renderer.boundsOnElement(id).size().toSize());
        // Two blank images would match each other, so the comparison means nothing unless the
        // reference shows something.
        ASSERT_FALSE(uitest::isBlank(element));
        // A small mean difference is allowed, as smoothing need not agree to the last bit.
        EXPECT_LT(uitest::meanDifference(c.pixmap.toImage(), element.scaled(c.expected)), 2.0);
    }
    uitest::keepImage(tool()->getDefaultChannelIconForAvType(SvgTool::AV_TYPE_RECORDING, 0, 0).toImage(), "icon_mmg");
}

TEST_F(SvgToolTest, ChannelLogosAreFoundCachedAndScaled)
{
    TempDir dir;
    const QString logoPath = QString::fromStdString(dir.file("channelicons/tv_one.png"));
    QImage logo(100, 50, QImage::Format_ARGB32);
    logo.fill(QColor(0, 0, 255));
    // QImage::save does not create missing folders, so the file is first written empty through the
    // helper.
    uitest::writeFile(logoPath, QByteArray());
    ASSERT_TRUE(logo.save(logoPath));
    const QString brokenPath = uitest::writeFile(QString::fromStdString(dir.file("channelicons/broken.png")), "not a png");
    // Just the path is prepared; the file itself is saved at the very end of the test.
    const QString latePath = QString::fromStdString(dir.file("channelicons/late.png"));

    uitest::useThemeDir(QString::fromStdString(dir.path()) + "/");
    ThemeHandler::setLogoLookupFactory([&] {
        return new TableLogoLookup({{"TV One", logoPath.toStdString()},
                                    {"Broken", brokenPath.toStdString()},
                                    {"Late", latePath.toStdString()}});
    });

    struct ScaleCase {
        int width;
        int height;
        QSize expected;
    };
    // The file is 100 x 50. One side keeps the proportions, so 50 wide gives 25 high and 10 high
    // gives 20 wide, while two sides are taken as they are. A negative value on either side turns
    // scaling off, even when the other is 40.
    for (const ScaleCase& c : {ScaleCase{0, 0, QSize(100, 50)}, ScaleCase{50, 0, QSize(50, 25)},
                               ScaleCase{0, 10, QSize(20, 10)}, ScaleCase{30, 30, QSize(30, 30)},
                               ScaleCase{-1, 0, QSize(100, 50)}, ScaleCase{40, -5, QSize(100, 50)}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(tool()->getChannelIcon("TV One", c.width, c.height).size(), c.expected);
    }
    EXPECT_TRUE(tool()->getChannelIcon("", 10, 10).isNull());
    EXPECT_TRUE(tool()->getChannelIcon("Unknown", 10, 10).isNull());

    // The image is decoded once: a changed file is seen after the cache is cleared.
    QImage other(10, 10, QImage::Format_ARGB32);
    other.fill(Qt::green);
    ASSERT_TRUE(other.save(logoPath));
    // The file is now 10 x 10, yet the old size comes back. It was decoded through the channel
    // name above, so both ways of asking share the cached image.
    EXPECT_EQ(tool()->getChannelIconWithUrl(logoPath).size(), QSize(100, 50));
    tool()->clearChannelIconsCache();
    EXPECT_EQ(tool()->getChannelIconWithUrl(logoPath).size(), QSize(10, 10));

    // An undecodable file is logged once and remembered as a null image.
    QtLogCapture log;
    EXPECT_TRUE(tool()->getChannelIcon("Broken", 0, 0).isNull());
    EXPECT_TRUE(tool()->getChannelIcon("Broken", 0, 0).isNull());
    EXPECT_EQ(log.count("cannot decode logo"), 1);

    // A missing file is not remembered, so a logo added later is found.
    EXPECT_TRUE(tool()->getChannelIcon("Late", 0, 0).isNull());
    ASSERT_TRUE(other.save(latePath));
    // The logo is found without clearing the cache first, which would fail if the earlier miss had
    // been stored.
    EXPECT_EQ(tool()->getChannelIcon("Late", 0, 0).size(), QSize(10, 10));
}

} // namespace
