// Texts fit where they are shown, in both languages: the progress area's
// time and "Starts in" texts, and every text of the button factory. Each is
// drawn from the default theme with its style sheet, and the picture tells:
// a text cut at an edge leaves ink in the outermost columns.
#include "ButtonBase.h"
#include "DictionaryHandler.h"
#include "ProgressInfoAreaLogic.h"
#include "TextIconButton.h"
#include "UiTestSupport.h"
#include "ViewBarButtonFactory.h"

#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// How wide the ink of a picture is: the columns where it differs from the
// other picture (or, without one, from transparency).
int inkWidth(const QImage& with, const QImage& without = QImage())
{
    int left = with.width();
    int right = -1;
    for (int y = 0; y < with.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const auto* b = without.isNull() ? nullptr : reinterpret_cast<const QRgb*>(without.constScanLine(y));
        for (int x = 0; x < with.width(); ++x) {
            const QRgb other = b ? b[x] : qRgba(0, 0, 0, 0);
            const int difference = qAbs(qAlpha(a[x]) - qAlpha(other)) + qAbs(qRed(a[x]) - qRed(other)) +
                                   qAbs(qGreen(a[x]) - qGreen(other)) + qAbs(qBlue(a[x]) - qBlue(other));
            if (difference > 96) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return right < left ? 0 : right - left + 1;
}

// The ink the whole text makes in that font, drawn with room to spare: the
// width a widget must show for the text to be seen whole.
int wholeTextInk(const QFont& font, const QString& text)
{
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, 4000, 400), Qt::AlignLeft | Qt::AlignTop, text);
    QImage canvas(bounds.width() + 40, bounds.height() + 40, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(20, 20, bounds.width() + 20, bounds.height() + 20), Qt::AlignLeft | Qt::AlignTop, text);
    painter.end();
    return inkWidth(canvas);
}

// The ink of the widget's text as it shows: the widget drawn with its text
// against the same widget without it (frames, icons and backgrounds cancel
// out).
template <typename Widget>
int shownTextInk(Widget* widget)
{
    const QString text = widget->text();
    const QImage with = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    widget->setText(QString());
    const QImage without = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    widget->setText(text);
    if (with.size() != without.size())
        return 0;
    return inkWidth(with, without);
}

// A text shows whole when its ink is as wide as the whole text's, give or
// take the anti-aliasing of the last column.
const int kInkSlack = 2;

class TextFitTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        dictionary.loadTranslations();
        dictionary.setLanguage(QString::fromLatin1(GetParam()));
    }
    void TearDown() override { dictionary.setLanguage(QStringLiteral("en_US")); }

    QString language() const { return QString::fromLatin1(GetParam()); }

    uitest::ThemeStyleSheet styleSheet;
    DictionaryHandler dictionary;
};

// The progress area's label takes the width of its text as styled (the
// style sheet pads it), so the longest texts show whole: on air beside the
// bar, and the "Starts in" box of a programme days away.
TEST_P(TextFitTest, ProgressAreaTextsShowWhole)
{
    struct Case {
        const char* name;
        int seconds;
        int percent;
    };
    const Case cases[] = {
        {"on air, minutes left", 25 * 60, 40},
        {"on air, hours left", 23 * 3600 + 59 * 60, 95},
        {"starts in a day, an hour and a minute", 86400 + 3600 + 61, -1},
        {"starts in days", 12 * 86400 + 23 * 3600 + 59 * 60, -1},
    };
    QImage sheet(640, 48 * int(std::size(cases)), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x0B, 0x0F, 0x17));
    QPainter painter(&sheet);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressInfoAreaLogic area(QStringLiteral("Card-Progress"), nullptr);
        area.setDefaultTextColor(QColor(0x2E, 0xA6, 0xD6));
        area.setTime(c.seconds, c.percent);
        area.adjustSize();
        area.show();
        area.layout()->activate();
        QLabel* label = area.getLabel();
        const QString text = label->text();
        EXPECT_TRUE(text.contains(ProgressInfoAreaLogic::getTimeString(c.seconds))) << text.toStdString();
        // The label lies within the area, and its text within the label.
        EXPECT_LE(label->geometry().right(), area.width() - 1);
        EXPECT_GE(shownTextInk(label) + kInkSlack, wholeTextInk(label->font(), text)) << text.toStdString();
        painter.drawImage(8, 8 + 48 * row++, area.grab().toImage());
    }
    painter.end();
    uitest::keepImage(sheet, QStringLiteral("text-fit-progress-%1").arg(language()));
}

// Every button of the factory shows its text whole, or shortened with "…"
// and whole in its tooltip; none is cut at the edges.
TEST_P(TextFitTest, FactoryButtonTextsFitOrAreShortenedWithATooltip)
{
    QGraphicsScene scene;
    auto* bar = new QGraphicsWidget();
    scene.addItem(bar);
    const int columns = 8;
    QImage sheet(columns * 120, 6 * 68, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x0B, 0x0F, 0x17));
    QPainter painter(&sheet);
    int shown = 0;
    int shortened = 0;
    for (int type = ButtonBase::ButtonVideoCatalog; type <= ButtonBase::ButtonEsgFind; ++type) {
        TextIconButton* button = ViewBarButtonFactory::getButton(ButtonBase::ButtonType(type), bar);
        QToolButton* tool = button->getToolButton();
        if (button->getText().isEmpty())
            continue;
        SCOPED_TRACE(button->getText().toStdString());
        const bool whole = shownTextInk(tool) + kInkSlack >= wholeTextInk(tool->font(), button->getText());
        if (!whole) {
            ++shortened;
            EXPECT_TRUE(tool->text().contains(QChar(0x2026))) << tool->text().toStdString();
            EXPECT_EQ(tool->toolTip(), button->getText());
        } else {
            EXPECT_TRUE(tool->toolTip().isEmpty());
        }
        const QImage image = tool->grab().toImage();
        painter.drawImage(4 + 120 * (shown % columns), 4 + 68 * (shown / columns), image);
        ++shown;
    }
    painter.end();
    EXPECT_GT(shown, 30);
    uitest::keepImage(sheet, QStringLiteral("text-fit-buttons-%1").arg(language()));
    RecordProperty("shortened", shortened);
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::Values("en_US", "pt_BR"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.param[0] == 'e' ? std::string("English") : std::string("BrazilianPortuguese");
                         });

} // namespace
