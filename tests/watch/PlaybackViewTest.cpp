#include "ViewTestSupport.h"

#include "BackGroundGraphicsWidget.h"
#include "MediaObjectBar.h"
#include "FFListWidget.h"
#include "MouseWheelFilter.h"
#include "PlaybackViewControl.h"
#include "PlaybackWidget.h"
#include "PlayerControlBar.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"
#include "ScreenGeometryUtils.h"
#include "SwipeGesture.h"
#include "ViewBarView.h"
#include "VolumeBarView.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QSlider>
#include <QWheelEvent>

namespace {

using guidetest::at;
using viewtest::BroadcastNotifiers;
using viewtest::cardButton;
using viewtest::sorted;
using viewtest::UpdateNotifier;
using viewtest::videoText;

// A text as the playback view shows it.
QString playback(const char* id)
{
    return QCoreApplication::translate("PlaybackViewControl", id);
}

// A pointer release on the video, as its widget gets it from the window system.
void release(QWidget* widget, Qt::MouseButton button, QPoint at)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)), button,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
    for (int i = 0; i < 5; ++i)
        bridgetest::processEvents();
}

// The embedded widget of the item tree with that object name.
template <typename T>
T* embedded(QGraphicsItem* root, const QString& name)
{
    for (QGraphicsItem* item : root->childItems()) {
        if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item)) {
            if (proxy->widget() && proxy->widget()->objectName() == name)
                return qobject_cast<T*>(proxy->widget());
        }
        if (T* found = embedded<T>(item, name))
            return found;
    }
    return nullptr;
}

