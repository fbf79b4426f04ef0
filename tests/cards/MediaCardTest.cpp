/*
 * Drives a CtxMediaCard whose slots hold probe areas and checks what the card passes on to them:
 * the object to show, the actions, and the order of both. The probes append to one string list of
 * the test, so a single log gives the order across the areas. Flips and swipes go the other way,
 * from an area through the card, and are read from the card's signals. The card starts hidden, so
 * a test has to show it before it sends an action that should have an effect.
 */
#include "CardModel.h"
#include "CardTestSupport.h"

#include "Action.h"
#include "CtxClipInfoArea.h"
#include "CtxDescriptionArea.h"
#include "CtxMediaCard.h"
#include "CtxNameAreaWidget.h"
#include "SwipeGesture.h"
#include "TextIconButton.h"
#include "UITextArea.h"

#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using cardtest::findItem;
using cardtest::findItems;

// An area that writes down what the card asks of it; it may take ENTER, as
// the button area does while one of its buttons has the focus.
class ProbeArea : public CtxCardMediaWidget {
public:
    // The log is borrowed and may be shared by several probes, which is what makes their relative
    // order visible.
    ProbeArea(QGraphicsWidget* parent, QString name, QStringList* log, bool takesEnter = false)
        : CtxCardMediaWidget(parent)
        , _name(std::move(name))
        , _log(log)
        , _takesEnter(takesEnter)
    {
    }
    void initializeLayout() override {}
    void setMediaContent(MediaList*, MediaObject* object) override
    {
        // A null object is logged as "nothing", so an area installed before the card has an object
        // still leaves an entry.
        _log->append(_name + QStringLiteral(" shows ") + (object ? object->getTitle() : QStringLiteral("nothing")));
    }
    void reset() override {}
    void handleAction(Action* action) override
    {
        // The code is written before the probe may take the action, so the log holds the code that
        // arrived and not NO_ACTION.
        _log->append(_name + QStringLiteral(" gets ") + QString::number(action->getAction()));
        // An action counts as taken once its code is NO_ACTION; the same Action travels on, so the
        // card sees the change afterwards.
        if (_takesEnter && action->getAction() == Action::ENTER)
            action->setAction(Action::NO_ACTION);
    }
    void click() { emit signal_clicked(); }
    void swipe(SwipeGesture* gesture) { emit signal_triggerSwipe(gesture); }

private:
    QString _name;
    QStringList* _log;
    bool _takesEnter;
};

// A media card in a card-sized holder of a scene, shown.
struct CardStage {
    // The card is a child of the holder and takes its size from it, 460 by 380, which the width
    // checks below rely on.
    CardStage()
    {
        scene.setSceneRect(0, 0, 1280, 720);
        holder = new QGraphicsWidget();
        holder->resize(460, 380);
        scene.addItem(holder);
        card = new CtxMediaCard(holder);
    }
    // Deleting the holder deletes the card with it. The body runs before the members are
    // destroyed, so the scene still exists while its items leave it.
    ~CardStage() { delete holder; }

    QGraphicsScene scene;
    QGraphicsWidget* holder = nullptr;
    CtxMediaCard* card = nullptr;
};

TEST(MediaCard, BlankFaceTurnsOverOnEnterAndInfoOnly)
{
    CardStage stage;
    EXPECT_EQ(stage.card->getCardTypeId(), 21);
    EXPECT_TRUE(stage.card->getCardTypeId() & CtxAbstractCard::CARD_TYPE_MEDIA_BIT);
    EXPECT_FALSE(stage.card->isVisible());
    EXPECT_EQ(stage.card->size(), QSizeF(460, 380));
    QSignalSpy flips(stage.card, &CtxAbstractCard::signal_requestFlip);

    // While the card is hidden an action passes through untouched, even ENTER, which would turn it
    // when shown.
    Action hidden(nullptr, Action::ENTER);
    stage.card->handleAction(&hidden);
    EXPECT_EQ(hidden.getAction(), Action::ENTER);
    stage.card->show();

    const struct {
        Action::Actions action;
        bool flips;
    } rows[] = {{Action::ENTER, true}, {Action::INFO, true}, {Action::RIGHT, false}, {Action::BACK, false},
                {Action::PLAY, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        // The spy is emptied for each row, so the count is 0 or 1 for this action alone.
        flips.clear();
        Action action(nullptr, row.action);
        stage.card->handleAction(&action);
        EXPECT_EQ(flips.count(), row.flips ? 1 : 0);
        EXPECT_EQ(action.getAction(), row.flips ? Action::NO_ACTION : row.action);
    }
    // Its own actions come back to it untouched.
    Action own(stage.card, Action::ENTER);
    stage.card->handleAction(&own);
    EXPECT_EQ(own.getAction(), Action::ENTER);

    // Without a list there is nothing to show again: its areas are not asked.
    QStringList log;
    // Installing an area makes it show the card's object at once, here "top shows nothing"; the
    // log is emptied afterwards so that only updateContents() can fill it.
    stage.card->setTopWidget(new ProbeArea(stage.card, QStringLiteral("top"), &log));
    log.clear();
    stage.card->updateContents();
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1String(", ")).toStdString();

    // With one, they show its object again.
    cardtest::ContentPlugin plugin;
    cardtest::Channel channel(&plugin, "Globo", 5);
    FFProgram* news = channel.addProgram(&plugin, "Jornal Nacional", "News", 20);
    stage.card->setMediaObject(&channel.list, news);
    log.clear();
    stage.card->updateContents();
    EXPECT_EQ(log, QStringList{QStringLiteral("top shows Jornal Nacional")});
    // The channel is declared after the stage and is destroyed before it, so the card has to let
    // go of the list and programme first.
    stage.card->setMediaObject(nullptr, nullptr);
}

