/*
 * Draws a guide cell in layers: state fills, indication strip and icon, texts, then slot marks and
 * grid lines, so that the lines stay on top. paint() copies the index's role values into a Cell
 * and hands a blocked one to paintParentalBlockedLayout(), which has its own geometry but shares
 * the fill, strip, mark and line helpers. Fonts, colours and sizes are members filled by
 * initLayout(); painting only reads them. Find text is marked by paintTitle() in a one-line title
 * and by paintTextArea() in wrapped text. Both layouts save the painter first and restore it last,
 * because the helpers leave its pen and brush changed.
 */
#include "ESGProgramItemDelegate.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "GuideTheme.h"
#include "ProgramItemRole.h"
#include "SvgTool.h"
#include "TimeTexts.h"

using namespace ProgramItemRole;

namespace {

// Narrowest room for the start time; wider when the language's clock is.
constexpr double kTimeColumnMinimum = 55;

// Each occurrence of the find text, any case, one character after the last
// one's start, so that overlapping occurrences count.
QList<int> occurrences(const QString& text, const QString& findText)
{
    QList<int> positions;
    // An empty find text would match at each position and yield marks of no length, so it counts
    // as no match.
    if (findText.isEmpty())
        return positions;
    // For "aa" in "aaa" the positions are 0 and 1, since the second search starts at 1 and not at
    // 2.
    for (int at = text.indexOf(findText, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(findText, at + 1, Qt::CaseInsensitive))
        positions.append(at);
    return positions;
}

// The start counts characters of the layout the mark is drawn with. The last line of
// paintTextArea() is a layout of its own, so its marks count from 0 again.
QTextLayout::FormatRange findRange(int start, int length, const QFont& font)
{
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = length;
    range.format.setForeground(QBrush(Qt::black));
    range.format.setBackground(QBrush(Qt::yellow));
    range.format.setFont(font);
    return range;
}

} // namespace

// A snapshot of one index's role values, so that the painting helpers need neither the model nor
// the index.
struct ESGProgramItemDelegate::Cell {
    QString id;
    QString title;
    QString description;
    QString startTime;
    QString date;
    QString primeText;
    QString findText;
    int indication = 0;
    int parentalRating = 0;
    bool selected = false;
    bool focused = false;
    bool playingNow = false;
    bool primeTop = false;
    bool primeBottom = false;
    bool firstVisibleColumn = false;
    bool lastVisibleColumn = false;
    bool findMatch = false;
    bool blocked = false;
    // A cell without an id holds no programme; paintGridLines() may then leave out its solid
    // horizontal lines.
    bool empty() const { return id.isEmpty(); }
};

ESGProgramItemDelegate::ESGProgramItemDelegate(QObject* parent, Properties* properties)
    : PlaylistDelegate(nullptr)
    , _parentObject(parent)
    , _properties(properties)
    , _iconSheet(guideIconSheet())
{
    // The base was built without a parent, so this call is what ties the delegate's lifetime to
    // `parent`.
    setParent(parent);
    // paint() takes any mode but 0 as the description look, so that look holds until the view mode
    // is set again.
    setViewMode(PlaylistViewMode(1));
    initLayout();
}

// A later call replaces the settings but asks for no repaint; the caller has to update the view.
void ESGProgramItemDelegate::initLayout()
{
    const Properties* p = _properties;
    _leftMargin = guideWidth(p, "program-item-area-left-margin-width", 5);
    _topMargin = guideHeight(p, "program-item-area-top-margin-height", 2);
    _rightMargin = guideWidth(p, "program-item-area-right-margin-width", 5);
    _bottomMargin = guideHeight(p, "program-item-area-bottom-margin-height", 2);
    _spacing = guideHeight(p, "program-item-area-cell-spacing", 2);
    _indicatorHeight = guideWidth(p, "indicator-cell-height", 8);
    _hiliteColor = guideRgbaColor(p, "hilite-color", "FFFFFFFF");
    _selectedColor = guideRgbaColor(p, "selected-color", "4c8aa5ff");
    _preselectedColor = guideColor(p, "preselected-color", "808080ff");
    _verticalLineColor = guideColor(p, "program-item-vertical-line-color", "808080ff");
    _horizontalLineColor = guideColor(p, "program-item-horizontal-line-color", "939393ff");
    _primeLineColor = guideColor(p, "program-item-primetime-line-color", "FFFFFFFF");
    // Pens get half the configured width, cut down to whole pixels: 4 gives 2, 3 gives 1, and 1
    // gives 0, which Qt draws as a one-pixel line.
    _horizontalPenWidth = int(guideHeight(p, "program-item-horizontal-line-width", 2) / 2);
    _verticalPenWidth = int(guideHeight(p, "program-item-vertical-line-width", 2) / 2);
    _primePenWidth = int(guideHeight(p, "program-item-primetime-line-width", 4) / 2);
    _nameFont = guideFont(p, "program-name-text-font", "Arial, 15, 1, 0;");
    _nameColor = guideColor(p, "program-name-font-color", "FFFFFF");
    _timeFont = guideFont(p, "program-time-text-font", "Arial, 15, 1, 0;");
    _timeColor = guideColor(p, "program-time-font-color", "FFFFFF");
    _descriptionFont = guideFont(p, "program-description-text-font", "Arial, 15, 1, 0;");
    _dateFont = guideFont(p, "future-programs-date-text-font", "Arial, 13, 0, 0;");
    _dateColor = guideColor(p, "future-programs-date-font-color", "888888");
    _primeFont = guideFont(p, "program-item-primetime-text-font", "Arial, 15, 0, 0;");
    _primeTextColor = guideColor(p, "program-item-primetime-font-color", "888888FF");
    _bubbleWidth = guideWidth(p, "program-item-primetime-bubble-width", 64);
    _bubbleHeight = guideHeight(p, "program-item-primetime-bubble-height", 18);
    _arrowWidth = guideWidth(p, "program-item-primetime-arrow-width", 20);
    // Kept halved because the cells above and below a slot boundary each draw one half of the
    // arrow.
    _halfArrowHeight = guideHeight(p, "program-item-primetime-arrow-height", 20) / 2;
    _drawLinesOfEmptyCells = guideInt(p, "program-item-draw-horizontal-line-to-empty-cell", 1) != 0;
}

ESGProgramItemDelegate::Cell ESGProgramItemDelegate::readCell(const QModelIndex& index) const
{
    // A role without a value comes back as an invalid QVariant, which converts to an empty string
    // or 0, so an index without data reads as an empty cell with no marks.
    Cell cell;
    cell.id = index.data(ITEM_ROLE_ID).toString();
    cell.title = index.data(ITEM_ROLE_TITLE).toString();
    cell.description = index.data(ITEM_ROLE_DESCRIPTION).toString();
    cell.startTime = index.data(ITEM_ROLE_START_TIME_TEXT).toString();
    cell.date = index.data(ITEM_ROLE_DATE_TEXT).toString();
    cell.primeText = index.data(ITEM_ROLE_PRIME_TEXT).toString();
    cell.findText = index.data(ITEM_ROLE_FIND_TEXT).toString();
    cell.indication = index.data(ITEM_ROLE_INDICATION).toInt();
    cell.parentalRating = index.data(ITEM_ROLE_PARENTAL_RATING).toInt();
    cell.selected = index.data(ITEM_ROLE_SELECTED).toInt() != 0;
    cell.focused = index.data(ITEM_ROLE_FOCUSED).toInt() != 0;
    cell.playingNow = index.data(ITEM_ROLE_PLAYING_NOW).toInt() != 0;
    cell.primeTop = index.data(ITEM_ROLE_PRIME_TOP).toInt() != 0;
    cell.primeBottom = index.data(ITEM_ROLE_PRIME_BOTTOM).toInt() != 0;
    cell.firstVisibleColumn = index.data(ITEM_ROLE_FIRST_VISIBLE_COLUMN).toInt() != 0;
    cell.lastVisibleColumn = index.data(ITEM_ROLE_LAST_VISIBLE_COLUMN).toInt() != 0;
    cell.findMatch = index.data(ITEM_ROLE_FIND_MATCH).toInt() != 0;
    cell.blocked = index.data(ITEM_ROLE_PARENTAL_BLOCKED).toInt() != 0;
    return cell;
}

// The highest set bit wins.
QPixmap ESGProgramItemDelegate::indicationIcon(int indication) const
{
    static const char* const icons[] = {"icon_watch", "icon_recommend", "icon_record", "icon_remind", "icon_favorite"};
    QString id;
    // The bits are tried upwards and a later one overwrites the id: 5 has bits 0 and 2 set and
    // ends with "icon_record".
    for (int bit = 0; bit < 5; ++bit)
        if (indication & (1 << bit))
            id = QString::fromLatin1(icons[bit]);
    // A value with none of these five bits, such as 32, still gets its strip from
    // paintIndication() but no icon.
    if (id.isEmpty())
        return QPixmap();
    return SvgTool::getInstance()->loadIconFromSvg(_iconSheet, id);
}

// The strip in the selected colour; the icon of the highest set bit.
QPixmap ESGProgramItemDelegate::paintIndication(QPainter* painter, const QRectF& strip, int indication) const
{
    // Negative values are turned away as well, since their high bits would otherwise read as
    // flags.
    if (indication <= 0)
        return QPixmap();
    painter->setPen(_selectedColor);
    painter->setBrush(_selectedColor);
    painter->drawRect(strip);
    painter->setBrush(Qt::NoBrush);
    // The icon is returned and not drawn, because the two layouts place it differently and the
    // list look leaves it out.
    return indicationIcon(indication);
}

// Up to three fills lie on each other, focus lowest and find match highest: an opaque later colour
// hides the earlier ones, a translucent one tints them.
void ESGProgramItemDelegate::paintFills(QPainter* painter, const QRectF& inner, const Cell& cell) const
{
    painter->setPen(Qt::NoPen);
    if (cell.focused)
        painter->fillRect(inner, _hiliteColor);
    if (cell.selected)
        painter->fillRect(inner, _selectedColor);
    if (cell.findMatch)
        painter->fillRect(inner, _preselectedColor);
}

void ESGProgramItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Cell cell = readCell(index);
    // This comes before save(), since the blocked layout reads the cell again and does its own
    // save and restore.
    if (cell.blocked) {
        paintParentalBlockedLayout(painter, option, index);
        return;
    }
    const QRect& rect = option.rect;
    const int L = rect.left(), T = rect.top(), Rt = rect.right(), B = rect.bottom();
    // QRect's right() and bottom() are the last pixels inside, so a cell from 0 to 99 gets an
    // inner area from 2 to 98, which leaves room for the lines at its edges.
    const QRectF inner(L + 2, T + 2, (Rt - 1) - (L + 2), (B - 1) - (T + 2));
    const double x0 = L + 7, y0 = T + 4;
    // pixelSize() is -1 for a font set in points, so the row heights and baselines below rely on
    // fonts sized in pixels.
    const int timePx = _timeFont.pixelSize();
    const int namePx = _nameFont.pixelSize();
    const bool description = getViewMode() != 0;