// The playback view over one list of three recordings, the first one
// current, as the controller leaves the model when it plays a recording.
class PlaybackViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        guidetest::setClock(at(2026, 5, 4, 20, 30));
        view = std::make_unique<PlaybackViewControl>();
        view->initView();
        collect(view.get());
    }
    void TearDown() override
    {
        view.reset();
        widget.reset();
        ScreenGeometryUtils::setSwipeChannelsMode(QStringLiteral("LEFTNEXT"));
        group.waitForUpdaterStop();
        group.clearList();
        bridgetest::processEvents();
        for (Clip* clip : clips)
            delete clip;
        ViewTest::TearDown();
    }
    // The recordings and, after them, playlists of as many clips as asked.
    void fill(const std::vector<int>& moreLists = {})
    {
        recordings = std::make_unique<FakePlaylist>(&plugin, 1, "Recordings");
        std::vector<Playlist*> lists{recordings.get()};
        for (size_t i = 0; i < moreLists.size(); ++i) {
            more.push_back(std::make_unique<FakePlaylist>(&plugin, int(i) + 2, "Lista " + std::to_string(i)));
            lists.push_back(more.back().get());
        }
        group.updateContent(lists, 0);
        group.startListUpdates();
        ASSERT_TRUE(uitest::processEventsUntil([&] { return group.count() == int(lists.size()); }));
        for (int n = 0; n < 3; ++n) {
            clips.push_back(new FakeRecording(&plugin, &service, at(2026, 5, 4, 8 + n), "Novela " + std::to_string(n)));
            recordings->addClip(clips.back());
        }
        for (size_t i = 0; i < moreLists.size(); ++i) {
            for (int n = 0; n < moreLists[i]; ++n) {
                clips.push_back(new FakeClip(&plugin, "Clipe " + std::to_string(n)));
                more[i]->addClip(clips.back());
            }
        }
        ASSERT_TRUE(uitest::processEventsUntil(
            [&] {
                for (size_t i = 0; i < moreLists.size(); ++i) {
                    if (group.getMediaListAt(int(i) + 1)->count() != moreLists[i])
                        return false;
                }
                return list() && list()->count() == 3;
            },
            200));
        group.setCurrentObject(list());
        list()->setCurrentObject(list()->getObjectAt(0));
        groups = {&group};
        view->initContent(&groups);
    }
    MediaList* list() { return group.getMediaListAt(0); }
    // A view control made while the theme's general.properties holds these lines.
    std::unique_ptr<PlaybackViewControl> makeView(const QString& generalLines)
    {
        view.reset();
        bridgetest::useGeneralProperties(generalLines);
        auto made = std::make_unique<PlaybackViewControl>();
        bridgetest::restoreTheme();
        made->initView();
        collect(made.get());
        return made;
    }
    // The view on screen with a recording playing in the video widget.
    void startPlaying()
    {
        view->start(overlay.get(), false);
        widget = std::make_unique<PlaybackWidget>();
        widget->resize(1280, 720);
        view->setPlaybackWidget(widget.get());
        view->handlePlaybackStart(list() ? list()->getObjectAt(0) : nullptr, 50);
        view->slot_playbackStarted(true);
        view->getCardControl()->hideCards();
        finishTransitions(view->getCardControl());
        // The player's volume reaches the controller at the volume bar's
        // next tick, stepped here rather than waited for.
        QMetaObject::invokeMethod(view->getVolumeBar(), "updateVolume");
        ASSERT_EQ(codes(), (std::vector<int>{Action::SET_VOLUME}));
        EXPECT_EQ(seen.front().param.toInt(), 50);
        seen.clear();
    }
    QStringList notification()
    {
        finishTransitions(view->getCardControl());
        return ViewTest::notification(view->getCardControl());
    }
    viewtest::Notice notice()
    {
        finishTransitions(view->getCardControl());
        return ViewTest::notice(view->getCardControl());
    }
    bool press(const QString& button)
    {
        finishTransitions(view->getCardControl());
        const bool pressed = ViewTest::press(view->getCardControl(), button);
        finishTransitions(view->getCardControl());
        return pressed;
    }
    MediaList* card()
    {
        finishTransitions(view->getCardControl());
        return cardList(view->getCardControl());
    }
    void swipe(SwipeGesture::direction direction, Qt::GestureState state = Qt::GestureFinished)
    {
        SwipeGesture gesture;
        gesture.setSwipeDirection(direction);
        gesture.setState(state);
        view->slot_swipeEvent(&gesture, view->getBackdrop());
    }

    FakeBroadcastPlugin plugin;
    FakeService service{&plugin, 5, AvContent::STREAM_TYPE_VIDEO, "Canal Cinco"};
    std::unique_ptr<FakePlaylist> recordings;
    std::vector<std::unique_ptr<FakePlaylist>> more;
    std::vector<Clip*> clips;
    PlaylistGroup group;
    QList<MediaListGroup*> groups;
    std::unique_ptr<PlaybackWidget> widget;
    std::unique_ptr<PlaybackViewControl> view;
};

TEST_F(PlaybackViewTest, WithoutAClipTheViewSaysSo)
{
    view->start(overlay.get(), false);
    EXPECT_EQ(notification().value(0), playback("videocatalog.noclip.header"));
    EXPECT_EQ(view->getBackdrop()->scene(), view->getScene());
    keep(view->getScene(), QStringLiteral("watch_playback_no_clip"));
}

TEST_F(PlaybackViewTest, RecordingPlaysWithItsCardAndBars)
{
    fill();
    view->start(overlay.get(), false);
    EXPECT_TRUE(notification().isEmpty());
    view->handlePlaybackStart(list()->getObjectAt(0), 50);
    finishTransitions(view->getCardControl());
    EXPECT_EQ(cardList(view->getCardControl()), list());
    EXPECT_EQ(view->getClipBar()->getCurrentList(), list());
    EXPECT_NE(view->getBackdrop()->scene(), view->getScene()) << "the video shows through the masked overlay";
    keep(view->getScene(), QStringLiteral("watch_playback_recording_card"));
}

