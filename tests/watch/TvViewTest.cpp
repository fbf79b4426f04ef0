#include "ViewTestSupport.h"

#include "BackGroundGraphicsWidget.h"
#include "DelayedInputHandler.h"
#include "FFService.h"
#include "InformationDialogView.h"
#include "MediaObjectBar.h"
#include "PlayerControlBar.h"
#include "TvViewControl.h"
#include "ViewBarView.h"

#include <QUrl>
#include "VolumeBarView.h"

namespace {

using Hub = CtxMainCardControl;
using guidetest::at;

// A text as the live view shows it.
QString tv(const char* id)
{
    return QCoreApplication::translate("TvViewControl", id);
}

// The live view over five channels, each with a programme on air, the
// second one playing; the engine's clock stands still.
class TvViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        now = at(2026, 5, 4, 20, 30);
        guidetest::setClock(now);
        for (const char* name : {"Globo", "Record", "SBT", "Band", "Cultura"}) {
            FakeService* service = guide.addService(name);
            service->current = guide.addProgram(service, at(2026, 5, 4, 20), at(2026, 5, 4, 21),
                                                std::string(name) + " news");
        }
        guide.publish();
        view = std::make_unique<TvViewControl>();
        view->initView();
        groups = {&guide.model};
        view->initContent(&groups);
        collect(view.get());
        playChannel(1);
    }
    void TearDown() override
    {
        view.reset();
        ViewTest::TearDown();
    }
    FFService* channel(int index) { return guide.model.getService(index); }
    void playChannel(int index) { guide.model.setCurrentService(channel(index)->getAvContent()); }
    // The view on screen with a service playing, as after a channel change.
    void startPlaying()
    {
        view->start(overlay.get(), false);
        view->handlePlaybackStart(channel(1), 50);
        view->slot_playbackStarted(true);
        hideCards();
    }
    void advance(int seconds)
    {
        now += seconds;
        guidetest::setClock(now);
    }
    QStringList notification()
    {
        finishTransitions(view->getCardControl());
        return ViewTest::notification(view->getCardControl());
    }
    MediaList* card()
    {
        finishTransitions(view->getCardControl());
        return cardList(view->getCardControl());
    }
    void hideCards()
    {
        view->getCardControl()->hideCards();
        finishTransitions(view->getCardControl());
    }

    std::time_t now = 0;
    QList<MediaListGroup*> groups;
    std::unique_ptr<TvViewControl> view;
};

TEST_F(TvViewTest, ChannelChangesPreviewTheServiceToTune)
{
    startPlaying();
    const struct {
        const char* name;
        int playing;
        Action::Actions key;
        std::vector<int> unplayable;
        int expected; // -1: no card
    } rows[] = {
        {"next", 1, Action::NEXT_CHANNEL, {}, 2},
        {"previous", 1, Action::PREV_CHANNEL, {}, 0},
        {"next skips what cannot play", 1, Action::NEXT_CHANNEL, {2, 3}, 4},
        {"next from the last channel shows the current one", 4, Action::NEXT_CHANNEL, {}, 4},
        {"previous from the first channel shows nothing", 0, Action::PREV_CHANNEL, {}, -1},
        {"nothing else playable: the current one", 1, Action::NEXT_CHANNEL, {2, 3, 4}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int i = 0; i < 5; ++i)
            channel(i)->getAvContent()->setPlayable(true);
        for (int index : row.unplayable)
            channel(index)->getAvContent()->setPlayable(false);
        playChannel(row.playing);
        hideCards();
        Action action(&receiver, row.key);
        view->handleAction(&action);
        EXPECT_EQ(action.getAction(), row.key) << "the controller changes the channel";
        EXPECT_EQ(card(), row.expected < 0 ? nullptr : channel(row.expected));
    }
    keep(view->getScene(), QStringLiteral("watch_tv_channel_preview"));
}

TEST_F(TvViewTest, NumberEntryPlaysTheNthService)
{
    startPlaying();
    EXPECT_FALSE(send(*view, Action::NUMERIC_INPUT, 4u));
    ASSERT_TRUE(uitest::processEventsUntil([&] { return view->getInformationDialog()->getText() == "4--"; }));
    EXPECT_TRUE(view->getInformationDialog()->isVisible());

    view->slot_inputEnded_Number(0);
    view->slot_inputEnded_Number(6);
    EXPECT_TRUE(seen.empty());
    view->slot_inputEnded_Number(4);
    ASSERT_EQ(codes(), (std::vector<int>{Action::PLAY}));
    EXPECT_EQ(seen.front().object, channel(3));
    keep(view->getScene(), QStringLiteral("watch_tv_number_entry"));
}