    painter->save();
    paintFills(painter, inner, cell);

    const QPixmap icon =
        paintIndication(painter, QRectF(inner.x(), inner.y(), inner.width(), _indicatorHeight), cell.indication);

    const double timeColumnWidth = timeColumn();
    const QRectF timeBox(x0, y0 + _spacing, timeColumnWidth, timePx + 2);
    painter->setFont(_timeFont);
    painter->setPen(_timeColor);
    painter->drawText(timeBox, Qt::AlignCenter, cell.startTime);

    // Centred in the time column and over the cell's height: with T 0, B 99 and an icon 32 high,
    // (92 - 32) / 2 + 4 puts its top at 34.
    if (description && !icon.isNull())
        painter->drawPixmap(int((timeColumnWidth - icon.width()) / 2 + x0),
                            int((B - T - 7 - icon.height()) / 2.0 + y0), icon);

    // The date's row is as wide and as high as the time's, so both are centred on the same axis.
    if (!cell.date.isEmpty()) {
        painter->setFont(_dateFont);
        painter->setPen(_dateColor);
        painter->drawText(QRectF(x0, timeBox.y() + timeBox.height() + _spacing, timeColumnWidth, timePx + 2),
                          Qt::AlignCenter, cell.date);
    }

    // With L 0, a time column of 55 and a spacing of 2 the title starts at 64; with Rt 199 and a
    // right margin of 5 it may be 188 - 64 = 124 wide.
    const int titleX = int(x0 + timeColumnWidth + _spacing);
    const int textWidth = int(Rt - 6 - _rightMargin) - titleX;
    const double baseline = T + 4 + namePx;
    // A selected cell is already filled with _selectedColor, and a title in that colour would sink
    // into it, so it keeps the name colour.
    const QColor titleColour = cell.playingNow && !cell.selected ? _selectedColor : _nameColor;
    // A title wider than the cell takes a second line where the cell shows
    // its description (which moves down), and is shortened only after it.
    const QFontMetricsF nameMetrics(_nameFont);
    double titleBottom = baseline;
    if (description && nameMetrics.horizontalAdvance(cell.title) > textWidth) {
        const double lineSpacing = nameMetrics.lineSpacing();
        painter->setPen(titleColour);
        // paintTextArea() adds the leading above its first line, so this top puts that line on the
        // baseline a one-line title would have. The height makes the second line the last: with a
        // line spacing of 18 it is 37, and 18 + 36 after the first line exceeds that.
        paintTextArea(painter, QRectF(titleX, baseline - nameMetrics.ascent() - nameMetrics.leading(), textWidth,
                                      2 * lineSpacing + 1),
                      cell.title, _nameFont, cell.findText);
        titleBottom = baseline + lineSpacing;
    } else {
        paintTitle(painter, cell.title, cell.findText, titleX, baseline, textWidth, titleColour);
    }