TEST_F(PlaybackViewTest, PlayPauseSeekAndTheEndOfTheClip)
{
    fill();
    startPlaying();
    // UP alternates the clip bar and the player control bar while playing.
    EXPECT_TRUE(send(*view, Action::UP));
    EXPECT_TRUE(view->getClipBar()->isVisible());
    EXPECT_TRUE(send(*view, Action::UP));
    EXPECT_TRUE(view->getPlayerControlBar()->isVisible());
    EXPECT_FALSE(view->getClipBar()->isVisible());
    keep(view->getScene(), QStringLiteral("watch_playback_player_bar"));

    // PAUSE shows the player control bar and still reaches the controller.
    EXPECT_TRUE(send(*view, Action::BACK));
    EXPECT_FALSE(send(*view, Action::PAUSE));
    EXPECT_TRUE(view->getPlayerControlBar()->isVisible());

    // The player control bar's requests go on to the controller: its pause
    // button, and a click at the end of its slider's track, once the player
    // has told the position.
    view->getPlayerControlBar()->slot_pauseButtonClicked();
    view->getPlayerControlBar()->slot_updatePlayerControl(30, 600, 0, 600);
    auto* slider = embedded<QSlider>(view->getPlayerControlBar(), QStringLiteral("PlayerControlBar-PlayerSliderWidget"));
    ASSERT_NE(slider, nullptr);
    const QPointF end(slider->width() - 1, slider->height() / 2.0);
    QMouseEvent down(QEvent::MouseButtonPress, end, QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, end, QPointF(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &up);
    ASSERT_EQ(codes(), (std::vector<int>{Action::PAUSE, Action::SEEK_TO}));
    EXPECT_EQ(seen.back().param.toInt(), 100000) << "the end of the clip";

    // The end of the clip: the view and its player bar stop playing.
    QSignalSpy started(view.get(), &PlaybackViewControl::signal_playbackStarted);
    view->slot_playbackStarted(false);
    EXPECT_FALSE(view->isPlaying());
    ASSERT_EQ(started.count(), 1);
    EXPECT_FALSE(started.at(0).at(0).toBool());
    // Not playing, UP only shows and hides the clip bar.
    send(*view, Action::BACK);
    EXPECT_TRUE(send(*view, Action::UP));
    EXPECT_TRUE(view->getClipBar()->isVisible());
    EXPECT_TRUE(send(*view, Action::UP));
    EXPECT_FALSE(view->getClipBar()->isVisible());
    EXPECT_FALSE(view->getPlayerControlBar()->isVisible());
}

// Left and right swipes change the clip, or seek once the player control
// bar was shown last; the swipe-channel mode decides which way is next.
TEST_F(PlaybackViewTest, SwipesFollowTheSwipeChannelMode)
{
    fill();
    startPlaying();
    const struct {
        const char* mode;
        bool playerBarLast;
        SwipeGesture::direction direction;
        int expected;
    } rows[] = {
        {"LEFTNEXT", false, SwipeGesture::SWIPE_LEFT, Action::NEXT_CHANNEL},
        {"LEFTNEXT", false, SwipeGesture::SWIPE_RIGHT, Action::PREV_CHANNEL},
        {"LEFTNEXT", true, SwipeGesture::SWIPE_LEFT, Action::FAST_FORWARD},
        {"LEFTNEXT", true, SwipeGesture::SWIPE_RIGHT, Action::REWIND},
        {"RIGHTNEXT", false, SwipeGesture::SWIPE_LEFT, Action::PREV_CHANNEL},
        {"RIGHTNEXT", false, SwipeGesture::SWIPE_RIGHT, Action::NEXT_CHANNEL},
        {"RIGHTNEXT", true, SwipeGesture::SWIPE_LEFT, Action::REWIND},
        {"RIGHTNEXT", true, SwipeGesture::SWIPE_RIGHT, Action::FAST_FORWARD},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + (row.playerBarLast ? ", player bar last" : ", clip bar last") + ", " +
                     std::to_string(row.direction));
        ScreenGeometryUtils::setSwipeChannelsMode(QString::fromLatin1(row.mode));
        send(*view, row.playerBarLast ? Action::SHOW_PLAYERCONTROLBAR : Action::BACK);
        if (!row.playerBarLast) {
            // The toggle that shows the clip bar clears the player bar's turn.
            send(*view, Action::UP);
            if (!view->getClipBar()->isVisible())
                send(*view, Action::UP);
            ASSERT_TRUE(view->getClipBar()->isVisible());
        }
        seen.clear();
        swipe(row.direction);
        swipe(row.direction, Qt::GestureUpdated);
        EXPECT_EQ(codes(), (std::vector<int>{row.expected})) << "an unfinished gesture does nothing";
    }
}