TEST_F(TvViewTest, KeysShowAndHideTheOverlaysAndTheCard)
{
    startPlaying();
    // ENTER: the menu card of the playing service, then everything hidden.
    EXPECT_TRUE(send(*view, Action::ENTER));
    EXPECT_EQ(card(), channel(1));
    keep(view->getScene(), QStringLiteral("watch_tv_menu_card"));
    // A second ENTER turns the card over; BACK hides it.
    EXPECT_TRUE(send(*view, Action::ENTER));
    EXPECT_EQ(card(), channel(1));
    EXPECT_TRUE(send(*view, Action::BACK));
    EXPECT_EQ(card(), nullptr);

    // UP alternates the channel bar and the player control bar while playing.
    EXPECT_TRUE(send(*view, Action::UP));
    EXPECT_TRUE(view->getChannelBar()->isVisible());
    EXPECT_TRUE(send(*view, Action::UP));
    EXPECT_FALSE(view->getChannelBar()->isVisible());
    EXPECT_TRUE(view->getPlayerControlBar()->isVisible());
    EXPECT_TRUE(send(*view, Action::UP));
    EXPECT_TRUE(view->getChannelBar()->isVisible());
    keep(view->getScene(), QStringLiteral("watch_tv_channel_bar"));

    // DOWN: the view bar; it is not the controller's.
    EXPECT_TRUE(send(*view, Action::DOWN));
    EXPECT_TRUE(view->getViewBar()->isVisible());
    EXPECT_FALSE(view->getChannelBar()->isVisible());
    keep(view->getScene(), QStringLiteral("watch_tv_view_bar"));

    // PAUSE shows the player control bar and goes on to the controller.
    EXPECT_FALSE(send(*view, Action::PAUSE));
    EXPECT_TRUE(view->getPlayerControlBar()->isVisible());
    EXPECT_FALSE(view->getViewBar()->isVisible());

    // BACK hides everything.
    EXPECT_TRUE(send(*view, Action::BACK));
    EXPECT_FALSE(view->getPlayerControlBar()->isVisible());

    // The view's own actions pass untouched.
    Action own(view.get(), Action::ENTER);
    view->handleAction(&own);
    EXPECT_EQ(own.getAction(), Action::NO_ACTION);
    EXPECT_EQ(card(), nullptr);
}

TEST_F(TvViewTest, ViewBarButtonsAskTheController)
{
    startPlaying();
    const QList<ButtonBase*> buttons = view->getViewBar()->getButtons();
    std::vector<int> types;
    for (ButtonBase* button : buttons)
        types.push_back(button->buttonType);
    EXPECT_EQ(types, (std::vector<int>{ButtonBase::ButtonProgramGuide, ButtonBase::ButtonSettings,
                                       ButtonBase::ButtonVolume, ButtonBase::ButtonWindowMode,
                                       ButtonBase::ButtonExit}));
    for (ButtonBase* button : buttons) {
        if (button->buttonType != ButtonBase::ButtonVolume)
            button->click();
    }
    EXPECT_EQ(codes(), (std::vector<int>{Action::SHOW_ESG, Action::SHOW_SETTINGS, Action::SET_WINDOWED,
                                         Action::CLOSE_ORVIK}));
}

TEST_F(TvViewTest, TheThemeCanAddAnExternalApplication)
{
    bridgetest::useGeneralProperties(QStringLiteral("string:external_app_icon_name:icon_mmg\n"
                                                    "string:external_app_name:Guia\n"
                                                    "string:external_app_url_name:/opt/guia/start\n"));
    std::vector<int> types;
    {
        TvViewControl themed;
        themed.initView();
        collect(&themed);
        for (ButtonBase* button : themed.getViewBar()->getButtons())
            types.push_back(button->buttonType);
        themed.getViewBar()->getButtons().front()->click();
    }
    bridgetest::restoreTheme();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), ButtonBase::ButtonExternalApp);
    ASSERT_EQ(codes(), (std::vector<int>{Action::OPEN_URL}));
    EXPECT_EQ(seen.front().param.toUrl(), QUrl::fromLocalFile(QStringLiteral("/opt/guia/start")));
}

TEST_F(TvViewTest, ParentalBlockShowsTheBlockedBackdropAndCard)
{
    startPlaying();
    view->showParentalControlCard();
    EXPECT_EQ(view->getBackdrop()->scene(), view->getScene());
    EXPECT_TRUE(view->getBackdrop()->isVisible());
    EXPECT_TRUE(view->getBackdrop()->getCurrentImagePath().contains(QLatin1String("blocked")));
    EXPECT_EQ(notification().value(0), tv("parentalcontrol.info.heading"));
    keep(view->getScene(), QStringLiteral("watch_tv_parental_block"));

    // The next playback start replaces the blocked picture.
    view->handlePlaybackStart(channel(1), 50);
    view->slot_playbackStarted(true);
    EXPECT_NE(view->getBackdrop()->scene(), view->getScene());
}

