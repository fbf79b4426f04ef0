/*
 * Draws one row at a time straight from the model's item data, using sizes, fonts, colours and
 * pixmaps cached beforehand. setLookAndFeel fills that cache and ends with parseFocusData, so it
 * has to run before the first paint; until then the pixmaps are null. paint lays down the
 * backgrounds, hands the row to one of three painters and closes with the separator line;
 * paintClip passes the description on to paintTextArea. Positions are worked out afresh from the
 * row rectangle in both paint and paintClip, so a change to the separator width shifts both.
 */
#include "ClipItemDelegate.h"

#include "ClipItemRoles.h"
#include "Logging.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "SvgTool.h"
#include "ThemeFiles.h"
#include "VariableHandler.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace {

const char* const kSource = "src/catalogue/ClipItemDelegate";

// A null file gives the fallback. The fallback itself must not be null, since a std::string is
// built from it.
QString themeString(Properties* file, const char* key, const char* fallback)
{
    return QString::fromStdString(file ? file->getString(key, fallback) : std::string(fallback));
}

int themeInt(Properties* file, const char* key, int fallback)
{
    return file ? file->getInt(key, fallback) : fallback;
}

double themeReal(Properties* file, const char* key, double fallback)
{
    bool ok = false;
    const double value = themeString(file, key, "").toDouble(&ok);
    return ok ? value : fallback;
}

// The width of a text in a font, as a box drawn exactly around it.
int textWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

// The sizes repeat the fallbacks in setLookAndFeel; a change to one belongs in the other as well.
ClipItemDelegate::ClipItemDelegate(Properties* file)
    : PlaylistDelegate(nullptr)
    , _file(file)
    , _iconWidth(32)
    , _iconHeight(32)
    , _margin(5)
    , _topBorderMargin(2)
    , _spacer(10)
    , _starSize(20)
    , _barHeight(24)
{
}

ClipItemDelegate::~ClipItemDelegate() = default;

void ClipItemDelegate::setLookAndFeel(ThemeConf*)
{
    _iconWidth = themeInt(_file, "clip-icon-width", 32);
    _iconHeight = themeInt(_file, "clip-icon-height", 32);
    _margin = themeInt(_file, "clip-margin", 5);
    _topBorderMargin = themeInt(_file, "clip-top-border-margin", 2);
    _spacer = themeInt(_file, "clip-spacer", 10);
    _starSize = themeInt(_file, "clip-star-height", 20);

    // Path and file name are joined as they are, so a separator has to be part of one of them.
    const QString sheet =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString() +
        ESG_SVG_FILENAME;
    SvgTool* svg = SvgTool::getInstance();
    _playIcon = svg->loadIconFromSvg(sheet, QStringLiteral("icon_youtube_play"));
    _recommendIcon = svg->loadIconFromSvg(sheet, QStringLiteral("icon_recommend"));
    _downloadIcon = svg->loadIconFromSvg(sheet, QStringLiteral("icon_download_big"));

    _barHeight = themeInt(_file, "clip-transparent-bar-height", 24);
    _nameFont = ScreenGeometryUtils::getFont(themeString(_file, "clip-name-text-font", "Arial, 20, 0, 0;"));
    _descriptionFont =
        ScreenGeometryUtils::getFont(themeString(_file, "clip-description-text-font", "Arial, 20, 0, 0;"));
    _indicatorFont = ScreenGeometryUtils::getFont(themeString(_file, "clip-indicator-text-font", "Arial, 20, 0, 0;"));
    _textColor = ScreenGeometryUtils::createColorFromRGBHex(themeString(_file, "clip-font-color", "FFFFFF"),
                                                            QColor(Qt::black));
    _playingBrush = QBrush(
        ScreenGeometryUtils::createColorFromRGBAHex(themeString(_file, "item-playing-bg-color", "4C8AA57D")));

    // One theme value is both width and height, and in paintClip also the step from star to star.
    const QSize star(_starSize, _starSize);
    _filledStar = svg->getIcon(sheet, QStringLiteral("icon_rated_star_filled"), star).pixmap(star);
    _emptyStar = svg->getIcon(sheet, QStringLiteral("icon_rated_star_empty"), star).pixmap(star);

    const QColor separator = ScreenGeometryUtils::createColorFromRGBHex(
        themeString(_file, "top-bottom-separator-line-color", "cecece"), QColor(Qt::black));
    _separatorPen = QPen(separator);
    _separatorPen.setStyle(Qt::DotLine);
    // The width is a layout measure too: paint and paintClip keep twice this many pixels free at
    // the bottom of a row.
    _separatorPen.setWidth(2);
    // Black at 120 of 255, about 47 percent opaque, so the preview still shows behind the text.
    _barBrush = QBrush(QColor(0, 0, 0, 120));
    parseFocusData();
}

