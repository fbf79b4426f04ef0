// The guide view over the channel model: how it fills its cells, sizes its
// columns and top bar, moves the focus, plays from the header and shows finds.
#include "GuideTestSupport.h"

#include "AdvancedKineticScroller.h"
#include "ButtonBase.h"
#include "ESGServiceHeaderSection.h"
#include "ESGTableProcessThread.h"
#include "ESGView.h"
#include "GraphicsWidgetBar.h"
#include "ProgramItemRole.h"
#include "TextInputWidget.h"
#include "TimeTexts.h"

#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTableWidget>
#include <QContextMenuEvent>
#include <QMouseEvent>

namespace {

using namespace ProgramItemRole;
using guidetest::at;
using guidetest::setClock;

class GuideViewTest : public guidetest::GuideTest {
protected:
    void SetUp() override
    {
        GuideTest::SetUp();
        view = new ESGView(nullptr);
        scene.addItem(view);
        view->show();
    }
    void TearDown() override
    {
        scene.removeItem(view);
        delete view;
        if (themed)
            bridgetest::restoreTheme();
        GuideTest::TearDown();
    }

    QTableWidget* table() const { return view->getTable(); }
    bool written(int row, int column) const
    {
        QTableWidgetItem* item = table()->item(row, column);
        return item && item->data(ITEM_ROLE_FOCUSED).isValid();
    }
    // Runs the dribbler's ticks until its walk ends.
    int dribbleToTheEnd()
    {
        int ticks = 0;
        while (ticks < 1000) {
            view->slot_tableDribblerTimeout();
            ++ticks;
            if (!written(table()->rowCount() - 1, 0))
                continue;
            break;
        }
        return ticks;
    }
    QImage keep(const QString& name)
    {
        const QImage image = uitest::renderScene(scene, QRectF(0, 0, 1280, 720));
        uitest::keepImage(image, name);
        return image;
    }
    // A view made while the theme's general.properties holds these lines;
    // it keeps the files it read, so the theme stays until the view goes.
    void remake(const QString& generalLines)
    {
        scene.removeItem(view);
        delete view;
        view = nullptr;
        const bool wasThemed = themed;
        themed = !generalLines.isEmpty();
        if (themed)
            bridgetest::useGeneralProperties(generalLines);
        else if (wasThemed)
            bridgetest::restoreTheme();
        view = new ESGView(nullptr);
        scene.addItem(view);
        view->show();
    }
    QPoint centreOf(int row, int column) const
    {
        return table()->visualItemRect(table()->item(row, column)).center();
    }
    // A left click on the cell, as the mouse makes it.
    void click(int row, int column)
    {
        const QPointF at(centreOf(row, column));
        QWidget* viewport = table()->viewport();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        }
    }
    // A long press (a right click): its press, then the cell's context menu.
    void hold(int row, int column)
    {
        const QPoint at = centreOf(row, column);
        QWidget* viewport = table()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &menu);
    }
    QPoint focus() const
    {
        QTableWidgetItem* item = view->getFocusedCell();
        return item ? QPoint(item->column(), item->row()) : QPoint(-1, -1);
    }
    int send(Action::Actions code, bool cardShown = false)
    {
        Action action(nullptr, code);
        view->handleAction(&action, cardShown);
        return action.getAction();
    }

    QGraphicsScene scene;
    ESGView* view = nullptr;
    bool themed = false;
};

