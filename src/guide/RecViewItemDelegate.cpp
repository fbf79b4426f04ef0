/*
 * Paints one cell of the recordings table in fixed steps: readCell() copies the item roles into a
 * Cell, geometryOf() turns the cell rectangle into a Geometry, and the paint helpers draw from
 * these two and the theme values held in members. initLayout() copies fonts, colours and sizes out
 * of the theme, so a changed theme shows only after it runs again. paint() hands a blocked cell to
 * paintParentalBlockedLayout() before it draws anything itself.
 */
#include "RecViewItemDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include "GuideTheme.h"
#include "ProgramItemRole.h"
#include "SvgTool.h"

using namespace ProgramItemRole;

namespace {

constexpr int logoSize = 32;
constexpr double logoColumnEnd = 55;
// Height shared by the title line and the description: with a 12 pixel title font the description
// gets 82.
constexpr double descriptionBase = 94;

} // namespace

// Values of one cell, read once so that the paint steps need no further access to the model. An
// empty id marks a cell without an entry: it gets no date line, and its horizontal lines depend on
// _drawLinesOfEmptyCells.
struct RecViewItemDelegate::Cell {
    QString id;
    QString title;
    QString description;
    QString startTime;
    QString endTime;
    QString date;
    unsigned int duration = 0;
    QPixmap logo;
    bool selected = false;
    bool focused = false;
    bool playingNow = false;
    bool firstVisibleColumn = false;
    bool lastVisibleColumn = false;
    bool scheduling = false;
    bool blocked = false;
    bool recordingNow = false;
};

struct RecViewItemDelegate::Geometry {
    QRectF background;
    double x0 = 0;
    double y0 = 0;
    int logoX = 0;
    int textX = 0;
    // Goes below zero in a very narrow cell, hence the std::max(0, ...) where text is elided.
    int textWidth = 0;
    // Baseline of the title, not its top.
    int y1 = 0;
    QRectF description;
    int yb = 0;
    int P = 0;
};

RecViewItemDelegate::RecViewItemDelegate(Properties* file)
    : PlaylistDelegate(nullptr)
    , _file(file)
{
    // Mode 1 makes paint() draw the full tile; in mode 0 it leaves out the description and the
    // date line.
    setViewMode(PlaylistViewMode(1));
    initLayout();
}

RecViewItemDelegate::~RecViewItemDelegate() = default;

void RecViewItemDelegate::initLayout()
{
    const Properties* p = _file;
    _iconSheet = guideIconSheet();
    _leftMargin = guideWidth(p, "area-left-margin-width", 5);
    _rightMargin = guideWidth(p, "area-right-margin-width", 5);
    _bottomMargin = guideHeight(p, "area-bottom-margin-height", 2);
    _spacing = guideHeight(p, "area-cell-spacing", 2);
    _indicatorHeight = guideWidth(p, "indicator-cell-height", 8);
    _hiliteColor = guideRgbaColor(p, "hilite-color", "FFFFFFFF");
    _selectedColor = guideColor(p, "selected-color", "FFFFFFFF");
    _verticalLineColor = guideColor(p, "vertical-line-color", "808080ff");
    _horizontalLineColor = guideColor(p, "horizontal-line-color", "939393ff");
    // Half of the theme's value, cut to a whole number: 2 gives 1, and 1 gives 0, which QPen draws
    // as a cosmetic line one pixel wide.
    _horizontalLineWidth = int(guideHeight(p, "horizontal-line-width", 2) / 2);
    _verticalLineWidth = int(guideHeight(p, "vertical-line-width", 2) / 2);
    _titleFont = guideFont(p, "title-text-font", "Arial, 6, 1, 0;");
    _titleColor = guideColor(p, "title-text-font-color", "FF0000");
    _timeFont = guideFont(p, "time-text-font", "Arial, 6, 1, 0;");
    _timeColor = guideColor(p, "time-text-font-color", "FF0000");
    _descriptionFont = guideFont(p, "description-text-font", "Arial, 6, 1, 0;");
    _descriptionColor = guideColor(p, "description-text-font-color", "FF0000");
    _dateFont = guideFont(p, "date-text-font", "Arial, 6, 1, 0;");
    _dateColor = guideColor(p, "date-text-font-color", "FF0000");
    _drawLinesOfEmptyCells = guideInt(p, "draw-horizontal-line-to-empty-cell", 1) != 0;
}

