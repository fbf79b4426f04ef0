/*
 * Drives the toolkit's widgets directly and checks the outcome in their geometry, timers,
 * animation states and rendered pixels. Most widgets are put in a graphics scene, which then owns
 * them. Tests that need special images or colours write a small theme into a temporary directory
 * and switch to it before they construct a widget. Theme, screen size and default locale belong to
 * the whole process, so a test that changes one puts it back. Animations are moved by setting
 * their time, so that the expected frame does not depend on the speed of the machine.
 */
#include "BackGroundGraphicsWidget.h"
#include "BusyWheel.h"
#include "BusyWheelLogic.h"
#include "ClockWidget.h"
#include "ProgressWheel.h"
#include "ProgressWheelLogic.h"
#include "ScreenGeometryUtils.h"
#include "Separator.h"
#include "TextArea.h"
#include "ThemeFiles.h"
#include "TitleGraphicsWidget.h"
#include "TitleWidget.h"
#include "UITextArea.h"
#include "UiTestSupport.h"
#include "View.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QLocale>
#include <QGraphicsTextItem>
#include <QGraphicsWidget>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using uitest::renderScene;

TEST(TextArea, ClipsAtItsMaximumHeightAndAlignsVertically)
{
    QGraphicsScene scene;
    auto* area = new TextArea(nullptr);
    scene.addItem(area);
    // At 300 wide each word fits on its line, so the height comes from the two breaks. More than
    // 40 pixels of text are required, so that a limit of two thirds really cuts some off.
    area->setFont(QStringLiteral("DejaVu Sans"), 20, Qt::white, false);
    area->resize(300, 10);
    area->setText(QStringLiteral("one<br>two<br>three"));
    const double tall = area->document()->size().height();
    ASSERT_GT(tall, 40);
    EXPECT_EQ(int(area->size().height()), int(tall));

    // The limit is a whole number so that it can be compared exactly with the area's height; a
    // text 75 high gives 50.
    const double maximum = int(tall * 2 / 3);
    area->setMaximumHeight(maximum);
    EXPECT_EQ(area->size().height(), maximum);
    EXPECT_TRUE(area->flags() & QGraphicsItem::ItemClipsChildrenToShape);

    struct AlignCase {
        int alignment;
        double y;
    };
    const double itemHeight = area->getTextItem()->boundingRect().height();
    // The text is higher than the area, so the offsets are negative: an item 75 high in an area of
    // 50 moves to -25 for the bottom and to -12.5 for the centre. The last case joins a horizontal
    // flag to the bottom one; the expected 0 shows that the value is compared as a whole and then
    // matches no vertical alignment.
    for (const AlignCase& c : {AlignCase{Qt::AlignBottom, maximum - itemHeight},
                               AlignCase{Qt::AlignVCenter, (maximum - itemHeight) * 0.5},
                               AlignCase{Qt::AlignTop, 0}, AlignCase{Qt::AlignBottom | Qt::AlignLeft, 0}}) {
        SCOPED_TRACE(c.alignment);
        // Without this reset, a case that leaves the item alone would keep the offset of the case
        // before.
        area->getTextItem()->setY(0);
        area->setVAlign(c.alignment);
        area->adjustSize(false);
        EXPECT_DOUBLE_EQ(area->getTextItem()->y(), c.y);
    }

    // A text that fits: as tall as the text, no clipping, every alignment at 0.
    area->setVAlign(Qt::AlignBottom);
    // The maximum height is still set, but one line is lower than it, so the area must shrink to
    // the text and give up the clipping flag.
    area->getTextItem()->setY(0);
    area->setText(QStringLiteral("<b>one</b>"));
    EXPECT_FALSE(area->flags() & QGraphicsItem::ItemClipsChildrenToShape);
    EXPECT_EQ(int(area->size().height()), int(area->document()->size().height()));
    EXPECT_DOUBLE_EQ(area->getTextItem()->y(), 0);
    EXPECT_EQ(area->document()->toPlainText(), "one");
    // The text is returned with its markup as it was set; only the document holds the parsed form.
    EXPECT_EQ(area->getText(), "<b>one</b>");

    // With true the width follows the text as well, rounded up so that a fraction of a pixel at
    // the end is not cut off.
    area->adjustSize(true);
    EXPECT_EQ(int(area->size().width()), int(std::ceil(area->document()->size().width())));
}

TEST(UITextArea, ShowsMarkupAsPlainText)
{
    QGraphicsScene scene;
    auto* area = new UITextArea(nullptr);
    scene.addItem(area);
    area->setText(QStringLiteral("<b>one</b>"));
    EXPECT_EQ(area->getTextItem()->toPlainText(), "<b>one</b>");
    area->resize(120, 40);
    // The text wraps at the width of the item that holds it, so a resize of the area has to reach
    // the text item too.
    EXPECT_DOUBLE_EQ(area->getTextItem()->textWidth(), area->getTextItem()->parentItem()->boundingRect().width());
}