TEST_F(GuideViewTest, FillsTheRowsInViewAtOnceAndTheRestAPageAtATime)
{
    // Eight channels, programmes from 06:00 today to 06:00 the day after tomorrow.
    fillHourly(8, 6, 54);
    view->setServices(&guide.model);

    ASSERT_EQ(table()->columnCount(), 8);
    ASSERT_EQ(table()->rowCount(), view->getBuilder()->rowCount());
    ASSERT_EQ(table()->rowCount(), 48);
    EXPECT_EQ(view->getColumnWidth(), 256);
    EXPECT_EQ(view->getVisibleColumns(), 5);
    EXPECT_TRUE(written(0, 0));
    EXPECT_TRUE(written(0, 4));
    EXPECT_FALSE(written(0, 5)) << "columns out of view wait";
    EXPECT_FALSE(written(table()->rowCount() - 1, 0));

    // The dribbler walks a page of rows per tick down the visible columns.
    const int perTick = table()->height() / 112;
    const int ticks = dribbleToTheEnd();
    EXPECT_EQ(ticks, (table()->rowCount() + perTick - 1) / perTick);
    EXPECT_TRUE(written(table()->rowCount() - 1, 4));
    EXPECT_FALSE(written(table()->rowCount() - 1, 5));

    // A list change only marks the table stale: one pass at the next tick.
    guide.addProgram(guide.services[0].get(), at(2026, 2, 2, 7), at(2026, 2, 2, 8), "Late");
    for (int i = 0; i < 10; ++i)
        emit guide.model.signal_listUpdated(&guide.model);
    QSignalSpy passes(view->getBuilder(), &ESGTableProcessThread::signal_finished);
    view->slot_tptTimerTimeout();
    view->slot_tptTimerTimeout();
    EXPECT_EQ(passes.count(), 1);
    EXPECT_FALSE(view->getTableRefreshTimer()->isActive()) << "a tick with nothing new stops the ticking";
    // A channel's own programmes arriving start it again.
    guide.addProgram(guide.services[1].get(), at(2026, 2, 2, 7), at(2026, 2, 2, 8), "Later");
    emit guide.model.signal_containedListUpdated(&guide.model, guide.model.getService(1));
    EXPECT_TRUE(view->getTableRefreshTimer()->isActive());
    view->slot_tptTimerTimeout();
    EXPECT_EQ(passes.count(), 2);

    // Without services nothing follows the old list.
    view->setServices(nullptr);
    emit guide.model.signal_listUpdated(&guide.model);
    view->slot_tptTimerTimeout();
    EXPECT_EQ(passes.count(), 2);
    keep(QStringLiteral("guide-view-filled"));
}