TEST_F(PlaybackViewTest, ViewBarAndItsButtons)
{
    fill();
    startPlaying();
    EXPECT_FALSE(send(*view, Action::DOWN)) << "DOWN goes on to the controller";
    EXPECT_TRUE(view->getViewBar()->isVisible());
    std::vector<int> types;
    for (ButtonBase* button : view->getViewBar()->getButtons())
        types.push_back(button->buttonType);
    EXPECT_EQ(types, (std::vector<int>{ButtonBase::ButtonVideoToTv, ButtonBase::ButtonProgramGuide,
                                       ButtonBase::ButtonRecordings, ButtonBase::ButtonSettings,
                                       ButtonBase::ButtonVolume, ButtonBase::ButtonWindowMode,
                                       ButtonBase::ButtonExit}));
    view->getViewBar()->getButtons().front()->click();
    ASSERT_EQ(codes(), (std::vector<int>{Action::PLAY_LAST_CONTENT}));
    EXPECT_EQ(seen.front().param.toInt(), int(Action::CONTENT_BROADCAST));
    keep(view->getScene(), QStringLiteral("watch_playback_view_bar"));
}

// A finished scan and the update states become cards through the
// notifiers the configuration hands the view; the user's answer goes back
// to the update notifier.
TEST_F(PlaybackViewTest, ScanAndUpdateCardsThroughTheNotifiers)
{
    fill();
    BroadcastNotifiers notifiers;
    view->configurationUpdated(&notifiers.configurations);
    view->configurationUpdated(&notifiers.configurations);
    UpdateNotifier update;
    view->setUpdateNotifier(&update.notifier);
    startPlaying();
    const QStringList found{videoText("channelsearch.complete.card.title"), videoText("channelsearch.complete"),
                            videoText("channelsearch.foundchannels%n", 6)};
    const struct {
        const char* name;
        bool finished;
        bool successful;
        quint32 channels;
        QStringList lines;
    } scans[] = {
        {"six channels", true, true, 6, found},
        {"no channel", true, true, 0,
         {videoText("channelsearch.complete.card.title"), videoText("channelsearch.complete"),
          videoText("channelsearch.failed.info")}},
        {"still running", false, true, 3, {}},
        {"unsuccessful", true, false, 0, {}},
    };
    for (const auto& scan : scans) {
        SCOPED_TRACE(scan.name);
        view->getCardControl()->hideCards();
        bridgetest::onEngineThread(
            [&] { notifiers.scan.outputScanStatus(scan.finished, scan.successful, 100, scan.channels, 0, {}); });
        const viewtest::Notice card = notice();
        EXPECT_EQ(card.lines, scan.lines);
        EXPECT_TRUE(card.buttons.isEmpty());
        EXPECT_FALSE(card.icon);
    }

    // An update found: declined, the notifier is asked nothing; accepted,
    // the download starts and, with no package to fetch, fails: a card
    // without buttons says so.
    const QString cancel = cardButton("notificationcard.button.cancel");
    const QStringList available{videoText("update.title"), videoText("update.available"),
                                videoText("update.info.available")};
    view->getCardControl()->hideCards();
    update.updateFound();
    viewtest::Notice card = notice();
    EXPECT_EQ(card.lines, available);
    EXPECT_EQ(sorted(card.buttons), sorted({videoText("update.action.download"), cancel}));
    keep(view->getScene(), QStringLiteral("watch_playback_update_available"));
    ASSERT_TRUE(press(cancel));
    EXPECT_TRUE(notice().lines.isEmpty());
    EXPECT_EQ(update.states, (QList<int>{NtfUpdate::UPDATE_AVAILABLE}));
    update.notifier.setState(NtfUpdate::UPDATE_IDLE);
    update.updateFound();
    ASSERT_EQ(notice().lines, available);
    update.states.clear();
    ASSERT_TRUE(press(videoText("update.action.download")));
    EXPECT_EQ(update.states, (QList<int>{NtfUpdate::UPDATE_DOWNLOADING, NtfUpdate::UPDATE_DOWNLOAD_FAILED}));
    card = notice();
    EXPECT_EQ(card.lines,
              (QStringList{videoText("update.title"), videoText("update.error"), videoText("update.info.downloadfailure")}));
    EXPECT_TRUE(card.buttons.isEmpty());
    EXPECT_TRUE(card.icon);

    // A package ready: installing hands it to the controller.
    view->getCardControl()->hideCards();
    QSignalSpy actions(&update.notifier, &NtfUpdate::signal_handleAction);
    const QString package = update.packageArrived();
    card = notice();
    EXPECT_EQ(card.lines, (QStringList{videoText("update.title"), videoText("update.ready"), videoText("update.info.updateok")}));
    ASSERT_TRUE(press(videoText("update.action.install")));
    ASSERT_EQ(actions.count(), 1);
    std::unique_ptr<Action> install(actions.at(0).at(0).value<Action*>());
    EXPECT_EQ(install->getAction(), Action::CLOSE_ORVIK);
    EXPECT_EQ(install->getParam().toUrl(), QUrl::fromLocalFile(package));

    // Another view current: no card, neither now nor when this one returns.
    view->stop();
    update.notifier.setState(NtfUpdate::UPDATE_IDLE);
    update.updateFound();
    EXPECT_TRUE(notice().lines.isEmpty());
    view->start(overlay.get(), true);
    EXPECT_TRUE(notice().lines.isEmpty());
    view->setUpdateNotifier(nullptr);
}