TEST(Separator, LineThroughTheMiddle)
{
    struct Case {
        bool horizontal;
        QSizeF size;
        int width;
        QLineF line;
    };
    // The expected position is half the height, or half the width of a vertical line, minus half
    // the pen width in whole numbers: 10 / 2 - 3 / 2 is 5 - 1 = 4, and a pen of 1 gives 5 - 0 = 5.
    const Case cases[] = {
        {true, QSizeF(100, 10), 3, QLineF(0, 4, 100, 4)},
        {true, QSizeF(100, 10), 1, QLineF(0, 5, 100, 5)},
        {false, QSizeF(10, 100), 3, QLineF(4, 0, 4, 100)},
    };
    for (const Case& c : cases) {
        Separator separator(c.horizontal, Qt::white, Qt::SolidLine, c.width, nullptr);
        // The separator asks only for its thickness in both directions; its length comes from the
        // size it is given.
        EXPECT_EQ(separator.preferredSize(), QSizeF(c.width, c.width));
        separator.resize(c.size);
        EXPECT_EQ(separator.getLineItem()->line(), c.line);
    }
    // A new width does not move the line before the next resize.
    Separator separator(true, nullptr);
    separator.resize(100, 10);
    separator.setLineWidth(5);
    // The pen is already 5 wide, but the line still lies where the resize with the old width put
    // it.
    EXPECT_EQ(separator.getLineItem()->line(), QLineF(0, 5, 100, 5));
    EXPECT_EQ(separator.getLineItem()->pen().width(), 5);
    // The height has to differ from the last one, as Qt sends no resize event for an unchanged
    // geometry. Now 12 / 2 - 5 / 2 gives 6 - 2 = 4.
    separator.resize(100, 12);
    EXPECT_EQ(separator.getLineItem()->line(), QLineF(0, 4, 100, 4));
}

TEST(ProgressWheel, FrameForValueTable)
{
    ProgressWheel wheel(QStringLiteral("icon_progresswheel"), 13, ESG_SVG_FILENAME, QSize(48, 48), nullptr);
    ProgressWheelLogic* logic = wheel.getLogic();
    EXPECT_EQ(logic->frameCount(), 13);
    EXPECT_EQ(logic->size(), QSize(48, 48));
    // The value is limited to 0 to 100 and scaled to the 12 steps between 13 frames, rounding
    // down: 8 * 12 / 100 is 0, 9 * 12 / 100 is 1 and 99 * 12 / 100 is 11. The last frame therefore
    // appears only at 100.
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {8, 0}, {9, 1}, {50, 6}, {99, 11}, {100, 12}, {150, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        wheel.setProgress(c.first);
        EXPECT_EQ(logic->currentFrame(), c.second);
    }
    // A range whose ends are equal has no span to divide by; the wheel must show frame 0 then.
    wheel.setRange(5, 5);
    EXPECT_EQ(logic->currentFrame(), 0);
}

TEST(ProgressWheel, MissingSeriesGivesTransparentFramesAndOneLogLine)
{
    // The capture has to exist before the wheel, whose construction is what logs the missing
    // element.
    QtLogCapture log;
    ProgressWheelLogic logic(QStringLiteral("icon_nothing"), 13, ESG_SVG_FILENAME, QSize(24, 24), nullptr);
    EXPECT_EQ(logic.frameCount(), 13);
    EXPECT_EQ(log.count("no element \"icon_nothing_0\""), 1);
    // The count of 13 holds without any image, so 100 still selects a frame, and that frame is
    // blank.
    logic.setProgress(100);
    EXPECT_TRUE(uitest::isBlank(logic.grab().toImage()));
}

TEST(BusyWheel, LoopsOverFramesOneToTwelveAndShowsFrameZeroWhenStopped)
{
    BusyWheel wheel(QStringLiteral("icon_endless_progresswheel"), 13, ESG_SVG_FILENAME, QSize(32, 32), nullptr);
    BusyWheelLogic* logic = wheel.getLogic();
    // Frame 0 is kept for the stopped wheel, which leaves 12 frames of 100 ms for a turn of 1200
    // ms. A loop count of -1 makes a Qt animation repeat without end.
    EXPECT_EQ(logic->duration(), 1200);
    EXPECT_EQ(logic->loopCount(), -1);
    EXPECT_EQ(logic->currentFrame(), 0);

    wheel.stop(); // not running: nothing changes
    EXPECT_FALSE(wheel.isRunning());

    wheel.start();
    ASSERT_TRUE(wheel.isRunning());
    // Two turns in steps of 25 ms also cover the wrap: 1175 gives 1 + 11 = 12, and 1200 gives 1
    // again, not 0.
    for (int t = 0; t < 2400; t += 25) {
        SCOPED_TRACE(t);
        logic->setCurrentTime(t);
        EXPECT_EQ(logic->currentFrame(), 1 + (t % 1200) / 100);
    }
    logic->setCurrentTime(550);
    // At 550 ms the frame is 1 + 5 = 6; a restart would have put the time back to 0 and the frame
    // to 1.
    wheel.start(); // running: not restarted
    EXPECT_EQ(logic->currentTime(), 550);
    EXPECT_EQ(logic->currentFrame(), 6);

    wheel.stop();
    EXPECT_FALSE(wheel.isRunning());
    EXPECT_EQ(logic->currentFrame(), 0);
    // A restart shows frame 1 again, also when it stopped on frame 1.
    wheel.start();
    // The first run ends on frame 1 and the second begins on it, with frame 0 shown between. A
    // wheel that skipped frame 1 as a repeat would stay on frame 0.
    logic->setCurrentTime(10);
    EXPECT_EQ(logic->currentFrame(), 1);
    wheel.stop();
    wheel.start();
    logic->setCurrentTime(20);
    EXPECT_EQ(logic->currentFrame(), 1);
    wheel.stop();
}