TEST_F(GuideViewTest, CellValues)
{
    FakeService* first = guide.addService("Um");
    guide.addService("Dois");
    guide.addProgram(first, at(2026, 1, 31, 20), at(2026, 1, 31, 21), "Jornal");
    guide.addProgram(first, at(2026, 1, 31, 23), at(2026, 2, 1, 1), "Filme");
    guide.addProgram(first, at(2026, 2, 1, 9), at(2026, 2, 1, 10), "Manhã");
    guide.publish();
    setClock(at(2026, 1, 31, 19));
    view->setServices(&guide.model);
    // Rows: 18:00 (Jornal), 21:00 (Filme), tomorrow 09:00 (Manhã).
    ASSERT_EQ(table()->rowCount(), 3);

    auto cell = [&](int row, int column, int role) {
        view->setDataForTableWidgetItemIndex(row, column);
        return table()->item(row, column)->data(role);
    };
    struct Case {
        const char* name;
        std::time_t now;
        int row;
        bool playing;
    };
    const Case cases[] = {
        {"at its start", at(2026, 1, 31, 20), 0, true},
        {"at its end", at(2026, 1, 31, 21), 0, false},
        {"across midnight, before it", at(2026, 1, 31, 23, 30), 1, true},
        {"across midnight, after it", at(2026, 2, 1, 0, 30), 1, true},
        {"after the end", at(2026, 2, 1, 1), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setClock(c.now);
        EXPECT_EQ(cell(c.row, 0, ITEM_ROLE_PLAYING_NOW).toBool(), c.playing);
    }
    setClock(at(2026, 1, 31, 19));

    EXPECT_EQ(cell(0, 0, ITEM_ROLE_TITLE).toString(), QStringLiteral("Jornal"));
    EXPECT_EQ(cell(0, 0, ITEM_ROLE_ID).toInt(), guide.program(0, 0)->getId());
    EXPECT_EQ(cell(1, 0, ITEM_ROLE_START_TIME_TEXT).toString(), TimeTexts::clock(QTime(23, 0)));
    // A block of one row carries both marks; its bubble names the next slot.
    EXPECT_TRUE(cell(0, 0, ITEM_ROLE_PRIME_TOP).toBool());
    EXPECT_TRUE(cell(0, 0, ITEM_ROLE_PRIME_BOTTOM).toBool());
    EXPECT_EQ(cell(0, 0, ITEM_ROLE_PRIME_TEXT).toString(), TimeTexts::clock(QTime(21, 0)));
    // The theme shows the weekday of programmes of another day.
    EXPECT_EQ(cell(0, 0, ITEM_ROLE_DATE_TEXT).toString(), QString());
    EXPECT_EQ(cell(2, 0, ITEM_ROLE_DATE_TEXT).toString(), QDate(2026, 2, 1).toString(QStringLiteral("ddd")));
    EXPECT_TRUE(cell(0, 0, ITEM_ROLE_FIRST_VISIBLE_COLUMN).toBool());
    EXPECT_FALSE(cell(0, 0, ITEM_ROLE_LAST_VISIBLE_COLUMN).toBool());
    EXPECT_TRUE(cell(0, 1, ITEM_ROLE_LAST_VISIBLE_COLUMN).toBool()) << "fewer columns than a page";

    // A cell without a programme.
    EXPECT_EQ(cell(0, 1, ITEM_ROLE_ID).toString(), QString());
    EXPECT_EQ(cell(0, 1, ITEM_ROLE_TITLE).toString(), QString());
    EXPECT_EQ(cell(0, 1, ITEM_ROLE_PLAYING_NOW).toInt(), 0);
    EXPECT_EQ(cell(0, 1, ITEM_ROLE_FIND_MATCH).toInt(), 0);
    EXPECT_FALSE(cell(0, 1, ITEM_ROLE_PARENTAL_BLOCKED).toBool());
    EXPECT_TRUE(cell(0, 1, ITEM_ROLE_PRIME_TOP).toBool());

    // Find marks come from the programme's data slots.
    guide.program(0, 2)->setData(1, QStringLiteral("man"));
    guide.program(0, 2)->setData(0, 1);
    EXPECT_EQ(cell(2, 0, ITEM_ROLE_FIND_TEXT).toString(), QStringLiteral("man"));
    EXPECT_EQ(cell(2, 0, ITEM_ROLE_FIND_MATCH).toInt(), 1);
}

TEST_F(GuideViewTest, ColumnsFillTheTableAndTheTopBarFollowsTheWidth)
{
    struct Case {
        int width;
        int columnWidth;
        int columns;
        int tableWidth;
    };
    const Case cases[] = {
        {1440, 240, 6, 1440}, {1500, 250, 6, 1500}, {1000, 250, 4, 1000},
        {1100, 275, 4, 1100}, {1103, 275, 4, 1100}, {200, 100, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ESGView sized(nullptr);
        scene.addItem(&sized);
        const int columnsBefore = sized.getVisibleColumns();
        sized.resizeLayout(QSizeF(c.width, 720));
        EXPECT_EQ(sized.getColumnWidth(), c.columnWidth);
        EXPECT_EQ(sized.getVisibleColumns(), c.columns < 0 ? columnsBefore : c.columns);
        if (c.tableWidth > 0) {
            EXPECT_EQ(sized.getTable()->width(), c.tableWidth);
        }
        scene.removeItem(&sized);
    }

    struct Bar {
        int width;
        bool slotDate;
        bool find;
    };
    for (const Bar& bar : {Bar{1279, false, true}, Bar{1280, true, true}, Bar{1023, false, false}}) {
        SCOPED_TRACE(bar.width);
        view->resizeLayout(QSizeF(bar.width, 720));
        EXPECT_EQ(view->button(ButtonBase::ButtonSelectTime)->isVisible(), bar.slotDate);
        EXPECT_EQ(view->button(ButtonBase::ButtonEsgFind)->isVisible(), bar.find);
        EXPECT_TRUE(view->button(ButtonBase::ButtonListView)->isVisible());
        EXPECT_TRUE(view->button(ButtonBase::ButtonBack)->isVisible());
    }
    // The same size again changes nothing.
    const int entries = int(view->getTopBar()->getEntries().size());
    view->resizeLayout(QSizeF(1023, 720));
    EXPECT_EQ(int(view->getTopBar()->getEntries().size()), entries);
}

TEST_F(GuideViewTest, KeysMoveTheFocusWithinTheTable)
{
    fillHourly(8, 6, 30);
    view->setServices(&guide.model);
    view->updateVisibleColumnsDirectly();
    const int lastRow = table()->rowCount() - 1;
    QSignalSpy hides(view, &ESGView::signal_hideProgramInfoCard);
    auto focus = [&] {
        QTableWidgetItem* item = view->getFocusedCell();
        return item ? QPoint(item->column(), item->row()) : QPoint(-1, -1);
    };

    view->focusTableWidgetItem(0, 0);
    view->moveFocus(Action::LEFT);
    EXPECT_EQ(focus(), QPoint(0, 0));
    EXPECT_EQ(hides.count(), 1);
    view->moveFocus(Action::RIGHT);
    view->moveFocus(Action::RIGHT);
    EXPECT_EQ(focus(), QPoint(2, 0));
    view->getScroller()->stop();
    // Five columns a page: End moves four on, Home four back, not below 0.
    view->moveFocus(Action::NEXT_GROUP);
    EXPECT_EQ(focus(), QPoint(6, 0));
    view->getScroller()->getHorizontalAnimation()->setCurrentTime(10000);
    view->moveFocus(Action::PREV_GROUP);
    view->getScroller()->getHorizontalAnimation()->setCurrentTime(10000);
    view->moveFocus(Action::PREV_GROUP);
    view->getScroller()->getHorizontalAnimation()->setCurrentTime(10000);
    EXPECT_EQ(focus(), QPoint(0, 0));

    view->moveFocus(Action::UP);
    EXPECT_EQ(focus(), QPoint(0, 0));
    view->moveFocus(Action::PREV_CHANNEL);
    const int page = table()->height() / 112;
    EXPECT_EQ(focus(), QPoint(0, page));
    view->focusTableWidgetItem(lastRow - 1, 0);
    view->moveFocus(Action::PREV_CHANNEL);
    EXPECT_EQ(focus(), QPoint(0, lastRow));
    view->moveFocus(Action::DOWN);
    EXPECT_EQ(focus(), QPoint(0, lastRow));
    view->focusTableWidgetItem(1, 0);
    view->moveFocus(Action::NEXT_CHANNEL);
    EXPECT_EQ(focus(), QPoint(0, 0));

    // The focused cell is drawn focused; the one before is not any more.
    EXPECT_TRUE(table()->item(0, 0)->data(ITEM_ROLE_FOCUSED).toBool());
    EXPECT_FALSE(table()->item(1, 0)->data(ITEM_ROLE_FOCUSED).toBool());

    // ENTER on the focused cell asks for the programme's card.
    QSignalSpy cards(view, &ESGView::signal_showProgramInfoCard);
    view->showFocused();
    ASSERT_EQ(cards.count(), 1);
    EXPECT_EQ(cards.first().at(1).value<FFProgram*>(), guide.program(0, 0));
    EXPECT_TRUE(guide.program(0, 0)->isSelected());
}

TEST_F(GuideViewTest, CellsAndCardsKeepTheirProgrammesWhileProgrammesArrive)
{
    fillHourly(2, 14, 20);
    view->setServices(&guide.model);
    view->getScroller()->stop();
    view->focusTableWidgetItem(0, 0);
    FFProgram* shown = guide.program(0, 0);
    ASSERT_EQ(table()->item(0, 0)->data(ITEM_ROLE_ID).toInt(), shown->getId());
    // An earlier programme reaches the channel's list before the table is
    // built again: the list's positions move under the cells.
    const std::time_t start = at(2026, 1, 31, 13);
    guide.addProgram(guide.services[0].get(), start, start + 3600, "Chegou agora");
    guide.model.getService(0)->updateList();
    ASSERT_NE(guide.program(0, 0), shown);

    QSignalSpy cards(view, &ESGView::signal_showProgramInfoCard);
    view->showFocused();
    ASSERT_EQ(cards.count(), 1);
    EXPECT_EQ(cards.first().at(1).value<FFProgram*>(), shown);
    // A cell written again before the next build shows the same programme.
    view->setDataForTableWidgetItemIndex(0, 0);
    EXPECT_EQ(table()->item(0, 0)->data(ITEM_ROLE_ID).toInt(), shown->getId());
    EXPECT_EQ(table()->item(0, 0)->data(ITEM_ROLE_TITLE).toString(), shown->getTitle());
}

TEST_F(GuideViewTest, AHeaderClickPlaysItsServiceOnceAfterTheDelay)
{
    fillHourly(3, 6, 12);
    view->setServices(&guide.model);
    QSignalSpy plays(view, &ESGView::signal_play);
    view->slot_esgTableServiceHeaderClicked(1);
    view->slot_esgTableServiceHeaderClicked(2);
    EXPECT_TRUE(guide.model.getService(1)->isSelected());
    ASSERT_TRUE(plays.wait(5000));
    bridgetest::processEvents();
    ASSERT_EQ(plays.count(), 1);
    EXPECT_EQ(plays.first().at(0).value<FFService*>(), guide.model.getService(1));
    // Clicks are taken again after the play.
    view->slot_esgTableServiceHeaderClicked(0);
    ASSERT_TRUE(plays.wait(5000));
    EXPECT_EQ(plays.last().at(0).value<FFService*>(), guide.model.getService(0));
}

TEST_F(GuideViewTest, FindMarksItsMatchesAndCountsThem)
{
    fillHourly(8, 6, 30);
    view->setServices(&guide.model);
    view->findOpenByKeyboard();
    EXPECT_TRUE(view->getFindBar()->isVisible());
    EXPECT_FALSE(view->getTopBar()->isVisible());

    // Three matches, one of them in a column out of view.
    QList<FFProgram*> found{guide.program(1, 2), guide.program(6, 20), guide.program(3, 0)};
    QString text = QStringLiteral("programa");
    view->highlightProgramText(found, text, true);
    ASSERT_TRUE(view->scrollToProgram(found.at(1), true, 1));
    EXPECT_EQ(view->getMatchCounterText(), QStringLiteral("Matches\n2/3"));
    QTableWidgetItem* match = view->getFocusedCell();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->column(), 6);
    EXPECT_EQ(match->data(ITEM_ROLE_FIND_MATCH).toInt(), 1);
    EXPECT_EQ(match->data(ITEM_ROLE_FIND_TEXT).toString(), text);
    EXPECT_EQ(view->getHeader()->getFocusedColumn(), 6);
    keep(QStringLiteral("guide-view-find"));

    // Page keys step through the matches while the find bar is open.
    QSignalSpy next(view, &ESGView::signal_nextFindClicked);
    QSignalSpy previous(view, &ESGView::signal_previousFindClicked);
    Action pageDown(nullptr, Action::PREV_CHANNEL);
    view->handleAction(&pageDown, false);
    Action pageUp(nullptr, Action::NEXT_CHANNEL);
    view->handleAction(&pageUp, false);
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(previous.count(), 1);
    EXPECT_EQ(pageDown.getAction(), Action::NO_ACTION);

    // Closing clears the marks and the counter.
    view->getFindBar()->setFocusToWidget(view->getFindInput());
    Action back(nullptr, Action::BACK, QVariant(false));
    view->handleAction(&back, false);
    EXPECT_FALSE(view->getFindBar()->isVisible());
    EXPECT_EQ(view->getMatchCounterText(), QStringLiteral("Matches\n0/0"));
    QString none;
    view->highlightProgramText(found, none, false);
    EXPECT_EQ(found.at(1)->getData(0).toInt(), 0);
    EXPECT_EQ(found.at(0)->getData(1).toString(), QString());
}

TEST_F(GuideViewTest, ListModeTogglesBack)
{
    fillHourly(4, 6, 30);
    view->setServices(&guide.model);
    view->toggleView();
    EXPECT_TRUE(view->isListMode());
    EXPECT_EQ(table()->rowHeight(0), 58);
    keep(QStringLiteral("guide-view-list-mode"));
    view->toggleView();
    EXPECT_FALSE(view->isListMode());
    EXPECT_EQ(table()->rowHeight(0), 112);
}

// The slot of a chosen time comes to the top; the current programme's row is
// looked up in the table.
// Off screen, with its cells written and the channel model still, the guide
// runs no timer: the prime-time text ticks only on screen, and the refresh
// tick stops once a tick finds nothing new.
TEST_F(GuideViewTest, NoTimerRunsOffScreenOnceTheTableIsBuilt)
{
    fillHourly(8, 6, 54);
    view->setServices(&guide.model);
    dribbleToTheEnd();
    auto running = [this] {
        QStringList active;
        for (QTimer* timer : view->findChildren<QTimer*>()) {
            if (timer->isActive())
                active << QString::number(timer->interval());
        }
        return active;
    };
    view->slot_tptTimerTimeout();
    EXPECT_EQ(running(), QStringList());

    view->setOnScreen(true);
    EXPECT_EQ(running(), QStringList{QStringLiteral("500")});
    view->setOnScreen(false);
    EXPECT_EQ(running(), QStringList());

    // A change of the model ticks until it is built.
    emit guide.model.signal_listUpdated(&guide.model);
    EXPECT_TRUE(running().contains(QStringLiteral("5000")));
    view->slot_tptTimerTimeout();
    view->slot_tptTimerTimeout();
    dribbleToTheEnd();
    // A walk asked for while one ran follows it.
    for (int tick = 0; tick < 1000 && running().contains(QStringLiteral("200")); ++tick)
        view->slot_tableDribblerTimeout();
    EXPECT_EQ(running(), QStringList());
}

TEST_F(GuideViewTest, ScrollsToASlotAndToThePlayingProgramme)
{
    fillHourly(8, 6, 54);
    // A ninth channel with two programmes: positions 0 and 1 of its list lie
    // in rows 1 and 39 of the table.
    FakeService* sparse = guide.addService("Canal 9");
    guide.addProgram(sparse, at(2026, 1, 31, 7), at(2026, 1, 31, 8), "Cedo");
    guide.addProgram(sparse, at(2026, 2, 1, 21), at(2026, 2, 1, 23), "Tarde");
    guide.publish();
    view->setServices(&guide.model);
    view->setPrimeTime(QDateTime(QDate(2026, 2, 1), QTime(13, 10)));
    // Blocks of three rows from 06:00 today: 12:00 tomorrow begins at row 30,
    // and the row above it comes to the top.
    QTableWidgetItem* focused = view->getFocusedCell();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->row(), 29);
    EXPECT_EQ(table()->rowAt(5), 29);
    view->slot_primeTimeUpdaterTimeout();
    EXPECT_EQ(view->getPrimeTimeText(), QDate(2026, 2, 1).toString(QStringLiteral("dddd, MMMM d")));

    // A time outside every slot scrolls nothing.
    view->setPrimeTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    EXPECT_EQ(table()->rowAt(5), 29);

    // The ninth channel plays its second programme: the guide shows row 39.
    FFService* service = guide.model.getService(8);
    ASSERT_EQ(service->getService(), sparse);
    sparse->current = sparse->programs[1];
    guide.model.setCurrentService(sparse);
    service->updateCurrentProgram();
    ASSERT_EQ(service->indexOf(service->getCurrentObject()), 1);
    table()->scrollToBottom();
    view->scrollToCurrentlyPlayingProgram();
    const QRect shown = table()->visualRect(table()->model()->index(39, 8));
    EXPECT_TRUE(table()->viewport()->rect().intersects(shown)) << shown.x() << "," << shown.y();
}

