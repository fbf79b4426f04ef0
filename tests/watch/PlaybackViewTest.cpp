#include "ViewTestSupport.h"

#include "BackGroundGraphicsWidget.h"
#include "MediaObjectBar.h"
#include "PlaybackViewControl.h"
#include "PlayerControlBar.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"
#include "SwipeGesture.h"
#include "ViewBarView.h"
#include "VolumeBarView.h"

#include <QSignalSpy>

namespace {

using guidetest::at;

// A text as the playback view shows it.
QString playback(const char* id)
{
    return QCoreApplication::translate("PlaybackViewControl", id);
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
        group.waitForUpdaterStop();
        group.clearList();
        bridgetest::processEvents();
        for (Clip* clip : clips)
            delete clip;
        ViewTest::TearDown();
    }
    void fill()
    {
        recordings = std::make_unique<FakePlaylist>(&plugin, 1, "Recordings");
        group.updateContent(std::vector<Playlist*>{recordings.get()}, 0);
        group.startListUpdates();
        ASSERT_TRUE(uitest::processEventsUntil([&] { return group.count() == 1; }));
        for (int n = 0; n < 3; ++n) {
            clips.push_back(new FakeRecording(&plugin, &service, at(2026, 5, 4, 8 + n), "Novela " + std::to_string(n)));
            recordings->addClip(clips.back());
        }
        ASSERT_TRUE(uitest::processEventsUntil([&] { return list() && list()->count() == 3; }, 200));
        group.setCurrentObject(list());
        list()->setCurrentObject(list()->getObjectAt(0));
        groups = {&group};
        view->initContent(&groups);
    }
    MediaList* list() { return group.getMediaListAt(0); }
    // The view on screen with a recording playing.
    void startPlaying()
    {
        view->start(overlay.get(), false);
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
    std::vector<Clip*> clips;
    PlaylistGroup group;
    QList<MediaListGroup*> groups;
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

    // The player control bar's requests (pause, seek) go on to the controller.
    view->getPlayerControlBar()->slot_pauseButtonClicked();
    view->getPlayerControlBar()->slot_updatePlayerControl(30, 600, 0, 600);
    emit view->getPlayerControlBar()->signal_handleAction(
        new Action(view->getPlayerControlBar(), Action::SEEK_TO, 50000));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().code, Action::PAUSE);
    EXPECT_EQ(seen.back().code, Action::SEEK_TO);
    EXPECT_EQ(seen.back().param.toInt(), 50000);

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

TEST_F(PlaybackViewTest, SwipesSeekOnceThePlayerBarWasShownLast)
{
    fill();
    startPlaying();
    swipe(SwipeGesture::SWIPE_LEFT);
    swipe(SwipeGesture::SWIPE_RIGHT);
    send(*view, Action::SHOW_PLAYERCONTROLBAR);
    swipe(SwipeGesture::SWIPE_LEFT);
    swipe(SwipeGesture::SWIPE_RIGHT);
    swipe(SwipeGesture::SWIPE_LEFT, Qt::GestureUpdated);
    EXPECT_EQ(codes(), (std::vector<int>{Action::NEXT_CHANNEL, Action::PREV_CHANNEL, Action::FAST_FORWARD,
                                         Action::REWIND}));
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

} // namespace
