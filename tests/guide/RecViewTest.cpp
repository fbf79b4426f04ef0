// The recordings view, its cell painter, column header and view control over
// recordings and schedulings groups built from the recorder's playlists.
#include "GuideTestSupport.h"

#include "AdvancedKineticScroller.h"
#include "ButtonBase.h"
#include "GraphicsWidgetBar.h"
#include "ThemeHandler.h"
#include "CtxMainCardControl.h"
#include "MediaList.h"
#include "PlaylistGroup.h"
#include "ProgramItemRole.h"
#include "Properties.h"
#include "RecView.h"
#include "RecViewControl.h"
#include "RecViewHeaderSection.h"
#include "RecViewItemDelegate.h"
#include "TextIconButton.h"
#include "ThemeFiles.h"
#include "ViewBarButtonFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace ProgramItemRole;
using guidetest::at;

// Engine playlists of recordings (or timers), wrapped into a group of the
// GUI's model as the recorder handler does it.
struct RecorderLists {
    // The type set here and the flag later given to build() are independent: a schedulings group
    // needs OBJECT_TYPE_SCHEDULINGS_GROUP here and true there, and nothing checks that the two
    // agree.
    explicit RecorderLists(MediaObject::MediaObjectType type) { group.setType(type); }
    // The teardown runs from the consumer back to the data: the updater stops before the group is
    // emptied, queued events are delivered while the clips still exist, and the clips go last.
    // Deleting the clips earlier could leave a pending update with dangling pointers.
    ~RecorderLists()
    {
        group.waitForUpdaterStop();
        group.clearList();
        bridgetest::processEvents();
        for (Clip* clip : clips)
            delete clip;
    }
    // One playlist per name with as many items as its count asks for.
    void build(const std::vector<std::pair<std::string, int>>& lists, bool schedulings)
    {
        // Plain pointers for the call below; the playlists stay owned by the unique_ptrs in the
        // member vector, which must therefore outlive their use by the group.
        std::vector<Playlist*> engineLists;
        for (size_t i = 0; i < lists.size(); ++i) {
            // Playlist ids count from 1 while the lists are addressed from 0, so the playlist at
            // index 0 has id 1. The name is the untranslated key, which the header later turns
            // into a column title.
            playlists.push_back(std::make_unique<FakePlaylist>(&plugin, int(i + 1), lists[i].first));
            engineLists.push_back(playlists.back().get());
        }
        group.updateContent(engineLists, 0);
        group.startListUpdates();
        // The group has to show one list for each playlist before any clip is added, because the
        // filling below and the wait after it address the lists by index.
        uitest::processEventsUntil([&] { return group.count() == int(lists.size()); });
        // The recorder fills its playlists later, as it does after a start.
        for (size_t i = 0; i < lists.size(); ++i) {
            for (int n = 0; n < lists[i].second; ++n) {
                // The items of a list start one hour apart from 8 o'clock, so a list of five runs
                // from 8 to 12. Items with the same number in different lists share their start
                // time and are told apart by name.
                const std::time_t start = at(2026, 1, 31, 8 + n);
                Clip* clip = nullptr;
                if (schedulings) {
                    clip = new FakeScheduling(&plugin, &service, start);
                    clip->setName("Agendado " + std::to_string(i) + "." + std::to_string(n));
                } else {
                    // The name holds list and item index, both from 0: "Gravação 2.4" is the fifth
                    // recording of the third list. A cell showing the wrong item can be recognised
                    // by its text.
                    clip = new FakeRecording(&plugin, &service, start,
                                             "Gravação " + std::to_string(i) + "." + std::to_string(n));
                }
                clip->setDescription("Descrição da gravação " + std::to_string(n));
                add(int(i), clip);
            }
        }
        // Clips reach the group's lists through events, so the tests may look at the group only
        // after each list has its full count. A list that cannot be found yet counts as not ready,
        // which also keeps count() from being called on null.
        uitest::processEventsUntil([&] {
            for (size_t i = 0; i < lists.size(); ++i)
                if (!group.getMediaListAt(int(i)) || group.getMediaListAt(int(i))->count() != lists[i].second)
                    return false;
            return true;
        }, 200);
    }

    // Also used by tests to add a clip while a view already shows the group. The index must be
    // that of a playlist made by build(); the clip, allocated with new, is deleted by the
    // destructor, so the caller must not delete it.
    void add(int list, Clip* clip)
    {
        clips.push_back(clip);
        playlists[size_t(list)]->addClip(clip);
    }

    // The order of these members matters: the service is built with the plug-in's address, and
    // destruction runs backwards, so the group goes before the playlists it was filled from, and
    // those go before the service and the plug-in.
    FakeBroadcastPlugin plugin;
    FakeService service{&plugin, 5, AvContent::STREAM_TYPE_VIDEO, "Canal Cinco"};
    std::vector<std::unique_ptr<FakePlaylist>> playlists;
    std::vector<Clip*> clips;
    PlaylistGroup group;
};

// Shows one RecView in a scene and has two sets of lists ready for it, both empty until a test
// calls build(). The lists are members, so they are destroyed after TearDown() has deleted the
// view that points into them.
class RecViewTest : public guidetest::GuideTest {
protected:
    void SetUp() override
    {
        GuideTest::SetUp();
        view = new RecView(nullptr);
        // The scene owns the item from here on, which is why whoever deletes the view takes it out
        // of the scene first.
        scene.addItem(view);
        view->show();
    }
    void TearDown() override
    {
        // removeItem() gives the ownership back to the test, so the delete below is the single
        // one. The scene itself is a member and lives on until the fixture is destroyed.
        scene.removeItem(view);
        delete view;
        if (themed)
            bridgetest::restoreTheme();
        GuideTest::TearDown();
    }
    QTableWidget* table() const { return view->getTable(); }
    QString cell(int row, int column, int role = ITEM_ROLE_TITLE) const
    {
        QTableWidgetItem* item = table()->item(row, column);
        return item ? item->data(role).toString() : QStringLiteral("<none>");
    }
    void keep(const QString& name)
    {
        uitest::keepImage(uitest::renderScene(scene, QRectF(0, 0, 1280, 720)), name);
    }
    // A view made while the theme's general.properties holds these lines;
    // it keeps the files it read, so the theme stays until the view goes.
    void remake(const QString& generalLines)
    {
        // The old view is gone before the theme files change. The new view starts without groups
        // and with its default click settings, so the caller has to give it the recordings and the
        // permissions again.
        scene.removeItem(view);
        delete view;
        view = nullptr;
        // Remembered before the flag is overwritten: the theme is restored only when the last view
        // was themed and the new one is not. Going from one set of lines to another just calls
        // useGeneralProperties() again.
        const bool wasThemed = themed;
        themed = !generalLines.isEmpty();
        if (themed)
            bridgetest::useGeneralProperties(generalLines);
        else if (wasThemed)
            bridgetest::restoreTheme();
        view = new RecView(nullptr);
        scene.addItem(view);
        view->show();
    }
    // A mouse release on the cell, as the table reports it.
    void release(int row, int column, Qt::MouseButton button)
    {
        // visualRect() is in the viewport's coordinates, which is what a mouse event sent to the
        // viewport needs. The cell should be visible, because a hidden column has no rectangle
        // with a centre to hit.
        const QPointF at(table()->visualRect(table()->model()->index(row, column)).center());
        QWidget* viewport = table()->viewport();
        QMouseEvent event(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), button, Qt::NoButton,
                          Qt::NoModifier);
        // sendEvent() delivers at once, so the caller can check selection and signals straight
        // after release(), and the event may live on the stack.
        QCoreApplication::sendEvent(viewport, &event);
    }
    // Returns the code the action has after the view handled it: NO_ACTION means that the view
    // consumed it, the unchanged code that it did not.
    int send(Action::Actions code)
    {
        Action action(nullptr, code);
        view->handleAction(&action);
        return action.getAction();
    }

    QGraphicsScene scene;
    RecView* view = nullptr;
    // Tells TearDown() and remake() whether the theme on disk is changed and still has to be put
    // back.
    bool themed = false;
    RecorderLists recordings{MediaObject::OBJECT_TYPE_RECORDINGS_GROUP};
    RecorderLists schedulings{MediaObject::OBJECT_TYPE_SCHEDULINGS_GROUP};
};

