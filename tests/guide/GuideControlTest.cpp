// The guide's view control and its time selector: finds against a find
// notifier, plays, keys, the card and the day and hour picker.
#include "GuideTestSupport.h"

#include "AbstractPluginCfgObject.h"
#include "AdvancedKineticScroller.h"
#include "BasePluginCfgObject.h"
#include "ButtonBase.h"
#include "CtxMainCardControl.h"
#include "ESGTableProcessThread.h"
#include "ESGView.h"
#include "ESGViewControl.h"
#include "GraphicsWidgetBar.h"
#include "NtfBroadcastFind.h"
#include "ProgramItemRole.h"
#include "TimeSelectorView.h"

#include <QListWidget>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTableWidget>

namespace {

using guidetest::at;
using guidetest::setClock;

// Remembers the texts asked for; the test answers.
class FakeFind : public NtfBroadcastFind {
public:
    void slot_findPrograms(QString findWords) override { requests << findWords; }
    QStringList requests;
};

class GuideControlTest : public guidetest::GuideTest {
protected:
    void SetUp() override
    {
        GuideTest::SetUp();
        fillHourly(8, 6, 30);
        control = std::make_unique<ESGViewControl>();
        control->initView();
        QList<MediaListGroup*> groups{&guide.model};
        control->initContent(&groups);
        connect();
        control->start(nullptr, false);
    }
    void TearDown() override
    {
        control.reset();
        GuideTest::TearDown();
    }
    void connect(bool withFind = true)
    {
        configuration.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION);
        if (withFind)
            configuration.addNotifier(&find);
        QList<AbstractPluginCfgObject*> configurations{&configuration};
        control->configurationUpdated(&configurations);
    }
    // Every action the control hands on, by code.
    QList<int> actions(const QSignalSpy& spy)
    {
        QList<int> codes;
        for (const QList<QVariant>& call : spy) {
            auto* action = call.at(0).value<Action*>();
            codes << action->getAction();
        }
        return codes;
    }
    Action::Actions send(Action::Actions code, QObject* sender = nullptr)
    {
        Action action(sender, code);
        control->handleAction(&action);
        return action.getAction();
    }
    ESGView* view() const { return control->getView(); }
    // Ends the scroller's animations at once.
    void settle()
    {
        for (QPropertyAnimation* animation :
             {view()->getScroller()->getHorizontalAnimation(), view()->getScroller()->getVerticalAnimation()})
            if (animation)
                animation->setCurrentTime(animation->duration());
    }

    FakeFind find;
    BasePluginCfgObject configuration;
    std::unique_ptr<ESGViewControl> control;
};

TEST_F(GuideControlTest, OnlyTheLatestFindIsShown)
{
    view()->findOpenByKeyboard();
    control->slot_newFind(QStringLiteral("um"));
    control->slot_newFind(QStringLiteral("dois"));
    bridgetest::processEvents();
    ASSERT_EQ(find.requests, (QStringList{QStringLiteral("um"), QStringLiteral("dois")}));
    EXPECT_EQ(control->getPendingFinds(), 2);

    // The first answer arrives while the second is outstanding: dropped.
    emit find.signal_programsFound({guide.program(0, 0)}, QStringLiteral("um"));
    bridgetest::processEvents();
    EXPECT_EQ(control->getFindIndex(), -1);
    EXPECT_EQ(guide.program(0, 0)->getData(1).toString(), QString());

    // In the order of their starts; the first shown is the first on now or
    // to come (08:00 has ended at 14:30, 16:00 is to come).
    QList<FFProgram*> three{guide.program(6, 20), guide.program(1, 2), guide.program(4, 10)};
    emit find.signal_programsFound(three, QStringLiteral("dois"));
    bridgetest::processEvents();
    EXPECT_EQ(control->getFindIndex(), 1);
    EXPECT_EQ(guide.program(6, 20)->getData(1).toString(), QStringLiteral("dois"));
    EXPECT_EQ(guide.program(4, 10)->getData(0).toInt(), 1);
    EXPECT_EQ(view()->getMatchCounterText(), QStringLiteral("Matches\n2/3"));
    settle();

    // Next wraps from the last to the first; previous from the first to the last.
    for (int expected : {2, 0, 1}) {
        view()->getScroller()->stop();
        control->slot_nextFind();
        EXPECT_EQ(control->getFindIndex(), expected);
        settle();
    }
    control->slot_previousFind();
    control->slot_previousFind();
    EXPECT_EQ(control->getFindIndex(), 2);
    EXPECT_EQ(guide.program(6, 20)->getData(0).toInt(), 1);
    EXPECT_EQ(guide.program(1, 2)->getData(0).toInt(), 0);
    uitest::keepImage(uitest::renderScene(*control->getScene(), QRectF(0, 0, 1280, 720)),
                      QStringLiteral("guide-control-find"));

    control->slot_closeFind();
    EXPECT_EQ(guide.program(4, 10)->getData(1).toString(), QString());
}