// A role the model does not supply gives an invalid QVariant, which converts to an empty string, 0
// or a null pixmap, so the cell paints without that part. Flags are read as integers: a nonzero
// value counts as set.
RecViewItemDelegate::Cell RecViewItemDelegate::readCell(const QModelIndex& index) const
{
    Cell cell;
    cell.id = index.data(ITEM_ROLE_ID).toString();
    cell.title = index.data(ITEM_ROLE_TITLE).toString();
    cell.description = index.data(ITEM_ROLE_DESCRIPTION).toString();
    cell.startTime = index.data(ITEM_ROLE_START_TIME_TEXT).toString();
    cell.endTime = index.data(ITEM_ROLE_END_TIME_TEXT).toString();
    cell.date = index.data(ITEM_ROLE_DATE_TEXT).toString();
    cell.duration = index.data(ITEM_ROLE_DURATION).toUInt();
    cell.logo = index.data(ITEM_ROLE_LOGO).value<QPixmap>();
    cell.selected = index.data(ITEM_ROLE_SELECTED).toInt() != 0;
    cell.focused = index.data(ITEM_ROLE_FOCUSED).toInt() != 0;
    cell.playingNow = index.data(ITEM_ROLE_PLAYING_NOW).toInt() != 0;
    cell.firstVisibleColumn = index.data(ITEM_ROLE_FIRST_VISIBLE_COLUMN).toInt() != 0;
    cell.lastVisibleColumn = index.data(ITEM_ROLE_LAST_VISIBLE_COLUMN).toInt() != 0;
    cell.scheduling = index.data(ITEM_ROLE_SCHEDULING).toInt() != 0;
    cell.blocked = index.data(ITEM_ROLE_PARENTAL_BLOCKED).toInt() != 0;
    cell.recordingNow = index.data(ITEM_ROLE_RECORDING_NOW).toInt() != 0;
    return cell;
}

// Example for a cell of 200 by 120 at the origin (R = 199, B = 119), a 12 pixel title font,
// spacing 2 and right margin 5: x0 = 7, y0 = 8, the logo column runs from 2 to 62, logoX = 16,
// textX = 64, textWidth = 188 - 64 = 124, y1 = 20, the description is 82 high from y = 22, and yb
// = 114.
RecViewItemDelegate::Geometry RecViewItemDelegate::geometryOf(const QRect& rect) const
{
    const int L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();
    Geometry g;
    // pixelSize() is -1 for a font set in points; the measured height is used then.
    g.P = _titleFont.pixelSize() > 0 ? _titleFont.pixelSize() : QFontMetrics(_titleFont).height();
    g.background = QRectF(L + 2, T + 2, R - L - 3, B - T - 3);
    g.y0 = T + 8;
    g.x0 = L + 7;
    const int columnStart = int(L + 2);
    const int columnWidth = int(g.x0 + logoColumnEnd) - columnStart;
    g.logoX = columnStart + (columnWidth - logoSize) / 2;
    g.textX = int(columnStart + columnWidth + _spacing);
    g.textWidth = int(R - 6 - _rightMargin) - g.textX;
    g.y1 = int(g.y0 + g.P);
    g.description = QRectF(g.textX, g.y1 + _spacing, g.textWidth, descriptionBase - g.P);
    // The font height cancels out: y1 adds P and the description gives it back, so the title font
    // does not move the date row.
    g.yb = int(g.y1 + _spacing + (descriptionBase - g.P) + _textGap);
    return g;
}

void RecViewItemDelegate::paintFills(QPainter* painter, const Geometry& g, const Cell& cell) const
{
    painter->setPen(Qt::NoPen);
    if (cell.focused)
        painter->fillRect(g.background, _hiliteColor);
    // Drawn second, so an opaque selection colour hides the focus colour in a cell that has both.
    if (cell.selected)
        painter->fillRect(g.background, _selectedColor);
}

void RecViewItemDelegate::paintLogo(QPainter* painter, const Geometry& g, const Cell& cell) const
{
    if (cell.logo.width() >= 1 && cell.logo.height() >= 1)
        painter->drawPixmap(QPointF(g.logoX, g.y0), cell.logo);
}

// Date "3 May", start "20:15" and end "21:00" give "3 May 20:15 - 21:00" for a scheduling; a
// recording gets "3 May 20:15", the dot and the duration text. A scheduling without an end time
// takes the second form too.
QString RecViewItemDelegate::whenLine(const Cell& cell) const
{
    // A tile is narrow: a recording says when it began and how long it is,
    // a scheduling when it begins and ends.
    QString when = cell.date;
    if (!cell.startTime.isEmpty())
        when += QLatin1Char(' ') + cell.startTime;
    if (cell.scheduling && !cell.endTime.isEmpty())
        return when + QStringLiteral(" - ") + cell.endTime;
    const QString duration = formatDurationText(cell.duration);
    return when.isEmpty() ? duration : when + QStringLiteral(" \u00b7 ") + duration;
}

void RecViewItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Cell cell = readCell(index);
    // Comes before save(), because the blocked layout does its own save and restore.
    if (cell.blocked) {
        paintParentalBlockedLayout(painter, option, index);
        return;
    }
    const QRect& rect = option.rect;
    const Geometry g = geometryOf(rect);
    const bool wide = getViewMode() != 0;
    painter->save();
    paintFills(painter, g, cell);
    if (cell.recordingNow) {
        const QRectF band(rect.left() + 2, rect.top() + 2, rect.right() - rect.left() - 3, _indicatorHeight);
        painter->setPen(_selectedColor);
        painter->setBrush(_selectedColor);
        painter->drawRect(band);
        const QPixmap icon = SvgTool::getInstance()->loadIconFromSvg(_iconSheet, QStringLiteral("icon_record"));
        // Centred in the logo column; the logo is painted afterwards and covers the icon where
        // they overlap.
        if (!icon.isNull())
            painter->drawPixmap(int((logoColumnEnd - icon.width()) / 2 + g.x0),
                                int((rect.bottom() - 3 - g.y0 - icon.height()) / 2 + g.y0), icon);
    }
    paintLogo(painter, g, cell);

    painter->setFont(_titleFont);
    painter->setPen(cell.playingNow ? _hiliteColor : _titleColor);
    const QFontMetrics titleMetrics(_titleFont);
    QRectF descriptionArea = g.description;
    if (wide && titleMetrics.horizontalAdvance(cell.title) > g.textWidth) {
        // A second line for a long title where the tile has room; the
        // description gives it up.
        // The painter shortens the line after the last that fits the area:
        // an area of one line gives a line and a shortened second.
        paintTextArea(painter, QRectF(g.textX, g.y1 - titleMetrics.ascent() - titleMetrics.leading(), g.textWidth,
                                      titleMetrics.lineSpacing() + 1),
                      cell.title, _titleFont);
        // Only the top edge moves down; the bottom stays, so the date row keeps its place.
        descriptionArea.adjust(0, titleMetrics.lineSpacing(), 0, 0);
    } else {
        painter->drawText(QPointF(g.textX, g.y1),
                          titleMetrics.elidedText(cell.title, Qt::ElideRight, std::max(0, g.textWidth)));
    }
    if (wide) {
        painter->setPen(_descriptionColor);
        paintTextArea(painter, descriptionArea, cell.description, _descriptionFont);
    }
    if (wide && !cell.id.isEmpty()) {
        // Day, times and length on one line under the text, readable.
        painter->setFont(_dateFont);
        painter->setPen(_dateColor);
        painter->drawText(QRectF(g.textX, g.yb, g.textWidth, g.P), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(_dateFont).elidedText(whenLine(cell), Qt::ElideRight, std::max(0, g.textWidth)));
    }
    paintGridLines(painter, rect, cell);
    painter->restore();
}

// Follows the same steps as paint(), but draws neither the recording band nor its icon. The date
// line remains, so a blocked entry still shows when it runs.
void RecViewItemDelegate::paintParentalBlockedLayout(QPainter* painter, const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const
{
    const Cell cell = readCell(index);
    const QRect& rect = option.rect;
    const Geometry g = geometryOf(rect);
    const bool wide = getViewMode() != 0;
    painter->save();
    paintFills(painter, g, cell);
    paintLogo(painter, g, cell);

    painter->setFont(_titleFont);
    painter->setPen(QColor(100, 100, 100));
    painter->drawText(QPointF(g.textX, g.y1), QFontMetrics(_titleFont).elidedText(
                                                  tr("parentalcontrol.info.title"), Qt::ElideRight,
                                                  std::max(0, g.textWidth)));
    if (wide) {
        const QPixmap lock = SvgTool::getInstance()->loadIconFromSvg(_iconSheet, QStringLiteral("icon_lock"));
        if (!lock.isNull()) {
            // Centres the lock in the space under the title. In the example of geometryOf(), with
            // margins of 5 and 2 and a 24 pixel icon: x = 2 + (188 - 2 - 24) / 2 = 83 and y = 22 +
            // (114 - 22 - 24) / 2 = 56.
            const int bx0 = int(g.x0 - _leftMargin);
            const int bx1 = int(rect.right() - 6 - _rightMargin);
            const int by0 = int(g.y1 + 2);
            const int by1 = int(rect.bottom() - 3 - _bottomMargin);
            painter->drawPixmap(bx0 + int((bx1 - bx0 - lock.width()) / 2.0),
                                by0 + int((by1 - by0 - lock.height()) / 2.0), lock);
        }
    }
    if (wide && !cell.id.isEmpty()) {
        painter->setFont(_dateFont);
        painter->setPen(_dateColor);
        painter->drawText(QRectF(g.textX, g.yb, g.textWidth, g.P), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(_dateFont).elidedText(whenLine(cell), Qt::ElideRight, std::max(0, g.textWidth)));
    }
    paintGridLines(painter, rect, cell);
    painter->restore();
}

void RecViewItemDelegate::paintGridLines(QPainter* painter, const QRect& rect, const Cell& cell) const
{
    const int L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(_verticalLineColor), _verticalLineWidth, Qt::SolidLine));
    // The outer edges of the first and last visible columns get no line. A width of 1 makes the
    // offset 0, so the line lies on x = L.
    if (!cell.firstVisibleColumn)
        painter->drawLine(L + _verticalLineWidth - 1, T, L + _verticalLineWidth - 1, B);
    if (!cell.lastVisibleColumn)
        painter->drawLine(R, T, R, B);
    if (!cell.id.isEmpty() || _drawLinesOfEmptyCells) {
        painter->setPen(QPen(QBrush(_horizontalLineColor), _horizontalLineWidth, Qt::SolidLine));
        painter->drawLine(L, T + _horizontalLineWidth - 1, R, T + _horizontalLineWidth - 1);
        painter->drawLine(L, B, R, B);
    }
}
