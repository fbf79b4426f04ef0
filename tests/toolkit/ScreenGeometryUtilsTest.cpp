/*
 * Table-driven checks of static helpers that turn theme text into colours, fonts and gradients and
 * derive a grid of units and scale factors from the screen size. The parsers take text and a
 * result is compared, with bad text expected to give a fallback or leave the target untouched. The
 * grid and scale helpers work on sizes stored in static state, so a size has to be set before the
 * calculation that reads it. The tests that change those sizes save them first and put them back
 * at the end, or later tests would run on the wrong screen.
 */
#include "ScreenGeometryUtils.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct ColourCase {
    const char* text;
    QColor expected;
};

TEST(ScreenGeometryUtils, RgbHexTable)
{
    // No valid row parses to (1, 2, 3), so getting this colour proves that the text was rejected.
    const QColor fallback(1, 2, 3);
    // Blanks around the digits are trimmed and case is ignored. Eight digits are accepted but the
    // last two are dropped, so FF000080 comes out opaque instead of with alpha 128.
    const ColourCase cases[] = {
        {"FF0000", QColor(255, 0, 0, 255)},
        {"ff0000", QColor(255, 0, 0, 255)},
        {"  ff0000 ", QColor(255, 0, 0, 255)},
        {"FF000080", QColor(255, 0, 0, 255)},
        {"GG0000", fallback},
        {"#FFFFFF", fallback},
        {"FFFF", fallback},
        {"", fallback},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ScreenGeometryUtils::createColorFromRGBHex(c.text, fallback), c.expected);
    }
}

TEST(ScreenGeometryUtils, RgbaHexTable)
{
    // Eight digits carry their own alpha, 0x80 giving 128, while six digits get alpha 100 and not
    // 255. Other lengths give fully transparent black. An unreadable pair counts as 0 without
    // rejecting the rest: GG0000FF keeps its alpha of 255.
    const ColourCase cases[] = {
        {"FF000080", QColor(255, 0, 0, 128)},
        {"FF0000", QColor(255, 0, 0, 100)},
        {"00FF00", QColor(0, 255, 0, 100)},
        {"", QColor(0, 0, 0, 0)},
        {"FFF", QColor(0, 0, 0, 0)},
        {"GG0000FF", QColor(0, 0, 0, 255)},
        {" 888888FF ", QColor(136, 136, 136, 255)},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ScreenGeometryUtils::createColorFromRGBAHex(c.text), c.expected);
    }
}

TEST(ScreenGeometryUtils, FontTable)
{
    struct FontCase {
        const char* text;
        const char* family;
        int pixelSize; // -1: the default size is kept
        bool bold;
        bool italic;
    };
    // The fields are family, pixel size, bold and italic, with or without a closing semicolon. A
    // size of 0 or one that is not a number is ignored, while the family and the flags are still
    // applied.
    const FontCase cases[] = {
        {"Arial, 15, 1, 0;", "Arial", 15, true, false},
        {"Arial,24,1,0;", "Arial", 24, true, false},
        {"Verdana, 12, 0, 1", "Verdana", 12, false, true},
        {"Verdana, 0, 0, 0", "Verdana", -1, false, false},
        {"Verdana, big, 0, 0", "Verdana", -1, false, false},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QFont font = ScreenGeometryUtils::getFont(c.text);
        EXPECT_EQ(font.family(), c.family);
        // QFont reports a pixel size of -1 when its size was set in points, which is how the
        // default size shows up here.
        EXPECT_EQ(font.pixelSize(), c.pixelSize);
        EXPECT_EQ(font.weight(), c.bold ? QFont::Bold : QFont::Normal);
        EXPECT_EQ(font.italic(), c.italic);
    }
    // Anything but four fields gives the default font.
    for (const char* text : {"Arial, 15", "Arial, 15, 1, 0, 9", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ScreenGeometryUtils::getFont(text), QFont());
    }
}

