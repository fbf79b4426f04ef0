// The clip playlist widget over playlists the test fills: rows and closing
// row, paging, the playing mark, clicks and the marked key events.
#include "CatalogueTestSupport.h"

#include "ClipItemDelegate.h"
#include "ClipItemRoles.h"
#include "ClipObject.h"
#include "FFListWidget.h"
#include "PlaylistWidget.h"
#include "TitleWidget.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

using cataloguetest::CatalogueTest;
using cataloguetest::PlaylistFixture;
using cataloguetest::TestClip;

// Runs a PlaylistWidget over a playlist each test builds with PlaylistFixture, then reads the
// result back from the list's item roles, the title bar, the signals and the engine's count of
// load requests. The order matters: clips go into the fixture, show() configures and populates the
// widget, and only then are rows looked up, clicked or sent keys. The fixture is declared before
// the widget, so the widget is destroyed first and never points to a dead playlist.
class PlaylistWidgetTest : public CatalogueTest {
protected:
    void show(PlaylistWidget& widget, PlaylistObject* playlist, int mode = ClipViewMode::VIEW_MODE_DESCRIPTION)
    {
        widget.resize(240, 600);
        widget.setCellWidth(240);
        // The modes are named in ClipViewMode, but the setter takes the delegate's own enum, hence
        // the cast from int.
        widget.setViewMode(PlaylistDelegate::PlaylistViewMode(mode));
        widget.setCellHeight(108);
        // Has to come before populate(), which without a playlist only logs "playlist not set".
        widget.setPlaylist(playlist);
        widget.populate();
        widget.show();
        // Lets the pending show and layout events run, so that the row rectangles used for clicks
        // are the final ones.
        bridgetest::processEvents();
    }
    QListWidgetItem* row(PlaylistWidget& widget, int i) { return widget.getList()->item(i); }
    // The point is in viewport coordinates, so clicks must go to getList()->viewport(), not to the
    // list itself. The row must exist: item() returns null past the end.
    QPoint centre(PlaylistWidget& widget, int i)
    {
        return widget.getList()->visualItemRect(row(widget, i)).center();
    }
    // The text is what marks a key for the list. sendEvent() delivers before it returns, so the
    // event can live on the stack and the row can be checked at once.
    static void sendKey(QWidget* target, int key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }
};

// An empty playlist offers more; the offer is taken once until the rows
// come, with the loading wheel up meanwhile.
TEST_F(PlaylistWidgetTest, EmptyPlaylistOffersMoreOnce)
{
    PlaylistFixture fixture(PlaylistObject::ROLE_DEFAULT);
    fixture.engine.setMore(true);
    PlaylistWidget widget(nullptr);
    show(widget, &fixture.playlist);
    // With no clips the closing row is the only one, at index 0.
    ASSERT_EQ(widget.getList()->count(), 1);
    EXPECT_TRUE(row(widget, 0)->data(ClipItemRole::ITEM_ROLE_DOWNLOAD_MORE).toBool());
    EXPECT_FALSE(widget.getTitleBar()->isLoading());

    QTest::mousePress(widget.getList()->viewport(), Qt::LeftButton, {}, centre(widget, 0));
    QTest::mouseRelease(widget.getList()->viewport(), Qt::LeftButton, {}, centre(widget, 0));
    EXPECT_EQ(fixture.engine.loadMoreCalls, 1);
    EXPECT_TRUE(widget.getTitleBar()->isLoading());
    // Asked again while the first request is pending: the engine must not hear of it.
    widget.tryRequestMoreContent();
    EXPECT_EQ(fixture.engine.loadMoreCalls, 1);

    // The plug-in's report ends the playlist's own request.
    fixture.add({fixture.clip("um"), fixture.clip("dois")});
    fixture.playlist.setFetchPending(false);
    widget.populate();
    EXPECT_FALSE(widget.getTitleBar()->isLoading());
    // Two clips and the closing row.
    ASSERT_EQ(widget.getList()->count(), 3);
    // With the pending state cleared a new request goes through, so the count rises from 1 to 2.
    widget.tryRequestMoreContent();
    EXPECT_EQ(fixture.engine.loadMoreCalls, 2);
}

// The engine still claims to have more, yet with 50 clips the closing row says all is downloaded
// and a request for more never reaches the engine.
TEST_F(PlaylistWidgetTest, FullPlaylistEndsWithAllDownloaded)
{
    PlaylistFixture fixture(PlaylistObject::ROLE_LAST_SEARCH);
    fixture.engine.setMore(true);
    std::vector<TestClip*> clips;
    for (int i = 0; i < 50; ++i)
        clips.push_back(fixture.clip("clip " + std::to_string(i)));
    fixture.add(clips);
    PlaylistWidget widget(nullptr);
    show(widget, &fixture.playlist, ClipViewMode::VIEW_MODE_LIST);
    ASSERT_EQ(widget.getList()->count(), 51);
    EXPECT_TRUE(row(widget, 50)->data(ClipItemRole::ITEM_ROLE_ALL_DOWNLOADED).toBool());
    EXPECT_FALSE(row(widget, 50)->data(ClipItemRole::ITEM_ROLE_DOWNLOAD_MORE).toBool());
    // Positions count from 1: the last clip, at index 49, carries 50, and the closing row follows
    // at index 50.
    EXPECT_EQ(row(widget, 49)->data(ClipItemRole::ITEM_ROLE_POSITION).toInt(), 50);
    widget.tryRequestMoreContent();
    EXPECT_EQ(fixture.engine.loadMoreCalls, 0);
    EXPECT_FALSE(widget.getTitleBar()->isLoading());
}