// A right click on the video opens the volume bar centred on the pointer,
// kept on the screen; a second one leaves it where it is; a left click
// hides it and shows the clip's card instead.
TEST_F(PlaybackViewTest, RightClickOpensTheVolumeBarAtThePointer)
{
    fill();
    startPlaying();
    VolumeBarView* bar = view->getVolumeBar();
    const int w = int(bar->size().width());
    const int h = int(bar->size().height());
    ASSERT_GT(w, 0);
    const struct {
        QPoint click;
        QPointF position;
    } rows[] = {
        {QPoint(300, 400), QPointF(int(300 - w / 2.0), int(400 - h / 2.0))},
        {QPoint(1275, 715), QPointF(1280 - w, 720 - h)},
        {QPoint(5, 5), QPointF(0, 0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.click.x()) + "," + std::to_string(row.click.y()));
        send(*view, Action::BACK);
        ASSERT_FALSE(bar->isVisible());
        release(widget.get(), Qt::RightButton, row.click);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->pos(), row.position);
    }
    keep(view->getScene(), QStringLiteral("watch_playback_volume_at_pointer"));
    release(widget.get(), Qt::RightButton, QPoint(600, 300));
    EXPECT_EQ(bar->pos(), rows[2].position) << "an open volume bar stays";

    release(widget.get(), Qt::LeftButton, QPoint(600, 300));
    EXPECT_FALSE(bar->isVisible());
    release(widget.get(), Qt::LeftButton, QPoint(600, 300));
    EXPECT_EQ(card(), list()) << "the playing clip's card";
}

// A swipe on the touch pad over the video reaches the view as the live
// view's does: the touch sequence sums the wheel deltas between its begin
// and end into one swipe.
TEST_F(PlaybackViewTest, TouchPadSwipesOnTheVideoReachTheView)
{
    fill();
    startPlaying();
    QPointingDevice touchPad(QStringLiteral("pad"), 4711, QInputDevice::DeviceType::TouchPad,
                             QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 2, 0);
    auto touchSwipe = [&](QPoint delta) {
        QTouchEvent begin(QEvent::TouchBegin, &touchPad);
        QCoreApplication::sendEvent(widget.get(), &begin);
        for (int i = 0; i < 2; ++i) {
            QWheelEvent wheel(QPointF(640, 360), widget->mapToGlobal(QPointF(640, 360)), QPoint(), delta,
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(widget.get(), &wheel);
        }
        QTouchEvent end(QEvent::TouchEnd, &touchPad);
        QCoreApplication::sendEvent(widget.get(), &end);
        bridgetest::processEvents();
    };
    const struct {
        QPoint delta;
        int expected;
    } rows[] = {
        {QPoint(40, 0), Action::NEXT_CHANNEL},
        {QPoint(-40, 5), Action::PREV_CHANNEL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.delta.x()));
        seen.clear();
        touchSwipe(row.delta);
        EXPECT_EQ(codes(), (std::vector<int>{row.expected}));
    }
    seen.clear();
    touchSwipe(QPoint(0, 40));
    EXPECT_TRUE(view->getClipBar()->isVisible()) << "an upward swipe shows the clip bar";
    EXPECT_TRUE(codes().empty());
}