// Off screen a wheel does not turn: hidden with its parent it pauses, and it
// goes on when shown again; one started while hidden waits to be shown.
TEST(BusyWheel, TurnsOnlyWhileShown)
{
    QGraphicsScene scene;
    auto* parent = new QGraphicsWidget;
    scene.addItem(parent);
    auto* wheel = new BusyWheel(QStringLiteral("icon_endless_progresswheel"), 13, ESG_SVG_FILENAME, QSize(32, 32),
                                parent);
    BusyWheelLogic* logic = wheel->getLogic();
    wheel->start();
    EXPECT_EQ(logic->state(), QAbstractAnimation::Running);
    parent->hide();
    // Hiding the parent hides the wheel with it. The animation only pauses, and isRunning() stays
    // true because it tells whether the wheel was started, not whether it turns at the moment.
    EXPECT_EQ(logic->state(), QAbstractAnimation::Paused);
    EXPECT_TRUE(wheel->isRunning());
    parent->show();
    EXPECT_EQ(logic->state(), QAbstractAnimation::Running);

    parent->hide();
    // Stopping while hidden ends the run for good. The new start is then remembered as a paused
    // animation, which the next show sets going.
    wheel->stop();
    EXPECT_FALSE(wheel->isRunning());
    wheel->start();
    EXPECT_EQ(logic->state(), QAbstractAnimation::Paused);
    parent->show();
    EXPECT_EQ(logic->state(), QAbstractAnimation::Running);
    wheel->stop();
    EXPECT_EQ(logic->state(), QAbstractAnimation::Stopped);
}

class BackdropTest : public ::testing::Test {
protected:
    void SetUp() override { savedScreen = ScreenGeometryUtils::getScreenSize(); }
    void TearDown() override
    {
        // TearDown runs after a fatal assertion too, so the next test finds the old screen size
        // and the default theme in any case.
        ScreenGeometryUtils::setScreenSize(savedScreen);
        uitest::restoreDefaultTheme();
    }

    // A theme with one plain-coloured image per background.
    void makeTheme(const char* general, QSize defaultSize, QSize scanningSize)
    {
        // File names are appended directly to the theme directory, so it has to end with a slash.
        const QString theme = QString::fromStdString(dir.path()) + "/";
        uitest::writeFile(theme + "general.properties", general);
        QImage image(defaultSize, QImage::Format_RGB32);
        // Each image has a colour of its own, so a single pixel tells which background was drawn.
        image.fill(QColor(10, 20, 30));
        QDir().mkpath(theme + "images");
        image.save(theme + "images/velk_background.png");
        image.fill(QColor(90, 0, 0));
        image.save(theme + "images/orvik_bg_blocked.png");
        QImage scanning(scanningSize, QImage::Format_RGB32);
        scanning.fill(QColor(0, 80, 0));
        scanning.save(theme + "images/background_scanning.png");
        uitest::writeFile(theme + "icons/icons.svg", QByteArray());
        // QFile::copy does not overwrite an existing file, so the empty one just written has to go
        // before the real icons are copied in.
        QFile::remove(theme + "icons/icons.svg");
        QFile::copy(uitest::defaultThemeDir() + "icons/icons.svg", theme + "icons/icons.svg");
        // The switch comes last, when every file of the theme is in place.
        uitest::useThemeDir(theme);
    }

    // The screen size found before the test, kept for TearDown.
    QSize savedScreen;
    // Being a member, the directory outlives TearDown, which leaves the theme stored in it first.
    TempDir dir;
};

