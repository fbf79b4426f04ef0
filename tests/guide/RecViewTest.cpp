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
#include "RecView.h"
#include "RecViewControl.h"
#include "RecViewHeaderSection.h"
#include "RecViewItemDelegate.h"
#include "TextIconButton.h"
#include "ThemeFiles.h"
#include "ViewBarButtonFactory.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidget>

#include <memory>
#include <vector>

namespace {

using namespace ProgramItemRole;
using guidetest::at;

// Engine playlists of recordings (or timers), wrapped into a group of the
// GUI's model as the recorder handler does it.
struct RecorderLists {
    explicit RecorderLists(MediaObject::MediaObjectType type) { group.setType(type); }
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
        std::vector<Playlist*> engineLists;
        for (size_t i = 0; i < lists.size(); ++i) {
            playlists.push_back(std::make_unique<FakePlaylist>(&plugin, int(i + 1), lists[i].first));
            engineLists.push_back(playlists.back().get());
        }
        group.updateContent(engineLists, 0);
        group.startListUpdates();
        uitest::processEventsUntil([&] { return group.count() == int(lists.size()); });
        // The recorder fills its playlists later, as it does after a start.
        for (size_t i = 0; i < lists.size(); ++i) {
            for (int n = 0; n < lists[i].second; ++n) {
                const std::time_t start = at(2026, 1, 31, 8 + n);
                Clip* clip = nullptr;
                if (schedulings) {
                    clip = new FakeScheduling(&plugin, &service, start);
                    clip->setName("Agendado " + std::to_string(i) + "." + std::to_string(n));
                } else {
                    clip = new FakeRecording(&plugin, &service, start,
                                             "Gravação " + std::to_string(i) + "." + std::to_string(n));
                }
                clip->setDescription("Descrição da gravação " + std::to_string(n));
                add(int(i), clip);
            }
        }
        uitest::processEventsUntil([&] {
            for (size_t i = 0; i < lists.size(); ++i)
                if (!group.getMediaListAt(int(i)) || group.getMediaListAt(int(i))->count() != lists[i].second)
                    return false;
            return true;
        }, 200);
    }

    void add(int list, Clip* clip)
    {
        clips.push_back(clip);
        playlists[size_t(list)]->addClip(clip);
    }

    FakeBroadcastPlugin plugin;
    FakeService service{&plugin, 5, AvContent::STREAM_TYPE_VIDEO, "Canal Cinco"};
    std::vector<std::unique_ptr<FakePlaylist>> playlists;
    std::vector<Clip*> clips;
    PlaylistGroup group;
};

class RecViewTest : public guidetest::GuideTest {
protected:
    void SetUp() override
    {
        GuideTest::SetUp();
        view = new RecView(nullptr);
        scene.addItem(view);
        view->show();
    }
    void TearDown() override
    {
        scene.removeItem(view);
        delete view;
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

    QGraphicsScene scene;
    RecView* view = nullptr;
    RecorderLists recordings{MediaObject::OBJECT_TYPE_RECORDINGS_GROUP};
    RecorderLists schedulings{MediaObject::OBJECT_TYPE_SCHEDULINGS_GROUP};
};

TEST_F(RecViewTest, ColumnsAreThePlaylistsAndEmptyOnesAreHidden)
{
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
    EXPECT_EQ(cell(0, 0, ITEM_ROLE_ID), QString::number(first->at(0)->getId()));
    EXPECT_FALSE(cell(0, 0, ITEM_ROLE_START_TIME_TEXT).isEmpty());
    EXPECT_FALSE(table()->item(0, 0)->data(ITEM_ROLE_SCHEDULING).toBool());
    // Rows past the end of a list are blank.
    EXPECT_TRUE(cell(3, 0, ITEM_ROLE_ID).isEmpty());
    EXPECT_TRUE(cell(4, 0).isEmpty());
    EXPECT_FALSE(cell(4, 2).isEmpty());
    // Every row has the description height: the large row plus spacing and the header font.
    EXPECT_EQ(table()->rowHeight(0), view->rowHeightOfMode());
    EXPECT_GT(view->rowHeightOfMode(), 112);

    // The header names the columns by their translated playlist names.
    RecViewHeaderSection* header = view->getHeader();
    EXPECT_EQ(header->getMediaListGroup(), &recordings.group);
    EXPECT_EQ(header->getTitleText(QStringLiteral("recordings.playlist.today")), QStringLiteral("Today"));
    EXPECT_EQ(header->getTitleText(QStringLiteral("Minha lista")), QStringLiteral("Minha lista"));
    EXPECT_EQ(view->getTitleText(), QStringLiteral("Recordings"));
    keep(QStringLiteral("recordings-view-description"));

    // A new recording in a list grows the table.
    recordings.add(1, new FakeRecording(&recordings.plugin, &recordings.service, at(2026, 1, 31, 20), "Nova"));
    bridgetest::processEvents();
    uitest::processEventsUntil([&] { return !table()->isColumnHidden(1); });
    EXPECT_FALSE(table()->isColumnHidden(1));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Nova"));
}

TEST_F(RecViewTest, AnEmptyViewSaysSo)
{
    recordings.build({{"recordings.playlist.today", 0}, {"recordings.playlist.weeks.this", 0}}, false);
    schedulings.build({{"schedulings.playlist.today", 0}}, true);
    view->setRecordings(&recordings.group);
    view->setSchedulings(&schedulings.group);
    const QGraphicsSimpleTextItem* note = view->getEmptyNote();
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("No recordings yet"))) << note->text().toStdString();
    EXPECT_TRUE(view->boundingRect().contains(note->mapRectToParent(note->boundingRect())));
    keep(QStringLiteral("recordings-view-empty"));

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