// A press focuses the cell and hides the card; a click opens the card of
// the programme clicked, and so does a long press. With the theme's
// tap-and-hold trigger a click only focuses; the card opens on the long
// press, for the cell the press made current. Mouse clicks not allowed:
// nothing.
TEST_F(GuideViewTest, ClicksAndTapAndHoldOnCells)
{
    fillHourly(4, 6, 30);
    const struct {
        bool tapAndHold;
        bool mouseAllowed;
        bool clickShowsCard;
        bool holdShowsCard;
    } modes[] = {
        {false, true, true, true},
        {true, true, false, true},
        {false, false, false, false},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(std::string(mode.tapAndHold ? "tap and hold" : "clicks") +
                     (mode.mouseAllowed ? "" : ", mouse clicks not allowed"));
        remake(mode.tapAndHold ? QStringLiteral("int:use_tap_and_hold_trigger:1\n") : QString());
        view->setServices(&guide.model);
        view->updateVisibleColumnsDirectly();
        view->getScroller()->stop();
        view->focusTableWidgetItem(0, 0);
        view->setAllowMouseClicks(mode.mouseAllowed);
        QSignalSpy cards(view, &ESGView::signal_showProgramInfoCard);
        QSignalSpy hides(view, &ESGView::signal_hideProgramInfoCard);
        auto shownId = [&] { return cards.last().at(1).value<FFProgram*>()->getId(); };
        auto idAt = [&](int row, int column) { return table()->item(row, column)->data(ITEM_ROLE_ID).toInt(); };

        click(2, 1);
        EXPECT_EQ(focus(), mode.mouseAllowed ? QPoint(1, 2) : QPoint(0, 0));
        EXPECT_EQ(hides.count() > 0, mode.mouseAllowed);
        ASSERT_EQ(cards.count(), mode.clickShowsCard ? 1 : 0);
        if (mode.clickShowsCard) {
            EXPECT_EQ(shownId(), idAt(2, 1));
            EXPECT_TRUE(cards.last().at(1).value<FFProgram*>()->isSelected());
        }
        cards.clear();
        hold(4, 3);
        ASSERT_EQ(cards.count(), mode.holdShowsCard ? 1 : 0);
        if (mode.holdShowsCard)
            EXPECT_EQ(shownId(), idAt(4, 3));
    }
}

