// The clip row painter: its colour texts, the rows of every kind in the three
// layouts (drawn to an image), and its request for missing previews.
#include "CatalogueTestSupport.h"

#include "ClipItemDelegate.h"
#include "ClipItemRoles.h"
#include "Properties.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"

#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>

namespace {

using cataloguetest::CatalogueTest;

class ClipItemDelegateTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        painter = std::make_unique<ClipItemDelegate>(ThemeHandler::getInstance()->getPropertiesFile(MMG_PROPERTIES_FILENAME));
        painter->setLookAndFeel(nullptr);
    }

    // A row of the values a clip playlist widget stores.
    static QListWidgetItem* clipRow(int id, const QString& title, int stars, int recommendations, bool playing,
                                    const QPixmap& preview = QPixmap())
    {
        auto* item = new QListWidgetItem();
        item->setData(ClipItemRole::ITEM_ROLE_ID, id);
        item->setData(ClipItemRole::ITEM_ROLE_TITLE, title);
        item->setData(ClipItemRole::ITEM_ROLE_DESCRIPTION,
                      QStringLiteral("Os melhores momentos da rodada, com os gols e as entrevistas depois do jogo."));
        item->setData(ClipItemRole::ITEM_ROLE_DURATION, 245u);
        item->setData(ClipItemRole::ITEM_ROLE_PLAYING_NOW, playing);
        item->setData(ClipItemRole::ITEM_ROLE_RATING_STARS, stars);
        item->setData(ClipItemRole::ITEM_ROLE_PREVIEW, preview);
        item->setData(ClipItemRole::ITEM_ROLE_UPLOADER, QStringLiteral("Canal Esporte"));
        item->setData(ClipItemRole::ITEM_ROLE_POSITION, id);
        item->setData(ClipItemRole::ITEM_ROLE_RECOMMENDATION_COUNT, recommendations);
        QPixmap logo(32, 32);
        logo.fill(QColor(0x2E, 0xA6, 0xD6));
        item->setData(ClipItemRole::ITEM_ROLE_LOGO, logo);
        return item;
    }
    static QListWidgetItem* closingRow(bool more)
    {
        auto* item = new QListWidgetItem();
        item->setData(ClipItemRole::ITEM_ROLE_PLAYING_NOW, false);
        item->setData(ClipItemRole::ITEM_ROLE_DOWNLOAD_MORE, more);
        item->setData(ClipItemRole::ITEM_ROLE_ALL_DOWNLOADED, !more);
        return item;
    }
    // Paints one row of the list into a picture of the row's size.
    QImage paintRow(QListWidget& list, int row, bool selected, int width = 240, int height = 108)
    {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x11, 0x17, 0x22));
        QPainter p(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, height);
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        painter->paint(&p, option, list.model()->index(row, 0));
        return image;
    }

    std::unique_ptr<ClipItemDelegate> painter;
};

TEST_F(ClipItemDelegateTest, ColourTexts)
{
    struct Case {
        const char* name;
        QString text;
        QColor expected;
        bool logged;
    };
    const Case cases[] = {
        {"rgba", QStringLiteral("rgba(10, 20, 30, 50)"), QColor(10, 20, 30, 50), false},
        {"three numbers", QStringLiteral("10, 20, 30"), QColor(10, 20, 30, 255), false},
        {"tight", QStringLiteral("rgba(76,138,165,255)"), QColor(76, 138, 165, 255), false},
        {"bad red", QStringLiteral("rgba(x, 20, 30, 40)"), QColor(0, 20, 30, 40), true},
        {"extra parts", QStringLiteral("1, 2, 3, 4, 5"), QColor(1, 2, 3, 4), false},
    };
    for (const Case& c : cases) {
        CriticalLog log;
        EXPECT_EQ(painter->parseColor(c.text), c.expected) << c.name;
        EXPECT_EQ(log.contains("parseColor() - failed to parse color:"), c.logged) << c.name;
    }
    CriticalLog log;
    EXPECT_FALSE(painter->parseColor(QStringLiteral("none")).isValid());
}