// A find moves the guide to its first match and marks it, wherever the
// guide stands: here moved by a chosen slot (the table's own move, which
// the scroller's pages did not see) away from an early match.
TEST_F(GuideControlTest, AFindMovesTheGuideToItsFirstMatchAndMarksIt)
{
    QGraphicsView graphics;
    control->start(&graphics, false);
    setClock(at(2026, 1, 31, 5, 0));
    view()->setPrimeTime(QDateTime(QDate(2026, 1, 31), QTime(21, 0)));
    settle();
    QTableWidget* table = view()->getTable();
    const auto inSight = [&](int row, int column) {
        QTableWidgetItem* item = table->item(row, column);
        return item && table->viewport()->rect().contains(table->visualItemRect(item));
    };
    // 07:00 lies in the first block (rows 0 to 2), out of sight.
    ASSERT_FALSE(inSight(1, 1));

    view()->findOpenByKeyboard();
    control->slot_newFind(QStringLiteral("programa 2.7"));
    bridgetest::processEvents();
    emit find.signal_programsFound({guide.program(1, 1), guide.program(3, 12)}, QStringLiteral("programa"));
    bridgetest::processEvents();
    settle();
    EXPECT_EQ(control->getFindIndex(), 0);
    QTableWidgetItem* match = view()->getFocusedCell();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->row(), 1);
    EXPECT_EQ(match->column(), 1);
    EXPECT_EQ(match->data(ProgramItemRole::ITEM_ROLE_FIND_MATCH).toInt(), 1);
    EXPECT_TRUE(inSight(1, 1));
    uitest::keepImage(uitest::renderScene(*control->getScene(), QRectF(0, 0, 1280, 720)),
                      QStringLiteral("guide-control-find-first-match"));

    // The next match, a page away, comes into sight too.
    view()->getScroller()->stop();
    control->slot_nextFind();
    settle();
    ASSERT_NE(view()->getFocusedCell(), nullptr);
    EXPECT_EQ(view()->getFocusedCell()->column(), 3);
    EXPECT_TRUE(inSight(view()->getFocusedCell()->row(), 3));
}

// Without a find notifier nothing is sent and nothing is waited for: the
// answers to finds sent once a notifier is known are shown.
TEST_F(GuideControlTest, AFindWithoutANotifierIsNotCounted)
{
    auto bare = std::make_unique<ESGViewControl>();
    bare->initView();
    QList<MediaListGroup*> groups{&guide.model};
    bare->initContent(&groups);
    bare->slot_newFind(QStringLiteral("um"));
    EXPECT_EQ(bare->getPendingFinds(), 0);

    BasePluginCfgObject late;
    late.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION);
    FakeFind lateFind;
    late.addNotifier(&lateFind);
    QList<AbstractPluginCfgObject*> configurations{&late};
    bare->configurationUpdated(&configurations);
    bare->getView()->findOpenByKeyboard();
    bare->slot_newFind(QStringLiteral("dois"));
    bridgetest::processEvents();
    EXPECT_EQ(lateFind.requests, QStringList{QStringLiteral("dois")});
    emit lateFind.signal_programsFound({guide.program(2, 3)}, QStringLiteral("dois"));
    bridgetest::processEvents();
    EXPECT_EQ(bare->getFindIndex(), 0);
    EXPECT_EQ(guide.program(2, 3)->getData(0).toInt(), 1);
}