TEST_F(RecViewTest, ColumnsAreThePlaylistsAndEmptyOnesAreHidden)
{
    // Three, zero and five items: the table has a column for each list and as many rows as the
    // longest one, so 3 columns and 5 rows, with column 1 hidden because its list is empty.
    recordings.build({{"recordings.playlist.today", 3}, {"recordings.playlist.tomorrow", 0},
                      {"recordings.playlist.weeks.this", 5}},
                     false);
    view->setRecordings(&recordings.group);

    ASSERT_EQ(table()->columnCount(), 3);
    EXPECT_EQ(table()->rowCount(), 5);
    EXPECT_FALSE(table()->isColumnHidden(0));
    EXPECT_TRUE(table()->isColumnHidden(1));
    EXPECT_FALSE(table()->isColumnHidden(2));
    MediaList* first = recordings.group.getMediaListAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cell(0, 0), first->at(0)->getTitle());
    // The cell carries the id of the engine's object, which ties the table's row to the list's
    // item beyond the visible title.
    EXPECT_EQ(cell(0, 0, ITEM_ROLE_ID), QString::number(first->at(0)->getId()));
    EXPECT_FALSE(cell(0, 0, ITEM_ROLE_START_TIME_TEXT).isEmpty());
    EXPECT_FALSE(table()->item(0, 0)->data(ITEM_ROLE_SCHEDULING).toBool());
    // Rows past the end of a list are blank.
    EXPECT_TRUE(cell(3, 0, ITEM_ROLE_ID).isEmpty());
    // Row 4 is past the three items of the first list but is the last of the five in the third, so
    // the same row is blank in column 0 and filled in column 2.
    EXPECT_TRUE(cell(4, 0).isEmpty());
    EXPECT_FALSE(cell(4, 2).isEmpty());
    // Every row has the description height: the large row plus spacing and the header font.
    EXPECT_EQ(table()->rowHeight(0), view->rowHeightOfMode());
    EXPECT_GT(view->rowHeightOfMode(), 112);

    // The header names the columns by their translated playlist names.
    RecViewHeaderSection* header = view->getHeader();
    EXPECT_EQ(header->getMediaListGroup(), &recordings.group);
    // A playlist name with a translation is shown translated, a name without one, such as a list
    // the user named, is shown as it is.
    EXPECT_EQ(header->getTitleText(QStringLiteral("recordings.playlist.today")), QStringLiteral("Today"));
    EXPECT_EQ(header->getTitleText(QStringLiteral("Minha lista")), QStringLiteral("Minha lista"));
    EXPECT_EQ(view->getTitleText(), QStringLiteral("Recordings"));
    keep(QStringLiteral("recordings-view-description"));

    // A new recording in a list grows the table.
    recordings.add(1, new FakeRecording(&recordings.plugin, &recordings.service, at(2026, 1, 31, 20), "Nova"));
    bridgetest::processEvents();
    uitest::processEventsUntil([&] { return !table()->isColumnHidden(1); });
    // Checked again after the wait, so that a wait that ended without the column showing up is
    // reported here.
    EXPECT_FALSE(table()->isColumnHidden(1));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Nova"));
}

TEST_F(RecViewTest, AnEmptyViewSaysSo)
{
    // The lists exist but hold nothing, which is not the same as a group without lists: the table
    // gets its columns, yet no rows, and the note depends on the missing items.
    recordings.build({{"recordings.playlist.today", 0}, {"recordings.playlist.weeks.this", 0}}, false);
    schedulings.build({{"schedulings.playlist.today", 0}}, true);
    view->setRecordings(&recordings.group);
    view->setSchedulings(&schedulings.group);
    const QGraphicsSimpleTextItem* note = view->getEmptyNote();
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("No recordings yet"))) << note->text().toStdString();
    // The note's rectangle is mapped out of its own coordinates first, since its position is not
    // part of boundingRect(). The text has to fit whole inside the view.
    EXPECT_TRUE(view->boundingRect().contains(note->mapRectToParent(note->boundingRect())));
    keep(QStringLiteral("recordings-view-empty"));

    // The argument true means the schedulings and false the recordings. The note stays but its
    // words follow the mode, because both groups are empty.
    view->setRecordingViewMode(true);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("No recordings are scheduled."));

    // The first recording takes the note away.
    view->setRecordingViewMode(false);
    recordings.add(1, new FakeRecording(&recordings.plugin, &recordings.service, at(2026, 1, 31, 20), "Nova"));
    bridgetest::processEvents();
    uitest::processEventsUntil([&] { return table()->rowCount() == 1; });
    EXPECT_FALSE(note->isVisible());
}

// Columns divide the table's width evenly and are at least 240 wide, so their number follows from
// the width. The test goes from the normal size to a smaller one and then to one where not even a
// single column fits.
TEST_F(RecViewTest, ColumnSizingAndTheZeroWidthGuard)
{
    recordings.build({{"recordings.playlist.today", 2}, {"recordings.playlist.weeks.this", 2}}, false);
    view->setRecordings(&recordings.group);
    const int tableWidth = table()->width();
    ASSERT_GT(view->getColumnWidth(), 0);
    EXPECT_GE(view->getColumnWidth(), 240);
    // The equation holds only if no pixel is left over at the right. Five columns of 256 in a
    // width of 1280 would satisfy this check and the minimum of 240.
    EXPECT_EQ(view->getColumnWidth() * view->getColumnsPerPage(), tableWidth);
    EXPECT_EQ(table()->columnWidth(0), view->getColumnWidth());

    // The same size again changes nothing; a new one gives the top bar the new width.
    view->resizeLayout(QSize(1280, 720));
    EXPECT_EQ(view->getColumnWidth() * view->getColumnsPerPage(), tableWidth);
    view->resizeLayout(QSize(1024, 600));
    EXPECT_EQ(int(view->getTopBar()->size().width()), 1024);
    EXPECT_GE(view->getColumnWidth(), 240);

    // Narrower than one column: width 0, and neither the refresh nor the paging keys fail.
    view->resizeLayout(QSize(200, 600));
    // A width of 200 is below the minimum of 240, so no column fits and the width becomes 0. Code
    // that divides by the column width or the columns per page has to allow for this state; the
    // calls below go through the refresh and the horizontal and vertical moves with it.
    EXPECT_EQ(view->getColumnWidth(), 0);
    view->updateTableItems(0, table()->rowCount());
    view->updateVisibleColumnsDirectly();
    for (Action::Actions key : {Action::NEXT_GROUP, Action::PREV_GROUP, Action::PREV_CHANNEL, Action::NEXT_CHANNEL,
                                Action::RIGHT}) {
        // A key is ignored while the table scrolls, so a scroll left from the key before would
        // make this loop test nothing.
        view->getScroller()->stop();
        view->moveFocus(key);
    }
    EXPECT_GE(view->getFocusColumn(), 0);
}