// Keys wait while the table scrolls: nothing moves and the card stays; once
// the scroll has ended they move the focus again.
TEST_F(GuideViewTest, KeysAreIgnoredWhileTheTableScrolls)
{
    fillHourly(12, 6, 30);
    view->setServices(&guide.model);
    view->updateVisibleColumnsDirectly();
    view->getScroller()->stop();
    view->focusTableWidgetItem(1, 0);
    view->moveFocus(Action::NEXT_GROUP);
    ASSERT_TRUE(view->isScrolling());
    const QPoint during = focus();
    QSignalSpy hides(view, &ESGView::signal_hideProgramInfoCard);
    for (Action::Actions key : {Action::RIGHT, Action::LEFT, Action::UP, Action::DOWN, Action::NEXT_CHANNEL,
                                Action::PREV_CHANNEL, Action::NEXT_GROUP, Action::PREV_GROUP}) {
        SCOPED_TRACE(key);
        view->moveFocus(key);
        EXPECT_EQ(focus(), during);
    }
    EXPECT_EQ(hides.count(), 0);
    view->getScroller()->getHorizontalAnimation()->setCurrentTime(10000);
    ASSERT_FALSE(view->isScrolling());
    view->moveFocus(Action::DOWN);
    EXPECT_EQ(focus(), during + QPoint(0, 1));
    EXPECT_EQ(hides.count(), 1);
}