TEST_F(RecViewTest, ColumnSizingAndTheZeroWidthGuard)
{
    recordings.build({{"recordings.playlist.today", 2}, {"recordings.playlist.weeks.this", 2}}, false);
    view->setRecordings(&recordings.group);
    const int tableWidth = table()->width();
    ASSERT_GT(view->getColumnWidth(), 0);
    EXPECT_GE(view->getColumnWidth(), 240);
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
    EXPECT_EQ(view->getColumnWidth(), 0);
    view->updateTableItems(0, table()->rowCount());
    view->updateVisibleColumnsDirectly();
    for (Action::Actions key : {Action::NEXT_GROUP, Action::PREV_GROUP, Action::PREV_CHANNEL, Action::NEXT_CHANNEL,
                                Action::RIGHT}) {
        view->getScroller()->stop();
        view->moveFocus(key);
    }
    EXPECT_GE(view->getFocusColumn(), 0);
}

TEST_F(RecViewTest, KeysMoveTheFocusAndSelectTheRecording)
{
    recordings.build({{"recordings.playlist.today", 3}, {"recordings.playlist.tomorrow", 0},
                      {"recordings.playlist.weeks.this", 4}},
                     false);
    view->setRecordings(&recordings.group);
    QSignalSpy cards(view, &RecView::signal_showProgramInfoCard);
    QSignalSpy hides(view, &RecView::signal_hideProgramInfoCard);
    const auto press = [&](Action::Actions key) {
        view->getScroller()->stop();
        view->moveFocus(key);
    };

    EXPECT_EQ(view->getFocusRow(), 0);
    EXPECT_EQ(view->getFocusColumn(), 0);
    press(Action::DOWN);
    EXPECT_EQ(view->getFocusRow(), 1);
    MediaList* first = recordings.group.getMediaListAt(0);
    EXPECT_TRUE(first->at(1)->isSelected());
    EXPECT_TRUE(table()->item(1, 0)->data(ITEM_ROLE_SELECTED).toBool());
    EXPECT_TRUE(table()->item(1, 0)->data(ITEM_ROLE_FOCUSED).toBool());
    EXPECT_FALSE(table()->item(0, 0)->data(ITEM_ROLE_FOCUSED).toBool());
    EXPECT_EQ(cards.count(), 0) << "a move selects without a card";

    // RIGHT skips the hidden column; RIGHT on the last column stays.
    press(Action::RIGHT);
    EXPECT_EQ(view->getFocusColumn(), 2);
    press(Action::RIGHT);
    EXPECT_EQ(view->getFocusColumn(), 2);
    press(Action::LEFT);
    EXPECT_EQ(view->getFocusColumn(), 0);
    press(Action::UP);
    press(Action::UP);
    EXPECT_EQ(view->getFocusRow(), 0);

    // Paging stops at the last row and the first one.
    press(Action::RIGHT);
    press(Action::PREV_CHANNEL);
    EXPECT_EQ(view->getFocusRow(), 3);
    press(Action::NEXT_CHANNEL);
    EXPECT_EQ(view->getFocusRow(), 0);
    press(Action::PREV_GROUP);
    EXPECT_EQ(view->getFocusColumn(), 0);
    EXPECT_GE(hides.count(), 9) << "every key hides the card";

    // ENTER asks for the card of the selected recording.
    view->showFocused();
    ASSERT_EQ(cards.count(), 1);
    EXPECT_EQ(cards.last().at(0).value<MediaList*>(), first);
    EXPECT_EQ(cards.last().at(1).value<MediaObject*>(), first->at(0));

    // The schedulings mode clears the focus; the first key only puts it back.
    schedulings.build({{"schedulings.playlist.monday", 2}}, true);
    view->setSchedulings(&schedulings.group);
    view->setRecordingViewMode(true);
    EXPECT_EQ(view->getTitleText(), QStringLiteral("Scheduled recordings"));
    EXPECT_EQ(view->getFocusRow(), -1);
    ASSERT_EQ(table()->columnCount(), 1);
    EXPECT_TRUE(table()->item(0, 0)->data(ITEM_ROLE_SCHEDULING).toBool());
    press(Action::DOWN);
    EXPECT_EQ(view->getFocusRow(), 0);
    EXPECT_EQ(view->getFocusColumn(), 0);
    press(Action::DOWN);
    EXPECT_EQ(view->getFocusRow(), 1);
    keep(QStringLiteral("recordings-view-schedulings"));
    view->setRecordingViewMode(false);
    EXPECT_EQ(table()->columnCount(), 3);
}