// With the theme's tap-and-hold trigger the buttons change places: the
// right click shows the card, the left click hides everything.
TEST_F(PlaybackViewTest, TapAndHoldSwapsThePointerButtons)
{
    fill();
    view = makeView(QStringLiteral("int:use_tap_and_hold_trigger:1\n"));
    view->initContent(&groups);
    startPlaying();
    release(widget.get(), Qt::RightButton, QPoint(300, 400));
    EXPECT_FALSE(view->getVolumeBar()->isVisible());
    EXPECT_EQ(card(), list());
    release(widget.get(), Qt::RightButton, QPoint(300, 400));
    EXPECT_EQ(card(), nullptr) << "toggled";
    send(*view, Action::UP);
    ASSERT_TRUE(view->getClipBar()->isVisible() || view->getPlayerControlBar()->isVisible());
    release(widget.get(), Qt::LeftButton, QPoint(300, 400));
    EXPECT_FALSE(view->getClipBar()->isVisible());
    EXPECT_FALSE(view->getPlayerControlBar()->isVisible());
    EXPECT_EQ(card(), nullptr);
}

// A playlist tile of the clip bar plays when it holds two clips or more; a
// playlist of one clip is not played from its tile.
TEST_F(PlaybackViewTest, APlaylistTileNeedsTwoClipsToPlay)
{
    fill({1, 2});
    startPlaying();
    send(*view, Action::UP);
    ASSERT_TRUE(view->getClipBar()->isVisible());
    MediaObjectBar* bar = view->getClipBar();
    bar->addMediaList(&group);
    QListWidget* tiles = bar->getListWidget();
    ASSERT_EQ(tiles->count(), 3);
    const struct {
        int tile;
        bool plays;
    } rows[] = {{1, false}, {2, true}, {0, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tile);
        seen.clear();
        // The first click selects the tile, the second plays it.
        const QPoint centre = tiles->visualItemRect(tiles->item(row.tile)).center();
        for (int i = 0; i < 2; ++i) {
            QMouseEvent up(QEvent::MouseButtonRelease, QPointF(centre), QPointF(centre), Qt::LeftButton,
                           Qt::NoButton, Qt::NoModifier);
            bar->slot_mouseReleased(&up);
        }
        if (row.plays) {
            ASSERT_EQ(codes(), (std::vector<int>{Action::PLAY}));
            EXPECT_EQ(seen.front().object, group.getMediaListAt(row.tile));
        } else {
            EXPECT_TRUE(codes().empty());
        }
    }
    keep(view->getScene(), QStringLiteral("watch_playback_playlist_tiles"));
}

// The wheel on the video turns into swipes while the view is current; once
// it stops, the video widget's wheel no longer reaches it.
TEST_F(PlaybackViewTest, StopCutsTheWheelOfTheVideo)
{
    fill();
    startPlaying();
    auto wheel = [&] {
        // One notch to the left: a swipe to the left.
        QWheelEvent event(QPointF(640, 360), QPointF(640, 360), QPoint(), QPoint(120, 0), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget.get(), &event);
    };
    view->stop();
    wheel();
    EXPECT_TRUE(seen.empty());
    view->start(overlay.get(), true);
    view->setPlaybackWidget(widget.get());
    wheel();
    EXPECT_EQ(codes(), (std::vector<int>{Action::NEXT_CHANNEL}));
}

} // namespace