// Every row kind in the three layouts, kept as one picture; a row asks for
// its preview only in preview mode and only while it has none.
TEST_F(ClipItemDelegateTest, RowsOfEveryKind)
{
    QListWidget list;
    QPixmap preview(160, 90);
    preview.fill(QColor(0x80, 0x50, 0x30));
    list.addItem(clipRow(1, QStringLiteral("Gols da rodada"), 0, 0, false));
    list.addItem(clipRow(2, QStringLiteral("Entrevista coletiva depois do jogo de domingo"), 5, 12, true));
    list.addItem(clipRow(3, QStringLiteral("Bastidores"), 3, 1, false, preview));
    list.addItem(closingRow(true));
    list.addItem(closingRow(false));

    QSignalSpy requests(painter.get(), &ClipItemDelegate::signal_downloadLogo);
    const int heights[] = {64, 108, 158};
    QImage sheet(3 * 250, 5 * 160, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    for (int mode = 0; mode < 3; ++mode) {
        painter->setViewMode(PlaylistDelegate::PlaylistViewMode(mode));
        for (int row = 0; row < list.count(); ++row) {
            const QImage image = paintRow(list, row, row == 0, 240, heights[mode]);
            // Each clip's title and the last row's note; the load-more
            // row's icon in the accent blue; the third clip's picture where
            // previews show.
            const auto light = [](QColor c) { return qGray(c.rgb()) > 170; };
            const auto accent = [](QColor c) { return c.blue() - c.red() > 80 && c.blue() > 150; };
            if (row == 3)
                EXPECT_GT(uitest::inkOf(image, accent).width(), 20) << mode;
            else
                EXPECT_GT(uitest::inkOf(image, light).width(), 50) << mode << " " << row;
            if (row == 2)
                EXPECT_EQ(!uitest::inkOf(image, [](QColor c) { return c == QColor(0x80, 0x50, 0x30); }).isNull(),
                          mode == 2)
                    << mode;
            p.drawImage(mode * 250, row * 160, image);
        }
        // Only the preview rows without picture ask, with the clip id.
        EXPECT_EQ(requests.count(), mode == 2 ? 2 : 0) << mode;
        if (mode == 2) {
            EXPECT_EQ(requests.at(0).at(0).toInt(), 1);
            EXPECT_EQ(requests.at(1).at(0).toInt(), 2);
            const QSize area = requests.at(0).at(1).toSize();
            EXPECT_GT(area.width(), 100);
            EXPECT_EQ(area.height(), 158 - 2 * 2 - 2 * 2);
        }
    }
    p.end();
    uitest::keepImage(sheet, QStringLiteral("catalogue_clip_rows"));
}

// The rating and the recommendation count show on the row: five stars
// whatever the rating, the count only when there is one.
TEST_F(ClipItemDelegateTest, RatingAndRecommendationsChangeTheRow)
{
    QListWidget list;
    list.addItem(clipRow(1, QStringLiteral("Clip"), 0, 0, false));
    list.addItem(clipRow(1, QStringLiteral("Clip"), 5, 0, false));
    list.addItem(clipRow(1, QStringLiteral("Clip"), 0, 7, false));
    painter->setViewMode(PlaylistDelegate::PlaylistViewMode(ClipViewMode::VIEW_MODE_DESCRIPTION));
    const QImage none = paintRow(list, 0, false);
    const QImage rated = paintRow(list, 1, false);
    const QImage recommended = paintRow(list, 2, false);
    EXPECT_NE(none, rated);
    EXPECT_NE(none, recommended);
    // The count stands under the clip icon; without one that column stays
    // as it was below the icon.
    const QRect underIcon(5, 32 + 10 + 2, 32, 30);
    EXPECT_EQ(none.copy(underIcon), rated.copy(underIcon));
    EXPECT_NE(none.copy(underIcon), recommended.copy(underIcon));
}

} // namespace