TEST(ScreenGeometryUtils, GradientDimensions)
{
    QRadialGradient radial;
    // The fractions are multiplied by the size: the centre is 0.5 * 200 and 0.5 * 100. The radius
    // is 0.5 * 200 = 100, so it follows the width; measured on the height it would be 50.
    ScreenGeometryUtils::getRadialGradientDimensions("0.5, 0.5, 0.5", &radial, QSizeF(200, 100));
    EXPECT_EQ(radial.center(), QPointF(100, 50));
    EXPECT_EQ(radial.focalPoint(), QPointF(100, 50));
    EXPECT_DOUBLE_EQ(radial.radius(), 100);

    QRadialGradient untouched;
    ScreenGeometryUtils::getRadialGradientDimensions("0.5, 0.5", &untouched, QSizeF(200, 100));
    EXPECT_EQ(untouched.center(), QRadialGradient().center());

    QLinearGradient linear;
    // The end point is (0 * 300, 1 * 80). The same gradient is used again below, where a text of
    // three fields must leave this end point as it is.
    ScreenGeometryUtils::getLinearGradientDimensions("0, 0, 0, 1;", &linear, QSizeF(300, 80));
    EXPECT_EQ(linear.start(), QPointF(0, 0));
    EXPECT_EQ(linear.finalStop(), QPointF(0, 80));
    ScreenGeometryUtils::getLinearGradientDimensions("0, 0, 1", &linear, QSizeF(300, 80));
    EXPECT_EQ(linear.finalStop(), QPointF(0, 80));
}

TEST(ScreenGeometryUtils, GradientStopsTable)
{
    struct StopsCase {
        const char* text;
        QGradientStops expected;
    };
    // The text is read as pairs of position and colour. A position left over at the end is
    // dropped, so five fields give two stops, but three fields give none at all.
    const StopsCase cases[] = {
        {"0.0, FFFFFF, 1.0, 000000", {{0.0, QColor(255, 255, 255)}, {1.0, QColor(0, 0, 0)}}},
        {"0,FFFFFF80,1,00000000;", {{0.0, QColor(255, 255, 255, 128)}, {1.0, QColor(0, 0, 0, 0)}}},
        // With its leading blank the colour part is nine characters: read as RRGGBB.
        {"0, FFFFFF80, 1, 000000", {{0.0, QColor(255, 255, 255)}, {1.0, QColor(0, 0, 0)}}},
        {"0,FF0000,0.5,00FF00,1", {{0.0, QColor(255, 0, 0)}, {0.5, QColor(0, 255, 0)}}},
        {"0, FFFFFF, 1", {}},
    };
    for (const StopsCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QGradientStops linear = ScreenGeometryUtils::getLinearGradient(c.text).stops();
        const QGradientStops radial = ScreenGeometryUtils::getRadialGradient(c.text).stops();
        if (c.expected.isEmpty()) {
            // Qt reports a gradient without stops as its default black-to-white.
            EXPECT_EQ(linear, QLinearGradient().stops());
            EXPECT_EQ(radial, QRadialGradient().stops());
        } else {
            EXPECT_EQ(linear, c.expected);
            EXPECT_EQ(radial, c.expected);
        }
    }

    QColor first(Qt::red), second(Qt::red);
    ScreenGeometryUtils::getGradient("0, 00FF00, 1, 0000FF80", &first, &second);
    EXPECT_EQ(first, QColor(0, 255, 0));
    // The blank before 0000FF80 makes the part nine characters long, so its alpha digits are
    // dropped and the colour is opaque.
    EXPECT_EQ(second, QColor(0, 0, 255, 255));
    ScreenGeometryUtils::getGradient("0, 00FF00", &first, &second);
    EXPECT_EQ(first, QColor(0, 255, 0));
}

