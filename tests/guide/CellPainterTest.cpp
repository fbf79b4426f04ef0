// The guide's cell painter and service header, drawn onto images: fills,
// icons, titles, slot marks and grid lines by the values a cell carries.
#include "GuideTestSupport.h"

#include "Action.h"
#include "ESGProgramItemDelegate.h"
#include "ESGServiceHeaderSection.h"
#include "GuideTheme.h"
#include "ProgramItemRole.h"
#include "Properties.h"
#include "SvgTool.h"
#include "TempDir.h"

#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTableWidget>

#include <map>

namespace {

using namespace ProgramItemRole;

// Paints one guide cell or one header section onto a small transparent image and checks the result
// by pixel. The cell tests hand role values to `paint`, which writes them into a one-cell table
// and runs the delegate on it; the header test draws through a section painter fed by the shared
// guide model. Flat fills are compared exactly at one point, while text is judged by counting
// pixels near a colour, since its edges are blended. Cells start clean at each call, but the
// header's selection, current service and focus stay in the model, so the order of those steps
// matters.
const QSize cellSize(240, 112);

// The header with its section painter open to the test.
class HeaderProbe : public ESGServiceHeaderSection {
public:
    using ESGServiceHeaderSection::ESGServiceHeaderSection;
    using ESGServiceHeaderSection::paintSection;
};

class CellPainterTest : public guidetest::GuideTest {
protected:
    void SetUp() override
    {
        GuideTest::SetUp();
        // The counts come before the item, because a cell outside them does not exist. The table
        // then owns the item, and `paint` uses `item(0, 0)` without a null check.
        table.setColumnCount(1);
        table.setRowCount(1);
        table.setItem(0, 0, new QTableWidgetItem());
    }

    // The cell drawn alone onto a transparent image.
    QImage paint(const std::map<int, QVariant>& values, int viewMode = 1, Properties* theme = nullptr)
    {
        // A fresh delegate for each call keeps view mode and theme from carrying over. Without a
        // theme argument it gets the one the tests read their expected colours from.
        ESGProgramItemDelegate painter(&table, theme ? theme : guideTheme(ESG_PROPERTIES_FILENAME));
        painter.setViewMode(PlaylistDelegate::PlaylistViewMode(viewMode));
        QTableWidgetItem* item = table.item(0, 0);
        // An invalid QVariant clears what the previous call left. The loop relies on the role
        // numbers being consecutive; a role outside this range would leak into the next picture.
        for (int role = ITEM_ROLE_ID; role <= ITEM_ROLE_ALL_DOWNLOADED; ++role)
            item->setData(role, QVariant());
        for (const auto& [role, value] : values)
            item->setData(role, value);
        // A new QImage holds uninitialised memory, so the transparent fill is what lets a test
        // read pixel value 0 as "nothing drawn here".
        QImage image(cellSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // The option carries only a rectangle and the default state, so focus and selection can
        // reach the painter through the roles alone.
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), cellSize);
        painter.paint(&p, option, table.model()->index(0, 0));
        // Painting has to be finished before the image is handed out.
        p.end();
        return image;
    }
    // `fromRgba` keeps the alpha, which the QColor constructor taking a QRgb would drop; `count`
    // depends on it.
    static QColor at(const QImage& image, int x, int y) { return QColor::fromRgba(image.pixel(x, y)); }
    // Pixels of a region close to the colour.
    static int count(const QImage& image, const QRect& area, const QColor& colour)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = at(image, x, y);
                // Faint edge pixels are left out by the alpha limit, and each channel may differ
                // by at most 23: for white, 232 still counts and 231 does not. The area must lie
                // inside the image.
                if (c.alpha() > 200 && std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                    std::abs(c.blue() - colour.blue()) < 24)
                    ++n;
            }
        return n;
    }
    // Passes a colour through the same premultiplied format as the painted cells, so that rounding
    // is equal and pixels can be compared exactly. Alpha is kept: Qt::transparent gives 0.
    static QImage opaque(const QColor& colour)
    {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    }

    QTableWidget table;
};

