#include "CardTestSupport.h"

#include "Action.h"
#include "CtxCrossFadeCard.h"
#include "CtxWifiReceiverCard.h"
#include "CtxWifiReceiverCardCtrl.h"
#include "TextIconButton.h"
#include "UITextArea.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using cardtest::finish;
using cardtest::rowTexts;
using cardtest::timeLineOf;

// The card in a scene of the screen's size, as the start screen holds it.
struct ReceiverCardStage {
    ReceiverCardStage() : control(std::make_unique<CtxWifiReceiverCardCtrl>())
    {
        scene.setSceneRect(0, 0, 1280, 720);
        scene.addItem(control->getCard());
        control->initialize();
        face = control->getFace();
    }
    QTimeLine* fade() { return timeLineOf(cardtest::findItem<CtxCrossFadeCard>(control->getCard())); }
    void show(const QStringList& names)
    {
        control->setReceiverNames(names);
        control->showReceiverCard();
        if (QTimeLine* line = fade())
            finish(line);
    }
    // Clicks a row as the list's mouse handling does.
    void clickRow(int row) { emit face->getList()->itemClicked(face->getList()->item(row)); }
    int send(Action::Actions code)
    {
        Action action(nullptr, code);
        control->handleAction(&action);
        return action.getAction();
    }

    QGraphicsScene scene;
    std::unique_ptr<CtxWifiReceiverCardCtrl> control;
    CtxWifiReceiverCard* face = nullptr;
};

TEST(WifiReceiverCard, TitleFollowsTheNumberOfReceivers)
{
    ReceiverCardStage stage;
    ASSERT_NE(stage.face, nullptr);
    EXPECT_EQ(stage.face->getCardTypeId(), 3);
    const struct {
        QStringList names;
        const char* title;
    } cases[] = {
        {{}, "receiver.found"},
        {{"Kitchen"}, "receiver.found"},
        {{"Kitchen", "Lounge"}, "receivers.found"},
        {{"Kitchen", "Lounge", "Garage"}, "receivers.found"},
    };
    for (const auto& row : cases) {
        stage.face->setReceiverNames(row.names);
        EXPECT_EQ(stage.face->getTitle()->getText(), QString::fromLatin1(row.title)) << row.names.size();
        EXPECT_EQ(rowTexts(stage.face->getList()), row.names);
    }
}

// Select appears on the first click and stays; after a refill it sends
// nothing until a row is clicked again. One click, one choice, although the
// controller laid the face out twice.
TEST(WifiReceiverCard, SelectSendsTheClickedReceiverOnce)
{
    ReceiverCardStage stage;
    QSignalSpy chosen(stage.control.get(), &CtxWifiReceiverCardCtrl::signal_wifiReceiverSelected);
    stage.show({"Kitchen", "Lounge"});
    EXPECT_TRUE(stage.control->getCard()->isVisible());
    EXPECT_FALSE(stage.face->getSelectButton()->isVisible());
    EXPECT_TRUE(stage.face->getCancelButton()->isVisible());
    uitest::keepImage(uitest::renderScene(stage.scene, stage.control->getCard()->sceneBoundingRect()),
                      QStringLiteral("card-wifi-receivers"));

    // Moving the current row chooses nothing.
    EXPECT_EQ(stage.send(Action::DOWN), Action::NO_ACTION);
    stage.face->getSelectButton()->click();
    EXPECT_EQ(chosen.count(), 0);

    stage.clickRow(1);
    EXPECT_TRUE(stage.face->getSelectButton()->isVisible());
    stage.face->getSelectButton()->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("Lounge"));
    // The owner hides the card after a choice, not the controller.
    EXPECT_TRUE(stage.control->getVisibilityState());

    stage.face->setReceiverNames({"Garage"});
    EXPECT_TRUE(stage.face->getSelectButton()->isVisible());
    EXPECT_EQ(stage.send(Action::ENTER), Action::NO_ACTION);
    EXPECT_EQ(chosen.count(), 1);
    stage.clickRow(0);
    EXPECT_EQ(stage.send(Action::ENTER), Action::NO_ACTION);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toString(), QStringLiteral("Garage"));
}

TEST(WifiReceiverCard, KeysMoveInTheListAndCancelHides)
{
    ReceiverCardStage stage;
    stage.show({"Kitchen", "Lounge", "Garage"});
    QListWidget* list = stage.face->getList();
    const struct {
        Action::Actions code;
        int row;
    } steps[] = {
        {Action::DOWN, 0}, {Action::DOWN, 1}, {Action::DOWN, 2},
        // The ends hold, and the key is still taken.
        {Action::DOWN, 2}, {Action::UP, 1},   {Action::UP, 0},   {Action::UP, 0},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(stage.send(step.code), Action::NO_ACTION);
        EXPECT_EQ(list->currentRow(), step.row);
    }
    // Other keys pass; a key the face sent itself is left alone.
    EXPECT_EQ(stage.send(Action::INFO), Action::INFO);
    Action own(stage.face, Action::BACK);
    stage.control->handleAction(&own);
    EXPECT_EQ(own.getAction(), Action::BACK);

    EXPECT_EQ(stage.send(Action::BACK), Action::NO_ACTION);
    EXPECT_FALSE(stage.control->getVisibilityState());
    finish(stage.fade());
    EXPECT_FALSE(stage.control->getCard()->isVisible());
    // Hidden, the card takes no key.
    EXPECT_EQ(stage.send(Action::DOWN), Action::DOWN);
}

// Without an answer the card goes after the long time-out.
TEST(WifiReceiverCard, HidesItselfAfterTheLongTimeout)
{
    ReceiverCardStage stage;
    stage.show({"Kitchen"});
    QTimer* timer = stage.control->getAutoHideTimer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 120000);
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    EXPECT_FALSE(stage.control->getVisibilityState());
}

} // namespace