    if (description) {
        const double top = titleBottom + 2;
        const QRectF area(titleX, top, textWidth, int(B - 3 - _bottomMargin) - top);
        painter->setPen(Qt::white);
        painter->setFont(_descriptionFont);
        QString text = cell.description;
        // Line feeds become blanks so that the description flows as one paragraph and fills its
        // lines.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        paintTextArea(painter, area, text, _descriptionFont, cell.findText);
    }

    paintPrimeMarks(painter, rect, cell);
    paintGridLines(painter, rect, cell);
    painter->restore();
}

// Draws the title in up to three pieces, before, in and after the match, and moves the point on by
// each piece's advance. Only the first occurrence is marked, unlike in paintTextArea().
void ESGProgramItemDelegate::paintTitle(QPainter* painter, const QString& title, const QString& findText, double x,
                                        double baseline, double width, const QColor& colour) const
{
    const QFontMetricsF metrics(_nameFont);
    const QString elided = metrics.elidedText(title, Qt::ElideRight, width);
    painter->setFont(_nameFont);
    painter->setPen(colour);
    QPointF p(x, baseline);
    // The search runs over the full title, so a match hidden by the ellipsis is still found; its
    // position may then lie past the end of `elided`.
    const int match = findText.isEmpty() ? -1 : title.indexOf(findText, 0, Qt::CaseInsensitive);
    if (match < 0) {
        painter->drawText(p, elided);
        return;
    }
    const int n = int(elided.size());
    const int f = int(findText.size());
    // left() returns the whole string when the match starts past its end. The title is then drawn
    // complete here and `found` stays empty.
    const QString before = elided.left(match);
    painter->drawText(p, before);
    painter->setPen(Qt::black);
    p.rx() += metrics.horizontalAdvance(before);
    const QString found = elided.mid(match, f);
    if (!found.isEmpty()) {
        // The bounding rectangle is relative to the baseline origin and has to be moved to the
        // drawing point. The fill comes first, or it would cover the text.
        const QRectF box = metrics.boundingRect(found).translated(qRound(p.x()), qRound(p.y()));
        painter->fillRect(box, Qt::yellow);
        painter->drawText(p, found);
    }
    // With "news" at 8 in "Evening News Special", 8 + 4 = 12 lies within the 20 characters and "
    // Special" follows in the title's colour. Cut to 10 characters, the match no longer fits and
    // the code goes on to the ellipsis.
    if (match + f <= n) {
        painter->setPen(colour);
        p.rx() += metrics.horizontalAdvance(found);
        painter->drawText(p, elided.right(n - (match + f)));
        return;
    }
    // The match reaches into the elided end: the ellipsis carries the mark.
    p.setX(x + metrics.horizontalAdvance(elided.left(n - 1)));
    // The ellipsis is one character, so right(1) takes all of it. It is painted a second time,
    // over the one already drawn.
    const QString last = elided.right(1);
    painter->fillRect(metrics.boundingRect(last).translated(qRound(p.x()), qRound(p.y())), Qt::yellow);
    painter->setPen(Qt::black);
    painter->drawText(p, last);
    painter->setPen(colour);
}

