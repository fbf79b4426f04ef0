/*
 * Draws the column headings of the recordings table, one for each playlist of the current group.
 * The heading text starts as the playlist's own title, which is looked up among known keys and
 * swapped for its translation. Keys and translations sit in two lists that share an index, so both
 * must be filled in the order of playlistNames. The group is read afresh at each paint, so it has
 * to stay alive until another one is set.
 */
#include "RecViewHeaderSection.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "GuideTheme.h"
#include "MediaList.h"
#include "MediaListGroup.h"

namespace {

// QT_TRANSLATE_NOOP only marks a literal for the translation tools and leaves the key itself in
// the array; tr(name) does the lookup at run time. The context has to equal the class name,
// because that is where tr() searches.
const char* const playlistNames[] = {
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.today"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.tomorrow"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "schedulings.playlist.monday"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "schedulings.playlist.tuesday"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "schedulings.playlist.wednesday"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "schedulings.playlist.thursday"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "schedulings.playlist.friday"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "schedulings.playlist.saturday"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "schedulings.playlist.sunday"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "schedulings.playlist.all"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.weeks.this"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.weeks.one"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.weeks.two"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.weeks.three"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.weeks.four"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.weeks.five"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.january"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.february"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.march"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.april"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.may"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.june"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.july"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.august"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.september"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.october"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.november"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.month.december"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.older"),
    QT_TRANSLATE_NOOP("RecViewHeaderSection", "recordings.playlist.all"),
};

} // namespace

RecViewHeaderSection::RecViewHeaderSection(Properties* properties, MediaListGroup* group)
    : QHeaderView(Qt::Horizontal, nullptr)
    , _group(group)
    , _properties(properties)
{
    for (const char* name : playlistNames) {
        _names.append(QString::fromLatin1(name));
        _titles.append(tr(name));
    }
    initLayout();
}

// A null group leaves fonts, colours and margins as they were, and paintSection then draws
// nothing.
void RecViewHeaderSection::setMediaListGroup(MediaListGroup* group)
{
    _group = group;
    if (group)
        initLayout();
}

void RecViewHeaderSection::initLayout()
{
    const Properties* p = _properties;
    _titleFont = guideFont(p, "table-title-text-font", "Arial, 20, 0, 0;");
    _titleColor = guideColor(p, "table-title-text-font-color", "E6E6E6");
    _lineColor = guideColor(p, "table-title-area-horizontal-line-color", "FFFFFF");
    _lineWidth = guideHeight(p, "table-title-area-horizontal-line-width", 1);
    _leftMargin = guideWidth(p, "left-margin", 5);
    _topMargin = guideHeight(p, "top-margin", 2);
    _rightMargin = guideWidth(p, "right-margin", 5);
    _bottomMargin = guideHeight(p, "bottom-margin", 2);
    // A QHeaderView created on its own starts with sections that are not clickable, unlike the
    // default headers of a table view.
    setSectionsClickable(true);
}

// The index found in _names picks the title: "recordings.playlist.today" is at 0, so _titles.at(0)
// is returned. A name that is not a known key comes back unchanged and is shown as it is.
QString RecViewHeaderSection::getTitleText(const QString& name) const
{
    const int at = int(_names.indexOf(name));
    return at >= 0 ? _titles.at(at) : name;
}

void RecViewHeaderSection::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The logical index counts hidden columns too, so column and playlist stay matched when some
    // columns are hidden.
    MediaList* list = _group ? _group->getMediaListAt(logicalIndex) : nullptr;
    if (!list)
        return;
    const int L = rect.left(), T = rect.top(), Rt = rect.right(), B = rect.bottom();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. A section 240 wide
    // from 0 has right 239, and with side margins of 5 the text box is 239 + 1 - 10 = 230 wide.
    const QRectF box(L + _leftMargin, T + _topMargin, (Rt + 1 - L) - (_leftMargin + _rightMargin),
                     (B + 1 - T) - (_topMargin + _bottomMargin));
    const QString title = getTitleText(list->getTitle());
    painter->save();
    painter->setFont(_titleFont);
    painter->setPen(_titleColor);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetricsF(_titleFont).elidedText(title, Qt::ElideRight, int(box.width())));
    // The cast drops fractions, and a width below 1 becomes 0, which Qt still draws as a one-pixel
    // line.
    painter->setPen(QPen(QBrush(_lineColor), int(_lineWidth), Qt::SolidLine));
    painter->drawLine(L, B, Rt, B);
    painter->restore();
}

void RecViewHeaderSection::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // The section under the pointer at release is reported, wherever the press began. Past the
    // last section logicalIndexAt gives -1, so receivers must expect that value.
    emit sectionClicked(logicalIndexAt(orientation() == Qt::Horizontal ? position.x() : position.y()));
}

void RecViewHeaderSection::retranslate()
{
    // Only the titles are rebuilt, in the same order, so they still line up with the untouched
    // keys in _names. The sections are painted on the viewport, so that is the widget to update.
    _titles.clear();
    for (const char* name : playlistNames)
        _titles.append(tr(name));
    viewport()->update();
}