// The upper state must hide the lower one completely: a focused and selected cell has to equal the
// selected colour alone, with no trace of the focus colour.
TEST_F(CellPainterTest, FillsStackFocusSelectionAndMatch)
{
    Properties* theme = guideTheme(ESG_PROPERTIES_FILENAME);
    const QColor hilite = guideRgbaColor(theme, "hilite-color", "FFFFFFFF");
    const QColor selected = guideRgbaColor(theme, "selected-color", "4c8aa5ff");
    const QColor preselected = guideColor(theme, "preselected-color", "808080ff");
    struct Case {
        const char* name;
        std::map<int, QVariant> values;
        QColor fill;
    };
    const Case cases[] = {
        {"nothing", {{ITEM_ROLE_ID, 7}}, Qt::transparent},
        {"focused", {{ITEM_ROLE_ID, 7}, {ITEM_ROLE_FOCUSED, true}}, hilite},
        {"focused and selected", {{ITEM_ROLE_ID, 7}, {ITEM_ROLE_FOCUSED, true}, {ITEM_ROLE_SELECTED, true}}, selected},
        {"selected and the find match",
         {{ITEM_ROLE_ID, 7}, {ITEM_ROLE_SELECTED, true}, {ITEM_ROLE_FIND_MATCH, 1}},
         preselected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = paint(c.values);
        // The point (200, 90) is clear of the time column, the strip at the top and the grid lines
        // at the edges, so only the fill can colour it.
        EXPECT_EQ(image.pixel(200, 90), opaque(c.fill).pixel(0, 0));
    }
}

TEST_F(CellPainterTest, IndicationIconAndDescriptionFollowTheViewMode)
{
    const QString sheet = guideIconSheet();
    const QPixmap remind = SvgTool::getInstance()->loadIconFromSvg(sheet, QStringLiteral("icon_remind"));
    // A null pixmap has no size, and the search for it below would mean nothing.
    ASSERT_FALSE(remind.isNull());
    // Recorded and reminded: the higher bit wins. The icon sits centred in
    // the time column below the start time.
    const std::map<int, QVariant> cell{{ITEM_ROLE_ID, 3}, {ITEM_ROLE_INDICATION, 0x0C},
                                       {ITEM_ROLE_DESCRIPTION, QStringLiteral("Uma longa descrição.")}};
    // Image equality also compares size and format, so the icon is drawn onto transparency in the
    // format of the cell. This works because the cell has no fill behind the icon.
    QImage expected(remind.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter(&expected).drawPixmap(0, 0, remind);
    const QImage description = paint(cell, 1);
    // The column is as wide as the language's clock needs.
    QRect iconArea;
    // Tries each x from 0 to 69 at the fixed height 40 and stops at the first exact match, which
    // makes the rectangle non-null.
    for (int x = 0; x < 70 && iconArea.isNull(); ++x) {
        if (description.copy(QRect(x, 40, remind.width(), remind.height())) == expected)
            iconArea = QRect(x, 40, remind.width(), remind.height());
    }
    // Must stop the test: `copy` with a null rectangle returns the whole image, and the blank
    // checks below would then look at the entire cell.
    ASSERT_FALSE(iconArea.isNull()) << "the icon in the time column";
    EXPECT_GT(count(description, QRect(70, 30, 150, 60), QColor(Qt::white)), 0) << "the description";
    uitest::keepImage(description, QStringLiteral("guide-cell-indication"));

    const QImage list = paint(cell, 0);
    EXPECT_TRUE(uitest::isBlank(list.copy(iconArea)));
    EXPECT_EQ(count(list, QRect(70, 30, 150, 60), QColor(Qt::white)), 0);
    EXPECT_NE(list.pixel(100, 5), 0u) << "the indicator strip stays";

    // In two's complement -4 has both bits of 0x0C set, so a plain bit test would draw an icon and
    // the strip. A negative value must count as no indication.
    const QImage negative = paint({{ITEM_ROLE_ID, 3}, {ITEM_ROLE_INDICATION, -4}}, 1);
    EXPECT_EQ(negative.pixel(100, 5), 0u);
    EXPECT_TRUE(uitest::isBlank(negative.copy(iconArea)));
}

TEST_F(CellPainterTest, TitleColourAndFindHighlight)
{
    Properties* theme = guideTheme(ESG_PROPERTIES_FILENAME);
    const QColor selected = guideRgbaColor(theme, "selected-color", "4c8aa5ff");
    const QColor name = guideColor(theme, "program-name-font-color", "FFFFFF");
    const QRect titleArea(70, 2, 160, 20);
    const QImage onAir = paint({{ITEM_ROLE_ID, 1}, {ITEM_ROLE_TITLE, QStringLiteral("Jornal")}, {ITEM_ROLE_PLAYING_NOW, true}});
    // Letters are mostly blended edges, so a low threshold of matching pixels is enough to tell
    // which colour the title has.
    EXPECT_GT(count(onAir, titleArea, selected), 10);
    const QImage onAirSelected = paint({{ITEM_ROLE_ID, 1},
                                        {ITEM_ROLE_TITLE, QStringLiteral("Jornal")},
                                        {ITEM_ROLE_PLAYING_NOW, true},
                                        {ITEM_ROLE_SELECTED, true}});
    // Selection overrides the on-air colour: the title goes back to the ordinary programme name
    // colour.
    EXPECT_GT(count(onAirSelected, titleArea, name), 10);

    // Any case matches; a match cut off by the elision marks the ellipsis.
    const QImage found = paint({{ITEM_ROLE_ID, 1}, {ITEM_ROLE_TITLE, QStringLiteral("Jornal da Noite")},
                                {ITEM_ROLE_FIND_TEXT, QStringLiteral("NOITE")}});
    EXPECT_GT(count(found, titleArea, Qt::yellow), 20);
    const QImage cutOff = paint({{ITEM_ROLE_ID, 1},
                                 {ITEM_ROLE_TITLE, QStringLiteral("Um título muito comprido que não cabe na célula: fim")},
                                 {ITEM_ROLE_FIND_TEXT, QStringLiteral("fim")}});
    // The title takes a second line before it is shortened.
    const int marked = count(cutOff, QRect(70, 2, 160, 40), Qt::yellow);
    // The searched word stands only at the end of the title, in the part cut off, so the yellow
    // can come from the marked ellipsis alone.
    EXPECT_GT(marked, 5);
    // The first line covers y 2 to 21 and the second starts at 22; the area is the last 40 pixels
    // of that second line.
    EXPECT_GT(count(cutOff, QRect(200, 22, 40, 20), Qt::yellow), 0) << "at the right end of the second line";
    uitest::keepImage(cutOff, QStringLiteral("guide-cell-find-elided"));
}

TEST_F(CellPainterTest, SlotMarksAndGridLines)
{
    // Horizontal lines of empty cells follow the theme's switch.
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("esg.properties"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("int:program-item-draw-horizontal-line-to-empty-cell:0\n");
    // QFile buffers its writes, so the line must be flushed by closing before the path goes to
    // `Properties`.
    file.close();
    Properties withoutEmptyLines(path);
    // The last pixel row, 111 for a height of 112, where the horizontal line is drawn.
    const int B = cellSize.height() - 1;
    // A cell without any role, not even an id, is what counts as empty here.
    EXPECT_NE(paint({}).pixel(120, B), 0u);
    EXPECT_EQ(paint({}, 1, &withoutEmptyLines).pixel(120, B), 0u);
    EXPECT_NE(paint({}, 1, &withoutEmptyLines).pixel(cellSize.width() - 1, 50), 0u) << "vertical lines stay";

    // First visible column: no left line; last: no right line, but arrows.
    const QImage first = paint({{ITEM_ROLE_ID, 1}, {ITEM_ROLE_FIRST_VISIBLE_COLUMN, true}});
    EXPECT_EQ(first.pixel(0, 50), 0u);
    const QImage last = paint({{ITEM_ROLE_ID, 1},
                               {ITEM_ROLE_LAST_VISIBLE_COLUMN, true},
                               {ITEM_ROLE_PRIME_TOP, true},
                               {ITEM_ROLE_PRIME_BOTTOM, true}});
    EXPECT_EQ(last.pixel(cellSize.width() - 1, 50), 0u);
    // One pixel inside the right edge, x 238, since the edge column itself must stay clear in the
    // last column.
    EXPECT_EQ(at(last, cellSize.width() - 2, 2), QColor(Qt::white)) << "the top arrow";
    EXPECT_EQ(at(last, cellSize.width() - 2, B - 1), QColor(Qt::white)) << "the bottom arrow";

    // The bubble names the slot at the bottom of the first visible column.
    const QImage bubble = paint({{ITEM_ROLE_ID, 1},
                                 {ITEM_ROLE_FIRST_VISIBLE_COLUMN, true},
                                 {ITEM_ROLE_PRIME_BOTTOM, true},
                                 {ITEM_ROLE_PRIME_TEXT, QStringLiteral("21:00")}});
    // The area ends above the bottom line and has 1280 pixels. More than 200 white ones need a
    // filled shape; a vertical line would add only 20.
    EXPECT_GT(count(bubble, QRect(0, B - 20, 64, 20), QColor(Qt::white)), 200);
    uitest::keepImage(bubble, QStringLiteral("guide-cell-bubble"));
}

TEST_F(CellPainterTest, BlockedProgrammesShowTheNoticeOnly)
{
    const std::map<int, QVariant> blocked{{ITEM_ROLE_ID, 1},
                                          {ITEM_ROLE_TITLE, QStringLiteral("Secret title")},
                                          {ITEM_ROLE_DESCRIPTION, QStringLiteral("Secret description")},
                                          {ITEM_ROLE_PARENTAL_BLOCKED, true},
                                          {ITEM_ROLE_PARENTAL_RATING, 16},
                                          {ITEM_ROLE_START_TIME_TEXT, QStringLiteral("22:00")}};
    const QImage image = paint(blocked);
    uitest::keepImage(image, QStringLiteral("guide-cell-blocked"));
    std::map<int, QVariant> open = blocked;
    open[ITEM_ROLE_PARENTAL_BLOCKED] = false;
    // Shows that the blocked flag changes the picture at all; otherwise the equality below would
    // prove little.
    EXPECT_NE(image, paint(open));
    // The title and description never appear: the same picture whatever they say.
    std::map<int, QVariant> other = blocked;
    other[ITEM_ROLE_TITLE] = QStringLiteral("Another");
    other[ITEM_ROLE_DESCRIPTION] = QString();
    EXPECT_EQ(image, paint(other));
    const QPixmap lock = SvgTool::getInstance()->loadIconFromSvg(guideIconSheet(), QStringLiteral("icon_lock"));
    EXPECT_FALSE(lock.isNull());
}

TEST_F(CellPainterTest, ServiceHeaderStatesAndKeys)
{
    fillHourly(3, 6, 9);
    HeaderProbe header(&guide.model, guideTheme(ESG_PROPERTIES_FILENAME));
    Properties* theme = guideTheme(ESG_PROPERTIES_FILENAME);
    const QColor selected = guideColor(theme, "selected-color", "FFFFFFFF");
    const QColor recorded = guideRgbaColor(theme, "recorded-color", "FFFFFFFF");
    // Each call draws onto a new image from the model's present state. The tests probe (250, 5),
    // near the top right corner, for the fill.
    auto section = [&](int column) {
        QImage image(256, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        header.paintSection(&painter, QRect(0, 0, 256, 64), column);
        return image;
    };
    FFService* first = guide.model.getService(0);
    // Without a current service a selected one gets no fill.
    guide.model.setSelected(first, true);
    EXPECT_EQ(section(0).pixel(250, 5), 0u);
    // With one, the current service (the channel watched) is marked while
    // none is selected, dimmer than a selection: the focused cell stays the
    // one bright highlight.
    guide.model.clearSelected();
    guide.model.setCurrentService(guide.services[1].get());
    const QColor watched = guideRgbaColor(theme, "watched-color", "2EA6D640");
    // The expected pixel is blended by a painter, as the header's own is, because the colour is
    // translucent. The inner block ends that painter before the pixel is read.
    QImage mark(1, 1, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    {
        QPainter painter(&mark);
        painter.fillRect(0, 0, 1, 1, watched);
    }
    EXPECT_EQ(section(1).pixel(250, 5), mark.pixel(0, 0));
    EXPECT_LT(watched.alphaF(), 0.5);
    guide.model.setSelected(first, true);
    // Service 1 is still the current one, but a selection anywhere takes its mark away.
    EXPECT_EQ(section(1).pixel(250, 5), 0u);
    EXPECT_EQ(section(0).pixel(250, 5), opaque(selected).pixel(0, 0));
    // The current service stays set, on column 1, so column 2 below shows nothing but its own
    // focus and recording.
    guide.model.clearSelected();
    // Recorded over focused.
    guide.model.getService(2)->setFocused(true);
    guide.model.getService(2)->setRecorded(guide.model.getService(2), true);
    const QImage both = section(2);
    QImage stacked(1, 1, QImage::Format_ARGB32_Premultiplied);
    stacked.fill(Qt::transparent);
    {
        QPainter painter(&stacked);
        // The order counts: a translucent recorded colour lets the focus colour show through, and
        // swapping the two fills could give another pixel.
        painter.fillRect(0, 0, 1, 1, guideRgbaColor(theme, "hilite-color", "FFFFFFFF"));
        painter.fillRect(0, 0, 1, 1, recorded);
    }
    EXPECT_EQ(both.pixel(250, 5), stacked.pixel(0, 0));
    uitest::keepImage(both, QStringLiteral("guide-header-focused-recorded"));
    EXPECT_EQ(section(5).pixel(250, 5), 0u) << "no service, nothing drawn";

    // Keys move the focus within the services; ENTER chooses.
    guide.model.getService(2)->setFocused(false);
    QSignalSpy clicked(&header, &QHeaderView::sectionClicked);
    // Returns the code left in the action after handling: NO_ACTION means the header consumed the
    // key, any other code is left to the caller.
    auto send = [&](Action::Actions code) {
        Action action(nullptr, code);
        header.handleAction(&action);
        return action.getAction();
    };
    EXPECT_EQ(send(Action::LEFT), Action::NO_ACTION);
    EXPECT_EQ(header.getFocusedColumn(), 0);
    EXPECT_TRUE(first->isFocused());
    // Three steps from column 0 would reach 3, but the focus stops at 2, the last service, and
    // does not wrap.
    send(Action::RIGHT);
    send(Action::RIGHT);
    send(Action::RIGHT);
    EXPECT_EQ(header.getFocusedColumn(), 2);
    EXPECT_FALSE(first->isFocused());
    EXPECT_TRUE(guide.model.getService(2)->isFocused());
    EXPECT_EQ(send(Action::UP), Action::NO_ACTION);
    // BACK comes back unchanged, so whoever owns the header can still act on it, while UP is
    // swallowed.
    EXPECT_EQ(send(Action::BACK), Action::BACK);
    send(Action::ENTER);
    // Must stop the test when nothing was emitted, because `first()` needs a non-empty list.
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().at(0).toInt(), 2);
}

} // namespace