// Follows one focus through moves, paging, the card, the change between the two groups and the
// return from a playback. Each step starts where the last one ended, so a step put in between
// shifts the expected rows and columns after it.
TEST_F(RecViewTest, KeysMoveTheFocusAndSelectTheRecording)
{
    recordings.build({{"recordings.playlist.today", 3}, {"recordings.playlist.tomorrow", 0},
                      {"recordings.playlist.weeks.this", 4}},
                     false);
    view->setRecordings(&recordings.group);
    QSignalSpy cards(view, &RecView::signal_showProgramInfoCard);
    QSignalSpy hides(view, &RecView::signal_hideProgramInfoCard);
    // Stops any running scroll first, because moveFocus() ignores keys during one and the expected
    // positions below would be off by the lost key.
    const auto press = [&](Action::Actions key) {
        view->getScroller()->stop();
        view->moveFocus(key);
    };

    // The focus stands on the first cell as soon as the recordings are set, before any key.
    EXPECT_EQ(view->getFocusRow(), 0);
    EXPECT_EQ(view->getFocusColumn(), 0);
    press(Action::DOWN);
    EXPECT_EQ(view->getFocusRow(), 1);
    MediaList* first = recordings.group.getMediaListAt(0);
    // A move of the focus selects too, and the state is kept twice: in the engine's object and in
    // the roles the cell painter reads. Both are checked, as is that the cell left behind lost its
    // focus.
    EXPECT_TRUE(first->at(1)->isSelected());
    EXPECT_TRUE(table()->item(1, 0)->data(ITEM_ROLE_SELECTED).toBool());
    EXPECT_TRUE(table()->item(1, 0)->data(ITEM_ROLE_FOCUSED).toBool());
    EXPECT_FALSE(table()->item(0, 0)->data(ITEM_ROLE_FOCUSED).toBool());
    EXPECT_EQ(cards.count(), 0) << "a move selects without a card";

    // RIGHT skips the hidden column; RIGHT on the last column stays.
    press(Action::RIGHT);
    // From column 0 straight to 2, as the empty list at 1 is hidden. LEFT makes the same jump
    // back.
    EXPECT_EQ(view->getFocusColumn(), 2);
    press(Action::RIGHT);
    EXPECT_EQ(view->getFocusColumn(), 2);
    press(Action::LEFT);
    EXPECT_EQ(view->getFocusColumn(), 0);
    // The first UP goes from row 1 to 0, the second has nowhere to go and must not reach -1, which
    // stands for no focus.
    press(Action::UP);
    press(Action::UP);
    EXPECT_EQ(view->getFocusRow(), 0);

    // Paging stops at the last row and the first one.
    press(Action::RIGHT);
    // The channel keys run against the row numbers: PREV_CHANNEL pages down, to row 3 as the last
    // of four, and NEXT_CHANNEL pages up to row 0.
    press(Action::PREV_CHANNEL);
    EXPECT_EQ(view->getFocusRow(), 3);
    press(Action::NEXT_CHANNEL);
    EXPECT_EQ(view->getFocusRow(), 0);
    press(Action::PREV_GROUP);
    EXPECT_EQ(view->getFocusColumn(), 0);
    // Ten keys were pressed up to here, also some that moved nothing, such as RIGHT on the last
    // column.
    EXPECT_GE(hides.count(), 9) << "every key hides the card";

    // ENTER asks for the card of the selected recording.
    view->showFocused();
    // The count is asserted, since last() below needs a recorded signal. The signal's first
    // argument is the list and its second the object, here the one at row 0 of column 0, where the
    // keys ended.
    ASSERT_EQ(cards.count(), 1);
    EXPECT_EQ(cards.last().at(0).value<MediaList*>(), first);
    EXPECT_EQ(cards.last().at(1).value<MediaObject*>(), first->at(0));

    // The schedulings mode clears the focus; the first key only puts it back.
    schedulings.build({{"schedulings.playlist.monday", 2}}, true);
    view->setSchedulings(&schedulings.group);
    view->setRecordingViewMode(true);
    EXPECT_EQ(view->getTitleText(), QStringLiteral("Scheduled recordings"));
    // Row -1 means that no cell has the focus. This happens on each change of mode, as a position
    // in one group says nothing about the other.
    EXPECT_EQ(view->getFocusRow(), -1);
    ASSERT_EQ(table()->columnCount(), 1);
    EXPECT_TRUE(table()->item(0, 0)->data(ITEM_ROLE_SCHEDULING).toBool());
    // With no focus to move from, the key puts it on the first cell and does not count as a step:
    // row 0 here, and row 1 only after the second DOWN.
    press(Action::DOWN);
    EXPECT_EQ(view->getFocusRow(), 0);
    EXPECT_EQ(view->getFocusColumn(), 0);
    press(Action::DOWN);
    EXPECT_EQ(view->getFocusRow(), 1);
    keep(QStringLiteral("recordings-view-schedulings"));
    view->setRecordingViewMode(false);
    EXPECT_EQ(table()->columnCount(), 3);

    // Back from a playback the recording just played has the focus and the
    // keys go on from it; an object of no column moves nothing.
    EXPECT_EQ(view->getFocusRow(), -1);
    // The third list has four items, so its last one is at row 3 of column 2. The change of mode
    // just before had cleared the focus, so focusObject() has to find the position by the object
    // alone.
    MediaList* week = recordings.group.getMediaListAt(2);
    ASSERT_TRUE(view->focusObject(week->at(3)));
    EXPECT_EQ(view->getFocusRow(), 3);
    EXPECT_EQ(view->getFocusColumn(), 2);
    EXPECT_TRUE(table()->item(3, 2)->data(ITEM_ROLE_FOCUSED).toBool());
    EXPECT_TRUE(week->at(3)->isSelected());
    // The scheduling belongs to the group that is not shown. The call reports false and leaves
    // focus and column as they were, so a caller can try any object without losing its place.
    EXPECT_FALSE(view->focusObject(schedulings.group.getMediaListAt(0)->at(0)));
    EXPECT_EQ(view->getFocusRow(), 3);
    press(Action::UP);
    EXPECT_EQ(view->getFocusRow(), 2);
    EXPECT_EQ(view->getFocusColumn(), 2);
}