TEST_F(BackdropTest, WheelsFollowAScaledImage)
{
    // The image of 1600 by 1200 is stretched to 1280 by 800, a factor of 0.8 across and 2/3 down.
    // The wheel of 100 by 100 becomes 80 by 66.67, and its centre (400, 300) moves to (320, 200).
    // Less half the wheel this is (280, 166.67), cut to (280, 166).
    makeTheme("string:logo:none.png\n", QSize(1600, 1200), QSize(640, 360));
    // The backdrop takes its size from the screen size when it is made, so the screen size is set
    // first.
    ScreenGeometryUtils::setScreenSize(QSize(1280, 800));
    QGraphicsScene scene;
    auto* backdrop = new BackGroundGraphicsWidget(nullptr);
    scene.addItem(backdrop);
    EXPECT_EQ(backdrop->size(), QSizeF(1280, 800));

    backdrop->setDefaultBackground();
    EXPECT_EQ(backdrop->getImage().size(), QSize(1280, 800));
    backdrop->updateLayout();
    EXPECT_DOUBLE_EQ(backdrop->getWheelSize().width(), 80);
    EXPECT_NEAR(backdrop->getWheelSize().height(), 66.67, 0.01);
    EXPECT_EQ(backdrop->getWheelPosition(), QPoint(280, 166));
    backdrop->enableBusyWheel();
    EXPECT_EQ(backdrop->getBusyWheel()->pos(), QPointF(280, 166));
    // The wheels keep the size they were made with.
    EXPECT_EQ(backdrop->getBusyWheel()->size(), QSizeF(100, 100));
    EXPECT_TRUE(backdrop->getBusyWheel()->isVisible());
    EXPECT_TRUE(backdrop->getBusyWheel()->isRunning());
    EXPECT_FALSE(backdrop->getProgressWheel()->isVisible());

    // Hiding stops the busy wheel; showing does not restart it.
    backdrop->hide();
    // This is a full stop, not the pause a lone wheel makes when its parent is hidden, so whoever
    // shows the backdrop again has to enable the wheel again.
    EXPECT_FALSE(backdrop->getBusyWheel()->isRunning());
    backdrop->show();
    EXPECT_FALSE(backdrop->getBusyWheel()->isRunning());
}

TEST_F(BackdropTest, SmallImageIsCentredOnTheBorderColour)
{
    makeTheme("string:background_border_color:FF00FF\n", QSize(1280, 720), QSize(640, 360));
    QGraphicsScene scene;
    auto* backdrop = new BackGroundGraphicsWidget(nullptr);
    scene.addItem(backdrop);
    backdrop->setScanningBackground();
    // The screen size is not set here: the numbers rely on the process's own being 1280 by 720.
    // The offset is half of what the image leaves free, (1280 - 640) / 2 = 320 and (720 - 360) / 2
    // = 180.
    EXPECT_EQ(backdrop->getImageOffset(), QPoint(320, 180));
    const QImage image = renderScene(scene, QRectF(0, 0, 1280, 720));
    // The first point lies outside the centred image and shows the border colour; the second is
    // the middle of the image.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(640, 360), QColor(0, 80, 0));

    // The progress wheel shows only once enabled, and always from 0.
    backdrop->setProgress(40);
    EXPECT_FALSE(backdrop->getProgressWheel()->isVisible());
    backdrop->enableProgressWheel();
    EXPECT_TRUE(backdrop->getProgressWheel()->isVisible());
    EXPECT_EQ(backdrop->getProgressWheel()->getLogic()->getProgress(), 0);
    // A value counts only when set after enabling, since every enableProgressWheel() call starts
    // again from 0, even when the wheel is already showing.
    backdrop->setProgress(40);
    EXPECT_EQ(backdrop->getProgressWheel()->getLogic()->getProgress(), 40);
    backdrop->enableProgressWheel();
    EXPECT_EQ(backdrop->getProgressWheel()->getLogic()->getProgress(), 0);
    // With the wheel centre (400, 300) of a centred image: offset plus centre minus half the wheel.
    EXPECT_EQ(backdrop->getWheelPosition(), QPoint(320 + 400 - 50, 180 + 300 - 50));

    // Cleared, the backdrop draws nothing, and a resize keeps it cleared.
    backdrop->clearBackGround();
    EXPECT_FALSE(backdrop->getProgressWheel()->isVisible());
    // With the path emptied, the resize has no image to load again. Not even the border colour may
    // be painted afterwards.
    backdrop->resize(1000, 600);
    EXPECT_TRUE(backdrop->getImage().isNull());
    EXPECT_TRUE(backdrop->getCurrentImagePath().isEmpty());
    EXPECT_TRUE(uitest::isBlank(renderScene(scene, QRectF(0, 0, 1000, 600))));
}

TEST_F(BackdropTest, MissingImagesDrawNothingAndWheelsStillWork)
{
    // The theme directory is left empty, so neither background images nor wheel icons can be
    // found.
    const QString theme = QString::fromStdString(dir.path()) + "/";
    uitest::useThemeDir(theme);
    QGraphicsScene scene;
    auto* backdrop = new BackGroundGraphicsWidget(nullptr);
    scene.addItem(backdrop);
    backdrop->setBlockedBackground();
    EXPECT_TRUE(backdrop->getImage().isNull());
    backdrop->enableBusyWheel();
    EXPECT_TRUE(backdrop->getBusyWheel()->isRunning());
    // Without an image there is nothing to scale or centre by: the wheel centre (400, 300) less
    // half of 100 gives (350, 250).
    EXPECT_EQ(backdrop->getWheelPosition(), QPoint(350, 250));
    backdrop->disableBusyWheel();
    EXPECT_FALSE(backdrop->getBusyWheel()->isVisible());
}