QColor ClipItemDelegate::parseColor(const QString& text) const
{
    QColor colour;
    QString numbers = text;
    numbers.remove(QStringLiteral("rgba("));
    numbers.remove(QStringLiteral(")"));
    // Empty parts keep their place: in "10,,30" the second is logged and 30 still becomes blue.
    // Parts beyond the fourth are ignored.
    const QStringList parts = numbers.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (int i = 0; i < parts.size() && i < 4; ++i) {
        bool ok = false;
        const int value = parts.at(i).trimmed().toInt(&ok);
        if (!ok) {
            errPrintfStyle(msSinceStart(), kSource, __LINE__, "parseColor() - failed to parse color: %s %s",
                           qPrintable(text), qPrintable(parts.at(i)));
            continue;
        }
        switch (i) {
        case 0:
            // A readable red makes the colour valid and opaque, so three parts are enough.
            colour.setRgb(value, colour.isValid() ? colour.green() : 0, colour.isValid() ? colour.blue() : 0,
                          colour.isValid() ? colour.alpha() : 255);
            break;
        case 1:
            // The colour is still invalid here if red could not be read. Starting from opaque
            // black, "x,20,30" gives 0, 20, 30 with alpha 255. If no part can be read, an invalid
            // QColor is returned.
            if (!colour.isValid())
                colour.setRgb(0, 0, 0, 255);
            colour.setGreen(value);
            break;
        case 2:
            if (!colour.isValid())
                colour.setRgb(0, 0, 0, 255);
            colour.setBlue(value);
            break;
        default:
            if (!colour.isValid())
                colour.setRgb(0, 0, 0, 255);
            colour.setAlpha(value);
            break;
        }
    }
    return colour;
}

void ClipItemDelegate::parseFocusData()
{
    // QGradient ignores positions outside 0 to 1. With the defaults the first colour fades into
    // the second over 60 percent of the way and then holds, as the second and third colours are
    // equal.
    _stop1 = themeReal(_file, "clip-focus-background-color1-start", 0.0);
    _color1 = parseColor(themeString(_file, "clip-focus-background-color1", "rgba(76,138,165,255)"));
    _stop2 = themeReal(_file, "clip-focus-background-color2-start", 0.6);
    _color2 = parseColor(themeString(_file, "clip-focus-background-color2", "rgba(10, 20, 30, 50)"));
    _stop3 = themeReal(_file, "clip-focus-background-color3-start", 1.0);
    _color3 = parseColor(themeString(_file, "clip-focus-background-color3", "rgba(10, 20, 30, 50)"));
}

void ClipItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!painter)
        return;
    const QRect& r = option.rect;
    const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    // QRect's right() and bottom() are the last pixel inside, hence the + 1: a row from 0 with
    // height 100 has B 99 and H 100.
    const int W = R - L + 1, H = B - T + 1;
    const int p = _separatorPen.width();

    painter->save();
    // Leaves the separator's strip free: with height 100 and pen width 2 the fills cover pixel
    // rows 0 to 95, and the line is drawn at y 98.
    const QRect row(L, T, W, H - 2 * p);
    if (index.data(ClipItemRole::ITEM_ROLE_PLAYING_NOW).toBool())
        painter->fillRect(row, _playingBrush);
    // Painted over the playing colour, which shows through as far as the gradient colours are
    // translucent.
    if (option.state & QStyle::State_Selected) {
        // Gradient points are painter coordinates, not relative to the filled rectangle, so they
        // come from the row's own corners, bottom left to top right.
        QLinearGradient gradient(QPointF(L, B), QPointF(R, T));
        gradient.setColorAt(_stop1, _color1);
        gradient.setColorAt(_stop2, _color2);
        gradient.setColorAt(_stop3, _color3);
        painter->fillRect(row, gradient);
    }

    // For the two closing rows; paintClip starts from the full rectangle and applies the margin
    // itself.
    const QRect content = r.adjusted(_margin, _margin, -_margin, -_margin);
    if (index.data(ClipItemRole::ITEM_ROLE_DOWNLOAD_MORE).toBool())
        paintDownloadMore(painter, content);
    else if (index.data(ClipItemRole::ITEM_ROLE_ALL_DOWNLOADED).toBool())
        paintAllClipsDownloaded(painter, content);
    else
        paintClip(painter, option, index);

    // Set after the painters, because they leave the text colour in the pen.
    painter->setPen(_separatorPen);
    painter->drawLine(L, B + 1 - p, R + 1, B + 1 - p);
    painter->restore();
}

void ClipItemDelegate::paintDownloadMore(QPainter* painter, const QRect& rect) const
{
    const int p = _separatorPen.width();
    const int l = rect.left(), t = rect.top(), w = rect.width(), h = rect.height();
    const int iconWidth = _downloadIcon.width(), iconHeight = _downloadIcon.height();
    const int x = l + (w - iconWidth) / 2;
    if (int(getViewMode()) == ClipViewMode::VIEW_MODE_LIST) {
        painter->drawPixmap(x, t + (h - iconHeight) / 2 - p, _downloadIcon);
        return;
    }
    const int lineHeight = QFontMetrics(_descriptionFont).height();
    const int y = t + (h - iconHeight - _spacer - lineHeight) / 2 - p;
    painter->drawPixmap(x, y, _downloadIcon);

    const QString text = tr("clip.tap.info");
    const int width = textWidth(_descriptionFont, text);
    painter->setFont(_descriptionFont);
    painter->setPen(_textColor);
    painter->drawText(QRect(l + (w - width) / 2, y + iconHeight + _spacer, width, lineHeight),
                      Qt::AlignHCenter | Qt::AlignVCenter, text);
}

void ClipItemDelegate::paintAllClipsDownloaded(QPainter* painter, const QRect& rect) const
{
    const QString text = tr("clip.nomore.info");
    // The text is not elided: if it is wider than the rectangle, it sticks out equally on both
    // sides.
    const int width = textWidth(_descriptionFont, text);
    const int lineHeight = QFontMetrics(_descriptionFont).height();
    painter->setFont(_descriptionFont);
    painter->setPen(_textColor);
    painter->drawText(QRect(rect.left() + (rect.width() - width) / 2, rect.top() + (rect.height() - lineHeight) / 2,
                            width, lineHeight),
                      Qt::AlignHCenter | Qt::AlignVCenter, text);
}