// Goes through the direct calls behind the clicks and buttons, without mouse events; the pointer
// itself is tested in the next test.
TEST_F(RecViewTest, ClicksSelectAndTheModeButtonToggles)
{
    recordings.build({{"recordings.playlist.today", 3}}, false);
    view->setRecordings(&recordings.group);
    QSignalSpy cards(view, &RecView::signal_showProgramInfoCard);
    QSignalSpy back(view, &RecView::signal_backButtonClicked);
    MediaList* list = recordings.group.getMediaListAt(0);

    // Row first, then column: the third recording of the only list. It becomes selected and its
    // card is asked for once.
    view->selectTablePosition(2, 0, true);
    ASSERT_EQ(cards.count(), 1);
    EXPECT_TRUE(list->at(2)->isSelected());
    // A second selection of the same recording unselects it.
    view->selectTablePosition(2, 0, true);
    // The count is still 1: unselecting does not ask for a card again.
    EXPECT_EQ(cards.count(), 1);
    EXPECT_FALSE(list->at(2)->isSelected());

    view->toggleView();
    EXPECT_TRUE(view->isListMode());
    // View mode 0 of the delegate is the list, where a row is 58 high and has room for the first
    // line of a cell.
    EXPECT_EQ(view->getDelegate()->getViewMode(), 0);
    EXPECT_EQ(table()->rowHeight(0), 58);
    keep(QStringLiteral("recordings-view-list"));
    view->toggleView();
    EXPECT_FALSE(view->isListMode());
    auto* modeButton = dynamic_cast<TextIconButton*>(view->getListViewButton());
    ASSERT_NE(modeButton, nullptr);
    // In the description mode the button says "List": it names the mode that the next press leads
    // to, not the one shown.
    EXPECT_EQ(modeButton->getText(), QStringLiteral("List"));

    view->closeView();
    EXPECT_EQ(back.count(), 1);
    // After this closeView() has no effect, so the signal count stays at 1.
    view->setAllowButtonClicks(false);
    view->closeView();
    EXPECT_EQ(back.count(), 1);
}

// Mouse selection in both pointer modes. A left click selects the recording
// and asks for its card; a second one on it unselects it and hides the
// card; a blank cell past a list's end changes nothing. With the theme's
// tap-and-hold trigger a left click only selects, a right click selects and
// asks for the card. Mouse clicks not allowed: nothing.
TEST_F(RecViewTest, ClicksInBothPointerModes)
{
    // The longer second list gives the table four rows, so row 3 of the first column exists but is
    // past the end of its two recordings. That is the blank cell of the rows below.
    recordings.build({{"recordings.playlist.today", 2}, {"recordings.playlist.weeks.this", 4}}, false);
    // Within one pointer mode the rows build on each other, since the selection stays from row to
    // row: the second left click unselects what the first one selected, and the right click
    // expects row 0 still selected from before. Changing the order changes the expected values.
    const struct {
        const char* name;
        bool tapAndHold;
        bool mouseAllowed;
        int row;
        Qt::MouseButton button;
        int selected; // row of the first list selected afterwards, -1: none
        int cards;
    } rows[] = {
        {"left click", false, true, 1, Qt::LeftButton, 1, 1},
        {"left click again", false, true, 1, Qt::LeftButton, -1, 0},
        {"left click", false, true, 0, Qt::LeftButton, 0, 1},
        {"blank cell", false, true, 3, Qt::LeftButton, 0, 0},
        {"right click", false, true, 1, Qt::RightButton, 0, 0},
        {"middle click", false, true, 1, Qt::MiddleButton, 0, 0},
        {"tap: left click", true, true, 1, Qt::LeftButton, 1, 0},
        {"tap: right click", true, true, 0, Qt::RightButton, 0, 1},
        {"tap: left click on the blank cell", true, true, 3, Qt::LeftButton, -1, 0},
        {"not allowed: left click", false, false, 1, Qt::LeftButton, -1, 0},
        {"not allowed: tap right click", true, false, 1, Qt::RightButton, -1, 0},
    };
    // No row has mode -1, so the first one makes its view too.
    int made = -1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Numbers the four settings from 0 to 3: tap-and-hold adds 1, a forbidden mouse adds 2. A
        // new view is made only when the number changes, so rows with the same setting must stay
        // together to share their selection.
        const int mode = (row.tapAndHold ? 1 : 0) + (row.mouseAllowed ? 0 : 2);
        if (mode != made) {
            remake(row.tapAndHold ? QStringLiteral("int:use_tap_and_hold_trigger:1\n") : QString());
            view->setRecordings(&recordings.group);
            view->setAllowMouseClicks(row.mouseAllowed);
            made = mode;
        }
        MediaList* list = recordings.group.getMediaListAt(0);
        // Made after a possible remake(), as they must listen to the present view, and anew for
        // each row, so that the counts are those of this click.
        QSignalSpy cards(view, &RecView::signal_showProgramInfoCard);
        QSignalSpy hides(view, &RecView::signal_hideProgramInfoCard);
        release(row.row, 0, row.button);
        // Checks the whole list and not just the clicked row: at most one recording may be
        // selected, and with -1 no index matches, so none may be.
        for (int n = 0; n < list->count(); ++n)
            EXPECT_EQ(list->at(n)->isSelected(), n == row.selected) << n;
        ASSERT_EQ(cards.count(), row.cards);
        if (row.cards)
            EXPECT_EQ(cards.last().at(1).value<MediaObject*>(), list->at(row.row));
        // Applies to the two rows in which a permitted click leaves nothing selected. With the
        // mouse forbidden nothing is expected of the card.
        if (row.selected < 0 && row.mouseAllowed)
            EXPECT_GE(hides.count(), 1) << "the card goes";
    }
}

// Keys wait while the table scrolls: nothing moves, the card stays. Tab
// takes the keyboard focus from the table to the top bar, where ENTER
// presses the focused button, and the next Tab brings it back to the cell.
TEST_F(RecViewTest, KeysWhileScrollingAndTheTopBar)
{
    // Eight columns of at least 240 need 1920, more than a view 1280 wide shows, so that
    // NEXT_GROUP really has something to scroll. The assertion below makes sure of it.
    std::vector<std::pair<std::string, int>> lists;
    for (const char* name : {"recordings.playlist.today", "recordings.playlist.tomorrow",
                             "recordings.playlist.weeks.this", "recordings.playlist.weeks.one",
                             "recordings.playlist.weeks.two", "recordings.playlist.weeks.three",
                             "recordings.playlist.weeks.four", "recordings.playlist.older"})
        lists.push_back({name, 2});
    recordings.build(lists, false);
    view->setRecordings(&recordings.group);
    ASSERT_GT(table()->columnCount(), view->getColumnsPerPage());
    view->getScroller()->stop();
    view->moveFocus(Action::DOWN);
    ASSERT_EQ(view->getFocusRow(), 1);
    view->moveFocus(Action::NEXT_GROUP);
    ASSERT_TRUE(view->getScroller()->isScrolling());
    // Taken during the scroll: the focus has already moved to its new place, and the keys that
    // follow must leave it there.
    const int row = view->getFocusRow();
    const int column = view->getFocusColumn();
    // Made after the scroll began, so the hide signals of DOWN and NEXT_GROUP are not counted and
    // the expected number for the ignored keys is 0.
    QSignalSpy hides(view, &RecView::signal_hideProgramInfoCard);
    for (Action::Actions key : {Action::RIGHT, Action::LEFT, Action::UP, Action::DOWN, Action::NEXT_CHANNEL,
                                Action::PREV_CHANNEL, Action::NEXT_GROUP, Action::PREV_GROUP}) {
        SCOPED_TRACE(key);
        view->moveFocus(key);
        EXPECT_EQ(view->getFocusRow(), row);
        EXPECT_EQ(view->getFocusColumn(), column);
    }
    EXPECT_EQ(hides.count(), 0);
    // A time past the animation's end finishes it at once, so the test needs no real waiting. This
    // ends the scroll as it would end by itself, unlike stop() used above.
    view->getScroller()->getHorizontalAnimation()->setCurrentTime(10000);
    ASSERT_FALSE(view->getScroller()->isScrolling());
    view->moveFocus(Action::UP);
    EXPECT_EQ(view->getFocusRow(), row - 1);
    EXPECT_EQ(hides.count(), 1);

    // Qt gives keyboard focus only within an active scene, so hasFocus() below could not become
    // true without this.
    uitest::activateScene(scene);
    table()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(table()->hasFocus());
    EXPECT_EQ(send(Action::FOCUS_NEXT), Action::NO_ACTION);
    EXPECT_NE(view->getTopBar()->getFocusedWidget(), nullptr);
    // While the top bar has the focus no cell does; the view remembers the position for the way
    // back, which the checks after the next FOCUS_NEXT show.
    EXPECT_EQ(view->getFocusRow(), -1);
    EXPECT_EQ(view->getFocusColumn(), -1);
    EXPECT_EQ(send(Action::FOCUS_NEXT), Action::NO_ACTION);
    EXPECT_EQ(view->getTopBar()->getFocusedWidget(), nullptr);
    // The remembered cell is the one reached by the last UP, one above the row held during the
    // scroll.
    EXPECT_EQ(view->getFocusRow(), row - 1);
    EXPECT_EQ(view->getFocusColumn(), column);
    EXPECT_TRUE(table()->hasFocus());

    // FOCUS_PREVIOUS goes the same way; in the bar the arrows move along it.
    EXPECT_EQ(send(Action::FOCUS_PREVIOUS), Action::NO_ACTION);
    ASSERT_NE(view->getTopBar()->getFocusedWidget(), nullptr);
    QSignalSpy back(view, &RecView::signal_backButtonClicked);
    // The test does not assume where in the bar the back button is: it goes right until it gets
    // there, four steps at most, and the assertion below fails if it was not reached.
    for (int i = 0; i < 4 && view->getTopBar()->getFocusedWidget() != view->getBackButton(); ++i)
        send(Action::RIGHT);
    ASSERT_EQ(view->getTopBar()->getFocusedWidget(), view->getBackButton());
    EXPECT_EQ(send(Action::ENTER), Action::NO_ACTION);
    EXPECT_EQ(back.count(), 1);
}