TEST(TitleWidget, ElidesTheTitleLeavingRoomForTheWheel)
{
    TitleWidget title(nullptr);
    // Shown, so that resizes are delivered at once.
    title.show();
    title.resize(300, 40);
    title.setTitleFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    const QString longTitle = QStringLiteral("A programme title far too long to be shown in one short bar");
    title.setTitle(longTitle);
    // The title is measured in bold although the font was set without it; a plain font would give
    // other widths than the title is elided by.
    const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
    // Makes sure that the title is too long for both widths tried below, so that each of them has
    // to elide it.
    ASSERT_GT(metrics.horizontalAdvance(longTitle), 290);
    EXPECT_TRUE(title.getShownTitle().endsWith(QChar(0x2026)));
    // Of the 300 pixels, 42 stay free for the wheel and the margins, which leaves 258 for the
    // text.
    EXPECT_LE(metrics.horizontalAdvance(title.getShownTitle()), 258);

    // At 301 only 10 pixels stay free, so the limit is 291. The text has to grow past 258, which
    // shows that the resize elides the full title anew and not the shortened one.
    title.resize(301, 40);
    EXPECT_GT(metrics.horizontalAdvance(title.getShownTitle()), 258);
    EXPECT_LE(metrics.horizontalAdvance(title.getShownTitle()), 291);

    title.showLoading(true);
    ASSERT_EQ(title.getWheel()->state(), QAbstractAnimation::Running);
    title.getWheel()->setCurrentTime(300);
    // Asking for the wheel while it turns must not restart it; the time of 300 would fall back to
    // 0.
    title.showLoading(true);
    EXPECT_EQ(title.getWheel()->currentTime(), 300);
    title.showLoading(false);
    EXPECT_EQ(title.getWheel()->state(), QAbstractAnimation::Stopped);
}

TEST(TitleGraphicsWidget, CentresTheTextRightOfTheMargin)
{
    QGraphicsScene scene;
    auto* title = new TitleGraphicsWidget(nullptr);
    scene.addItem(title);
    title->setText(QStringLiteral("Guide"));
    const QRectF bounds = title->getTextItem()->boundingRect();
    // The margin and the text.
    EXPECT_EQ(title->minimumSize(), QSizeF(10 + bounds.width(), bounds.height()));
    // Where the widget stands does not move the text within it.
    title->setGeometry(QRectF(20, 5, 200, 40));
    // Of the 200 pixels 10 are margin, so the text is centred in the remaining 190, at 10 + 95 =
    // 105, and at half the height, 20. Both coordinates are cut to whole pixels. The widget's own
    // position of (20, 5) does not enter.
    EXPECT_EQ(title->getTextItem()->pos(),
              QPointF(int(10 + 190 / 2.0 - bounds.width() / 2), int(20 - bounds.height() / 2)));
}

TEST(ClockWidget, ShowsTheTimeInTheLanguagesOwnForm)
{
    QGraphicsScene scene;
    auto* clock = new ClockWidget(nullptr);
    scene.addItem(clock);
    // Never started: the time of construction, and no timer running.
    EXPECT_FALSE(clock->getTextItem()->toPlainText().isEmpty());
    EXPECT_FALSE(clock->getTimer()->isActive());

    // The interface language's clock, as the dictionary makes it Qt's
    // default locale: twelve hours in English, twenty-four in Portuguese.
    const struct {
        const char* locale;
        QTime time;
        const char* shown;
    } cases[] = {{"en_US", QTime(15, 7), "3:07\u202fPM"}, {"en_US", QTime(0, 5), "12:05\u202fAM"},
                 {"pt_BR", QTime(15, 7), "15:07"},         {"pt_BR", QTime(0, 5), "00:05"}};
    clock->resize(200, 60);
    // A default-constructed QLocale is the present default, kept here to be put back after the
    // loop.
    const QLocale before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // The time source has to be in place before the slot runs, since the slot asks it for the
        // time to show. The lambda refers to an entry of the table, which lives until the end of
        // the test.
        clock->setTimeSource([&c] { return c.time; });
        // The slot is called by its name through Qt's meta-object. In the same thread that is a
        // direct call, so the text is already new when it is read.
        QMetaObject::invokeMethod(clock, "slot_updateClock");
        // Qt writes a narrow no-break space before AM and PM, or a blank.
        EXPECT_EQ(clock->getTextItem()->toPlainText().replace(QChar(0x202F), QLatin1Char(' ')),
                  QString::fromUtf8(c.shown).replace(QChar(0x202F), QLatin1Char(' ')));
    }
    QLocale::setDefault(before);
    const QRectF b = clock->getTextItem()->boundingRect();
    // The text stays centred in the 200 by 60 area after its content, and with it its width, has
    // changed.
    EXPECT_EQ(clock->getTextItem()->pos(), QPointF(int(100 - b.width() / 2), int(30 - b.height() / 2)));

    // It ticks once a minute, just after the minute turns.
    clock->setTimeSource([] { return QTime(9, 30, 15); });
    clock->start();
    EXPECT_TRUE(clock->getTimer()->isActive());
    // From 9:30:15 the next minute is 45 seconds away; 5 ms are added so that the tick falls after
    // the turn and not just before it.
    EXPECT_EQ(clock->getTimer()->interval(), 45005);
    clock->setTimeSource([] { return QTime(9, 31, 0, 5); });
    QMetaObject::invokeMethod(clock, "slot_updateClock");
    // Only the start is compared, because what follows the time depends on the locale just put
    // back.
    EXPECT_TRUE(clock->getTextItem()->toPlainText().startsWith("9:31")) << clock->getTextItem()->toPlainText().toStdString();
    // At 5 ms past the minute 59995 ms are left, and the added 5 make it 60000, so the ticks keep
    // their place behind the minute.
    EXPECT_EQ(clock->getTimer()->interval(), 60000);
    clock->stop();
    EXPECT_FALSE(clock->getTimer()->isActive());
}