// Places line after line until only one more has room, then squeezes all the remaining text into
// that one. Unmarked text takes the painter's current pen, so the caller must set the colour
// first.
void ESGProgramItemDelegate::paintTextArea(QPainter* painter, const QRectF& rect, const QString& text, QFont font,
                                           QString findText) const
{
    const QFontMetricsF metrics(font);
    const int lineWidth = int(rect.width());
    const int available = int(rect.height());
    const int leading = int(metrics.leading());

    QTextLayout layout(text, font);
    QList<QTextLayout::FormatRange> ranges;
    for (int at : occurrences(text, findText))
        ranges.append(findRange(at, int(findText.size()), font));

    QString last;
    double y = 0;
    layout.beginLayout();
    // createLine() returns an invalid line once the text is used up; then everything has fitted
    // and is drawn after the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        y += leading;
        line.setPosition(QPointF(0, y));
        y += metrics.height();
        // Here y is the bottom of the line just placed, and unless two more fit, the next is the
        // last. With no leading, a line spacing of 18 and a height of 60, the first line gives 18
        // + 36 = 54 and the loop goes on; the second gives 36 + 36 = 72, so the third is the last.
        // As the test follows the placing, even too small a height gets its first line.
        if (y + 2 * metrics.lineSpacing() > available) {
            const QString rest = text.mid(line.textStart() + line.textLength());
            // A rest that fits comes back unchanged, without an ellipsis.
            last = metrics.elidedText(rest, Qt::ElideRight, lineWidth);
            // The rest's find marks, the ellipsis marked for one cut off.
            QList<QTextLayout::FormatRange> lastRanges;
            for (int at : occurrences(rest, findText)) {
                if (at < last.size()) {
                    lastRanges.append(findRange(at, int(findText.size()), font));
                } else {
                    // With the rest cut to 20 characters, a match at 25 marks character 19, the
                    // ellipsis. Positions ascend, so later matches are cut off too and one mark
                    // serves them all.
                    lastRanges.append(findRange(int(last.size()) - 1, 1, font));
                    break;
                }
            }
            // The layout must be ended before it can be drawn. It draws just the lines created so
            // far, so ranges beyond them have no effect.
            layout.endLayout();
            layout.draw(painter, rect.topLeft(), ranges.toVector());
            if (!last.isEmpty()) {
                // The elided text differs from what the first layout holds, so it needs its own. y
                // does not yet include this line's leading, which setPosition() adds.
                QTextLayout lastLayout(last, font);
                lastLayout.beginLayout();
                QTextLine lastLine = lastLayout.createLine();
                lastLine.setLineWidth(lineWidth);
                lastLine.setPosition(QPointF(0, leading));
                lastLayout.endLayout();
                lastLayout.draw(painter, QPointF(int(rect.x()), int(rect.y() + y)), lastRanges.toVector());
            }
            return;
        }
    }
    layout.endLayout();
    layout.draw(painter, rect.topLeft(), ranges.toVector());
}