TEST_F(GuideControlTest, PlaysAndKeys)
{
    QSignalSpy handed(control.get(), &AbstractViewControl::signal_handleAction);
    // Two plays within the delay: one play, of the last service.
    control->slot_play(guide.model.getService(1));
    control->slot_play(guide.model.getService(3));
    ASSERT_TRUE(handed.wait(5000));
    bridgetest::processEvents();
    ASSERT_EQ(actions(handed), QList<int>{Action::PLAY});
    EXPECT_EQ(handed.first().at(0).value<Action*>()->getMediaObject(), guide.model.getService(3));
    for (const QList<QVariant>& call : handed)
        delete call.at(0).value<Action*>();
    handed.clear();

    // Settings and the catalogue are taken and ignored; volume passes on.
    EXPECT_EQ(send(Action::SHOW_SETTINGS), Action::NO_ACTION);
    EXPECT_EQ(send(Action::SHOW_MMG), Action::NO_ACTION);
    EXPECT_EQ(send(Action::VOLUME_UP), Action::VOLUME_UP);
    // The control's own actions are consumed without effect.
    EXPECT_EQ(send(Action::BACK, control.get()), Action::NO_ACTION);
    EXPECT_TRUE(handed.isEmpty());

    // BACK without a card goes back through the guide's back button.
    EXPECT_EQ(send(Action::BACK), Action::NO_ACTION);
    EXPECT_EQ(actions(handed), QList<int>{Action::SHOW_PREVIOUS_VIEW});
    for (const QList<QVariant>& call : handed)
        delete call.at(0).value<Action*>();

    // ENTER opens the focused programme's card; BACK then only hides it.
    view()->focusTableWidgetItem(0, 4);
    EXPECT_EQ(send(Action::ENTER), Action::NO_ACTION);
    EXPECT_TRUE(control->getCardControl()->isAnyCardVisible());
    uitest::keepImage(uitest::renderScene(*control->getScene(), QRectF(0, 0, 1280, 720)),
                      QStringLiteral("guide-control-card"));
    handed.clear();
    EXPECT_EQ(send(Action::BACK), Action::NO_ACTION);
    EXPECT_FALSE(control->getCardControl()->isAnyCardVisible());
    EXPECT_TRUE(handed.isEmpty());

    // ACTION_2 switches the view mode, the arrows move the focus.
    send(Action::ACTION_2);
    EXPECT_TRUE(view()->isListMode());
    send(Action::DOWN);
    EXPECT_EQ(view()->getFocusedCell()->row(), 1);
}