// A view that paints only the defaults.
class PlainView : public View {
public:
    // The defaults are read from the theme at construction, so a test has to choose its theme
    // before it makes a view.
    PlainView() : View(QStringLiteral("PlainView"), nullptr) { initLayoutDefaults(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        // The background goes first, as the border line would be covered otherwise.
        paintLayoutDefaults(painter);
        paintDefaultBorderLine(painter);
    }
};

TEST(View, DefaultsWithoutAThemeFile)
{
    // An empty directory as theme leaves the view with its built-in values.
    TempDir dir;
    uitest::useThemeDir(QString::fromStdString(dir.path()) + "/");
    QGraphicsScene scene;
    auto* view = new PlainView();
    scene.addItem(view);
    view->resize(100, 50);
    EXPECT_EQ(view->getBackgroundColor(), QColor(0, 255, 0, 100));
    EXPECT_DOUBLE_EQ(view->getTopGradientHeight(), 26);
    EXPECT_EQ(view->getWindowName(), "PlainView");

    const QImage image = renderScene(scene, QRectF(0, 0, 100, 50));
    // Row 30 lies below the top band of 26, so the point shows the background alone. Its alpha of
    // 100 survives because the image it is drawn on is transparent.
    const QColor inside = image.pixelColor(50, 30);
    EXPECT_EQ(inside.green(), 255);
    EXPECT_EQ(inside.alpha(), 100);
    EXPECT_EQ(image.pixelColor(0, 20), QColor(136, 136, 136));

    view->setFocused(true);
    EXPECT_TRUE(view->isFocused());
    // Hiding takes the focus away, and showing does not give it back; the caller has to set it
    // again.
    view->hide();
    EXPECT_FALSE(view->isFocused());
    EXPECT_FALSE(view->isVisible());
    view->show();
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->isFocused());
    // The checks above do not end the test when they fail, so the default theme is always put back
    // here.
    uitest::restoreDefaultTheme();
}