void ClipItemDelegate::paintClip(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect& r = option.rect;
    const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    const int W = R - L + 1, H = B - T + 1;
    const int p = _separatorPen.width();
    const int m = _margin, b = _topBorderMargin, s = _spacer;
    const int mode = int(getViewMode());

    // Icon, or the empty space of one.
    const QPixmap logo = index.data(ClipItemRole::ITEM_ROLE_LOGO).value<QPixmap>();
    // Without a logo the theme's icon size holds the place. A logo counts with its own size, so an
    // unusual one moves the text column.
    int iw = _iconWidth, ih = _iconHeight;
    if (!logo.isNull()) {
        painter->drawPixmap(L + m, T + m, logo);
        iw = logo.width();
        ih = logo.height();
    }

    // With W 400, icon 32, spacer 10 and margin 5 the column starts at L + 47 and is 348 wide,
    // ending one margin before the row's right edge.
    int columnX = L + m + iw + s;
    int columnWidth = W - iw - s - 2 * m;
    // With H 100, b 2 and p 2 this is 92: from y0 at T + 4 down to T + 96, where the background
    // fill ends too.
    const int c = H - 2 * b - 2 * p;

    painter->setFont(_nameFont);
    painter->setPen(_textColor);
    const QFontMetrics nameMetrics(_nameFont);

    const int recommendations = index.data(ClipItemRole::ITEM_ROLE_RECOMMENDATION_COUNT).toInt();
    if (recommendations > 0) {
        const QString count = QString::number(recommendations);
        const int countWidth = nameMetrics.horizontalAdvance(count);
        const int lineHeight = nameMetrics.height();
        int iconX, iconY;
        // List rows carry icon and count at the right edge and take the icon's width off the
        // column; the other layouts put both below the logo and leave the column alone.
        if (mode == ClipViewMode::VIEW_MODE_LIST) {
            iconX = R + 1 - _recommendIcon.width();
            iconY = T + (H - _recommendIcon.height() - lineHeight) / 2;
            columnWidth -= _recommendIcon.width();
        } else {
            iconX = L + m + (iw - _recommendIcon.width()) / 2;
            iconY = T + ih + s + b;
        }
        if (!_recommendIcon.isNull())
            painter->drawPixmap(iconX, iconY, _recommendIcon);
        // The count is centred under the icon. A null icon has size 0, so the number is still
        // drawn.
        const int axis = iconX + _recommendIcon.width() / 2;
        painter->drawText(QRect(axis - countWidth / 2, iconY + _recommendIcon.height(), countWidth, lineHeight),
                          Qt::AlignCenter, count);
    }

    const int y0 = T + p + b;
    if (mode == ClipViewMode::VIEW_MODE_PREVIEW) {
        const QPixmap preview = index.data(ClipItemRole::ITEM_ROLE_PREVIEW).value<QPixmap>();
        if (!preview.isNull()) {
            // Fits the column to the picture, so that title, stars and duration land on it. Column
            // 348 and picture 200 give d 74: the column moves 74 to the right and becomes 200
            // wide. An odd difference leaves it one pixel off the picture's width.
            const int d = (columnWidth - preview.width()) / 2;
            columnX += d;
            painter->drawPixmap(columnX, y0, preview);
            columnWidth -= 2 * d;
            painter->fillRect(QRect(columnX, y0, columnWidth, _barHeight), _barBrush);
            // The same strip as bandTop below, so stars and duration stand on this bar.
            painter->fillRect(QRect(columnX, y0 + c - _barHeight, columnWidth, _barHeight), _barBrush);
        } else {
            // Emitted again at each paint until the row holds a preview, so the receiver has to
            // cope with repeats. A directly connected slot runs in the middle of this painting.
            emit signal_downloadLogo(index.data(ClipItemRole::ITEM_ROLE_ID).toInt(), QSize(columnWidth, c));
        }
        painter->drawPixmap(columnX + (columnWidth - _playIcon.width()) / 2, y0 + (c - _playIcon.height()) / 2,
                            _playIcon);
    }

    // drawText with a point takes the baseline, not the top, hence the added font height.
    const int titleBaseline = T + b + nameMetrics.height();
    painter->setFont(_nameFont);
    painter->setPen(_textColor);
    painter->drawText(columnX, titleBaseline,
                      nameMetrics.elidedText(index.data(ClipItemRole::ITEM_ROLE_TITLE).toString(), Qt::ElideRight,
                                             columnWidth));

    const QFontMetrics descriptionMetrics(_descriptionFont);
    if (mode == ClipViewMode::VIEW_MODE_LIST || mode == ClipViewMode::VIEW_MODE_DESCRIPTION) {
        const int uploaderBaseline = titleBaseline + descriptionMetrics.height();
        painter->setFont(_descriptionFont);
        painter->drawText(columnX, uploaderBaseline,
                          descriptionMetrics.elidedText(index.data(ClipItemRole::ITEM_ROLE_UPLOADER).toString(),
                                                        Qt::ElideRight, columnWidth));
        if (mode == ClipViewMode::VIEW_MODE_DESCRIPTION)
            paintTextArea(painter, option, index, index.data(ClipItemRole::ITEM_ROLE_DESCRIPTION).toString(),
                          columnX, uploaderBaseline + b, columnWidth);
    }

    // Stars and duration share the band at the bottom of the content.
    const int bandTop = T + c + p + b - _barHeight;
    const int stars = index.data(ClipItemRole::ITEM_ROLE_RATING_STARS).toInt();
    for (int i = 0; i < 5; ++i) {
        // A rating of 3 fills stars 0 to 2; a missing one leaves all five empty, and anything
        // above 5 fills them all.
        const QPixmap& star = i < stars ? _filledStar : _emptyStar;
        if (!star.isNull())
            painter->drawPixmap(columnX + i * _starSize, bandTop + (_barHeight - _starSize) / 2, star);
    }
    const QString duration = index.data(ClipItemRole::ITEM_ROLE_DURATION).toString();
    const int durationWidth = descriptionMetrics.horizontalAdvance(duration);
    painter->setFont(_descriptionFont);
    painter->setPen(_textColor);
    // The box ends where the column ends, which in a list row with recommendations is left of
    // their icon.
    painter->drawText(QRect(columnX + columnWidth - durationWidth, bandTop + (_barHeight - descriptionMetrics.height()) / 2,
                            durationWidth, descriptionMetrics.height()),
                      Qt::AlignCenter, duration);

    const QString position = index.data(ClipItemRole::ITEM_ROLE_POSITION).toString();
    const QFontMetrics indicatorMetrics(_indicatorFont);
    const int positionWidth = indicatorMetrics.horizontalAdvance(position);
    painter->setFont(_indicatorFont);
    // Centred on the icon's column, using the logo's real width if there is one.
    painter->drawText(QRect(L + m + (iw - positionWidth) / 2, B + 1 - b + p - indicatorMetrics.height(), positionWidth,
                            indicatorMetrics.height()),
                      Qt::AlignCenter, position);
}