// ---- cell painter ----

// The painter over a look of its own: each part of the cell in a colour of
// its own on black, so that each shows where it is drawn. The cell is 300 x
// 150: the title column starts at x 64 and is 224 wide, the title's
// baseline is y 24, the date and time line is the band y 114 to 130.
class RecCellPainterTest : public guidetest::GuideTest {
protected:
    // These numbers repeat the painter's layout, and the tests compare pixels against them, so a
    // change of the layout has to be made here as well. The title column ends at 64 + 224 = 288,
    // and the time line's band at 114 + 16 = 130.
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 150;
    static constexpr int kTextX = 64;
    static constexpr int kTextWidth = 224;
    static constexpr int kTimeLineY = 114;
    static constexpr int kTitleSize = 16;

    void SetUp() override
    {
        GuideTest::SetUp();
        // The process id in the name keeps test processes that run side by side from writing over
        // each other's file.
        const QString path = QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/guide/recording-cell-look-%1.properties")
                                 .arg(QCoreApplication::applicationPid());
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each part gets a pure colour, so a pixel tells which part drew it. The eight digits of
        // the highlight must be read as red, green, blue and then alpha to give the magenta the
        // tests expect; with alpha first they would be cyan, the same as the selection.
        file.write("string:title-text-font:DejaVu Sans,16,1,0;\n"
                   "string:title-text-font-color:FF0000\n"
                   "string:time-text-font:DejaVu Sans,12,0,0;\n"
                   "string:time-text-font-color:00FF00\n"
                   "string:date-text-font:DejaVu Sans,10,0,0;\n"
                   "string:date-text-font-color:0000FF\n"
                   "string:description-text-font:DejaVu Sans,12,0,0;\n"
                   "string:description-text-font-color:FFFF00\n"
                   "string:hilite-color:FF00FFFF\n"
                   "string:selected-color:00FFFF\n"
                   "int:indicator-cell-height:8\n"
                   "int:draw-horizontal-line-to-empty-cell:1\n");
        // Closing writes out the buffered text, which has to be in the file before Properties
        // reads it.
        file.close();
        look = std::make_unique<Properties>(path);
        // The file can go at once because Properties has read it on construction. Later changes by
        // a test are made on the object in memory.
        QFile::remove(path);
    }
    // Paints one cell as the table would and returns the picture. The item passes to the model and
    // is deleted with it on return, so it must come from new, carry its roles already, and not be
    // used again afterwards.
    QImage paintCell(QStandardItem* item, int mode, const QString& name = QString())
    {
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, item);
        RecViewItemDelegate painter(look.get());
        painter.setViewMode(PlaylistDelegate::PlaylistViewMode(mode));
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        QStyleOptionViewItem option;
        // The cell starts at 0, 0 and fills the image, so positions in the cell and in the image
        // are the same numbers.
        option.rect = QRect(0, 0, kWidth, kHeight);
        painter.paint(&p, option, model.index(0, 0));
        // The painter has to finish before the image is saved or returned.
        p.end();
        if (!name.isEmpty())
            uitest::keepImage(image, name);
        return image;
    }
    // A programme from 20:00 to 21:30, whose duration of 5400 seconds is the same hour and a half.
    // Both are given, because a recording shows the length and a scheduling the end. The caller
    // gets the item and hands it on to paintCell().
    static QStandardItem* recording(bool scheduling, bool blocked,
                                    const QString& title = QStringLiteral("Jornal"))
    {
        auto* item = new QStandardItem();
        item->setData(7, ITEM_ROLE_ID);
        item->setData(title, ITEM_ROLE_TITLE);
        item->setData(QStringLiteral("Descrição da gravação"), ITEM_ROLE_DESCRIPTION);
        item->setData(QStringLiteral("20:00"), ITEM_ROLE_START_TIME_TEXT);
        item->setData(QStringLiteral("21:30"), ITEM_ROLE_END_TIME_TEXT);
        item->setData(QStringLiteral("31.01."), ITEM_ROLE_DATE_TEXT);
        item->setData(5400u, ITEM_ROLE_DURATION);
        item->setData(scheduling, ITEM_ROLE_SCHEDULING);
        item->setData(blocked, ITEM_ROLE_PARENTAL_BLOCKED);
        return item;
    }
    // The smallest rectangle of the area holding the pixels the test picks.
    static QRect ink(const QImage& image, const std::function<bool(QColor)>& picked, QRect area = QRect())
    {
        // Without an area the whole image is searched. QRect's right() and bottom() are the last
        // pixels inside, hence the <= in the loops.
        if (area.isNull())
            area = image.rect();
        QRect found;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // Uniting with the still null rectangle gives the pixel itself, so the result
                // grows from the first hit. With no hit it stays null, and the tests read isNull()
                // as nothing drawn.
                if (picked(image.pixelColor(x, y)))
                    found |= QRect(x, y, 1, 1);
            }
        }
        return found;
    }
    // Pixels of a text drawn in one of the look's pure colours, smoothed
    // edges included.
    static std::function<bool(QColor)> shadeOf(QColor colour)
    {
        return [colour](QColor c) {
            // A channel the colour has must be above 80, one it lacks below 60. A half covered red
            // pixel, about 128, 0, 0, is red; it is not yellow for want of green, and a grey of
            // 128 matches none of the pure colours.
            auto near = [](int channel, int wanted) { return wanted ? channel > 80 : channel < 60; };
            return near(c.red(), colour.red()) && near(c.green(), colour.green()) && near(c.blue(), colour.blue());
        };
    }
    // The sum of the channels must pass 60, so a faint trace such as 20, 20, 20 still counts as
    // black.
    static bool notBlack(QColor c) { return c.red() + c.green() + c.blue() > 60; }
    static int inkWidthOf(const QString& text, const char* font)
    {
        // The tight rectangle measures the drawn pixels without the space around the letters,
        // which makes it comparable with the width of ink(). The font string must equal the one in
        // the look.
        return QFontMetrics(ScreenGeometryUtils::getFont(QString::fromLatin1(font), true)).tightBoundingRect(text).width();
    }

    // Given to each delegate as a plain pointer, so it has to live as long as the painting. It is
    // made anew for each test, so a changed value does not reach the next one.
    std::unique_ptr<Properties> look;
    const QColor red{255, 0, 0};
    const QColor green{0, 255, 0};
    const QColor blue{0, 0, 255};
    const QColor yellow{255, 255, 0};
    const QColor magenta{255, 0, 255};
    const QColor cyan{0, 255, 255};
};