TEST(MediaCard, AreasShowTheObjectAndTakeActionsInSlotOrder)
{
    // Plugin and channel come before the stage, so here the card is destroyed first and never
    // outlives the programme it shows.
    cardtest::ContentPlugin plugin;
    cardtest::Channel channel(&plugin, "Globo", 5);
    FFProgram* news = channel.addProgram(&plugin, "Jornal Nacional", "News", 20);
    CardStage stage;
    QStringList log;
    auto* top = new ProbeArea(stage.card, QStringLiteral("top"), &log);
    auto* info = new ProbeArea(stage.card, QStringLiteral("info"), &log);
    auto* centre = new ProbeArea(stage.card, QStringLiteral("centre"), &log);
    auto* bottom = new ProbeArea(stage.card, QStringLiteral("bottom"), &log);
    // Installed in another order than the slots'.
    stage.card->setBottomWidget(bottom);
    stage.card->setTopWidget(top);
    stage.card->setMediaObject(&channel.list, news);
    stage.card->setCenterWidget(centre);
    stage.card->setInfoWidget(info);
    stage.card->initializeLayout();
    // The bottom and top areas are installed before there is an object and log "nothing".
    // setMediaObject() then reaches these two in slot order, top first. Centre and info come later
    // and show the object on being installed. initializeLayout() adds no entry of its own.
    EXPECT_EQ(log, QStringList({"bottom shows nothing", "top shows nothing", "top shows Jornal Nacional",
                                "bottom shows Jornal Nacional", "centre shows Jornal Nacional",
                                "info shows Jornal Nacional"}));

    // Stacked top to bottom with the theme's heights and the content width.
    EXPECT_LT(top->geometry().top(), info->geometry().top());
    EXPECT_LT(info->geometry().top(), centre->geometry().top());
    EXPECT_LT(centre->geometry().top(), bottom->geometry().top());
    EXPECT_EQ(top->preferredHeight(), 44);
    EXPECT_EQ(info->preferredHeight(), 104);
    EXPECT_EQ(centre->preferredHeight(), 150);
    EXPECT_EQ(bottom->preferredHeight(), 40);
    // The theme's margin of 6 is taken off on both sides, which leaves 448 of 460.
    EXPECT_EQ(top->preferredWidth(), 460 - 2 * 6);
    EXPECT_EQ(top->geometry().left(), 6);

    log.clear();
    stage.card->updateContents();
    // The order is now that of the slots, although the areas were installed bottom, top, centre,
    // info.
    EXPECT_EQ(log, QStringList({"top shows Jornal Nacional", "info shows Jornal Nacional",
                                "centre shows Jornal Nacional", "bottom shows Jornal Nacional"}));

    log.clear();
    stage.card->show();
    Action right(nullptr, Action::RIGHT);
    stage.card->handleAction(&right);
    // No probe takes RIGHT, so its code, 9, gets past all four areas.
    EXPECT_EQ(log, QStringList({"top gets 9", "info gets 9", "centre gets 9", "bottom gets 9"}));

    // Clicks on the top and info areas turn the card; swipes on any area
    // become the card's.
    QSignalSpy flips(stage.card, &CtxAbstractCard::signal_requestFlip);
    QSignalSpy swipes(stage.card, &CtxAbstractCard::signal_triggerSwipe);
    for (ProbeArea* area : {top, info, centre, bottom})
        area->click();
    // Four clicks give two flips, because clicks on the centre and bottom areas do not turn the
    // card.
    EXPECT_EQ(flips.count(), 2);
    SwipeGesture gesture;
    for (ProbeArea* area : {top, info, centre, bottom})
        area->swipe(&gesture);
    EXPECT_EQ(swipes.count(), 4);

    // An area replaced is deleted, and the old one no longer speaks for the card.
    QPointer<ProbeArea> old(top);
    // No event loop runs between here and the check of the old pointer, so the replaced area has
    // to be deleted at once and not by a deferred delete. Removing the new area with null logs
    // nothing, so its entry from being installed is still the last.
    auto* newTop = new ProbeArea(stage.card, QStringLiteral("new top"), &log);
    stage.card->setTopWidget(newTop);
    stage.card->setTopWidget(nullptr);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(log.last(), QStringLiteral("new top shows Jornal Nacional"));
}

TEST(MediaCard, AnAreaThatTakesEnterKeepsTheCardFromTurning)
{
    CardStage stage;
    QStringList log;
    // The probe turns ENTER into NO_ACTION before the card looks at it, so the card finds nothing
    // left to turn on.
    stage.card->setCenterWidget(new ProbeArea(stage.card, QStringLiteral("buttons"), &log, true));
    stage.card->initializeLayout();
    stage.card->show();
    QSignalSpy flips(stage.card, &CtxAbstractCard::signal_requestFlip);
    Action enter(nullptr, Action::ENTER);
    stage.card->handleAction(&enter);
    EXPECT_EQ(flips.count(), 0);
    // The probe lets INFO through, which shows that it holds back one action and not the flip as
    // such.
    Action info(nullptr, Action::INFO);
    stage.card->handleAction(&info);
    EXPECT_EQ(flips.count(), 1);
    EXPECT_EQ(info.getAction(), Action::NO_ACTION);
}

} // namespace