// What each row carries, the stars by rating, and the playing mark.
TEST_F(PlaylistWidgetTest, RowsCarryTheClipsAndThePlayingMark)
{
    PlaylistFixture fixture(PlaylistObject::ROLE_DEFAULT);
    // Paired by index with stars. A negative rating gives no star; from zero on, each 0.2 adds one
    // to the first, up to five: 0.19 is still 1, 0.2 is 2, 0.45 is 3, 0.8 is 5 and 1.0 stays 5.
    const double ratings[] = {-0.5, 0.0, 0.19, 0.2, 0.45, 0.7, 0.8, 1.0};
    const int stars[] = {0, 1, 1, 2, 3, 4, 5, 5};
    std::vector<TestClip*> clips;
    for (double rating : ratings)
        clips.push_back(fixture.clip("rated " + std::to_string(rating), rating));
    fixture.add(clips);
    // Set before the widget exists, so the playing mark on row 1 has to come from the playlist
    // during populate(), not from setPlayingObject().
    fixture.playlist.setCurrentObject(fixture.playlist.getObjectAt(1));

    PlaylistWidget widget(nullptr);
    show(widget, &fixture.playlist);
    ASSERT_EQ(widget.getList()->count(), 9);
    for (int i = 0; i < 8; ++i) {
        auto* clip = static_cast<ClipObject*>(fixture.playlist.getObjectAt(i));
        EXPECT_EQ(row(widget, i)->data(ClipItemRole::ITEM_ROLE_RATING_STARS).toInt(), stars[i]) << ratings[i];
        EXPECT_EQ(row(widget, i)->data(ClipItemRole::ITEM_ROLE_ID).toInt(), clip->getId());
        EXPECT_EQ(row(widget, i)->data(ClipItemRole::ITEM_ROLE_POSITION).toInt(), i + 1);
        EXPECT_EQ(row(widget, i)->data(ClipItemRole::ITEM_ROLE_TITLE).toString(), clip->getTitle());
        EXPECT_EQ(row(widget, i)->data(ClipItemRole::ITEM_ROLE_UPLOADER).toString(), clip->getUploader());
        // Each clip has its own length, so a row showing its neighbour's data fails: row 0 expects
        // 60, row 1 121, row 7 487.
        EXPECT_EQ(row(widget, i)->data(ClipItemRole::ITEM_ROLE_DURATION).toUInt(), unsigned(60 + i * 61));
        EXPECT_EQ(row(widget, i)->data(ClipItemRole::ITEM_ROLE_PLAYING_NOW).toBool(), i == 1);
        EXPECT_FALSE(row(widget, i)->data(ClipItemRole::ITEM_ROLE_LOGO).value<QPixmap>().isNull());
    }
    cataloguetest::keepWidget(&widget, QStringLiteral("catalogue_playlist_widget_description"));

    // A second playing clip is marked as well; a reset clears both.
    widget.setPlayingObject(static_cast<ClipObject*>(fixture.playlist.getObjectAt(4)));
    EXPECT_TRUE(row(widget, 1)->data(ClipItemRole::ITEM_ROLE_PLAYING_NOW).toBool());
    EXPECT_TRUE(row(widget, 4)->data(ClipItemRole::ITEM_ROLE_PLAYING_NOW).toBool());
    widget.resetPlayingObject();
    for (int i = 0; i < widget.getList()->count(); ++i)
        EXPECT_FALSE(row(widget, i)->data(ClipItemRole::ITEM_ROLE_PLAYING_NOW).toBool()) << i;

    CriticalLog log;
    widget.setPlayingObject(nullptr);
    widget.setPreviewImage(&fixture.playlist, nullptr);
    EXPECT_TRUE(log.contains("setPlayingObject() - invalid clip"));
    EXPECT_TRUE(log.contains("setPreviewImage() - invalid clip"));

    widget.setViewMode(PlaylistDelegate::PlaylistViewMode(ClipViewMode::VIEW_MODE_PREVIEW));
    // Each mode goes with its own cell height here: 108 for the description set in show(), 158 for
    // the preview, 64 for the list.
    widget.updateCellHeight(158);
    cataloguetest::keepWidget(&widget, QStringLiteral("catalogue_playlist_widget_preview"));
    widget.setViewMode(PlaylistDelegate::PlaylistViewMode(ClipViewMode::VIEW_MODE_LIST));
    widget.updateCellHeight(64);
    cataloguetest::keepWidget(&widget, QStringLiteral("catalogue_playlist_widget_list"));
}

