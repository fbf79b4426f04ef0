/*
 * Checks MessageCard as a modal dialog around a card face: the result of its buttons, its width
 * and position, and its picture. The answer has to be queued before exec() is called, because
 * exec() returns only once a button has been used. The content is set first in each test, since it
 * decides the width and so the position. The positions expected here are those for a screen 1280
 * wide.
 */
#include "CardTestSupport.h"

#include "CtxNotificationCard.h"
#include "MessageCard.h"
#include "ScreenGeometryUtils.h"

#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using cardtest::ScopedTheme;

// Answers the card through its face once its modal loop runs.
void answerWhenShown(MessageCard& card, bool confirm)
{
    // A zero timer fires only when an event loop runs, which is inside exec(). The card is given
    // as context, so the call is dropped if the card goes first. The slots are called by name, so
    // these strings have to match their names: a mismatch would leave exec() waiting.
    QTimer::singleShot(0, &card, [&card, confirm] {
        if (confirm)
            QMetaObject::invokeMethod(card.getCard(), "slot_okButtonClicked", Qt::DirectConnection);
        else
            QMetaObject::invokeMethod(card.getCard(), "slot_cancelButtonClicked", Qt::DirectConnection);
    });
}

// Measures with the same kind of item and font as the expected header. The bounding rectangle
// includes the text document's margin, so it is a little wider than the letters.
double measured(const QString& text, const char* font)
{
    QGraphicsTextItem item;
    item.setFont(ScreenGeometryUtils::getFont(QString::fromLatin1(font)));
    item.setPlainText(text);
    return item.boundingRect().width();
}

TEST(MessageCard, TheModalAnswerComesFromTheCardsButtons)
{
    for (bool confirm : {true, false}) {
        MessageCard card(nullptr);
        card.setContent(QStringLiteral("Gravações em andamento"), QStringLiteral("Parar as gravações?"),
                        QStringLiteral("\nJornal (TV Sul)\n"), true, true, true, QString(), QString());
        EXPECT_EQ(card.getHeader(), QStringLiteral("Gravações em andamento"));
        EXPECT_TRUE(card.windowFlags() & Qt::FramelessWindowHint);
        answerWhenShown(card, confirm);
        // exec() returns 1 for the OK button and 0 for the cancel button.
        EXPECT_EQ(card.exec(), confirm ? 1 : 0);
        EXPECT_FALSE(card.getCard()->isVisible()) << "the face hides with the answer";
    }
}

TEST(MessageCard, WidensToItsHeaderAndCentres)
{
    // The theme has to be in place before a card is built. Its width of 400 is small enough for
    // the header to exceed.
    ScopedTheme theme(QStringLiteral("message-card"),
                      {{QStringLiteral("ctxbasecard.properties"),
                        "int:width:400\nint:height:200\nint:window_border:20\nstring:header-font:Arial, 24, 0, 0;\n"}});
    const QString header = QStringLiteral("Um cabeçalho bastante comprido para o cartão de mensagem");
    // Border plus text, cut to whole pixels: a text of 700.4 would need 720.
    const int need = int(20 + measured(header, "Arial, 24, 0, 0;"));
    // If the header fitted into 400 the card would have no reason to grow and the checks below
    // would prove nothing.
    ASSERT_GT(need, 400);
    for (bool icon : {false, true}) {
        MessageCard card(nullptr);
        EXPECT_EQ(card.getCardWidth(), 400);
        card.setContent(header, QString(), QString(), true, true, icon, QString(), QString());
        // The icon takes 20 more. With a need of 720 the card is 720 wide without it and 740 with
        // it.
        EXPECT_EQ(card.getCardWidth(), icon ? need + 20 : need);
        // Half the screen less half the card: a width of 720 puts the left edge at 640 - 360 =
        // 280.
        EXPECT_EQ(card.pos().x(), 1280 / 2 - card.getCardWidth() / 2);
        // The same card gets a short header next, without an icon, and keeps the width it has
        // reached.
        card.setContent(QStringLiteral("Curto"), QString(), QString(), true, true, false, QString(), QString());
        EXPECT_EQ(card.getCardWidth(), icon ? need + 20 : need) << "never narrows";
    }

    MessageCard wide(nullptr);
    wide.setContent(header + header + header, QString(), QString(), false, true, false, QString(), QString());
    // Three headers in a row would need more than the screen has, so the width stops at 1280 and
    // the left edge at 640 - 640 = 0.
    EXPECT_EQ(wide.getCardWidth(), 1280);
    EXPECT_EQ(wide.pos().x(), 0);
}

TEST(MessageCard, Picture)
{
    MessageCard card(nullptr);
    card.setContent(QStringLiteral("messagecard.question.ongoing.recordings"),
                    QStringLiteral("messagecard.confirm.following.recordings.stop"),
                    QStringLiteral("\nJornal do Almoço (TV Sul)\n"), true, true, true, QString(), QString());
    auto* scene = card.getCard()->scene();
    ASSERT_NE(scene, nullptr);
    const QImage picture = uitest::renderScene(*scene, scene->sceneRect());
    uitest::keepImage(picture, QStringLiteral("card_message_card"));
    // The alert icon in amber, the header in white right of it, the
    // subheader in the accent blue below, the text in light grey below
    // that, and the two buttons side by side in the bottom band.
    const auto white = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    // Strong red with some green and little blue; the limit on blue keeps white out.
    const auto amber = [](QColor c) { return c.red() > 200 && c.green() > 120 && c.blue() < 90; };
    const auto accent = [](QColor c) { return c.blue() - c.red() > 80 && c.blue() > 150; };
    // The small gap between red and blue keeps the accent colour out, as that needs blue to lead
    // red by more than 80.
    const auto grey = [](QColor c) { return c.red() > 150 && c.red() < 220 && qAbs(c.red() - c.blue()) < 30; };
    const int width = picture.width();
    // The search goes from the top down, and each area starts where the last find ended. Finding
    // the ink at all therefore also proves the order: icon, header to its right, subheader below,
    // text below that.
    const QRect icon = uitest::inkOf(picture, amber, QRect(0, 0, 60, 60));
    ASSERT_FALSE(icon.isNull()) << "the alert icon";
    const QRect header = uitest::inkOf(picture, white, QRect(icon.right() + 1, 0, width, 60));
    ASSERT_GT(header.width(), 200) << "the header";
    const QRect subheader = uitest::inkOf(picture, accent, QRect(0, header.bottom() + 1, width, 40));
    ASSERT_GT(subheader.width(), 200) << "the subheader";
    EXPECT_FALSE(uitest::inkOf(picture, grey, QRect(0, subheader.bottom() + 1, width, 40)).isNull()) << "the text";
    // The lowest 80 rows, looked at in two halves, so that one wide button or two on the same side
    // would not pass for both.
    const QRect band(0, picture.height() - 80, width, 80);
    EXPECT_FALSE(uitest::inkOf(picture, white, band.adjusted(0, 0, -width / 2, 0)).isNull()) << "the left button";
    EXPECT_FALSE(uitest::inkOf(picture, white, band.adjusted(width / 2, 0, 0, 0)).isNull()) << "the right button";
}

} // namespace