void ClipItemDelegate::paintTextArea(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex&,
                                     const QString& text, int x, int y, int width) const
{
    const QFontMetrics metrics(_descriptionFont);
    const int lineHeight = metrics.height();
    QTextLayout layout(text, _descriptionFont);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);

    QString rest;
    double used = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width comes first: a line's text length and height are settled once text has been
        // laid into it.
        line.setLineWidth(width);
        // A QTextLine's height leaves out the leading by default, so it is added by hand.
        used += metrics.leading();
        line.setPosition(QPointF(0, used));
        used += line.height();
        // With lines of 18 and no leading the limit is 22: the first line ends at 18 and goes on,
        // the second at 36 and stops. What follows it is drawn as one elided line at y + 36. The
        // test comes after the line is placed, so even a very tall font gets one wrapped line.
        if (used >= 40 - lineHeight) {
            rest = text.mid(line.textStart() + line.textLength());
            break;
        }
    }
    layout.endLayout();
    painter->setFont(_descriptionFont);
    layout.draw(painter, QPointF(x, y));
    // Empty if the last wrapped line reached the end of the text. The pen is the caller's; just
    // the font is set here.
    if (!rest.isEmpty())
        painter->drawText(QRect(x, y + int(used), width, lineHeight), Qt::AlignLeft | Qt::AlignTop,
                          metrics.elidedText(rest, Qt::ElideRight, width));
}