TEST_F(RecViewTest, ClicksSelectAndTheModeButtonToggles)
{
    recordings.build({{"recordings.playlist.today", 3}}, false);
    view->setRecordings(&recordings.group);
    QSignalSpy cards(view, &RecView::signal_showProgramInfoCard);
    QSignalSpy back(view, &RecView::signal_backButtonClicked);
    MediaList* list = recordings.group.getMediaListAt(0);

    view->selectTablePosition(2, 0, true);
    ASSERT_EQ(cards.count(), 1);
    EXPECT_TRUE(list->at(2)->isSelected());
    // A second selection of the same recording unselects it.
    view->selectTablePosition(2, 0, true);
    EXPECT_EQ(cards.count(), 1);
    EXPECT_FALSE(list->at(2)->isSelected());

    view->toggleView();
    EXPECT_TRUE(view->isListMode());
    EXPECT_EQ(view->getDelegate()->getViewMode(), 0);
    EXPECT_EQ(table()->rowHeight(0), 58);
    keep(QStringLiteral("recordings-view-list"));
    view->toggleView();
    EXPECT_FALSE(view->isListMode());
    auto* modeButton = dynamic_cast<TextIconButton*>(view->getListViewButton());
    ASSERT_NE(modeButton, nullptr);
    EXPECT_EQ(modeButton->getText(), QStringLiteral("List"));

    view->closeView();
    EXPECT_EQ(back.count(), 1);
    view->setAllowButtonClicks(false);
    view->closeView();
    EXPECT_EQ(back.count(), 1);
}

// ---- cell painter ----

class RecCellPainterTest : public guidetest::GuideTest {
protected:
    QImage paintCell(QStandardItem* item, int mode)
    {
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, item);
        RecViewItemDelegate painter(ThemeHandler::getInstance()->getPropertiesFile(RECVIEW_PROPERTIES_FILENAME));
        painter.setViewMode(PlaylistDelegate::PlaylistViewMode(mode));
        QImage image(300, 150, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 300, 150);
        painter.paint(&p, option, model.index(0, 0));
        p.end();
        return image;
    }
    static QStandardItem* recording(bool scheduling, bool blocked)
    {
        auto* item = new QStandardItem();
        item->setData(7, ITEM_ROLE_ID);
        item->setData(QStringLiteral("Um título bem comprido que não cabe na coluna de texto"), ITEM_ROLE_TITLE);
        item->setData(QStringLiteral("Descrição"), ITEM_ROLE_DESCRIPTION);
        item->setData(QStringLiteral("20:00"), ITEM_ROLE_START_TIME_TEXT);
        item->setData(QStringLiteral("21:30"), ITEM_ROLE_END_TIME_TEXT);
        item->setData(QStringLiteral("31.01."), ITEM_ROLE_DATE_TEXT);
        item->setData(5400u, ITEM_ROLE_DURATION);
        item->setData(scheduling, ITEM_ROLE_SCHEDULING);
        item->setData(blocked, ITEM_ROLE_PARENTAL_BLOCKED);
        return item;
    }
};

TEST_F(RecCellPainterTest, LayoutsOfRecordingsAndSchedulings)
{
    const QColor selected(0x2E, 0xA6, 0xD6);
    QStandardItem* running = recording(false, false);
    running->setData(true, ITEM_ROLE_RECORDING_NOW);
    running->setData(true, ITEM_ROLE_FOCUSED);
    running->setData(true, ITEM_ROLE_SELECTED);
    const QImage active = paintCell(running, 1);
    // Focused and selected: the selected colour lies over the highlight.
    EXPECT_EQ(active.pixelColor(150, 100), selected);
    uitest::keepImage(active, QStringLiteral("recording-cell-active"));

    const QImage blocked = paintCell(recording(true, true), 1);
    EXPECT_FALSE(uitest::isBlank(blocked));
    uitest::keepImage(blocked, QStringLiteral("recording-cell-blocked-scheduling"));
    const QImage listMode = paintCell(recording(true, false), 0);
    uitest::keepImage(listMode, QStringLiteral("recording-cell-list"));

    // An empty cell draws only its grid lines: nothing in its middle.
    auto* empty = new QStandardItem();
    empty->setData(QString(), ITEM_ROLE_ID);
    const QImage blank = paintCell(empty, 1);
    EXPECT_EQ(blank.pixelColor(150, 75), QColor(Qt::black));
    EXPECT_NE(blank.pixelColor(299, 75), QColor(Qt::black)) << "right grid line";
}

