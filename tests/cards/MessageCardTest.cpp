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
    QTimer::singleShot(0, &card, [&card, confirm] {
        if (confirm)
            QMetaObject::invokeMethod(card.getCard(), "slot_okButtonClicked", Qt::DirectConnection);
        else
            QMetaObject::invokeMethod(card.getCard(), "slot_cancelButtonClicked", Qt::DirectConnection);
    });
}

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
        EXPECT_EQ(card.exec(), confirm ? 1 : 0);
        EXPECT_FALSE(card.getCard()->isVisible()) << "the face hides with the answer";
    }
}

TEST(MessageCard, WidensToItsHeaderAndCentres)
{
    ScopedTheme theme(QStringLiteral("message-card"),
                      {{QStringLiteral("ctxbasecard.properties"),
                        "int:width:400\nint:height:200\nint:window_border:20\nstring:header-font:Arial, 24, 0, 0;\n"}});
    const QString header = QStringLiteral("Um cabeçalho bastante comprido para o cartão de mensagem");
    const int need = int(20 + measured(header, "Arial, 24, 0, 0;"));
    ASSERT_GT(need, 400);
    for (bool icon : {false, true}) {
        MessageCard card(nullptr);
        EXPECT_EQ(card.getCardWidth(), 400);
        card.setContent(header, QString(), QString(), true, true, icon, QString(), QString());
        EXPECT_EQ(card.getCardWidth(), icon ? need + 20 : need);
        EXPECT_EQ(card.pos().x(), 1280 / 2 - card.getCardWidth() / 2);
        card.setContent(QStringLiteral("Curto"), QString(), QString(), true, true, false, QString(), QString());
        EXPECT_EQ(card.getCardWidth(), icon ? need + 20 : need) << "never narrows";
    }

    MessageCard wide(nullptr);
    wide.setContent(header + header + header, QString(), QString(), false, true, false, QString(), QString());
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
    EXPECT_FALSE(uitest::isBlank(picture));
    uitest::keepImage(picture, QStringLiteral("card_message_card"));
}

} // namespace
