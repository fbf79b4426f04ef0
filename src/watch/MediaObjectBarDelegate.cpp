/*
 * Draws a tile in layers from the roles of its model item. paint() first lets the base class draw,
 * which goes through initStyleOption() and so leaves out highlight and background, then adds the
 * selection or playing mark, the recorded tint, the logo, the title or clip labels and the
 * protected mark. Later layers cover earlier ones, so their order matters. The logo's corners are
 * worked out once and place the layers that follow. Apart from the selection colour no state is
 * kept between tiles.
 */
#include "MediaObjectBarDelegate.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

const double kNotPlayableOpacity = 0.17;
// Measuring and drawing a wrapped title share these flags; with different ones the tested bounds
// would not be those of the drawn text.
const int kTextFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;

// A label in a solid black box.
void drawLabel(QPainter* painter, const QRect& box, const QString& text)
{
    painter->fillRect(box, Qt::black);
    painter->drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, text);
}

} // namespace

// Changes only the copy of the option that the base class paints from, so paint() can still read
// State_Selected in the option it was given.
void MediaObjectBarDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    option->backgroundBrush = QBrush();
}

void MediaObjectBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const QString title = index.data(TitleRole).toString();
    const bool showTitle = index.data(ShowTitleRole).toBool();
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    const QBrush foreground = index.data(Qt::ForegroundRole).value<QBrush>();
    const QBrush background = index.data(Qt::BackgroundRole).value<QBrush>();
    const QPixmap logo = index.data(LogoRole).value<QPixmap>();
    const QString position = QString::number(index.data(PositionRole).toInt());
    const QString duration = index.data(DurationRole).toString();
    const bool clip = index.data(ClipRole).toBool();
    const bool ownLogo = index.data(OwnLogoRole).toBool();
    const bool isProtected = index.data(ProtectedRole).toBool();
    const bool playable = index.data(PlayableRole).toBool();
    const bool playing = index.data(PlayingRole).toBool();
    const bool recorded = index.data(RecordedRole).toBool();

    // The same painter can go on to other tiles, so the pen, brush, font and opacity set below
    // must not outlive this call. A return added before restore() would leave the save unbalanced.
    painter->save();
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(Qt::NoPen);
    if (selected) {
        painter->setBrush(_selectionColor);
        painter->drawRect(r);
    } else if (playing) {
        // A sixteenth of the tile's height, but at least 3 pixels: a height of 160 gives 10, one
        // of 40 gives 2 and is raised to 3.
        const int foot = std::max(3, r.height() / 16);
        painter->setBrush(background);
        painter->drawRect(QRect(r.left(), r.bottom() - foot + 1, r.width(), foot));
    }
    // Laid over the selection or playing colour but partly transparent, so that these still show
    // through.
    if (recorded) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 0, 0, 135));
        painter->drawRect(r);
    }

    const int rw = r.width();
    const int rh = r.height();
    const int pw = logo.width();
    const int ph = logo.height();
    const int dh = std::min(rh, ph);
    const int dw = std::min(rw, pw);
    int y0 = r.top() + rh / 2 - ph / 2;
    const int x0 = r.left() + rw / 2 - pw / 2;
    int y1 = y0 + dh - 1;
    const int x1 = x0 + dw - 1;
    bool titleBelow = false;
    painter->setFont(font);
    QRect titleBounds;
    // Logo and title are centred as one block if they fit. In a tile 120 high at top 0, a logo of
    // 60 and a title of 20 give y = 60 - 40 = 20, so the logo fills rows 20 to 79. A logo of 100
    // with a title of 30 does not fit: the logo moves to the top edge and titleBelow is set.
    if (!logo.isNull() && showTitle) {
        const QRect area(QPoint(r.left(), y1 + 1), r.bottomRight());
        titleBounds = painter->boundingRect(area, kTextFlags, title);
        const int th = titleBounds.height();
        const int y = static_cast<int>(r.top() + rh / 2 - (ph + th) * 0.5);
        if (y > r.top() && ph + th < rh) {
            y0 = y;
            y1 = y + dh - 1;
        } else {
            y0 = r.top();
            y1 = r.top() + dh - 1;
            titleBelow = true;
        }
    }
    if (!logo.isNull()) {
        painter->setOpacity(playable ? 1.0 : kNotPlayableOpacity);
        painter->drawPixmap(QRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1), logo);
        painter->setOpacity(1.0);
    }
    if (!ownLogo)
        emit signal_downloadLogo(index.data(ObjectIdRole).toInt());

    if (showTitle || logo.isNull()) {
        QRect textRect = r;
        if (!logo.isNull()) {
            textRect = QRect(QPoint(r.left(), y0 + ph), r.bottomRight());
            if (titleBelow) {
                QRect bounds = painter->boundingRect(textRect, kTextFlags, title);
                const int height = bounds.bottom() - bounds.top();
                // Since height is bottom minus top, one less than the real height, the text's last
                // row lands on r.bottom() - 10.
                bounds.moveTop(r.bottom() - 10 - height);
                textRect = bounds;
            }
        }
        QPen pen(foreground, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setBrush(foreground);
        painter->setPen(pen);
        painter->setOpacity(playable ? 1.0 : kNotPlayableOpacity);
        // Titles come from the broadcast: drawn as plain text, never as markup.
        // Wrapped at word boundaries where the lines fit under the logo, else
        // one line shortened with "…".
        const QRect room = logo.isNull() ? r : QRect(QPoint(r.left(), y1 + 1), r.bottomRight());
        const QRect wrapped = painter->boundingRect(room, kTextFlags, title);
        // The width is tested too, because wrapping at word boundaries cannot break a single word
        // wider than the room.
        if (wrapped.height() <= room.height() && wrapped.width() <= room.width()) {
            painter->drawText(textRect, kTextFlags, title);
        } else {
            const QString line = painter->fontMetrics().elidedText(title, Qt::ElideRight, room.width());
            painter->drawText(room, Qt::AlignHCenter | Qt::AlignVCenter, line);
        }
        painter->setOpacity(1.0);
    }

    // The position sits in the logo's top left corner and the duration ends in its bottom right
    // one. x1 and y1 are the last pixels inside the logo, hence the + 1.
    if (clip && !showTitle) {
        const QFontMetrics metrics(font);
        painter->setPen(Qt::white);
        drawLabel(painter, QRect(x0, y0, metrics.horizontalAdvance(position), metrics.height()), position);
        const QSize durationSize(metrics.horizontalAdvance(duration), metrics.height());
        drawLabel(painter,
                  QRect(QPoint(x1 - durationSize.width() + 1, y1 - durationSize.height() + 1), durationSize),
                  duration);
    }

    if (isProtected) {
        const QFontMetrics metrics(font);
        const QSize markSize(metrics.horizontalAdvance(QStringLiteral("$")), metrics.lineSpacing());
        const QRect mark(QPoint(x1 - markSize.width() + 1, y0), markSize);
        const QPoint centre = mark.center();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 50));
        painter->drawEllipse(QRect(centre.x() - 10, centre.y() - 10, 20, 20));
        painter->setPen(Qt::white);
        painter->setOpacity(playable ? 1.0 : kNotPlayableOpacity);
        painter->drawText(mark, Qt::AlignLeft, QStringLiteral("$"));
        painter->setOpacity(1.0);
    }
    painter->restore();
}