TEST_F(GuideControlTest, TheTimeSelectorTakesTheGuideToTheChosenSlot)
{
    QGraphicsView graphics;
    control->start(&graphics, false);
    TimeSelectorView* selector = control->getTimeSelector();
    send(Action::ACTION_1);
    ASSERT_TRUE(selector->isVisible());
    uitest::keepImage(uitest::renderScene(*control->getScene(), QRectF(0, 0, 1280, 720)),
                      QStringLiteral("guide-time-selector"));

    // Tomorrow, 03:00.
    selector->getDayList()->clearSelection();
    selector->getDayList()->item(7)->setSelected(true);
    selector->getHourList()->clearSelection();
    selector->getHourList()->item(1)->setSelected(true);
    selector->click_okButton();
    EXPECT_FALSE(selector->isVisible());
    EXPECT_EQ(selector->getSelectedTime(), QDateTime(QDate(2026, 2, 1), QTime(3, 0)));
    // Blocks of three rows from 06:00 today: tomorrow's 03:00 block starts at
    // row 21, and the row above it is focused at the top.
    ASSERT_NE(view()->getFocusedCell(), nullptr);
    EXPECT_EQ(view()->getFocusedCell()->row(), 20);

    // BACK cancels and keeps the choice.
    send(Action::ACTION_1);
    ASSERT_TRUE(selector->isVisible());
    EXPECT_EQ(send(Action::BACK), Action::NO_ACTION);
    EXPECT_FALSE(selector->isVisible());
    EXPECT_EQ(selector->getSelectedTime(), QDateTime(QDate(2026, 2, 1), QTime(3, 0)));

    // Opened again it shows the day and hour confirmed; Return on a strip
    // confirms what the strips show, as OK does, and no programme card
    // opens behind the panel.
    uitest::activateScene(*control->getScene());
    send(Action::ACTION_1);
    ASSERT_TRUE(selector->isVisible());
    EXPECT_EQ(selector->getDayList()->currentRow(), 7);
    EXPECT_EQ(selector->getHourList()->currentRow(), 1);
    send(Action::DOWN);
    send(Action::LEFT);
    EXPECT_EQ(selector->getHourList()->currentRow(), 0);
    EXPECT_EQ(send(Action::ENTER), Action::NO_ACTION);
    EXPECT_FALSE(selector->isVisible());
    EXPECT_FALSE(control->getCardControl()->isAnyCardVisible());
    EXPECT_EQ(selector->getSelectedTime(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    // Tomorrow's 00:00 block starts at row 18.
    EXPECT_EQ(view()->getFocusedCell()->row(), 17);

    // What a cancel leaves unconfirmed is not offered at the next opening,
    // by BACK or by the cancel button.
    for (bool button : {false, true}) {
        send(Action::ACTION_1);
        ASSERT_TRUE(selector->isVisible());
        send(Action::RIGHT);
        send(Action::RIGHT);
        EXPECT_EQ(selector->getDayList()->currentRow(), 9);
        if (button)
            selector->click_cancelButton();
        else
            send(Action::BACK);
        EXPECT_FALSE(selector->isVisible());
        send(Action::ACTION_1);
        EXPECT_EQ(selector->getDayList()->currentRow(), 7);
        EXPECT_TRUE(selector->getDayList()->item(7)->isSelected());
        EXPECT_EQ(selector->getHourList()->currentRow(), 0);
        send(Action::BACK);
    }
    EXPECT_EQ(selector->getSelectedTime(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
}

TEST_F(GuideControlTest, TimeSelectorLists)
{
    TimeSelectorView* selector = control->getTimeSelector();
    selector->reset();
    // Six days before today, today, six after it; today selected.
    ASSERT_EQ(selector->getDays().size(), 13);
    EXPECT_EQ(selector->getDays().at(6), QDate(2026, 1, 31));
    EXPECT_EQ(selector->getDays().last(), QDate(2026, 2, 6));
    EXPECT_EQ(selector->getDayList()->currentRow(), 6);

    struct Case {
        std::time_t now;
        int interval;
        int entries;
        QTime chosen;
    };
    const Case cases[] = {
        {at(2026, 1, 31, 14, 30), 3, 8, QTime(12, 0)},
        {at(2026, 1, 31, 2, 59), 3, 8, QTime(0, 0)},
        {at(2026, 1, 31, 14, 30), 5, 5, QTime(10, 0)},
    };
    for (const Case& c : cases) {
        setClock(c.now);
        selector->setTimeInterval(c.interval);
        selector->reset();
        EXPECT_EQ(selector->getHours().size(), c.entries);
        EXPECT_EQ(selector->getHours().at(selector->getHourList()->currentRow()), c.chosen);
    }
    selector->setTimeInterval(0);
    selector->reset();
    EXPECT_EQ(selector->getHours().size(), 5) << "an interval of 0 is ignored";
    selector->setTimeInterval(3);

    selector->setDaysForward(1);
    selector->setDaysBackward(0);
    selector->reset();
    EXPECT_EQ(selector->getDays(), QList<QDate>{QDate(2026, 1, 31)});
    selector->setDaysForward(7);
    selector->setDaysBackward(6);

    // After midnight the current-time button starts the lists from the new day.
    setClock(at(2026, 2, 1, 0, 5));
    selector->click_currentTimeButton();
    EXPECT_EQ(selector->getDays().at(6), QDate(2026, 2, 1));
    EXPECT_EQ(selector->getHours().at(selector->getHourList()->currentRow()), QTime(0, 0));

    // Keys: the strips do not wrap; ENTER on a list confirms.
    QGraphicsScene* scene = control->getScene();
    uitest::activateScene(*scene);
    selector->show();
    selector->previousList();
    selector->getDayList()->clearSelection();
    selector->getDayList()->item(12)->setSelected(true);
    Action right(nullptr, Action::RIGHT);
    selector->handleAction(&right);
    EXPECT_EQ(right.getAction(), Action::NO_ACTION);
    EXPECT_TRUE(selector->getDayList()->item(12)->isSelected());
    QSignalSpy selected(selector, &TimeSelectorView::signal_timeSelected);
    Action enter(nullptr, Action::ENTER);
    selector->handleAction(&enter);
    EXPECT_EQ(enter.getAction(), Action::NO_ACTION);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_TRUE(selected.at(0).at(0).toBool());
    EXPECT_EQ(selector->getSelectedTime().date(), selector->getDays().at(12));
}

} // namespace