// The when line, in the date's colour from the title column's left: day,
// start and length for a recording, day, start and end for a scheduled one,
// in the blocked layout too.
TEST_F(RecCellPainterTest, TheWhenLineSaysDayStartAndLengthOrEnd)
{
    // The length "1 h 30 min" comes from the duration of 5400 seconds, the end "21:30" from the
    // end time's text. The blocked rows expect the same lines as the others, since the block hides
    // the title and not the time.
    const struct {
        const char* name;
        bool scheduling;
        bool blocked;
        QString line;
    } rows[] = {
        {"recording", false, false, QStringLiteral("31.01. 20:00 \u00b7 1 h 30 min")},
        {"scheduling", true, false, QStringLiteral("31.01. 20:00 - 21:30")},
        {"blocked scheduling", true, true, QStringLiteral("31.01. 20:00 - 21:30")},
        {"blocked recording", false, true, QStringLiteral("31.01. 20:00 \u00b7 1 h 30 min")},
    };
    // Covers y 114 to 129, the 16 rows of the date and time line.
    const QRect band(0, kTimeLineY, kWidth, kTitleSize);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage cell = paintCell(recording(row.scheduling, row.blocked), 1,
                                      QStringLiteral("recording-cell-time-line-") + QString::fromLatin1(row.name).replace(' ', '-'));
        const QRect when = ink(cell, shadeOf(blue), band);
        ASSERT_FALSE(when.isNull());
        // The width stands for the text: a missing or additional part would change it by far more
        // than the 2 pixels allowed for smoothed edges.
        EXPECT_NEAR(when.width(), inkWidthOf(row.line, "DejaVu Sans,10,0,0;"), 2);
        EXPECT_NEAR(when.left(), kTextX, 2) << "from the title column's left";
        EXPECT_LE(when.right(), kTextX + kTextWidth);
        // The area above the band, y 0 to 113, must have no blue at all.
        EXPECT_TRUE(ink(cell, shadeOf(blue), QRect(0, 0, kWidth, kTimeLineY)).isNull()) << "nowhere else";
    }
}

// The title: in the title colour, or the highlight colour while it plays,
// within the title column; a long one takes a second line in the wide tile;
// blocked, a grey notice instead.
TEST_F(RecCellPainterTest, TheTitleIsElidedToItsColumn)
{
    const QString longTitle = QStringLiteral("Um título bem comprido que não cabe na coluna de texto");
    const QFont titleFont = ScreenGeometryUtils::getFont(QStringLiteral("DejaVu Sans,16,1,0;"), true);
    const QString elided = QFontMetrics(titleFont).elidedText(longTitle, Qt::ElideRight, kTextWidth);
    // Makes sure that the title is really too long for the 224 pixels in this font; if it fitted,
    // the test of the long title would prove nothing. 0x2026 is the ellipsis.
    ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
    // Looked up with the delegate's context and key, so the expected width follows whatever text
    // the translation gives.
    const QString notice = QCoreApplication::translate("RecViewItemDelegate", "parentalcontrol.info.title");
    // Equal channels from 31 to 100. The upper bound leaves out the grid lines, whose greys are
    // 128 and 147 and which would otherwise stretch the measured rectangle over the whole cell.
    const auto grey = [](QColor c) {
        return c.red() == c.green() && c.green() == c.blue() && c.red() > 30 && c.red() <= 100;
    };
    const struct {
        const char* name;
        QString title;
        bool playing;
        bool blocked;
        std::function<bool(QColor)> colour;
        QString shown;
    } rows[] = {
        {"short", QStringLiteral("Jornal"), false, false, shadeOf(red), QStringLiteral("Jornal")},
        {"playing", QStringLiteral("Jornal"), true, false, shadeOf(magenta), QStringLiteral("Jornal")},
        {"blocked", longTitle, false, true, grey,
         QFontMetrics(titleFont).elidedText(notice, Qt::ElideRight, kTextWidth)},
    };
    // Up to 5 pixels below the baseline at y 24, for the parts of letters that hang below it.
    const QRect titleBand(0, 0, kWidth, 24 + 5);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStandardItem* item = recording(false, row.blocked, row.title);
        // Set before paintCell(), which deletes the item together with its model.
        item->setData(row.playing, ITEM_ROLE_PLAYING_NOW);
        const QImage cell = paintCell(item, 1, QStringLiteral("recording-cell-title-") + QLatin1String(row.name));
        const QRect title = ink(cell, row.colour, titleBand);
        ASSERT_FALSE(title.isNull());
        EXPECT_NEAR(title.width(), QFontMetrics(titleFont).tightBoundingRect(row.shown).width(), 2);
        EXPECT_NEAR(title.left(), kTextX, 2);
        EXPECT_LE(title.right(), kTextX + kTextWidth) << "within the title column";
        if (row.blocked) {
            // Searches the whole cell, not just the title band, so the title may not appear in its
            // colour anywhere else either.
            EXPECT_TRUE(ink(cell, shadeOf(red)).isNull()) << "no title of the programme";
        }
    }

    // Without the band as a limit, because the second line of the title lies below it.
    const QImage cell = paintCell(recording(false, false, longTitle), 1, QStringLiteral("recording-cell-title-long"));
    const QRect title = ink(cell, shadeOf(red));
    ASSERT_FALSE(title.isNull());
    EXPECT_NEAR(title.left(), kTextX, 2);
    EXPECT_LE(title.right(), kTextX + kTextWidth) << "within the title column";
    // A single line cannot be higher than the font's own height, so more than that means two
    // lines.
    EXPECT_GT(title.height(), QFontMetrics(titleFont).height()) << "on two lines";
    const QRect description = ink(cell, shadeOf(yellow));
    // The description may be missing if the longer title takes its room. If it is there, it starts
    // below the title's lowest pixel.
    EXPECT_TRUE(description.isNull() || description.top() > title.bottom()) << "the description below it";
}