double ESGProgramItemDelegate::timeColumn() const
{
    const QFontMetricsF metrics(_timeFont);
    // One time from each half of the day, so that a clock which names the halves is measured with
    // both.
    const double widest = std::max(metrics.horizontalAdvance(TimeTexts::clock(QTime(22, 58))),
                                   metrics.horizontalAdvance(TimeTexts::clock(QTime(10, 58))));
    // A widest text of 61.3 gives 62 + 4 = 66; one of 48 gives 52, and the minimum of 55 holds.
    return std::max(kTimeColumnMinimum, std::ceil(widest) + 4);
}

// Marks a slot boundary at both ends of the visible row, the arrow in the last column and the
// bubble in the first; the dotted line between them comes from paintGridLines().
void ESGProgramItemDelegate::paintPrimeMarks(QPainter* painter, const QRect& rect, const Cell& cell) const
{
    const int L = rect.left(), T = rect.top(), Rt = rect.right(), B = rect.bottom();
    const int aw = int(_arrowWidth);
    const int ah = int(_halfArrowHeight);
    painter->setPen(Qt::white);
    painter->setBrush(Qt::white);
    // This half hangs below the boundary and the next one stands above it. Where two stacked cells
    // draw both, they join into one arrow at the right edge with its tip to the left.
    if (cell.primeTop && cell.lastVisibleColumn)
        painter->drawPolygon(QPolygon({QPoint(Rt - aw, T - 1), QPoint(Rt, T - 1), QPoint(Rt, T + ah - 1)}), Qt::OddEvenFill);
    if (cell.primeBottom && cell.lastVisibleColumn)
        painter->drawPolygon(QPolygon({QPoint(Rt, B - ah + 1), QPoint(Rt, B + 1), QPoint(Rt - aw, B + 1)}), Qt::OddEvenFill);
    if (cell.primeBottom && cell.firstVisibleColumn) {
        // As wide as the hour it names in the language's clock.
        const int width = std::max(int(_bubbleWidth), QFontMetrics(_primeFont).horizontalAdvance(cell.primeText) + 12);
        // The bubble rests on the cell's lower edge. A text 70 wide needs 82, six pixels free on
        // each side, and so outgrows a bubble width of 64.
        const QRect bubble(L, int(B - _bubbleHeight), width, int(_bubbleHeight));
        painter->drawRoundedRect(bubble, 30, 30, Qt::RelativeSize);
        painter->setFont(_primeFont);
        // The pen changes only now, because the bubble's outline is drawn with the white one.
        painter->setPen(_primeTextColor);
        painter->drawText(bubble, Qt::AlignCenter, cell.primeText);
    }
    painter->setBrush(Qt::NoBrush);
}