// Every widget of the toolkit drawn from the default theme, kept as an image.
TEST(DefaultThemeRendering, EveryWidgetDrawsSomething)
{
    uitest::restoreDefaultTheme();
    // The capture starts after the theme is restored and lasts to the end, so it collects the
    // messages of every widget drawn below.
    QtLogCapture log;
    QGraphicsScene scene;
    // Adding an item gives it to the scene and removing it gives it back, so it is deleted here. A
    // pointer passed to this lambda must not be used afterwards.
    auto render = [&](QGraphicsItem* item, const QRectF& area, const char* name) {
        scene.addItem(item);
        const QImage image = renderScene(scene, area);
        uitest::keepImage(image, QLatin1String(name));
        EXPECT_FALSE(uitest::isBlank(image)) << name;
        scene.removeItem(item);
        delete item;
    };

    auto* view = new PlainView();
    view->resize(400, 200);
    view->setFocused(true);
    render(view, QRectF(0, 0, 400, 200), "view");

    auto* text = new TextArea(nullptr);
    text->resize(300, 10);
    text->setText(QStringLiteral("<b>Jornal Nacional</b><br>News and weather"));
    // The area was made only 10 high; its height is read after the text has set it.
    render(text, QRectF(0, 0, 300, text->size().height()), "textarea");

    auto* plain = new UITextArea(nullptr);
    plain->setDefaultTextColor(QColor(0xE6, 0xEA, 0xF2));
    plain->setText(QStringLiteral("Channel search complete"));
    plain->resize(300, 40);
    render(plain, QRectF(0, 0, 300, 40), "uitextarea");

    auto* separator = new Separator(true, QColor(0x2E, 0xA6, 0xD6), Qt::SolidLine, 2, nullptr);
    separator->resize(200, 10);
    render(separator, QRectF(0, 0, 200, 10), "separator");

    for (const char* which : {"default", "scanning", "blocked"}) {
        auto* backdrop = new BackGroundGraphicsWidget(nullptr);
        if (QLatin1String(which) == QLatin1String("default")) {
            backdrop->setDefaultBackground();
            backdrop->enableBusyWheel();
        } else if (QLatin1String(which) == QLatin1String("scanning")) {
            backdrop->setScanningBackground();
            backdrop->enableProgressWheel();
            // The value comes after enabling, which would reset it to 0.
            backdrop->setProgress(60);
        } else {
            backdrop->setBlockedBackground();
            backdrop->enableBlocked();
        }
        // The joined name is a temporary that lives until the call has returned, so the bare
        // pointer to its data stays valid inside.
        render(backdrop, QRectF(0, 0, 1280, 720), (QByteArray("backdrop_") + which).constData());
    }

    auto* progress = new ProgressWheel(QStringLiteral("icon_progresswheel"), 13, ESG_SVG_FILENAME, QSize(96, 96), nullptr);
    // A value of 75 gives 75 * 12 / 100 = 9, a partly filled wheel.
    progress->setProgress(75);
    render(progress, QRectF(0, 0, 96, 96), "progresswheel");

    auto* busy = new BusyWheel(QStringLiteral("icon_endless_progresswheel"), 13, ESG_SVG_FILENAME, QSize(96, 96), nullptr);
    busy->start();
    // The wheel is started first, because a stopped one shows frame 0. At 450 ms it stands on 1 +
    // 4 = 5.
    busy->getLogic()->setCurrentTime(450);
    render(busy, QRectF(0, 0, 96, 96), "busywheel");

    auto* graphicsTitle = new TitleGraphicsWidget(nullptr);
    graphicsTitle->setTextColor(QColor(0xE6, 0xEA, 0xF2));
    graphicsTitle->setText(QStringLiteral("Programme guide"));
    graphicsTitle->setGeometry(QRectF(0, 0, 300, 40));
    render(graphicsTitle, QRectF(0, 0, 300, 40), "titlegraphicswidget");

    auto* clock = new ClockWidget(nullptr);
    clock->setTextColor(QColor(0xE6, 0xEA, 0xF2));
    clock->resize(120, 40);
    // Updates the text without start(), so that no timer is left running.
    QMetaObject::invokeMethod(clock, "slot_updateClock");
    render(clock, QRectF(0, 0, 120, 40), "clock");

    TitleWidget title(nullptr);
    title.resize(300, 48);
    title.setTitleFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    title.setTitle(QStringLiteral("Recordings"));
    title.showLoading(true);
    // This one is a plain widget and not a scene item, so it is grabbed directly.
    const QImage titleImage = title.grab().toImage();
    uitest::keepImage(titleImage, "titlewidget");
    EXPECT_FALSE(uitest::isBlank(titleImage));

    // The default theme is complete: nothing above logged a missing file or element.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

// The background and top gradients as the theme's view.properties gives
// them: a linear gradient along the height, a radial one from the centre,
// the top band in its focused colours while the view has the focus. Data
// given before the type, or empty, leaves the gradient as it was; with no
// type the background colour fills the view again. The default theme turns
// the gradient on for every view: lighter at the top than at the bottom.
TEST(View, BackgroundAndTopGradientsFromTheTheme)
{
    TempDir dir;
    // Writes the theme's only file anew and selects the directory again, so that views made
    // afterwards get the new lines. A black background and no outline leave just the gradients in
    // the sampled pixels.
    auto useView = [&](const char* lines) {
        QFile file(QString::fromStdString(dir.path()) + QStringLiteral("/view.properties"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("string:background-color:000000FF\nint:paint-outline:0\n");
        file.write(lines);
        file.close();
        uitest::useThemeDir(QString::fromStdString(dir.path()) + "/");
    };
    // Allows 6 steps per channel for the rounding of blended colours; alpha is not compared.
    auto near = [](QColor colour, QColor expected) {
        return std::abs(colour.red() - expected.red()) <= 6 && std::abs(colour.green() - expected.green()) <= 6 &&
               std::abs(colour.blue() - expected.blue()) <= 6;
    };
    QGraphicsScene scene;
    // The view is taken out of the scene again, so the caller's unique_ptr stays its only owner
    // and the same view can be drawn several times.
    auto draw = [&](PlainView* view, const char* name) {
        scene.addItem(view);
        view->resize(200, 200);
        const QImage image = renderScene(scene, QRectF(0, 0, 200, 200));
        uitest::keepImage(image, QLatin1String(name));
        scene.removeItem(view);
        return image;
    };

    // The gradient data are pairs of a position and a colour with alpha. The dimensions are
    // fractions of the view's size: from (0, 0) to (0, 1), straight down the whole height.
    useView("int:background-gradient-type:1\n"
            "string:background-gradient-data:0.0,FF0000FF,1.0,0000FFFF\n"
            "string:background-gradient-dimension-data:0,0,0,1\n"
            "int:paint-background-gradient:1\n"
            "string:top-gradient-data:0.0,00FF00FF,1.0,00FF00FF\n"
            "string:top-focused-gradient-data:0.0,FFFF00FF,1.0,FFFF00FF\n"
            "int:top-gradient-height:20\n"
            "int:paint-top-gradient:1\n");
    {
        std::unique_ptr<PlainView> view(new PlainView());
        QImage image = draw(view.get(), "view-linear-gradient");
        // The gradient spans all 200 rows, with the top band painted over its first 20. Row 30 is
        // at about 0.15 of the way, so red is 0.85 * 255 = 217 and blue 38. Row 19 is the last one
        // of the band.
        const struct {
            int y;
            QColor colour;
        } rows[] = {
            {5, QColor(0, 255, 0)},     // the top band
            {19, QColor(0, 255, 0)},
            {30, QColor(217, 0, 38)},   // red at the top to blue at the bottom
            {100, QColor(128, 0, 128)},
            {170, QColor(38, 0, 217)},
            {199, QColor(1, 0, 254)},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.y);
            // Points at both sides and in the middle show that the colour does not change across
            // the view.
            for (int x : {1, 100, 198}) {
                const QColor found = image.pixelColor(x, row.y);
                EXPECT_TRUE(near(found, row.colour)) << x << ": " << found.name().toStdString();
            }
        }
        // The focus changes the band alone; row 30 keeps its colour.
        view->setFocused(true);
        image = draw(view.get(), "view-linear-gradient-focused");
        EXPECT_TRUE(near(image.pixelColor(100, 10), QColor(255, 255, 0))) << "the focused top band";
        EXPECT_TRUE(near(image.pixelColor(100, 30), QColor(217, 0, 38)));

        // Empty data keeps the gradient; data before its type gives none.
        view->setBackgroundGradientData(QString());
        view->setTopGradientData(QString());
        // Without the focus the band is drawn from the data that the empty text was set over, so
        // green shows that the old gradient was kept.
        view->setFocused(false);
        image = draw(view.get(), "view-linear-gradient-kept");
        EXPECT_TRUE(near(image.pixelColor(100, 30), QColor(217, 0, 38)));
        EXPECT_TRUE(near(image.pixelColor(100, 10), QColor(0, 255, 0)));
        // With type 0 the green data build no gradient, so the black background shows.
        view->setBackgroundGradientType(0);
        view->setBackgroundGradientData(QStringLiteral("0.0,00FF00FF,1.0,00FF00FF"));
        image = draw(view.get(), "view-no-gradient-type");
        EXPECT_EQ(image.pixelColor(100, 100), QColor(0, 0, 0)) << "the brush the painter holds: the background";
        // The type alone builds nothing from the green data either: the red and blue gradient from
        // the theme is drawn again.
        view->setBackgroundGradientType(1);
        image = draw(view.get(), "view-gradient-type-after-data");
        EXPECT_TRUE(near(image.pixelColor(100, 30), QColor(217, 0, 38))) << "the gradient made before stays";
    }

    // The dimensions are the centre and the radius as fractions, so on 200 pixels the centre is
    // (100, 100) and the radius 100. A point 50 pixels away is half way from white to black, 128.
    // The corner point is about 137 away, past the radius, where the last colour goes on.
    useView("int:background-gradient-type:2\n"
            "string:background-gradient-data:0.0,FFFFFFFF,1.0,000000FF\n"
            "string:background-gradient-dimension-data:0.5,0.5,0.5\n"
            "int:paint-background-gradient:1\n");
    {
        std::unique_ptr<PlainView> view(new PlainView());
        const QImage image = draw(view.get(), "view-radial-gradient");
        EXPECT_TRUE(near(image.pixelColor(100, 100), QColor(255, 255, 255))) << "white at the centre";
        EXPECT_TRUE(near(image.pixelColor(150, 100), QColor(128, 128, 128))) << "half the radius";
        EXPECT_TRUE(near(image.pixelColor(100, 150), QColor(128, 128, 128)));
        EXPECT_TRUE(near(image.pixelColor(3, 3), QColor(0, 0, 0))) << "black past the radius";
    }

    uitest::restoreDefaultTheme();
    {
        std::unique_ptr<PlainView> view(new PlainView());
        const QImage image = draw(view.get(), "view-default-theme");
        const QColor top = image.pixelColor(100, 40);
        const QColor bottom = image.pixelColor(100, 190);
        // The top has to be brighter by more than 15 over the three channels together, so that a
        // rounding difference does not pass for a gradient.
        EXPECT_GT(top.red() + top.green() + top.blue(), bottom.red() + bottom.green() + bottom.blue() + 15)
            << top.name().toStdString() << " over " << bottom.name().toStdString();
    }
}

} // namespace
