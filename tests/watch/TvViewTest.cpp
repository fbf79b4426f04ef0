#include "ViewTestSupport.h"

#include "BackGroundGraphicsWidget.h"
#include "DelayedInputHandler.h"
#include "FFService.h"
#include "InformationDialogView.h"
#include "MediaObjectBar.h"
#include "PlayerControlBar.h"
#include "BusyWheel.h"
#include "RadioScreen.h"
#include "RecordingIndicator.h"
#include "TvViewControl.h"
#include "ViewBarView.h"
#include "VolumeBarView.h"
#include "VolumeIconButton.h"
#include "VolumeIconButtonLogic.h"

#include "ClipObject.h"
#include "MouseWheelFilter.h"
#include "NtfPlayerStatus.h"
#include "PlaybackWidget.h"
#include "ScreenGeometryUtils.h"
#include "SwipeGesture.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

namespace {

using Hub = CtxMainCardControl;
using guidetest::at;
using viewtest::BroadcastNotifiers;
using viewtest::cardButton;
using viewtest::sorted;
using viewtest::UpdateNotifier;
using viewtest::videoText;

// A text as the live view shows it.
QString tv(const char* id)
{
    return QCoreApplication::translate("TvViewControl", id);
}

void fire(QTimer* timer)
{
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// The recorder as the live view asks it whether a recording runs.
class RecorderNotifier : public NtfRecorderImpl {
public:
    RecorderNotifier() : NtfRecorderImpl(nullptr) {}
    bool isRecording() override { return recording; }
    bool recording = false;
};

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

// A number is taken when no digit follows within the entry's time (the
// theme's, a few seconds: time to type the next digit) or at its third
// digit: a channel is tuned, a number without one dropped; the box with the
// digits goes either way, or when pause drops the number.
TEST_F(TvViewTest, TheNumberBoxGoesWhenTheNumberIsTakenOrDropped)
{
    startPlaying();
    auto* entry = view->getNumberEntry()->findChild<QTimer*>();
    ASSERT_NE(entry, nullptr);
    const struct {
        const char* name;
        std::vector<unsigned> digits;
        QString box;
        std::vector<int> played; // channel indexes
    } rows[] = {
        {"a channel after the time", {4}, "4--", {3}},
        {"no such channel", {9}, "9--", {}},
        {"three digits at once", {0, 0, 2}, "002", {1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        seen.clear();
        for (unsigned digit : row.digits)
            EXPECT_FALSE(send(*view, Action::NUMERIC_INPUT, digit));
        EXPECT_EQ(view->getInformationDialog()->getText(), row.box);
        if (row.digits.size() == 1) {
            EXPECT_TRUE(view->getInformationDialog()->isVisible());
            EXPECT_EQ(entry->interval(), 2500) << "the theme's time to type the next digit";
            EXPECT_TRUE(seen.empty()) << "nothing before the time is up";
            fire(entry);
            entry->stop();
        }
        settle();
        EXPECT_FALSE(view->getInformationDialog()->isVisible());
        std::vector<MediaObject*> played;
        for (const viewtest::Seen& each : seen) {
            EXPECT_EQ(each.code, Action::PLAY);
            played.push_back(each.object);
        }
        std::vector<MediaObject*> expected;
        for (int index : row.played)
            expected.push_back(channel(index));
        EXPECT_EQ(played, expected);
    }
}

// One press of pause goes to the controller (which pauses) whatever shows:
// the player bar comes, and a number half typed is dropped, not tuned.
TEST_F(TvViewTest, PauseGoesToTheControllerFromEveryState)
{
    startPlaying();
    auto* entry = view->getNumberEntry()->findChild<QTimer*>();
    const struct {
        const char* name;
        std::vector<std::pair<Action::Actions, QVariant>> before;
    } rows[] = {
        {"nothing shown", {}},
        {"the channel strip", {{Action::UP, {}}}},
        {"the player bar", {{Action::UP, {}}, {Action::UP, {}}}},
        {"the card", {{Action::ENTER, {}}}},
        {"the card's other side", {{Action::ENTER, {}}, {Action::ENTER, {}}}},
        {"the view bar", {{Action::DOWN, {}}}},
        {"the volume", {{Action::VOLUME_UP, {}}}},
        {"a number being typed", {{Action::NUMERIC_INPUT, 3u}}},
        {"the card and a number", {{Action::ENTER, {}}, {Action::NUMERIC_INPUT, 3u}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        send(*view, Action::BACK);
        hideCards();
        for (const auto& [code, param] : row.before)
            send(*view, code, param);
        seen.clear();
        EXPECT_FALSE(send(*view, Action::PAUSE)) << "the controller pauses";
        EXPECT_TRUE(view->getPlayerControlBar()->isVisible());
        EXPECT_FALSE(view->getInformationDialog()->isVisible() &&
                     view->getInformationDialog()->getText().endsWith(QLatin1Char('-')))
            << "no number box";
        fire(entry);
        settle();
        EXPECT_TRUE(seen.empty()) << "no channel is tuned behind the pause";
    }
}

// The space bar is the pause key; a focused button of the card takes it as
// its select key (a card's button is clicked by it). Qt's own buttons also
// click themselves on the space bar: that second click never happens, nor a
// click of the player bar's focused pause button, which undid the pause.
TEST_F(TvViewTest, TheSpaceBarActsOnceWhateverButtonHasTheFocus)
{
    startPlaying();
    uitest::activateScene(*view->getScene());
    std::vector<int> keyed;
    QObject::connect(overlay.get(), &FullScreenView::signal_keyAction, view.get(), [&](Action* action) {
        keyed.push_back(action->getAction());
        view->handleAction(action);
        delete action;
    });
    const struct {
        const char* name;
        std::vector<Action::Actions> before;
        int clicks; // of the focused button
    } rows[] = {
        {"the player bar's pause button", {Action::UP, Action::UP}, 0},
        {"a button of the card", {Action::ENTER, Action::FOCUS_NEXT}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        send(*view, Action::BACK);
        hideCards();
        for (Action::Actions code : row.before)
            send(*view, code);
        if (view->getPlayerControlBar()->isVisible())
            view->getPlayerControlBar()->slot_setInitialFocusedButton();
        ButtonBase* focused = nullptr;
        for (QGraphicsItem* item : view->getScene()->items()) {
            auto* button = qobject_cast<ButtonBase*>(item->toGraphicsObject());
            if (button && button->isVisible() && button->hasButtonFocus())
                focused = button;
        }
        ASSERT_NE(focused, nullptr);
        int clicks = 0;
        QObject::connect(focused, &ButtonBase::clicked, focused, [&clicks] { ++clicks; });
        keyed.clear();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(overlay.get(), &key);
        }
        settle();
        EXPECT_EQ(keyed, (std::vector<int>{Action::PAUSE}));
        EXPECT_EQ(clicks, row.clicks);
        QObject::disconnect(focused, &ButtonBase::clicked, focused, nullptr);
    }
}

// Return on the channel strip plays the selected channel; it never turns
// the card of that channel over, also after the card's buttons once had
// the focus (the scene hands a shown card its last focus back).
TEST_F(TvViewTest, ReturnOnTheChannelStripTunesTheSelectedChannel)
{
    startPlaying();
    uitest::activateScene(*view->getScene());
    const struct {
        const char* name;
        std::vector<Action::Actions> before;
        bool overlayActive;
        bool rebuilt; // a recording's end marks the strip anew meanwhile
    } rows[] = {
        {"a fresh strip", {}, true, false},
        {"after the card's buttons had the focus", {Action::ENTER, Action::FOCUS_NEXT}, true, false},
        // The keys come through the main window (after a channel change
        // activated it, or in a window).
        {"the overlay not the active window", {}, false, false},
        {"the strip rebuilt after the selection moved", {}, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QEvent activation(row.overlayActive ? QEvent::WindowActivate : QEvent::WindowDeactivate);
        if (view->getScene()->isActive() != row.overlayActive)
            QCoreApplication::sendEvent(view->getScene(), &activation);
        send(*view, Action::BACK);
        hideCards();
        for (Action::Actions code : row.before)
            send(*view, code);
        send(*view, Action::UP);
        ASSERT_TRUE(view->getChannelBar()->isVisible());
        MediaObject* before = view->getChannelBar()->getSelectedObject();
        send(*view, before == channel(4) ? Action::LEFT : Action::RIGHT);
        MediaObject* selected = view->getChannelBar()->getSelectedObject();
        ASSERT_NE(selected, before) << "the selection moved";
        finishTransitions(view->getCardControl());
        ASSERT_EQ(card(), selected) << "the card of the selected channel";
        if (row.rebuilt) {
            view->slot_recordingDeactivating(channel(4));
            ASSERT_EQ(view->getChannelBar()->getSelectedObject(), selected);
        }
        seen.clear();
        EXPECT_TRUE(send(*view, Action::ENTER));
        ASSERT_EQ(codes(), (std::vector<int>{Action::PLAY}));
        EXPECT_EQ(seen.front().object, selected);
    }
}

// While the recorder records, a mark at the top right says so, over
// whatever else shows; it goes with the last recording.
TEST_F(TvViewTest, ARunningRecordingIsMarkedOnTheScreen)
{
    RecorderNotifier recorder;
    BasePluginCfgObject configuration;
    configuration.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST);
    configuration.addNotifier(&recorder);
    QList<AbstractPluginCfgObject*> configurations{&configuration};
    view->configurationUpdated(&configurations);
    startPlaying();
    RecordingIndicator* mark = view->getRecordingIndicator();
    EXPECT_FALSE(mark->isVisible());

    recorder.recording = true;
    bridgetest::onEngineThread([&] { recorder.output_recordingActive(channel(1)); });
    settle();
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->getText(), QCoreApplication::translate("RecordingIndicator", "recording.indicator"));
    EXPECT_GT(mark->pos().x(), 640) << "at the top right";
    EXPECT_LT(mark->pos().y(), 60);
    hideCards();
    send(*view, Action::BACK);
    EXPECT_TRUE(mark->isVisible()) << "hiding the overlays leaves it";
    keep(view->getScene(), QStringLiteral("watch_tv_recording_indicator"));

    // Another view meanwhile: the mark is there when the live view comes back.
    view->stop();
    recorder.recording = false;
    view->start(overlay.get(), true);
    EXPECT_FALSE(mark->isVisible());
    recorder.recording = true;
    view->stop();
    view->start(overlay.get(), true);
    EXPECT_TRUE(mark->isVisible());

    recorder.recording = false;
    bridgetest::onEngineThread([&] { recorder.output_recordingDeactivating(channel(1)); });
    settle();
    EXPECT_FALSE(mark->isVisible());
}

// A radio service brings no picture: while it plays the backdrop stays,
// with a panel that says it is radio, the service and the programme on now.
TEST_F(TvViewTest, ARadioServiceSaysWhatPlaysOverTheBackdrop)
{
    static_cast<FakeService*>(channel(2)->getAvContent())->setStream(AvContent::STREAM_TYPE_AUDIO);
    playChannel(2);
    view->start(overlay.get(), false);
    view->handlePlaybackStart(channel(2), 50);
    RadioScreen* radio = view->getRadioScreen();
    EXPECT_FALSE(radio->isVisible()) << "not while it tunes";
    view->slot_playbackStarted(true);
    hideCards();
    ASSERT_TRUE(radio->isVisible());
    EXPECT_EQ(radio->getServiceName(), QStringLiteral("SBT"));
    EXPECT_EQ(radio->getProgramme(), QStringLiteral("SBT news"));
    EXPECT_FALSE(radio->getLabel().isEmpty());
    EXPECT_EQ(view->getBackdrop()->scene(), view->getScene()) << "the backdrop stays under it";
    EXPECT_FALSE(view->getBackdrop()->getImage().isNull());
    keep(view->getScene(), QStringLiteral("watch_tv_radio"));

    // A television service: the picture, no panel.
    playChannel(1);
    view->handlePlaybackStart(channel(1), 50);
    view->slot_playbackStarted(true);
    EXPECT_FALSE(radio->isVisible());
    EXPECT_NE(view->getBackdrop()->scene(), view->getScene());
}

// The watched channel's programmes reach the model after its card was made
// (right after a scan): the card then shows the programme on now instead of
// "not available".
TEST_F(TvViewTest, TheCardShowsTheProgrammesThatComeLate)
{
    channel(1)->clearList();
    startPlaying();
    // The model's update pass takes the engine's programmes in.
    ASSERT_TRUE(channel(1)->updateList());
    finishTransitions(view->getCardControl());
    MediaObject* shown = nullptr;
    if (QGraphicsWidget* info = view->getCardControl()->getCardView(CtxMainCardControl::CARD_MENU_INFO)) {
        for (CtxMediaCard* face : viewtest::findItems<CtxMediaCard>(info)) {
            if (face->isVisible() && face->getMediaObject())
                shown = face->getMediaObject();
        }
    }
    ASSERT_NE(shown, nullptr) << "the card shows the programme";
    EXPECT_EQ(shown->getTitle(), QStringLiteral("Record news"));
    keep(view->getScene(), QStringLiteral("watch_tv_card_programmes_late"));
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

// Waiting for a picture the wheel turns; with the tuner reporting no signal
// nothing is on its way, and the wheel stands still until the signal is back.
TEST_F(TvViewTest, TheBusyWheelStandsStillWithoutASignal)
{
    view->start(overlay.get(), false);
    view->handlePlaybackStart(channel(1), 50);
    BusyWheel* wheel = view->getBackdrop()->getBusyWheel();
    ASSERT_TRUE(wheel->isVisible());
    EXPECT_TRUE(wheel->isRunning());
    view->slot_statisticsUpdate(0, 0, false, 0, 100);
    EXPECT_TRUE(wheel->isVisible());
    EXPECT_FALSE(wheel->isRunning());
    view->slot_playbackStarted(false); // a failed start waits again, still without a signal
    EXPECT_TRUE(wheel->isVisible());
    EXPECT_FALSE(wheel->isRunning());
    view->slot_statisticsUpdate(0, 0, true, 80, 100);
    EXPECT_TRUE(wheel->isRunning());
    view->slot_playbackStarted(true);
    EXPECT_FALSE(wheel->isRunning());
    view->slot_statisticsUpdate(0, 0, true, 80, 100);
    EXPECT_FALSE(wheel->isRunning()) << "the picture came: nothing to wait for";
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
         videoText("channelsearch.complete.card.title")},
        {"scan still running", [&] { view->slot_scanStatusUpdate(false, true, 50, 2, 0, {}); }, QString()},
        {"scan failed", [&] { view->slot_scanStatusUpdate(true, false, 100, 0, 0, {}); }, QString()},
        {"receiver offline", [&] { view->slot_pluginStatusChange(Plugin::PLUGIN_OFFLINE); },
         tv("receiver.unplugged.title")},
        {"reminder", [&] { view->slot_reminderEvent(channel(2)->getCurrentObject()); },
         QCoreApplication::translate("ReminderNotice", "reminder.title")},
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

// A channel search runs on the start screen and ends there, its plug-in
// active again (which hides every card): its result shows once, when the
// live view comes back with the first channel.
TEST_F(TvViewTest, ASearchThatEndedOffScreenShowsItsResultWhenTheViewComesBack)
{
    startPlaying();
    view->stop();
    view->slot_scanStatusUpdate(true, true, 100, 6, 0, {});
    view->slot_pluginStatusChange(Plugin::PLUGIN_ACTIVE);
    EXPECT_TRUE(notice().lines.isEmpty());
    view->start(overlay.get(), false);
    view->handlePlaybackStart(channel(1), 50);
    EXPECT_EQ(notice().lines, (QStringList{videoText("channelsearch.complete.card.title"),
                                           videoText("channelsearch.complete"),
                                           videoText("channelsearch.foundchannels%n", 6)}));
    keep(view->getScene(), QStringLiteral("watch_tv_search_result"));

    hideCards();
    view->stop();
    view->start(overlay.get(), true);
    EXPECT_TRUE(notice().lines.isEmpty());
}

// The engine's events reach the view through the notifiers that the
// configuration hands it (twice, as the controller may: each is connected
// once), queued from an engine thread.
TEST_F(TvViewTest, EngineEventsReachTheirCardsThroughTheNotifiers)
{
    BroadcastNotifiers notifiers;
    view->configurationUpdated(&notifiers.configurations);
    view->configurationUpdated(&notifiers.configurations);
    startPlaying();
    MediaObject* programme = channel(2)->getCurrentObject();
    ASSERT_NE(programme, nullptr);
    const QString title = programme->getTitle();
    const struct {
        const char* name;
        std::function<void()> event;
        QStringList lines; // empty: no card
        bool icon;
    } rows[] = {
        {"recording starting", [&] { notifiers.recorder.output_recordingActivating(programme); },
         {tv("recording.starting.title"), title, tv("recording.starting.description")}, false},
        {"recording started", [&] { notifiers.recorder.output_recordingActive(programme); },
         {tv("recording.started.title"), title, tv("recording.started.description")}, false},
        {"recording finished", [&] { notifiers.recorder.output_recordingDeactivating(programme); },
         {tv("recording.finished.title"), title, tv("recording.finished.description")}, false},
        {"scheduling removed", [&] { notifiers.recorder.output_schedulingRemoved(programme); },
         {tv("scheduling.removed.title"), title, tv("scheduling.removed.description")}, false},
        {"scan found channels", [&] { notifiers.scan.outputScanStatus(true, true, 100, 5, 0, {}); },
         {videoText("channelsearch.complete.card.title"), videoText("channelsearch.complete"),
          videoText("channelsearch.foundchannels%n", 5)},
         false},
        {"scan found no channel", [&] { notifiers.scan.outputScanStatus(true, true, 100, 0, 0, {}); },
         {videoText("channelsearch.complete.card.title"), videoText("channelsearch.complete"), videoText("channelsearch.failed.info")},
         false},
        {"scan still running", [&] { notifiers.scan.outputScanStatus(false, true, 50, 2, 0, {}); }, {}, false},
        {"scan failed", [&] { notifiers.scan.outputScanStatus(true, false, 100, 0, 0, {}); }, {}, false},
        {"receiver failed", [&] { notifiers.statistics.outputPluginStatusChange(Plugin::PLUGIN_FAILED); },
         {tv("receiver.unplugged.title"), tv("receiver.unplugged.subtitle"), tv("recorder.error.internal")}, true},
        {"receiver unplugged", [&] { notifiers.statistics.outputPluginStatusChange(Plugin::PLUGIN_OFFLINE); },
         {tv("receiver.unplugged.title"), tv("receiver.unplugged.subtitle"), tv("receiver.unplugged.info")}, true},
        {"battery low six times",
         [&] {
             for (int i = 0; i < 6; ++i)
                 notifiers.statistics.outputStatistics(0, 0, true, 100, 5);
         },
         {tv("batterylevel.info.title"), tv("batterylevel.info.heading"), tv("batterylevel.info.text%1").arg(5)},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hideCards();
        bridgetest::onEngineThread(row.event);
        EXPECT_TRUE(ViewTest::notice(view->getCardControl()).lines.isEmpty()) << "delivered on the GUI thread";
        const viewtest::Notice card = notice();
        EXPECT_EQ(card.lines, row.lines);
        EXPECT_TRUE(card.buttons.isEmpty());
        EXPECT_EQ(card.icon, row.icon);
    }
    keep(view->getScene(), QStringLiteral("watch_tv_battery_low"));

    // The receiver back: every card goes, also one that is not about it.
    hideCards();
    bridgetest::onEngineThread([&] { notifiers.recorder.output_recordingDeactivating(programme); });
    ASSERT_FALSE(notice().lines.isEmpty());
    bridgetest::onEngineThread([&] { notifiers.statistics.outputPluginStatusChange(Plugin::PLUGIN_ACTIVE); });
    EXPECT_TRUE(notice().lines.isEmpty());
}

// The update notifier's states become cards; the user's answer goes back to
// it: a download that starts (and, without a package to fetch, fails and
// says so), or the installer handed to the controller.
TEST_F(TvViewTest, UpdateCardsAndTheUsersAnswer)
{
    UpdateNotifier update;
    view->setUpdateNotifier(&update.notifier);
    startPlaying();
    QSignalSpy actions(&update.notifier, &NtfUpdate::signal_handleAction);
    const QString cancel = cardButton("notificationcard.button.cancel");
    const QStringList availableCard{videoText("update.title"), videoText("update.available"), videoText("update.info.available")};
    const QStringList readyCard{videoText("update.title"), videoText("update.ready"), videoText("update.info.updateok")};

    // Available, declined: the card goes and the notifier is asked nothing.
    update.updateFound();
    viewtest::Notice card = notice();
    EXPECT_EQ(card.lines, availableCard);
    EXPECT_EQ(sorted(card.buttons), sorted({videoText("update.action.download"), cancel}));
    EXPECT_FALSE(card.icon);
    keep(view->getScene(), QStringLiteral("watch_tv_update_available"));
    ASSERT_TRUE(press(cancel));
    EXPECT_TRUE(notice().lines.isEmpty());
    EXPECT_EQ(update.states, (QList<int>{NtfUpdate::UPDATE_AVAILABLE}));

    // Available again, accepted: the download starts; with no package link it
    // fails at once, and the card says so without buttons.
    update.notifier.setState(NtfUpdate::UPDATE_IDLE);
    update.updateFound();
    ASSERT_EQ(notice().lines, availableCard);
    update.states.clear();
    ASSERT_TRUE(press(videoText("update.action.download")));
    EXPECT_EQ(update.states, (QList<int>{NtfUpdate::UPDATE_DOWNLOADING, NtfUpdate::UPDATE_DOWNLOAD_FAILED}));
    card = notice();
    EXPECT_EQ(card.lines, (QStringList{videoText("update.title"), videoText("update.error"), videoText("update.info.downloadfailure")}));
    EXPECT_TRUE(card.buttons.isEmpty());
    EXPECT_TRUE(card.icon);

    // A package arrived: declined, nothing happens; accepted, the installer
    // goes to the controller.
    hideCards();
    const QString package = update.packageArrived();
    ASSERT_EQ(update.notifier.currentState(), NtfUpdate::UPDATE_READY);
    card = notice();
    EXPECT_EQ(card.lines, readyCard);
    EXPECT_EQ(sorted(card.buttons), sorted({videoText("update.action.install"), cancel}));
    ASSERT_TRUE(press(cancel));
    EXPECT_EQ(actions.count(), 0);
    EXPECT_EQ(update.notifier.currentState(), NtfUpdate::UPDATE_READY);
    update.notifier.setState(NtfUpdate::UPDATE_IDLE);
    update.notifier.provideSettings(&update.settings);
    ASSERT_EQ(notice().lines, readyCard) << "the package kept in the settings is ready again";
    ASSERT_TRUE(press(videoText("update.action.install")));
    ASSERT_EQ(actions.count(), 1);
    std::unique_ptr<Action> install(actions.at(0).at(0).value<Action*>());
    EXPECT_EQ(install->getAction(), Action::CLOSE_ORVIK);
    EXPECT_EQ(install->getParam().toUrl(), QUrl::fromLocalFile(package));
    view->setUpdateNotifier(nullptr);
}

// While another view is current an update state shows nothing, and nothing
// is shown for it when the live view comes back; the next state shows.
TEST_F(TvViewTest, AnUpdateWhileAnotherViewIsCurrentShowsNoCard)
{
    UpdateNotifier update;
    view->setUpdateNotifier(&update.notifier);
    startPlaying();
    view->stop();
    update.updateFound();
    ASSERT_EQ(update.notifier.currentState(), NtfUpdate::UPDATE_AVAILABLE);
    EXPECT_TRUE(notice().lines.isEmpty());
    view->start(overlay.get(), true);
    EXPECT_TRUE(notice().lines.isEmpty());
    update.packageArrived();
    EXPECT_EQ(notice().lines, (QStringList{videoText("update.title"), videoText("update.ready"), videoText("update.info.updateok")}));
    view->setUpdateNotifier(nullptr);
}


// The live view as the controller drives it, with the video widget the
// player draws into, made while the theme's general.properties holds these
// lines (none: the default theme).
class TvPointerTest : public TvViewTest {
protected:
    void TearDown() override
    {
        ScreenGeometryUtils::setSwipeChannelsMode(QStringLiteral("LEFTNEXT"));
        view.reset();
        if (themed)
            bridgetest::restoreTheme();
        TvViewTest::TearDown();
        widget.reset();
    }
    // The view keeps the theme's files it read: the theme goes with it.
    void remake(const QString& generalLines)
    {
        view.reset();
        const bool wasThemed = themed;
        themed = !generalLines.isEmpty();
        if (themed)
            bridgetest::useGeneralProperties(generalLines);
        else if (wasThemed)
            bridgetest::restoreTheme();
        view = std::make_unique<TvViewControl>();
        view->initView();
        view->initContent(&groups);
        collect(view.get());
    }
    // The controller's order: the widget, then the start of its playback.
    void startWithWidget()
    {
        if (!widget) {
            widget = std::make_unique<PlaybackWidget>();
            widget->resize(1280, 720);
        }
        view->start(overlay.get(), false);
        view->setPlaybackWidget(widget.get());
        view->handlePlaybackStart(channel(1), 50);
        view->slot_playbackStarted(true);
        hideCards();
        seen.clear();
    }
    void releaseOnVideo(Qt::MouseButton button, QPoint at)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)), button,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget.get(), &event);
        settle();
    }
    // The backdrop is in the scene while the picture is awaited.
    void releaseOnBackdrop(Qt::MouseButton button, QPoint at)
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseRelease);
        event.setButton(button);
        event.setPos(QPointF(at));
        event.setScenePos(QPointF(at));
        ASSERT_EQ(view->getBackdrop()->scene(), view->getScene());
        view->getScene()->sendEvent(view->getBackdrop(), &event);
        settle();
    }
    bool anyBarVisible()
    {
        return view->getChannelBar()->isVisible() || view->getPlayerControlBar()->isVisible() ||
               view->getViewBar()->isVisible() || view->getVolumeBar()->isVisible();
    }
    void swipe(SwipeGesture::direction direction, QObject* target, Qt::GestureState state = Qt::GestureFinished)
    {
        SwipeGesture gesture;
        gesture.setSwipeDirection(direction);
        gesture.setState(state);
        view->slot_swipeEvent(&gesture, target);
        settle();
    }
    ButtonBase* viewBarButton(int type)
    {
        for (ButtonBase* button : view->getViewBar()->getButtons()) {
            if (button->buttonType == type)
                return button;
        }
        return nullptr;
    }
    std::vector<int> viewBarTypes()
    {
        std::vector<int> types;
        for (ButtonBase* button : view->getViewBar()->getButtons())
            types.push_back(button->buttonType);
        return types;
    }

    std::unique_ptr<PlaybackWidget> widget;
    bool themed = false;
};

// The mouse on the video and on the backdrop: a left click toggles the
// overlays and the playing service's card, a right click opens the volume
// bar at the pointer; with the theme's tap-and-hold trigger the right click
// toggles and the left one only hides. Other buttons do nothing.
TEST_F(TvPointerTest, MouseButtonsOnTheVideoAndTheBackdrop)
{
    enum Before { Nothing, ChannelBar };
    enum Shows { NoOverlay, TheCard, TheVolumeBar };
    const struct {
        bool tapAndHold;
        bool backdrop;
        Before before;
        Qt::MouseButton button;
        Shows shows;
    } rows[] = {
        {false, false, Nothing, Qt::LeftButton, TheCard},
        {false, false, ChannelBar, Qt::LeftButton, NoOverlay},
        {false, false, Nothing, Qt::RightButton, TheVolumeBar},
        {false, false, Nothing, Qt::MiddleButton, NoOverlay},
        {false, true, Nothing, Qt::LeftButton, TheCard},
        {false, true, Nothing, Qt::RightButton, TheVolumeBar},
        {true, false, Nothing, Qt::RightButton, TheCard},
        {true, false, ChannelBar, Qt::RightButton, NoOverlay},
        {true, false, ChannelBar, Qt::LeftButton, NoOverlay},
        {true, false, Nothing, Qt::LeftButton, NoOverlay},
        {true, true, Nothing, Qt::RightButton, TheCard},
    };
    const QPoint pointer(300, 400);
    for (bool tapAndHold : {false, true}) {
        remake(tapAndHold ? QStringLiteral("int:use_tap_and_hold_trigger:1\n") : QString());
        startWithWidget();
        for (const auto& row : rows) {
            if (row.tapAndHold != tapAndHold)
                continue;
            SCOPED_TRACE(std::string(tapAndHold ? "tap and hold, " : "") + (row.backdrop ? "backdrop, " : "video, ") +
                         (row.before == ChannelBar ? "channel bar shown, " : "") + std::to_string(row.button));
            send(*view, Action::BACK);
            if (row.before == ChannelBar) {
                send(*view, Action::UP);
                ASSERT_TRUE(view->getChannelBar()->isVisible());
            }
            if (row.backdrop) {
                // A click while the channel tunes, before its picture comes.
                view->handlePlaybackStart(channel(1), 50);
                hideCards();
                releaseOnBackdrop(row.button, pointer);
            } else {
                releaseOnVideo(row.button, pointer);
            }
            EXPECT_EQ(card(), row.shows == TheCard ? channel(1) : nullptr);
            EXPECT_EQ(view->getVolumeBar()->isVisible(), row.shows == TheVolumeBar);
            EXPECT_EQ(view->getChannelBar()->isVisible(), false);
            if (row.shows == TheVolumeBar) {
                const QSizeF bar = view->getVolumeBar()->size();
                EXPECT_EQ(view->getVolumeBar()->pos(),
                          QPointF(int(pointer.x() - bar.width() / 2), int(pointer.y() - bar.height() / 2)))
                    << "centred on the pointer";
            }
            EXPECT_TRUE(seen.empty()) << "nothing for the controller";
            if (row.backdrop)
                view->slot_playbackStarted(true);
        }
    }
}

// Swipes on the video, the backdrop or the volume bar: up toggles the
// channel bar, down the view bar (no button focused), left and right change
// the channel as the swipe-channel mode says; an unfinished one does
// nothing. On a card they are the card's own keys.
TEST_F(TvPointerTest, SwipesOnThePictureAndOnTheCard)
{
    startWithWidget();
    enum Target { Video, Backdrop, VolumeBar };
    const struct {
        Target target;
        SwipeGesture::direction direction;
        const char* mode;
        Qt::GestureState state;
        std::vector<int> actions;
        bool channelBar;
        bool viewBar;
    } rows[] = {
        {Video, SwipeGesture::SWIPE_UP, "LEFTNEXT", Qt::GestureFinished, {}, true, false},
        {Backdrop, SwipeGesture::SWIPE_DOWN, "LEFTNEXT", Qt::GestureFinished, {}, false, true},
        {Video, SwipeGesture::SWIPE_LEFT, "LEFTNEXT", Qt::GestureFinished, {Action::NEXT_CHANNEL}, false, false},
        {VolumeBar, SwipeGesture::SWIPE_RIGHT, "LEFTNEXT", Qt::GestureFinished, {Action::PREV_CHANNEL}, false, false},
        {Video, SwipeGesture::SWIPE_LEFT, "RIGHTNEXT", Qt::GestureFinished, {Action::PREV_CHANNEL}, false, false},
        {Backdrop, SwipeGesture::SWIPE_RIGHT, "RIGHTNEXT", Qt::GestureFinished, {Action::NEXT_CHANNEL}, false, false},
        {Video, SwipeGesture::SWIPE_LEFT, "LEFTNEXT", Qt::GestureUpdated, {}, false, false},
        {Video, SwipeGesture::SWIPE_UP, "LEFTNEXT", Qt::GestureStarted, {}, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + ", direction " + std::to_string(row.direction) + ", target " +
                     std::to_string(row.target) + ", state " + std::to_string(row.state));
        send(*view, Action::BACK);
        seen.clear();
        ScreenGeometryUtils::setSwipeChannelsMode(QString::fromLatin1(row.mode));
        QObject* target = row.target == Video      ? static_cast<QObject*>(widget.get())
                          : row.target == Backdrop ? static_cast<QObject*>(view->getBackdrop())
                                                   : static_cast<QObject*>(view->getVolumeBar());
        swipe(row.direction, target, row.state);
        EXPECT_EQ(codes(), row.actions);
        EXPECT_EQ(view->getChannelBar()->isVisible(), row.channelBar);
        EXPECT_EQ(view->getViewBar()->isVisible(), row.viewBar);
        if (row.viewBar)
            EXPECT_EQ(view->getViewBar()->getFocusedButton(), -1) << "a swipe leaves the keys' focus alone";
    }

    // On the programme card a swipe is the card's: no channel change, no bar.
    send(*view, Action::ENTER);
    ASSERT_EQ(card(), channel(1));
    QGraphicsWidget* menuCard = view->getCardControl()->getCardView(CtxMainCardControl::CARD_MENU_INFO);
    seen.clear();
    for (SwipeGesture::direction direction :
         {SwipeGesture::SWIPE_LEFT, SwipeGesture::SWIPE_RIGHT, SwipeGesture::SWIPE_UP, SwipeGesture::SWIPE_DOWN}) {
        SCOPED_TRACE(direction);
        swipe(direction, menuCard);
        EXPECT_TRUE(seen.empty());
        EXPECT_FALSE(anyBarVisible());
        EXPECT_EQ(card(), channel(1));
    }
}

// The wheel and the touch pad become swipes through the wheel filter, from
// the video and from the programme card alike.
TEST_F(TvPointerTest, WheelAndTouchPadSwipes)
{
    startWithWidget();
    MouseWheelFilter* filter = view->getWheelFilter();
    // After a swipe the filter drops the wheel for a quarter of a second: stepped.
    auto quietTimePassed = [&] {
        const_cast<QTimer&>(filter->handlingTimer()).stop();
        QMetaObject::invokeMethod(filter, "slot_touchHandlingTimeout");
    };
    QPointingDevice touchPad(QStringLiteral("pad"), 4712, QInputDevice::DeviceType::TouchPad,
                             QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 2, 0);
    auto wheel = [&](QObject* target, QPoint delta) {
        QWheelEvent event(QPointF(640, 360), QPointF(640, 360), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
        settle();
    };
    auto touchSwipe = [&](QObject* target, QPoint delta) {
        QTouchEvent begin(QEvent::TouchBegin, &touchPad);
        QCoreApplication::sendEvent(target, &begin);
        for (int i = 0; i < 2; ++i)
            wheel(target, delta);
        QTouchEvent end(QEvent::TouchEnd, &touchPad);
        QCoreApplication::sendEvent(target, &end);
        settle();
    };
    const struct {
        const char* name;
        bool touch;
        QPoint delta;
        std::vector<int> actions;
        bool channelBar;
    } rows[] = {
        {"wheel notch to the left", false, QPoint(120, 0), {Action::NEXT_CHANNEL}, false},
        {"wheel notch to the right", false, QPoint(-120, 0), {Action::PREV_CHANNEL}, false},
        {"touch pad to the left", true, QPoint(40, 0), {Action::NEXT_CHANNEL}, false},
        {"touch pad to the right", true, QPoint(-40, 5), {Action::PREV_CHANNEL}, false},
        {"touch pad upwards", true, QPoint(0, 40), {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        send(*view, Action::BACK);
        seen.clear();
        quietTimePassed();
        if (row.touch)
            touchSwipe(widget.get(), row.delta);
        else
            wheel(widget.get(), row.delta);
        EXPECT_EQ(codes(), row.actions);
        EXPECT_EQ(view->getChannelBar()->isVisible(), row.channelBar);
    }

    // On the programme card the wheel is the card's.
    send(*view, Action::BACK);
    send(*view, Action::ENTER);
    ASSERT_EQ(card(), channel(1));
    seen.clear();
    quietTimePassed();
    wheel(view->getCardControl()->getCardView(CtxMainCardControl::CARD_MENU_INFO), QPoint(120, 0));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(card(), channel(1));

    // Once the view stops, the video's wheel no longer reaches it.
    view->stop();
    quietTimePassed();
    wheel(widget.get(), QPoint(120, 0));
    EXPECT_TRUE(seen.empty());
}

// The volume keys open the volume bar and step the volume; the bar's
// announcement becomes SET_VOLUME. A key while the sound is off also asks
// to hear it; the player's answer comes back through the player-status
// notifier, so that the sound goes on once.
TEST_F(TvPointerTest, VolumeKeysTheVolumeBarAndMute)
{
    NtfPlayerStatus status;
    BasePluginCfgObject broadcast;
    broadcast.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST);
    broadcast.addNotifier(&status);
    QList<AbstractPluginCfgObject*> configurations{&broadcast};
    view->configurationUpdated(&configurations);
    startWithWidget();
    VolumeBarView* bar = view->getVolumeBar();
    auto announce = [&] {
        // The bar's half-second announcement, stepped.
        QMetaObject::invokeMethod(bar, "updateVolume");
        settle();
    };
    const struct {
        const char* name;
        bool fromView;
        Action::Actions key;
        int volume;
    } rows[] = {
        {"up", false, Action::VOLUME_UP, 55},
        {"down", false, Action::VOLUME_DOWN, 50},
        {"down again", false, Action::VOLUME_DOWN, 45},
        {"up from the view itself: the bar stays hidden", true, Action::VOLUME_UP, 50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        send(*view, Action::BACK);
        seen.clear();
        Action key(row.fromView ? static_cast<QObject*>(view.get()) : &receiver, row.key);
        view->handleAction(&key);
        settle();
        EXPECT_EQ(key.getAction(), Action::NO_ACTION);
        EXPECT_EQ(bar->isVisible(), !row.fromView);
        EXPECT_EQ(bar->getCurrentVolume(), row.volume);
        EXPECT_TRUE(seen.empty()) << "announced at the bar's next tick";
        announce();
        ASSERT_EQ(codes(), (std::vector<int>{Action::SET_VOLUME}));
        EXPECT_EQ(seen.front().param.toInt(), row.volume);
    }
    // Centred on the screen when a key opened it.
    send(*view, Action::BACK);
    send(*view, Action::VOLUME_UP);
    EXPECT_EQ(bar->pos(), QPointF(int(640 - bar->size().width() / 2), int(360 - bar->size().height() / 2)));
    announce();

    // MUTE from the remote: the bar shows, with the state asked for; the
    // controller mutes.
    send(*view, Action::BACK);
    seen.clear();
    EXPECT_FALSE(send(*view, Action::MUTE, true));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isMuted());
    // The player's state as the notifier reports it, from the engine's side.
    bridgetest::onEngineThread([&] { status.outputMuteStatusChanged(true); });
    bridgetest::processEvents();
    EXPECT_TRUE(bar->isMuted());

    // A volume key while muted: one MUTE for the controller, then the volume.
    send(*view, Action::BACK);
    seen.clear();
    const int before = bar->getCurrentVolume();
    EXPECT_TRUE(send(*view, Action::VOLUME_UP));
    EXPECT_EQ(bar->getCurrentVolume(), before + 5);
    EXPECT_EQ(codes(), (std::vector<int>{Action::MUTE}));
    bridgetest::onEngineThread([&] { status.outputMuteStatusChanged(false); });
    bridgetest::processEvents();
    EXPECT_FALSE(bar->isMuted());
    seen.clear();
    announce();
    EXPECT_EQ(codes(), (std::vector<int>{Action::SET_VOLUME})) << "the sound is on already: no second MUTE";

    // The bar's own mute button asks the controller too.
    seen.clear();
    const QList<VolumeIconButton*> muteButtons = viewtest::findItems<VolumeIconButton>(bar);
    ASSERT_EQ(muteButtons.size(), 1);
    muteButtons.first()->getLogic()->click();
    EXPECT_EQ(codes(), (std::vector<int>{Action::MUTE}));
    EXPECT_TRUE(bar->isMuted());

    // The view bar's volume button opens and closes the bar.
    send(*view, Action::BACK);
    ButtonBase* volume = viewBarButton(ButtonBase::ButtonVolume);
    ASSERT_NE(volume, nullptr);
    volume->click();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->pos(), QPointF(int(640 - bar->size().width() / 2), int(360 - bar->size().height() / 2)));
    volume->click();
    EXPECT_FALSE(bar->isVisible());
    keep(view->getScene(), QStringLiteral("watch_tv_volume_keys"));
}

// The recorder's and the streaming plug-in's buttons come with their
// configurations: the mode button to the catalogue at the far left, the
// recordings and the scheduled recordings. A configuration without a
// recorder takes those two away; the streaming plug-in, once seen, stays.
TEST_F(TvPointerTest, RecorderAndStreamingButtons)
{
    BroadcastNotifiers notifiers;
    BasePluginCfgObject streaming;
    streaming.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING);
    QList<AbstractPluginCfgObject*> configurations{&notifiers.configuration, &streaming};
    view->configurationUpdated(&configurations);
    startWithWidget();
    EXPECT_EQ(viewBarTypes(),
              (std::vector<int>{ButtonBase::ButtonTvToVideo, ButtonBase::ButtonProgramGuide, ButtonBase::ButtonRecordings,
                                ButtonBase::ButtonSchedulings, ButtonBase::ButtonSettings, ButtonBase::ButtonVolume,
                                ButtonBase::ButtonWindowMode, ButtonBase::ButtonExit}));
    EXPECT_TRUE(send(*view, Action::DOWN));
    ASSERT_TRUE(view->getViewBar()->isVisible());
    keep(view->getScene(), QStringLiteral("watch_tv_view_bar_recorder_streaming"));
    const QRectF mode = viewBarButton(ButtonBase::ButtonTvToVideo)->geometry();
    const QRectF guide = viewBarButton(ButtonBase::ButtonProgramGuide)->geometry();
    EXPECT_LT(mode.left(), 100) << "the mode button at the far left";
    EXPECT_GT(guide.left() - mode.right(), 200) << "free space after it";

    const struct {
        int button;
        int action;
        QVariant param;
    } rows[] = {
        {ButtonBase::ButtonTvToVideo, Action::PLAY_LAST_CONTENT, QVariant(int(Action::CONTENT_STREAMING))},
        {ButtonBase::ButtonRecordings, Action::SHOW_RECORDINGS, QVariant()},
        {ButtonBase::ButtonSchedulings, Action::SHOW_SCHEDULINGS, QVariant()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        seen.clear();
        viewBarButton(row.button)->click();
        ASSERT_EQ(codes(), (std::vector<int>{row.action}));
        EXPECT_EQ(seen.front().param, row.param);
    }

    QList<AbstractPluginCfgObject*> none;
    view->configurationUpdated(&none);
    EXPECT_EQ(viewBarTypes(),
              (std::vector<int>{ButtonBase::ButtonTvToVideo, ButtonBase::ButtonProgramGuide, ButtonBase::ButtonSettings,
                                ButtonBase::ButtonVolume, ButtonBase::ButtonWindowMode, ButtonBase::ButtonExit}));
}

// The player control bar's last button goes back to live television from
// the time-shift buffer: the playing service of the channel list is asked
// for, and the channel bar shows. While live it does nothing.
TEST_F(TvPointerTest, TheLiveButtonLeavesTheTimeShift)
{
    ClipObject buffer;
    buffer.setTimeShift(true);
    view->start(overlay.get(), false);
    view->handlePlaybackStart(&buffer, 50);
    view->slot_playbackStarted(true);
    hideCards();
    seen.clear();
    ButtonBase* live = nullptr;
    for (ButtonBase* button : viewtest::findItems<ButtonBase>(view->getPlayerControlBar())) {
        if (button->buttonType == ButtonBase::ButtonBackDelete)
            live = button;
    }
    ASSERT_NE(live, nullptr);
    send(*view, Action::SHOW_PLAYERCONTROLBAR);
    ASSERT_TRUE(view->getPlayerControlBar()->isVisible());
    live->click();
    settle();
    ASSERT_EQ(codes(), (std::vector<int>{Action::PLAY}));
    EXPECT_EQ(seen.front().object, channel(1));
    EXPECT_EQ(seen.front().list, &guide.model);
    EXPECT_TRUE(view->getChannelBar()->isVisible());
    EXPECT_FALSE(view->getPlayerControlBar()->isVisible());
    keep(view->getScene(), QStringLiteral("watch_tv_back_to_live"));

    // Live already: nothing to go back to.
    view->handlePlaybackStart(channel(1), 50);
    view->slot_playbackStarted(true);
    seen.clear();
    live->click();
    settle();
    EXPECT_TRUE(seen.empty());
}

} // namespace