void ESGProgramItemDelegate::paintGridLines(QPainter* painter, const QRect& rect, const Cell& cell) const
{
    const int L = rect.left(), T = rect.top(), Rt = rect.right(), B = rect.bottom();
    const QPen primePen(QBrush(_primeLineColor), _primePenWidth, Qt::DotLine);
    const QPen verticalPen(QBrush(_verticalLineColor), _verticalPenWidth, Qt::SolidLine);
    const QPen horizontalPen(QBrush(_horizontalLineColor), _horizontalPenWidth, Qt::SolidLine);
    // The setting concerns solid lines only; a slot boundary runs through empty cells as well, so
    // it is not broken there.
    const bool horizontal = !cell.empty() || _drawLinesOfEmptyCells;
    painter->setPen(verticalPen);
    // The outer edges of the visible columns get no vertical line. The shift keeps a thicker pen
    // inside the cell: width 1 is drawn at L, width 2 at L + 1.
    if (!cell.firstVisibleColumn)
        painter->drawLine(L + _verticalPenWidth - 1, T, L + _verticalPenWidth - 1, B);
    if (!cell.lastVisibleColumn)
        painter->drawLine(Rt, T, Rt, B);
    // The dotted line takes the solid one's place, since a solid line under it would show through
    // its gaps.
    if (cell.primeTop) {
        painter->setPen(primePen);
        painter->drawLine(L, T + _primePenWidth - 1, Rt, T + _primePenWidth - 1);
    } else if (horizontal) {
        painter->setPen(horizontalPen);
        painter->drawLine(L, T + _horizontalPenWidth - 1, Rt, T + _horizontalPenWidth - 1);
    }
    if (cell.primeBottom) {
        painter->setPen(primePen);
        painter->drawLine(L, B, Rt, B);
    } else if (horizontal) {
        painter->setPen(horizontalPen);
        painter->drawLine(L, B, Rt, B);
    }
}