// View mode 0 (the list) paints the first line only: logo, title and, while
// recording, the band and the record icon; modes 1 and 2 add the
// description (or, blocked, the lock) and the date and time line.
TEST_F(RecCellPainterTest, TheListModeShowsTheFirstLineOnly)
{
    // Above the date and time line; below the title's descenders.
    const QRect logoColumn(2, 12, 60, kTimeLineY - 14);
    // From y 30, just below the title band, to y 103, well above the time line at 114, so neither
    // of them is taken for the description or the lock.
    const QRect descriptionArea(kTextX, 30, kTextWidth, 74);
    // The last row shows which state wins: a blocked cell in recording has neither the band nor
    // the record icon, and the lock stands in place of the description.
    const struct {
        const char* name;
        int mode;
        bool recordingNow;
        bool blocked;
        bool band;
        bool description;
        bool timeLine;
        bool lock;
    } rows[] = {
        {"list", 0, false, false, false, false, false, false},
        {"list-recording", 0, true, false, true, false, false, false},
        {"wide", 1, false, false, false, true, true, false},
        {"wide-recording", 1, true, false, true, true, true, false},
        {"tall", 2, false, false, false, true, true, false},
        {"list-blocked", 0, false, true, false, false, false, false},
        {"wide-blocked", 1, true, true, false, false, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStandardItem* item = recording(true, row.blocked);
        item->setData(row.recordingNow, ITEM_ROLE_RECORDING_NOW);
        const QImage cell = paintCell(item, row.mode, QStringLiteral("recording-cell-") + QLatin1String(row.name));
        // The look makes the band 8 high, so y 5 lies inside it. The band has the selection's
        // colour, cyan; the item is not selected, so a cyan pixel can only come from the band.
        EXPECT_EQ(cell.pixelColor(150, 5) == cyan, row.band) << "the recording band";
        EXPECT_EQ(!ink(cell, notBlack, logoColumn).isNull(), row.band) << "the record icon (no logo is given)";
        EXPECT_EQ(!ink(cell, shadeOf(yellow)).isNull(), row.description);
        EXPECT_EQ(!ink(cell, shadeOf(blue)).isNull(), row.timeLine) << "the when line";
        const QRect lock = ink(cell, notBlack, descriptionArea);
        // The description's text lies in the same area, so pixels there count as a lock only in
        // rows that expect no description.
        EXPECT_EQ(!lock.isNull() && !row.description, row.lock);
        if (row.lock) {
            // The lock is centred between x 2 and 288, at 145, and so not on the middle of the
            // title column, which is at 176.
            EXPECT_NEAR(lock.center().x(), (2 + 288) / 2, 2) << "centred in its box";
        }
        EXPECT_FALSE(ink(cell, row.blocked ? std::function<bool(QColor)>([](QColor c) {
                                 return c.red() == c.green() && c.green() == c.blue() && c.red() > 30;
                             })
                                           : shadeOf(red),
                         QRect(0, 0, kWidth, 29))
                         .isNull())
            << "the title line in every mode";
    }
}

// Focus and selection fill the cell, the selection over the focus; the
// grid lines are left out at the table's first and last visible column,
// and an empty cell has horizontal lines only when the theme asks for them.
TEST_F(RecCellPainterTest, FillsAndGridLines)
{
    const QColor none(Qt::black);
    const struct {
        bool focused;
        bool selected;
        QColor fill;
    } fills[] = {{true, true, cyan}, {true, false, magenta}, {false, true, cyan}, {false, false, none}};
    for (const auto& row : fills) {
        SCOPED_TRACE(std::string(row.focused ? "focused" : "") + (row.selected ? " selected" : ""));
        QStandardItem* item = recording(false, false);
        item->setData(row.focused, ITEM_ROLE_FOCUSED);
        item->setData(row.selected, ITEM_ROLE_SELECTED);
        // The point 296, 145 is right of the text column's end at 288, below the time line's end
        // at 130 and inside the grid lines, so it shows nothing but the fill.
        EXPECT_EQ(paintCell(item, 1).pixelColor(kWidth - 4, kHeight - 5), row.fill);
    }

    const QColor vertical(128, 128, 128);
    const QColor horizontal(147, 147, 147);
    const struct {
        const char* name;
        bool empty;
        int drawEmpty;
        bool first;
        bool last;
        bool left;
        bool right;
        bool lines;
    } grids[] = {
        {"recording", false, 0, false, false, true, true, true},
        {"first column", false, 1, true, false, false, true, true},
        {"last column", false, 1, false, true, true, false, true},
        {"empty, lines asked for", true, 1, false, false, true, true, true},
        {"empty, no lines", true, 0, false, false, true, true, false},
    };
    for (const auto& row : grids) {
        SCOPED_TRACE(row.name);
        // Must come before paintCell(), whose delegate is made from this look. Each row sets its
        // own value, so none depends on the row before.
        look->setIntValue("draw-horizontal-line-to-empty-cell", row.drawEmpty);
        QStandardItem* item = row.empty ? new QStandardItem() : recording(false, false);
        // An empty id marks a blank cell, the same as in the view's rows past the end of a list.
        if (row.empty)
            item->setData(QString(), ITEM_ROLE_ID);
        // The two flags are separate: the first visible column loses its left line and keeps the
        // right one, the last visible column the other way round.
        item->setData(row.first, ITEM_ROLE_FIRST_VISIBLE_COLUMN);
        item->setData(row.last, ITEM_ROLE_LAST_VISIBLE_COLUMN);
        const QImage cell = paintCell(item, 1, QStringLiteral("recording-cell-grid-") + QString::fromLatin1(row.name).replace(' ', '-').remove(','));
        // The vertical lines are read at half height, away from the corners where they meet the
        // horizontal ones; those are read at half width below for the same reason.
        EXPECT_EQ(cell.pixelColor(0, 75) == vertical, row.left);
        EXPECT_EQ(cell.pixelColor(kWidth - 1, 75) == vertical, row.right);
        EXPECT_EQ(cell.pixelColor(150, 0) == horizontal, row.lines);
        EXPECT_EQ(cell.pixelColor(150, kHeight - 1) == horizontal, row.lines);
        if (row.empty) {
            // Two pixels at each edge are left out for the grid lines, the rest of the empty cell
            // must be black.
            EXPECT_TRUE(ink(cell, notBlack, QRect(2, 2, kWidth - 4, kHeight - 4)).isNull()) << "nothing inside";
        }
    }
}

// ---- view control ----

class RecControlTest : public guidetest::GuideTest {
protected:
    // The order counts: the view is made first, the connection stands before any action can be
    // sent, the lists are complete before initContent() takes them, and start() comes last.
    void SetUp() override
    {
        GuideTest::SetUp();
        control = std::make_unique<RecViewControl>();
        control->initView();
        // Stands in for the program's controller. The receiver of the signal owns the action, so
        // its code and object are noted before it is deleted. The control is also the context
        // object, so the connection ends with it.
        QObject::connect(control.get(), &AbstractViewControl::signal_handleAction, control.get(),
                         [this](Action* action) {
                             sent.push_back(action->getAction());
                             objects.push_back(action->getMediaObject());
                             delete action;
                         });
        recordings.build({{"recordings.playlist.today", 2}, {"recordings.playlist.weeks.this", 1}}, false);
        schedulings.build({{"schedulings.playlist.friday", 1}}, true);
        // This list ends with SetUp(), while the two groups in it are members and stay valid for
        // the control until TearDown().
        QList<MediaListGroup*> groups{&recordings.group, &schedulings.group};
        control->initContent(&groups);
        control->start(nullptr, false);
    }
    void TearDown() override
    {
        // The control lets go of the groups and is destroyed while they are still there, since the
        // members go only after TearDown().
        control->stop();
        control->clearContent();
        control.reset();
        GuideTest::TearDown();
    }
    // The action lives on the stack, so handleAction() may change it but not keep or delete it.
    // Actions the control sends out itself arrive in sent; lastConsumed speaks of this one alone.
    void send(Action::Actions value, QObject* sender = nullptr)
    {
        Action action(sender, value, QVariant());
        control->handleAction(&action);
        lastConsumed = action.getAction() == Action::NO_ACTION;
    }

    RecorderLists recordings{MediaObject::OBJECT_TYPE_RECORDINGS_GROUP};
    RecorderLists schedulings{MediaObject::OBJECT_TYPE_SCHEDULINGS_GROUP};
    std::unique_ptr<RecViewControl> control;
    // Both vectors are filled together, so the same index means the same action, and a test that
    // clears one has to clear the other.
    std::vector<int> sent;
    std::vector<MediaObject*> objects;
    bool lastConsumed = false;
};

TEST_F(RecControlTest, KeysCardsAndBack)
{
    RecView* view = control->getView();
    ASSERT_EQ(view->getTable()->columnCount(), 2);
    // DOWN goes to the second of the two recordings, and ENTER opens the card for that one.
    send(Action::DOWN);
    EXPECT_TRUE(lastConsumed);
    EXPECT_EQ(view->getFocusRow(), 1);
    send(Action::ENTER);
    EXPECT_TRUE(control->getCardControl()->isAnyCardVisible());

    // BACK first hides the card, then leaves the view.
    send(Action::BACK);
    EXPECT_FALSE(control->getCardControl()->isAnyCardVisible());
    EXPECT_TRUE(sent.empty());
    send(Action::BACK);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Action::SHOW_PREVIOUS_VIEW);

    // Swallowed while this view is current; the control's own keys have no effect.
    for (Action::Actions value : {Action::SHOW_SETTINGS, Action::ACTION_3, Action::SHOW_MMG}) {
        send(value);
        EXPECT_TRUE(lastConsumed);
    }
    // Had the control acted on its own key, the focus would be at row 0; it is consumed and stays
    // at 1.
    send(Action::UP, control.get());
    EXPECT_TRUE(lastConsumed);
    EXPECT_EQ(view->getFocusRow(), 1);
    // PLAY is left unconsumed, so whoever sent it can still pass it on.
    send(Action::PLAY);
    EXPECT_FALSE(lastConsumed);

    // A cell near the right edge opens the card to its left.
    const int cardWidth = int(control->getCardControl()->getCardView(CtxMainCardControl::CardWidgets(4))->geometry().width());
    // The cell ends at x 1000 + 256 = 1256, which leaves 24 pixels of a screen 1280 wide.
    const QRectF cell(1000, 100, 256, 130);
    MediaList* list = recordings.group.getMediaListAt(0);
    control->slot_showProgramInfoCard(list, list->at(0), cell);
    const int offset = view->getViewOffset();
    // The card goes to the right of the cell if it fits there, otherwise its right edge meets the
    // cell's left one. With an offset of 0 and a card 300 wide there is no room in the 24 pixels,
    // so it starts at 1000 - 300 = 700.
    if (1280 - 2 * offset > 1256 + cardWidth)
        EXPECT_EQ(control->getLastCardPosition().x(), 1256 + offset);
    else
        EXPECT_EQ(control->getLastCardPosition().x(), 1000 + offset - cardWidth);
    control->slot_hideProgramInfoCard();
}

