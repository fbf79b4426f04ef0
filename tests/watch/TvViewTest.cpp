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

#include <QKeyEvent>
#include <QTimer>
#include <QUrl>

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

} // namespace