// Does not test the blocked flag itself; that choice is made in paint(). Unlike there, the strip
// and the texts keep to the configured margins.
void ESGProgramItemDelegate::paintParentalBlockedLayout(QPainter* painter, const QStyleOptionViewItem& option,
                                                        const QModelIndex& index) const
{
    const Cell cell = readCell(index);
    const QRect& rect = option.rect;
    const int L = rect.left(), T = rect.top(), Rt = rect.right(), B = rect.bottom();
    const QRectF inner(L + 2, T + 2, (Rt - 1) - (L + 2), (B - 1) - (T + 2));
    const double x0 = L + 7, y0 = T + 4;
    const int timePx = _timeFont.pixelSize();
    const int namePx = _nameFont.pixelSize();
    const bool description = getViewMode() != 0;

    QString notice = tr("parentalcontrol.info.title");
    // A rating of 16 adds " (16)" and 0 is shown too; a negative one is left out.
    if (cell.parentalRating >= 0)
        notice += QStringLiteral(" (") + QString::number(cell.parentalRating) + QStringLiteral(")");

    painter->save();
    paintFills(painter, inner, cell);
    const QPixmap icon = paintIndication(
        painter,
        QRectF(x0 + _leftMargin, y0 + _topMargin, (Rt - 6 - x0) - (_leftMargin + _rightMargin), _indicatorHeight),
        cell.indication);
    const double timeColumnWidth = timeColumn();
    const double xa = x0 + _leftMargin;
    // With T 0, a top margin of 2, a strip of 8 and a spacing of 2, ya is 4 + 2 + 8 + 2 = 16, and
    // a 15-pixel time font gives yT 33. The time is drawn from a point, so yT is its baseline and
    // not the top of a box as in paint().
    const double ya = y0 + _topMargin + _indicatorHeight + _spacing;
    const double yT = ya + timePx + 2;
    painter->setFont(_timeFont);
    painter->setPen(QColor(100, 100, 100));
    painter->drawText(QPointF(xa, yT), cell.startTime);
    if (description && !icon.isNull())
        painter->drawPixmap(int((timeColumnWidth - icon.width()) / 2 + xa),
                            int((B - 3 - _bottomMargin - yT - icon.height()) / 2 + yT), icon);
    if (!cell.date.isEmpty()) {
        painter->setFont(_dateFont);
        painter->setPen(_dateColor);
        painter->drawText(QPointF(xa, yT + _spacing + timePx + 2), cell.date);
    }
    const int tx = int(xa + timeColumnWidth + _spacing);
    const int ty = int(ya);
    // Two name rows high, 32 pixels for a 15-pixel font, so paintTextArea() ends a longer notice
    // on its second line.
    const QRectF noticeBox(tx, ty, int(Rt - 6 - _rightMargin) - tx, int(ya + 2 * namePx + 2) - ty);
    painter->setFont(_nameFont);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(_nameColor);
    // No find text is passed, so a search word that happens to occur in the notice is not marked.
    paintTextArea(painter, noticeBox, notice, _nameFont, QString());
    if (description) {
        const QPixmap lock = SvgTool::getInstance()->loadIconFromSvg(_iconSheet, QStringLiteral("icon_lock"));
        if (!lock.isNull()) {
            const int left = int(x0 - _leftMargin), right = int(Rt - 6 - _rightMargin);
            // The lock is centred in the room under the notice: with ya 16, a 15-pixel name font,
            // a bottom margin of 2 and B 99 that is 50 to 94, and a lock 24 high starts at 60.
            const int top = int(noticeBox.bottom() + 2), bottom = int(B - 3 - _bottomMargin);
            painter->drawPixmap(left + int((right - left - lock.width()) / 2),
                                top + int((bottom - top - lock.height()) / 2), lock);
        }
    }
    paintPrimeMarks(painter, rect, cell);
    paintGridLines(painter, rect, cell);
    painter->restore();
}