// Tab goes round the top bar, the service header and the grid, Backtab the
// other way; the cell focused before comes back, in the column the header
// had. In the top bar the arrows stay in the bar and ENTER presses the
// focused button.
TEST_F(GuideViewTest, TabGoesRoundTheTopBarTheHeaderAndTheGrid)
{
    fillHourly(8, 6, 30);
    view->setServices(&guide.model);
    view->updateVisibleColumnsDirectly();
    view->getScroller()->stop();
    uitest::activateScene(scene);
    view->focusTableWidgetItem(3, 2);
    table()->setFocus(Qt::OtherFocusReason);
    enum Place { Grid, TopBar, Header };
    auto where = [&] {
        if (view->getTopBar()->getFocusedWidget())
            return TopBar;
        if (view->getHeader()->hasFocus())
            return Header;
        return Grid;
    };
    const struct {
        Action::Actions key;
        Place place;
        QPoint cell;
    } steps[] = {
        {Action::FOCUS_NEXT, TopBar, QPoint(-1, -1)},
        {Action::FOCUS_NEXT, Header, QPoint(-1, -1)},
        {Action::FOCUS_NEXT, Grid, QPoint(2, 3)},
        {Action::FOCUS_PREVIOUS, Header, QPoint(-1, -1)},
        {Action::FOCUS_PREVIOUS, TopBar, QPoint(-1, -1)},
        {Action::FOCUS_PREVIOUS, Grid, QPoint(2, 3)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.key) + " to " + std::to_string(step.place));
        EXPECT_EQ(send(step.key), Action::NO_ACTION);
        EXPECT_EQ(where(), step.place);
        EXPECT_EQ(focus(), step.cell);
        if (step.place == Header)
            EXPECT_EQ(view->getHeader()->getFocusedColumn(), 2);
    }

    // In the header the arrows move to another channel; back in the grid
    // the cell is in that channel's column.
    send(Action::FOCUS_PREVIOUS);
    ASSERT_EQ(where(), Header);
    EXPECT_EQ(send(Action::RIGHT), Action::NO_ACTION);
    EXPECT_EQ(where(), Header);
    EXPECT_EQ(view->getHeader()->getFocusedColumn(), 3);
    EXPECT_EQ(send(Action::FOCUS_NEXT), Action::NO_ACTION);
    EXPECT_EQ(where(), Grid);
    EXPECT_EQ(focus(), QPoint(3, 3));

    // The top bar: the arrows move along it, ENTER presses the focused button.
    send(Action::FOCUS_NEXT);
    ASSERT_EQ(where(), TopBar);
    QSignalSpy back(view, &ESGView::signal_backButtonClicked);
    for (int i = 0; i < 6; ++i) {
        auto* button = dynamic_cast<ButtonBase*>(view->getTopBar()->getFocusedWidget());
        if (button && button->buttonType == ButtonBase::ButtonBack)
            break;
        send(Action::RIGHT);
    }
    EXPECT_EQ(send(Action::ENTER), Action::NO_ACTION);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(send(Action::DOWN), Action::NO_ACTION) << "the bar keeps its keys";
    EXPECT_EQ(where(), TopBar);
}

} // namespace