// Left and right clicks, the title, and presses that end elsewhere.
TEST_F(PlaylistWidgetTest, ClicksBecomeSignals)
{
    PlaylistFixture fixture(PlaylistObject::ROLE_DEFAULT);
    fixture.add({fixture.clip("um"), fixture.clip("dois")});
    PlaylistWidget widget(nullptr);
    show(widget, &fixture.playlist);
    QSignalSpy taps(&widget, &PlaylistWidget::signal_tapGesture);
    QSignalSpy holds(&widget, &PlaylistWidget::signal_tapAndHoldGesture);
    QSignalSpy selected(&widget, &PlaylistWidget::signal_selected);
    QSignalSpy released(&widget, &PlaylistWidget::signal_mouseReleased);
    QWidget* viewport = widget.getList()->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(widget, 1));
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.at(0).at(0).value<MediaObject*>(), fixture.playlist.getObjectAt(1));
    EXPECT_EQ(widget.getSelectedClip(), fixture.playlist.getObjectAt(1));
    EXPECT_TRUE(widget.playableItemSelected());

    // Pressed on one row, released on another: only the release is told.
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(widget, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(widget, 1));
    EXPECT_EQ(taps.count(), 1);
    // One release from the click on row 1 and one from this press and release.
    EXPECT_EQ(released.count(), 2);

    QTest::mouseClick(viewport, Qt::RightButton, {}, centre(widget, 0));
    ASSERT_EQ(holds.count(), 1);
    EXPECT_EQ(holds.at(0).at(0).value<MediaList*>(), &fixture.playlist);
    EXPECT_EQ(holds.at(0).at(1).value<MediaObject*>(), fixture.playlist.getObjectAt(0));
    EXPECT_EQ(holds.at(0).at(2).toRectF(), QRectF(widget.getList()->visualItemRect(row(widget, 0))));

    // The closing row is made current on the press but is no clip.
    selected.clear();
    // Row 2 follows the two clips. The right click still selects it, but with no clip there the
    // hold count stays at 1.
    QTest::mouseClick(viewport, Qt::RightButton, {}, centre(widget, 2));
    EXPECT_EQ(holds.count(), 1);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_FALSE(widget.playableItemSelected());

    QTest::mouseClick(widget.getTitleBar(), Qt::LeftButton);
    ASSERT_EQ(taps.count(), 2);
    // A tap on the title carries the playlist itself in the same MediaObject argument that carries
    // a clip for a row, so receivers have to tell the two apart.
    EXPECT_EQ(taps.at(1).at(0).value<MediaObject*>(), &fixture.playlist);
}

TEST_F(PlaylistWidgetTest, OnlyMarkedKeysMoveTheList)
{
    PlaylistFixture fixture(PlaylistObject::ROLE_DEFAULT);
    std::vector<TestClip*> clips;
    for (int i = 0; i < 8; ++i)
        clips.push_back(fixture.clip("clip " + std::to_string(i)));
    fixture.add(clips);
    PlaylistWidget widget(nullptr);
    show(widget, &fixture.playlist);
    FFListWidget* list = widget.getList();
    // A known start: if the unmarked Down key moved the list, the row would become 1.
    list->setCurrentRow(0);

    sendKey(list, Qt::Key_Down, QString());
    EXPECT_EQ(widget.getCurrentRow(), 0);
    sendKey(list, Qt::Key_Down, QStringLiteral("7"));
    EXPECT_EQ(widget.getCurrentRow(), 1);
    sendKey(list, Qt::Key_Up, QStringLiteral("6"));
    EXPECT_EQ(widget.getCurrentRow(), 0);
    sendKey(list, Qt::Key_PageDown, QStringLiteral("7"));
    // How far a page goes depends on the layout, about five rows of 108 in a height of 600, so the
    // test asks only for more than a single step.
    EXPECT_GT(widget.getCurrentRow(), 1);
    // The remembered row comes back with the selection.
    const int moved = widget.getCurrentRow();
    // Takes the current row away; otherwise restoreSelection() would have nothing to prove.
    list->setCurrentItem(nullptr);
    widget.restoreSelection();
    EXPECT_EQ(widget.getCurrentRow(), moved);
}

// Recordings lists take the recordings theme and never page.
TEST_F(PlaylistWidgetTest, SortedListsNeverPage)
{
    PlaylistFixture fixture(PlaylistObject::ROLE_SORTED_DESCENDING);
    // The engine offers more, so the zero calls below come from the widget holding back, not from
    // an engine with nothing to give.
    fixture.engine.setMore(true);
    PlaylistWidget widget(nullptr);
    show(widget, &fixture.playlist);
    widget.tryRequestMoreContent();
    EXPECT_EQ(fixture.engine.loadMoreCalls, 0);
    // The cast yields null because this list is not painted by the ClipItemDelegate.
    EXPECT_EQ(dynamic_cast<ClipItemDelegate*>(widget.getPainter()), nullptr);

    CriticalLog log;
    PlaylistWidget empty(nullptr);
    empty.setPlaylist(nullptr);
    // The null playlist was refused, so populate() finds none set, logs that and returns.
    empty.populate();
    EXPECT_TRUE(log.contains("setPlaylist() - invalid playlist"));
    EXPECT_TRUE(log.contains("populate() - playlist not set"));
}

} // namespace
