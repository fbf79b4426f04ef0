/*
 * Checks a playlist delegate without a view: its duration texts, the order of its view modes and
 * how it lays out text in a rectangle. The layout is judged by painting on a transparent image and
 * scanning the alpha channel for ink, whose rows are compared with multiples of the font's line
 * height rather than with exact glyph pixels.
 */
#include "DictionaryHandler.h"
#include "PlaylistDelegate.h"
#include "UiTestSupport.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PlaylistDelegate, DurationTexts)
{
    DictionaryHandler dictionary;
    dictionary.loadTranslations();
    dictionary.setLanguage(QStringLiteral("en_US"));
    PlaylistDelegate delegate(nullptr);
    // The program's one style of durations: the two largest units.
    const std::pair<unsigned, const char*> cases[] = {
        {0, "0 s"},  {59, "59 s"},      {60, "1 min"},     {61, "1 min"},  {3599, "59 min"},
        {3600, "1 h"}, {3660, "1 h 1 min"}, {3661, "1 h 1 min"}, {86400, "1 d"}, {90000, "1 d 1 h"},
    };
    // Seconds show only below a minute, so 61 gives "1 min", and a unit that counts zero is left
    // out: 90000 is 86400 + 3600, hence "1 d 1 h".
    for (const auto& c : cases)
        EXPECT_EQ(delegate.formatDurationText(c.first), c.second) << c.first;
}

TEST(PlaylistDelegate, ViewModesCycle)
{
    PlaylistDelegate delegate(nullptr);
    EXPECT_EQ(delegate.getViewMode(), PlaylistDelegate::PreviewMode);
    const PlaylistDelegate::PlaylistViewMode order[] = {PlaylistDelegate::ListMode, PlaylistDelegate::DescriptionMode,
                                                        PlaylistDelegate::PreviewMode};
    for (PlaylistDelegate::PlaylistViewMode expected : order) {
        delegate.setNextViewMode();
        EXPECT_EQ(delegate.getViewMode(), expected);
    }
    // The number 5 is stored unchanged, and the next step from it still lands on a mode of the
    // cycle.
    delegate.setViewMode(PlaylistDelegate::PlaylistViewMode(5));
    EXPECT_EQ(int(delegate.getViewMode()), 5);
    delegate.setNextViewMode();
    EXPECT_EQ(delegate.getViewMode(), PlaylistDelegate::DescriptionMode);
    delegate.setLookAndFeel(nullptr);
}

// The rows of the image that hold ink, as [first, last].
std::pair<int, int> inkRows(const QImage& image)
{
    // Both stay -1 for an image without ink.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

int rightmostInk(const QImage& image)
{
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Stops at the rightmost column found so far, since only ink beyond it can change the
        // result.
        for (int x = image.width() - 1; x > right; --x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                right = x;
        }
    }
    return right;
}

TEST(PlaylistDelegate, TextBlockEndsInAnElidedLine)
{
    PlaylistDelegate delegate(nullptr);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    const int line = QFontMetrics(font).height();
    auto paint = [&](const QString& text, QSize rect, const char* name) {
        // Three times the rectangle's height, so that lines painted below it show up as ink
        // instead of being cut off. The minimum of 40 keeps the image valid for an empty
        // rectangle, where a painter could not start on a null image.
        QImage image(std::max(rect.width(), 40), std::max(rect.height() * 3, 40), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        delegate.paintTextArea(&painter, QRectF(QPointF(0, 0), rect), text, font);
        painter.end();
        uitest::keepImage(image, name);
        return image;
    };

    // A text that fits: one line, nothing below it.
    const QImage fits = paint("Jornal Nacional", QSize(300, 4 * line), "playlistdelegate_fits");
    EXPECT_LT(inkRows(fits).second, line);

    // A long text in room for less than two lines: the first line, then the rest elided.
    const QString longText = QStringLiteral("The evening news with the day's headlines from every state, the weather "
                                            "for the weekend and the football results of the afternoon games");
    const QImage elided = paint(longText, QSize(200, line + line / 2), "playlistdelegate_elided");
    const auto rows = inkRows(elided);
    EXPECT_LT(rows.first, line);
    // The second line starts inside the rectangle, at y = line, but may end below its bottom edge
    // at one and a half lines. Ink from a third line would break the upper bound, which leaves two
    // rows of slack.
    EXPECT_GE(rows.second, line);
    EXPECT_LT(rows.second, 2 * line + 2);
    EXPECT_LE(rightmostInk(elided), 200);

    // Nothing to paint into, or nothing to paint with: no crash.
    paint(longText, QSize(0, 0), "playlistdelegate_empty");
    delegate.paintTextArea(nullptr, QRectF(0, 0, 10, 10), longText, font);
}

} // namespace