// The card of a recording offers extras, remove and play, the card of a
// scheduling extras and remove; the action keys press them by position. The
// faces swap between the two kinds, and again after the hub dropped one.
TEST_F(RecControlTest, CardButtonsFollowTheKindOfItem)
{
    RecView* view = control->getView();
    // Reads the item under the focus from the group now shown. The tests ask for it because the
    // row differs: DOWN moves a focus that is already there, but only puts it back on the first
    // cell after a change of mode.
    const auto focused = [&] {
        MediaList* list = view->getCurrentGroup()->getMediaListAt(view->getFocusColumn());
        return list ? list->at(view->getFocusRow()) : nullptr;
    };
    for (int round = 0; round < 2; ++round) {
        control->setRecordingViewMode(false);
        send(Action::DOWN);
        MediaObject* recording = focused();
        ASSERT_TRUE(recording && recording->isRecording());
        send(Action::ENTER);
        ASSERT_TRUE(control->getCardControl()->isAnyCardVisible());
        if (round == 0)
            uitest::keepImage(uitest::renderScene(*control->getScene(), QRectF(0, 0, 1280, 720)),
                              "rec-control-recording-card");
        // Cleared just before the key, so that the size of 1 below counts what this key sent and
        // nothing earlier.
        sent.clear();
        objects.clear();
        send(Action::ACTION_3);
        EXPECT_TRUE(lastConsumed);
        ASSERT_EQ(sent.size(), 1u) << "round " << round;
        EXPECT_EQ(sent[0], Action::PLAY);
        EXPECT_EQ(objects[0], recording);
        // Playing closes the card, so the change of mode that follows starts without one.
        EXPECT_FALSE(control->getCardControl()->isAnyCardVisible());

        control->setRecordingViewMode(true);
        send(Action::DOWN);
        MediaObject* scheduling = focused();
        ASSERT_TRUE(scheduling && !scheduling->isRecording());
        send(Action::ENTER);
        ASSERT_TRUE(control->getCardControl()->isAnyCardVisible());
        sent.clear();
        objects.clear();
        // The third position has no button on a scheduling's card, so the key sends nothing. If
        // the play button were left over from the recording's card, it would show here.
        send(Action::ACTION_3);
        EXPECT_TRUE(sent.empty());
        send(Action::ACTION_1);
        ASSERT_EQ(sent.size(), 1u) << "round " << round;
        EXPECT_EQ(sent[0], Action::SHOW_EXTRAS);
        EXPECT_EQ(objects[0], scheduling);
        send(Action::BACK);
        // What BACK sent is of no interest, as the next round clears the lists; pending events are
        // handled here so that they do not fall into it.
        bridgetest::processEvents();
    }
}

// Removing needs the recorder; the test over the stick covers it.
TEST_F(RecControlTest, PlayAndExtrasBecomeActions)
{
    MediaList* list = recordings.group.getMediaListAt(0);
    MediaObject* recording = list->at(0);
    // Made without a parent, so the unique_ptr is its only owner. It serves as the sender that
    // tells the card control which kind of button was pressed.
    std::unique_ptr<ButtonBase> play(ViewBarButtonFactory::getButton(ButtonBase::ButtonRecordPlay, nullptr));
    control->getCardControl()->slot_buttonClicked(play.get(), list, recording);
    control->slot_menucard_extras_btn_pressed(list, recording);
    control->slot_play(recording);
    // Three ways, one action each and in the order of the calls: the card's play button, the
    // extras slot and the play slot. All three have to carry the same recording.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], Action::PLAY);
    EXPECT_EQ(sent[1], Action::SHOW_EXTRAS);
    EXPECT_EQ(sent[2], Action::PLAY);
    for (MediaObject* object : objects)
        EXPECT_EQ(object, recording);

    // The mode is set on the control and has to reach the view, which then shows the other group.
    control->setRecordingViewMode(true);
    EXPECT_TRUE(control->getRecordingViewMode());
    EXPECT_EQ(control->getView()->getCurrentGroup(), &schedulings.group);
}

} // namespace