TEST_F(TvViewTest, LowSignalWarnsAfterTheDelayAndNotAgainWithinFiveMinutes)
{
    startPlaying();
    // Within the delay after the playback start: no warning.
    for (int i = 0; i < 3; ++i)
        view->slot_statisticsUpdate(0, 0, true, 50, 100);
    EXPECT_TRUE(notification().isEmpty());
    // Recovered; then, once the delay has passed, averages 75 and 62: the
    // second update is below the level 70.
    for (int i = 0; i < 4; ++i)
        view->slot_statisticsUpdate(0, 0, true, 100, 100);
    advance(11);
    view->slot_statisticsUpdate(0, 0, true, 50, 100);
    EXPECT_TRUE(notification().isEmpty());
    view->slot_statisticsUpdate(0, 0, true, 50, 100);
    EXPECT_EQ(notification().value(0), tv("lowsignal.info.title"));
    keep(view->getScene(), QStringLiteral("watch_tv_low_signal"));

    // Still low: no second card within 300 s of the first...
    hideCards();
    advance(200);
    view->slot_statisticsUpdate(0, 0, true, 10, 100);
    EXPECT_TRUE(notification().isEmpty());
    // ...but after them.
    advance(101);
    view->slot_statisticsUpdate(0, 0, true, 10, 100);
    EXPECT_EQ(notification().value(0), tv("lowsignal.info.title"));

    // Back above the level: the card stays until ten seconds have passed.
    advance(5);
    for (int i = 0; i < 4; ++i)
        view->slot_statisticsUpdate(0, 0, true, 100, 100);
    EXPECT_FALSE(notification().isEmpty());
    advance(6);
    view->slot_statisticsUpdate(0, 0, true, 100, 100);
    EXPECT_TRUE(notification().isEmpty());

    // A new service re-arms the warning once its own delay has passed.
    view->slot_statisticsUpdate(0, 0, true, 10, 100);
    view->slot_statisticsUpdate(0, 0, true, 10, 100);
    EXPECT_FALSE(notification().isEmpty());
    hideCards();
    send(*view, Action::NEXT_CHANNEL);
    hideCards();
    view->slot_statisticsUpdate(0, 0, true, 10, 100);
    EXPECT_TRUE(notification().isEmpty()) << "within the delay after the service change";
    advance(11);
    view->slot_statisticsUpdate(0, 0, true, 10, 100);
    EXPECT_EQ(notification().value(0), tv("lowsignal.info.title"));
}

// Without a lock nothing comes in at all: the card says so, not that the
// signal is weak.
TEST_F(TvViewTest, NoSignalAtAllIsSaidAsSuch)
{
    startPlaying();
    advance(11);
    view->slot_statisticsUpdate(0, 0, false, 0, 100);
    view->slot_statisticsUpdate(0, 0, false, 0, 100);
    EXPECT_EQ(notification().value(0), tv("nosignal.info.title"));
    keep(view->getScene(), QStringLiteral("watch_tv_no_signal"));
}

TEST_F(TvViewTest, LowBatteryWarnsOnTheSixthUpdateOfLevelFive)
{
    startPlaying();
    for (int update = 1; update <= 5; ++update) {
        view->slot_statisticsUpdate(0, 0, true, 100, 5);
        EXPECT_TRUE(notification().isEmpty()) << "update " << update;
    }
    view->slot_statisticsUpdate(0, 0, true, 100, 5);
    EXPECT_EQ(notification(),
              (QStringList{tv("batterylevel.info.title"), tv("batterylevel.info.heading")}))
        << notification().join(QLatin1Char('|')).toStdString();

    // Inactive: averages move, no card.
    hideCards();
    view->stop();
    advance(400);
    view->slot_statisticsUpdate(0, 0, true, 100, 5);
    EXPECT_TRUE(notification().isEmpty());
}

TEST_F(TvViewTest, EngineEventsBecomeNotificationCards)
{
    startPlaying();
    const struct {
        const char* name;
        std::function<void()> event;
        QString header; // empty: no card
    } rows[] = {
        {"scan found channels", [&] { view->slot_scanStatusUpdate(true, true, 100, 5, 0, {}); },
         tv("channelsearch.complete.card.title")},
        {"scan still running", [&] { view->slot_scanStatusUpdate(false, true, 50, 2, 0, {}); }, QString()},
        {"scan failed", [&] { view->slot_scanStatusUpdate(true, false, 100, 0, 0, {}); }, QString()},
        {"receiver offline", [&] { view->slot_pluginStatusChange(Plugin::PLUGIN_OFFLINE); },
         tv("receiver.unplugged.title")},
        {"reminder", [&] { view->slot_reminderEvent(channel(2)->getCurrentObject()); },
         tv("reminder.title")},
        {"recording started", [&] { view->slot_recordingActive(channel(2)->getCurrentObject()); },
         tv("recording.started.title")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hideCards();
        row.event();
        EXPECT_EQ(notification().value(0), row.header);
    }
    // An active plug-in hides every card.
    view->slot_pluginStatusChange(Plugin::PLUGIN_ACTIVE);
    EXPECT_TRUE(notification().isEmpty());
}

} // namespace