TEST(ScreenGeometryUtils, DefaultUnitGrid)
{
    // A failed EXPECT does not leave the test, so the restore at the end is still reached.
    const QSize savedScreen = ScreenGeometryUtils::getScreenSize();
    QtLogCapture log;

    ScreenGeometryUtils::setScreenSize(QSize(0, 0));
    ScreenGeometryUtils::calculateDefaultUnitWidth(24, 240, 4);
    EXPECT_TRUE(log.contains("calculateDefaultUnitWidth() - screen size not set, using default: 240px"));
    EXPECT_TRUE(log.contains("ms - ERROR - src/Utils/ScreenGeometryUtils :"));

    struct GridCase {
        int width;
        int unitWidth;
        int count;
        int overhead;
    };
    // The margins are taken off both sides, then as many units of at least 240 as fit are widened
    // evenly. For 1280 that leaves 1232: five units of 243 and four spacers of 4 make 1231,
    // overhead 1. For 1920 it leaves 1872: seven units of 264 and six spacers make exactly 1872.
    for (const GridCase& c : {GridCase{1280, 243, 5, 1}, GridCase{1920, 264, 7, 0}}) {
        SCOPED_TRACE(c.width);
        ScreenGeometryUtils::setScreenSize(QSize(c.width, 720));
        ScreenGeometryUtils::calculateDefaultUnitWidth(24, 240, 4);
        EXPECT_EQ(ScreenGeometryUtils::getDefaultUnitWidth(), c.unitWidth);
        EXPECT_EQ(ScreenGeometryUtils::getDefaultUnitCount(), c.count);
        EXPECT_EQ(ScreenGeometryUtils::getPixelOverhead(), c.overhead);
        EXPECT_EQ(ScreenGeometryUtils::getMarginWidth(), 24);
        EXPECT_EQ(ScreenGeometryUtils::getSpacerWidth(), 4);
    }

    // Bad arguments and a screen narrower than one unit keep the last grid.
    log.clear();
    ScreenGeometryUtils::calculateDefaultUnitWidth(-1, 240, 4);
    ScreenGeometryUtils::calculateDefaultUnitWidth(24, 0, 4);
    // Less the two margins, 200 leaves 152 pixels, too few for one unit of 240.
    ScreenGeometryUtils::setScreenSize(QSize(200, 720));
    ScreenGeometryUtils::calculateDefaultUnitWidth(24, 240, 4);
    // One line for each of the three rejected calls; the earlier messages were cleared.
    EXPECT_EQ(log.lines().size(), 3);
    EXPECT_TRUE(log.contains("invalid margin width. Must be zero or greater: -1"));
    EXPECT_TRUE(log.contains("invalid minimum unit width. Must be greater than zero 0"));
    EXPECT_EQ(ScreenGeometryUtils::getDefaultUnitWidth(), 264);
    EXPECT_EQ(ScreenGeometryUtils::getDefaultUnitCount(), 7);

    ScreenGeometryUtils::setScreenSize(savedScreen);
}

TEST(ScreenGeometryUtils, ScalesAndPassThroughSizes)
{
    const QSize savedScreen = ScreenGeometryUtils::getScreenSize();
    const QSize savedTheme = ScreenGeometryUtils::getThemeScreenSize();
    ScreenGeometryUtils::setThemeScreenSize(QSize(0, 0));
    // A theme size of zero gives scale 0 and not a division by zero.
    EXPECT_EQ(ScreenGeometryUtils::getSmartScale(), 0);
    ScreenGeometryUtils::setScreenSize(QSize(1920, 1080));
    ScreenGeometryUtils::setThemeScreenSize(QSize(1280, 720));
    EXPECT_DOUBLE_EQ(ScreenGeometryUtils::getWidthScale(), 1.5);
    EXPECT_DOUBLE_EQ(ScreenGeometryUtils::getHeightScale(), 1.5);
    ScreenGeometryUtils::setScreenSize(QSize(1920, 900));
    // The width scale is still 1.5 but the height scale is now 900 / 720 = 1.25, and the smaller
    // one is the result.
    EXPECT_DOUBLE_EQ(ScreenGeometryUtils::getSmartScale(), 1.25);
    // Sizes come back unchanged although the scales set above are not 1.
    EXPECT_DOUBLE_EQ(ScreenGeometryUtils::getWidthFor(13.5), 13.5);
    EXPECT_EQ(ScreenGeometryUtils::getSizeFor(QSize(3, 4)), QSize(3, 4));
    // 254 mm are ten inches, hence ten times the dots per inch; the tolerance of 1 allows for
    // rounding.
    EXPECT_NEAR(ScreenGeometryUtils::milimetersToPixelsX(254), ScreenGeometryUtils::getDpiX() * 10, 1);
    ScreenGeometryUtils::setScreenSize(savedScreen);
    ScreenGeometryUtils::setThemeScreenSize(savedTheme);
}

} // namespace