// ---- view control ----

class RecControlTest : public guidetest::GuideTest {
protected:
    void SetUp() override
    {
        GuideTest::SetUp();
        control = std::make_unique<RecViewControl>();
        control->initView();
        QObject::connect(control.get(), &AbstractViewControl::signal_handleAction, control.get(),
                         [this](Action* action) {
                             sent.push_back(action->getAction());
                             objects.push_back(action->getMediaObject());
                             delete action;
                         });
        recordings.build({{"recordings.playlist.today", 2}, {"recordings.playlist.weeks.this", 1}}, false);
        schedulings.build({{"schedulings.playlist.friday", 1}}, true);
        QList<MediaListGroup*> groups{&recordings.group, &schedulings.group};
        control->initContent(&groups);
        control->start(nullptr, false);
    }
    void TearDown() override
    {
        control->stop();
        control->clearContent();
        control.reset();
        GuideTest::TearDown();
    }
    void send(Action::Actions value, QObject* sender = nullptr)
    {
        Action action(sender, value, QVariant());
        control->handleAction(&action);
        lastConsumed = action.getAction() == Action::NO_ACTION;
    }

    RecorderLists recordings{MediaObject::OBJECT_TYPE_RECORDINGS_GROUP};
    RecorderLists schedulings{MediaObject::OBJECT_TYPE_SCHEDULINGS_GROUP};
    std::unique_ptr<RecViewControl> control;
    std::vector<int> sent;
    std::vector<MediaObject*> objects;
    bool lastConsumed = false;
};

TEST_F(RecControlTest, KeysCardsAndBack)
{
    RecView* view = control->getView();
    ASSERT_EQ(view->getTable()->columnCount(), 2);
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
    send(Action::UP, control.get());
    EXPECT_TRUE(lastConsumed);
    EXPECT_EQ(view->getFocusRow(), 1);
    send(Action::PLAY);
    EXPECT_FALSE(lastConsumed);

    // A cell near the right edge opens the card to its left.
    const int cardWidth = int(control->getCardControl()->getCardView(CtxMainCardControl::CardWidgets(4))->geometry().width());
    const QRectF cell(1000, 100, 256, 130);
    MediaList* list = recordings.group.getMediaListAt(0);
    control->slot_showProgramInfoCard(list, list->at(0), cell);
    const int offset = view->getViewOffset();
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
        sent.clear();
        objects.clear();
        send(Action::ACTION_3);
        EXPECT_TRUE(lastConsumed);
        ASSERT_EQ(sent.size(), 1u) << "round " << round;
        EXPECT_EQ(sent[0], Action::PLAY);
        EXPECT_EQ(objects[0], recording);
        EXPECT_FALSE(control->getCardControl()->isAnyCardVisible());

        control->setRecordingViewMode(true);
        send(Action::DOWN);
        MediaObject* scheduling = focused();
        ASSERT_TRUE(scheduling && !scheduling->isRecording());
        send(Action::ENTER);
        ASSERT_TRUE(control->getCardControl()->isAnyCardVisible());
        sent.clear();
        objects.clear();
        send(Action::ACTION_3);
        EXPECT_TRUE(sent.empty());
        send(Action::ACTION_1);
        ASSERT_EQ(sent.size(), 1u) << "round " << round;
        EXPECT_EQ(sent[0], Action::SHOW_EXTRAS);
        EXPECT_EQ(objects[0], scheduling);
        send(Action::BACK);
        bridgetest::processEvents();
    }
}

// Removing needs the recorder; the test over the stick covers it.
TEST_F(RecControlTest, PlayAndExtrasBecomeActions)
{
    MediaList* list = recordings.group.getMediaListAt(0);
    MediaObject* recording = list->at(0);
    std::unique_ptr<ButtonBase> play(ViewBarButtonFactory::getButton(ButtonBase::ButtonRecordPlay, nullptr));
    control->getCardControl()->slot_buttonClicked(play.get(), list, recording);
    control->slot_menucard_extras_btn_pressed(list, recording);
    control->slot_play(recording);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], Action::PLAY);
    EXPECT_EQ(sent[1], Action::SHOW_EXTRAS);
    EXPECT_EQ(sent[2], Action::PLAY);
    for (MediaObject* object : objects)
        EXPECT_EQ(object, recording);

    control->setRecordingViewMode(true);
    EXPECT_TRUE(control->getRecordingViewMode());
    EXPECT_EQ(control->getView()->getCurrentGroup(), &schedulings.group);
}

} // namespace
