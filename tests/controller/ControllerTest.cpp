#include "BridgeTestSupport.h"

#include "AbstractViewControl.h"
#include "Action.h"
#include "AbstractPluginCfgObject.h"
#include "BroadCastPluginHandler.h"
#include "CeHandler.h"
#include "ClipObject.h"
#include "ContentEngine.h"
#include "CardFades.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "CtxNotificationCard.h"
#include "DictionaryHandler.h"
#include "ExtrMediaInfoPage.h"
#include "ExtrasViewControl.h"
#include "FFListWidget.h"
#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"
#include "FullScreenView.h"
#include "MaintenanceViewControl.h"
#include "MediaObjectBar.h"
#include "MessageCard.h"
#include "NtfPlayerStatus.h"
#include "NtfRecorder.h"
#include "NtfStreaming.h"
#include "NtfUpdateImpl.h"
#include "OptionGroup.h"
#include "OptionListener.h"
#include "OrvikMainWindow.h"
#include "PlaybackViewControl.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"
#include "ProgramTimers.h"
#include "Properties.h"
#include "RecView.h"
#include "RecViewControl.h"
#include "RecorderHandler.h"
#include "ScreenGeometryUtils.h"
#include "SettingsParentalControlWidget.h"
#include "SettingsView.h"
#include "SettingsViewControl.h"
#include "TabGraphicsWidget.h"
#include "Tag.h"
#include "ThemeHandler.h"
#include "TimeTexts.h"
#include "TextIconButton.h"
#include "TvViewControl.h"
#include "UIControl.h"
#include "UIOption.h"
#include "UIOptionGroupHandler.h"
#include "UIOptionList.h"
#include "UITextArea.h"
#include "ViewBarView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSlider>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <tuple>

namespace {

// A player whose start the test reports, as a busy machine's comes late.
class LateStartingPlayer : public bridgetest::ReportingPlayer {
public:
    using ReportingPlayer::ReportingPlayer;
    bool start(bool) override { return true; }
};

// Its services play and stop as the player control asks.
class PlayingBroadcastPlugin : public FakeBroadcastPlugin {
public:
    Player* createPlayer(AvContent*, void*, PlayerListener* listener) override
    {
        lastListener = listener;
        if (lateStarts)
            return new LateStartingPlayer(listener);
        return new bridgetest::ReportingPlayer(listener);
    }
    // The listener of the last player made: the test reports its file's end.
    PlayerListener* lastListener = nullptr;
    bool lateStarts = false;
};

// Its clips play as the player control asks; like the players, each
// reports its stop also when the control stopped it.
class PlayingStreamingPlugin : public FakeStreamingPlugin {
public:
    using FakeStreamingPlugin::FakeStreamingPlugin;
    Player* createPlayer(AvContent*, void*, PlayerListener* listener) override
    {
        lastListener = listener;
        return new bridgetest::ReportingPlayer(listener);
    }
    PlayerListener* lastListener = nullptr;
};

using bridgetest::onEngineThread;
using bridgetest::processEvents;
using bridgetest::waitFor;

void collectTexts(QGraphicsItem* root, QStringList* texts)
{
    for (QGraphicsItem* child : root->childItems()) {
        if (auto* text = dynamic_cast<UITextArea*>(child))
            texts->append(text->getText());
        collectTexts(child, texts);
    }
}

// The texts of the live view's menu card, both its faces (whichever is up):
// the lines and buttons each face shows.
QStringList menuCardTexts(CtxMainCardControl* hub)
{
    QStringList texts;
    QGraphicsWidget* view = hub->getCardView(CtxMainCardControl::CARD_MENU_INFO);
    QList<QGraphicsItem*> items = view ? view->childItems() : QList<QGraphicsItem*>();
    QList<CtxMediaCard*> faces;
    while (!items.isEmpty()) {
        QGraphicsItem* item = items.takeFirst();
        items.append(item->childItems());
        if (auto* face = qobject_cast<CtxMediaCard*>(item->toGraphicsObject()))
            faces.append(face);
    }
    for (CtxMediaCard* face : faces) {
        QList<QGraphicsItem*> parts = face->childItems();
        while (!parts.isEmpty()) {
            QGraphicsItem* item = parts.takeFirst();
            if (!item->isVisibleTo(face))
                continue;
            parts.append(item->childItems());
            if (auto* text = dynamic_cast<UITextArea*>(item))
                texts.append(text->getText());
            else if (auto* button = qobject_cast<TextIconButton*>(item->toGraphicsObject()))
                texts.append(button->getText());
        }
    }
    return texts;
}

// The header and subheader of a card hub's notification card; empty while
// it is hidden.
QStringList notice(CtxMainCardControl* hub)
{
    QStringList texts;
    QGraphicsWidget* view = hub->getCardView(CtxMainCardControl::CARD_NOTIFICATION);
    if (view && view->isVisible())
        collectTexts(view, &texts);
    return texts;
}

// A view control the test puts on screen: it records what it sees and
// consumes the commands it is told to.
class FakeViewControl : public AbstractViewControl {
public:
    void initView() override {}
    void initContent(QList<MediaListGroup*>*) override {}
    void configurationUpdated(QList<AbstractPluginCfgObject*>*) override {}
    void handleAction(Action* action) override
    {
        seen.append(action->getAction());
        if (consumed.contains(action->getAction()))
            action->setAction(Action::NO_ACTION);
    }
    void start(QGraphicsView*, bool) override { ++starts; }
    void stop() override { ++stops; }
    void updateContent() override {}
    void clearContent() override {}
    void setPlaybackWidget(PlaybackWidget*) override {}
    void handlePlaybackStart(MediaObject*, int) override {}
    void resize(QSize) override {}
    void restoreSettings(QSettings*) override {}
    bool showNotice(const QString& header, const QString& subheader, const QString& text, int autohideMs,
                    bool alert) override
    {
        notices.append(QStringList{header, subheader, text, QString::number(autohideMs), alert ? "alert" : ""});
        return true;
    }

    QList<QStringList> notices;
    QList<int> seen;
    QList<int> consumed;
    int starts = 0;
    int stops = 0;
};

// Records the local files and addresses the controller opens.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher()
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Answers the next message card once it shows, and keeps what it said.
struct CardAnswer {
    QString header;
    QString text;
    QString displayed; // what the card's message shows
    bool shown = false;
};
void answerNextCard(bool confirm, CardAnswer* answer)
{
    auto* timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [timer, confirm, answer]() {
        auto* card = qobject_cast<MessageCard*>(QApplication::activeModalWidget());
        if (!card)
            return;
        timer->stop();
        timer->deleteLater();
        answer->shown = true;
        answer->header = card->getHeader();
        answer->text = card->getText();
        for (QGraphicsItem* item : card->getCard()->scene()->items()) {
            auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item);
            if (auto* browser = proxy ? qobject_cast<QTextBrowser*>(proxy->widget()) : nullptr)
                answer->displayed = browser->toPlainText();
        }
        if (confirm)
            card->accept();
        else
            card->reject();
    });
    timer->start(5);
}

// A plug-in that notes, when the engine closes it, what had happened by then.
class WitnessPlugin : public FakeGenericPlugin {
public:
    void close() override
    {
        closed = true;
        if (witness)
            witness();
    }
    bool closed = false;
    std::function<void()> witness;
};

Action* action(Action::Actions code, QVariant param = QVariant())
{
    return new Action(nullptr, code, param);
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.clear();
        settings.setValue(QStringLiteral("application/general/eula-accepted"), true);
        settings.sync();
        broadcast.recorder = &recorder;
        broadcast.setState(Plugin::PLUGIN_OFFLINE);
        for (int channel = 1; channel <= 4; ++channel)
            channels.push_back(std::make_unique<FakeService>(&broadcast, channel, AvContent::STREAM_TYPE_VIDEO,
                                                             "Canal " + std::to_string(channel)));
    }
    void TearDown() override
    {
        finish();
        settings.clear();
    }
    // Channel starts of the next start() wait until the test ends the delay
    // itself, however long the machine takes to get there.
    void holdPlaybackStarts() { heldStarts = true; }
    // The streaming plug-in's notifier, as the views reach it.
    NtfStreaming* streamingNotifier() const
    {
        for (AbstractPluginCfgObject* configuration : *control->getCeHandler()->getPluginConfigurations()) {
            if (configuration->getPluginType() == AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING)
                return qobject_cast<NtfStreaming*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_STREAMING));
        }
        return nullptr;
    }
    // What the end of the channel-start delay does, stepped by the test.
    void endPlaybackStartDelay()
    {
        auto& timer = const_cast<QTimer&>(control->getPlaybackStartTimer());
        ASSERT_TRUE(timer.isActive());
        timer.stop();
        control->slot_startPlayback();
    }
    // The receiver wait ends now, as its timer would: with no receiver the
    // start screen comes back, so a test that leaves it first steps it.
    void endReceiverWait()
    {
        auto& timer = const_cast<QTimer&>(control->getReceiverWaitTimer());
        ASSERT_TRUE(timer.isActive());
        timer.stop();
        control->slot_receiverWaitTimeout();
    }

    void start(const std::vector<Plugin*>& plugins, bool started = true)
    {
        static int run = 0;
        bridgetest::queuePlugins(plugins);
        bridgetest::preparePluginDirectories(QStringLiteral("controller-%1").arg(++run));
        if (heldStarts)
            ThemeHandler::getInstance()
                ->getPropertiesFile(QStringLiteral("general.properties"))
                ->setIntValue("playback_start_delay", 3600 * 1000);
        dictionary = new DictionaryHandler();
        dictionary->loadTranslations();
        control = std::make_unique<UIControl>(QSettings::UserScope);
        if (overlayInMainWindow)
            control->setOverlayInMainWindow(true);
        ASSERT_TRUE(control->init(dictionary));
        if (started)
            control->slot_start();
    }
    void finish()
    {
        if (!control)
            return;
        if (!control->isQuitRequested())
            control->quit();
        control.reset();
        processEvents();
    }
    void send(Action* a) { control->slot_actionReceived(a); }
    // The broadcast plug-in becomes active with its channels.
    void goActive()
    {
        broadcast.services.clear();
        for (auto& channel : channels)
            broadcast.services.push_back(channel.get());
        onEngineThread([&] { broadcast.setState(Plugin::PLUGIN_ACTIVE); });
        ASSERT_TRUE(waitFor([&] { return control->getServices() && control->getServices()->getSize() == 4; }));
    }
    MediaObject* channel(int index) { return control->getServices()->getObjectAt(index); }
    // Plays at once, without the start delay.
    void playNow(MediaObject* object)
    {
        control->play(object);
        control->slot_startPlayback();
    }

    bool heldStarts = false;
    // The overlay as the main window's child, as under a Wayland shell.
    bool overlayInMainWindow = false;
    QSettings settings;
    PlayingBroadcastPlugin broadcast;
    FakeRecorder recorder{&broadcast};
    FakeStreamingPlugin streaming{"Clips"};
    PlayingStreamingPlugin youtube{"YouTube"};
    FakeInputPlugin remote{"remote"};
    std::vector<std::unique_ptr<FakeService>> channels;
    std::vector<std::unique_ptr<FakeProgram>> programs;
    // View controls the tests put on screen; they outlive the controller.
    FakeViewControl view;
    FakeViewControl other;
    QPointer<DictionaryHandler> dictionary;
    std::unique_ptr<UIControl> control;
};

TEST_F(ControllerTest, StartBuildsTheViewsAndWaitsForTheReceiver)
{
    holdPlaybackStarts();
    start({&broadcast});
    EXPECT_FALSE(control->isUiBusy());
    ASSERT_EQ(control->getViewControls().size(), 8);
    QStringList names;
    for (AbstractViewControl* view : control->getViewControls())
        names.append(view->objectName());
    EXPECT_EQ(names, (QStringList{"orvik-broadcast-playback-view-control", "orvik-video-playback-view-control",
                                  "orvik-program-guide-view-control", "orvik-settings-view-control",
                                  "orvik-maintenance-view-control", "orvik-extras-view-control",
                                  "orvik-search-view-control", "orvik-rec-view-control"}));
    EXPECT_EQ(control->getCurrentViewControl(), control->getMaintenanceViewControl());
    EXPECT_EQ(control->getViewHistory(), (QList<AbstractViewControl*>{control->getMaintenanceViewControl()}));
    EXPECT_EQ(control->getMaintenanceViewControl()->getVersionString(), control->getCeHandler()->versionString);
    EXPECT_FALSE(control->getMaintenanceViewControl()->_introRunning);
    EXPECT_TRUE(control->isBroadcastConfigured());
    EXPECT_NE(control->getRecorderNotifier(), nullptr);
    EXPECT_TRUE(control->getFullScreenView()->isVisible());
    // The first start made the installation id.
    EXPECT_FALSE(QUuid(control->getSettings()->value("application/general/uuid").toString()).isNull());

    // The receiver wait runs with its own interval and shows the waiting start screen.
    EXPECT_TRUE(control->getReceiverWaitTimer().isActive());
    EXPECT_EQ(control->getReceiverWaitTimer().interval(), 1000);
    QSignalSpy waited(control.get(), &UIControl::signal_receiverWaitTimeout);
    control->slot_receiverWaitTimeout();
    EXPECT_EQ(waited.count(), 1);
    EXPECT_TRUE(control->getMaintenanceViewControl()->isWaitingForReceiver());

    // Active with channels: the content update starts the first channel.
    goActive();
    EXPECT_FALSE(control->areViewsWithoutContent());
    EXPECT_EQ(control->getPlayingObject(), channel(0));
    EXPECT_TRUE(control->getPlaybackStartTimer().isActive());
    const QImage drawn = control->getFullScreenView()->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/bridge"));
    drawn.save(QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/bridge/controller-start-screen.png"));
}

TEST_F(ControllerTest, FirstRunDefersTheReceiverWaitAndTheContent)
{
    settings.setValue(QStringLiteral("application/general/eula-accepted"), false);
    settings.sync();
    start({&broadcast});
    MaintenanceViewControl* startScreen = control->getMaintenanceViewControl();
    EXPECT_TRUE(startScreen->_introRunning);
    EXPECT_FALSE(control->getReceiverWaitTimer().isActive());

    // A plug-in without services while the intro shows: no scan of its own.
    onEngineThread([&] { broadcast.setState(Plugin::PLUGIN_ACTIVE_NO_DB); });
    processEvents();
    EXPECT_EQ(broadcast.discoverRequests, 0);

    // Content that arrives meanwhile waits for the end of the intro.
    goActive();
    EXPECT_EQ(control->getPlayingObject(), nullptr);
    EXPECT_TRUE(control->areViewsWithoutContent());
    startScreen->finishIntro();
    EXPECT_FALSE(control->areViewsWithoutContent());
    EXPECT_EQ(control->getPlayingObject(), channel(0));
}

TEST_F(ControllerTest, DispatchGates)
{
    start({&broadcast}, false);
    // Before the start has finished only START_SCAN is carried out.
    QPointer<Action> early = action(Action::SHOW_SETTINGS);
    send(early);
    EXPECT_TRUE(early.isNull());
    EXPECT_EQ(control->getCurrentViewControl(), nullptr);
    send(action(Action::START_SCAN));
    EXPECT_EQ(control->getCurrentViewControl(), control->getMaintenanceViewControl());
    control->slot_start();

    control->setNewViewControl(&view);
    send(action(Action::SET_WINDOWED));
    ASSERT_TRUE(control->isWindowed());
    // The views go on inside the window: no command is a dead end there.
    EXPECT_TRUE(control->getFullScreenView()->isVisible());
    EXPECT_TRUE(control->getFocusWindow()->isVisible());
    CriticalLog log;
    for (Action::Actions code :
         {Action::UP, Action::STOP, Action::SHOW_ESG, Action::START_SCAN, Action::PLAY_LAST_CONTENT, Action::PLAY,
          Action::VOLUME_UP, Action::NEXT_CHANNEL, Action::MUTE, Action::NUMERIC_INPUT, Action::RESUME,
          Action::FOCUS_NEXT, Action::OPEN_URL}) {
        SCOPED_TRACE(int(code));
        view.seen.clear();
        // The view keeps them, but for PLAY, which goes on to the controller.
        view.consumed = {code};
        if (code == Action::PLAY)
            view.consumed.clear();
        QPointer<Action> sent = action(code);
        send(sent);
        EXPECT_TRUE(sent.isNull());
        EXPECT_TRUE(view.seen.contains(code));
    }
    view.consumed.clear();
    // PLAY without a media object plays nothing.
    EXPECT_TRUE(log.contains("play() NULL object given"));

    // A view control that consumes PLAY keeps the controller from playing.
    send(action(Action::SET_FULLSCREEN));
    EXPECT_FALSE(control->isWindowed());
    goActive();
    control->stop();
    control->setNewViewControl(&view);
    view.consumed = {Action::PLAY};
    Action* play = action(Action::PLAY);
    play->setMediaObject(channel(2));
    send(play);
    EXPECT_EQ(control->getPlayingObject(), nullptr);
    view.consumed.clear();
    play = action(Action::PLAY);
    play->setMediaObject(channel(2));
    send(play);
    EXPECT_EQ(control->getPlayingObject(), channel(2));
    EXPECT_TRUE(control->getPlaybackStartTimer().isActive());
}

// Repeated presses move a full step; the first press against the direction
// half the last step back, at least five seconds.
TEST_F(ControllerTest, SeekSequence)
{
    start({&broadcast});
    goActive();
    control->stop();
    // Nothing plays: no step is taken.
    send(action(Action::REWIND));
    EXPECT_EQ(control->getLastSeekStep(), 120);
    playNow(channel(1));
    ASSERT_TRUE(control->isPlaying());
    QList<int> steps;
    for (Action::Actions code : {Action::FAST_FORWARD, Action::FAST_FORWARD, Action::REWIND, Action::REWIND,
                                 Action::FAST_FORWARD, Action::REWIND, Action::FAST_FORWARD, Action::FAST_FORWARD}) {
        send(action(code));
        steps.append(control->getLastSeekStep());
    }
    EXPECT_EQ(steps, (QList<int>{120, 120, -60, -120, 60, -30, 15, 120}));

    // The very first rewind after a start is -60, and the rule never goes below 5.
    finish();
    start({&broadcast});
    goActive();
    playNow(channel(0));
    steps.clear();
    for (Action::Actions code :
         {Action::REWIND, Action::FAST_FORWARD, Action::FAST_FORWARD, Action::REWIND, Action::FAST_FORWARD,
          Action::REWIND, Action::FAST_FORWARD, Action::REWIND, Action::FAST_FORWARD}) {
        send(action(code));
        steps.append(control->getLastSeekStep());
    }
    EXPECT_EQ(steps, (QList<int>{-60, 30, 120, -60, 30, -15, 7, -5, 5}));
}

TEST_F(ControllerTest, ViewHistory)
{
    start({&broadcast});
    AbstractViewControl* startScreen = control->getMaintenanceViewControl();
    AbstractViewControl* settingsView = control->getSettingsViewControl();

    send(action(Action::SHOW_SETTINGS));
    EXPECT_EQ(control->getCurrentViewControl(), settingsView);
    // The settings screen keeps the key to itself; its back leaves it.
    send(action(Action::SHOW_SETTINGS));
    EXPECT_EQ(control->getCurrentViewControl(), settingsView);
    send(action(Action::BACK));
    EXPECT_EQ(control->getCurrentViewControl(), startScreen);
    EXPECT_EQ(control->getViewHistory(), (QList<AbstractViewControl*>{startScreen}));

    // Going back with one entry keeps it and starts it again.
    control->setNewViewControl(&other);
    const int starts = other.starts;
    control->setPreviousView();
    EXPECT_EQ(control->getViewHistory(), (QList<AbstractViewControl*>{startScreen}));
    control->setPreviousView();
    EXPECT_EQ(control->getViewHistory(), (QList<AbstractViewControl*>{startScreen}));
    EXPECT_EQ(control->getCurrentViewControl(), startScreen);
    EXPECT_EQ(other.starts, starts);
    // The departing control was stopped twice.
    EXPECT_EQ(other.stops, 2);

    // The schedulings mode is not changed while the recordings view is current.
    send(action(Action::SHOW_RECORDINGS));
    auto* recordings = static_cast<RecViewControl*>(control->getRecViewControl());
    EXPECT_EQ(control->getCurrentViewControl(), recordings);
    EXPECT_FALSE(recordings->getRecordingViewMode());
    send(action(Action::SHOW_SCHEDULINGS));
    EXPECT_FALSE(recordings->getRecordingViewMode());

    // With a channel playing, going back to the playback view shows TV instead.
    goActive();
    playNow(channel(0));
    EXPECT_EQ(control->getCurrentViewControl(), control->getTvViewControl());
    control->setNewViewControl(control->getPlaybackViewControl());
    control->setNewViewControl(settingsView);
    control->setPreviousView();
    EXPECT_EQ(control->getCurrentViewControl(), control->getTvViewControl());
    EXPECT_EQ(control->getViewHistory(), (QList<AbstractViewControl*>{control->getTvViewControl()}));

    // Full-screen toggles only in the TV and playback views, once a second.
    send(action(Action::TOGGLE_FULLSCREEN));
    EXPECT_TRUE(control->isWindowed());
    send(action(Action::TOGGLE_FULLSCREEN));
    EXPECT_TRUE(control->isWindowed());
    send(action(Action::SET_FULLSCREEN));
    EXPECT_FALSE(control->isWindowed());
}

TEST_F(ControllerTest, ChannelChangesAreDebounced)
{
    start({&broadcast});
    goActive();
    control->stop();
    EXPECT_EQ(control->getPlaybackStartDelay(), 500);
    auto* live = static_cast<BroadCastPluginHandler*>(control->getCeHandler()->getBroadcastHandlers().value(0))
                     ->getPlayerControl(nullptr);
    QSignalSpy starts(live->getPlayerNotifier(), &NtfPlayerStatus::signal_playbackStarted);

    // The start of the channel model left the first channel current.
    ASSERT_EQ(control->getServices()->getCurrentService(), channel(0));
    for (int press = 0; press < 3; ++press)
        send(action(Action::NEXT_CHANNEL));
    EXPECT_EQ(control->getPlayingObject(), channel(3));
    EXPECT_EQ(control->getPlaybackStartTimer().interval(), 500);
    EXPECT_EQ(starts.count(), 0);
    endPlaybackStartDelay();
    ASSERT_TRUE(waitFor([&] { return starts.count() > 0; }));
    processEvents();
    EXPECT_EQ(starts.count(), 1);
    EXPECT_TRUE(control->isPlaying());
    EXPECT_EQ(control->getServices()->getCurrentService(), channel(3));
    EXPECT_EQ(control->getCurrentViewControl(), control->getTvViewControl());
    EXPECT_EQ(control->getCeHandler()->getLastShownService(), channels[3].get());
}

// Where a Wayland compositor's shell places the windows, the overlay is a
// native child of the main window: it covers it from its origin, stays above
// the video widget, goes with windowed mode and comes back, is masked, never
// translucent, and takes each key once, whether the main window had it first
// or it did (a key it leaves passes up to the main window).
TEST_F(ControllerTest, TheOverlayAsTheMainWindowsChild)
{
    overlayInMainWindow = true;
    start({&broadcast});
    OrvikMainWindow* window = control->getMainWindow();
    FullScreenView* overlay = control->getFullScreenView();
    EXPECT_FALSE(overlay->isWindow());
    EXPECT_EQ(overlay->parentWidget(), window);
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_NativeWindow));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), window->rect());
    // The compositing option is on, and this platform counts as composited.
    EXPECT_FALSE(overlay->isTransparent());
    EXPECT_EQ(ThemeHandler::getInstance()
                  ->getPropertiesFile(QStringLiteral("general.properties"))
                  ->getInt("composite_rendering", -1),
              0);

    goActive();
    auto* live = static_cast<BroadCastPluginHandler*>(control->getCeHandler()->getBroadcastHandlers().value(0))
                     ->getPlayerControl(nullptr);
    QSignalSpy starts(live->getPlayerNotifier(), &NtfPlayerStatus::signal_playbackStarted);
    endPlaybackStartDelay();
    ASSERT_TRUE(waitFor([&] { return starts.count() > 0; }));
    // A decoder reports its start once its first picture is decoded, after
    // the view started: the view raises the video widget then.
    onEngineThread([&] { live->getPlayerNotifier()->outputPlaybackStarted(true); });
    ASSERT_TRUE(waitFor([&] { return starts.count() > 1; }));
    processEvents();
    // The player's video widget, a native window too.
    QWidget* video = window->centralWidget();
    ASSERT_TRUE(video && video->inherits("PlaybackWidget"));
    const QObjectList stacking = window->children();
    EXPECT_GT(stacking.indexOf(overlay), stacking.indexOf(video)) << "the picture hides the overlay";

    struct KeyCount : QObject {
        int presses = 0;
        int releases = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            presses += event->type() == QEvent::KeyPress;
            releases += event->type() == QEvent::KeyRelease;
            return false;
        }
    } keys;
    overlay->installEventFilter(&keys);
    struct Case {
        const char* name;
        bool windowed;
        bool toOverlay;
    };
    const Case cases[] = {
        {"windowed, to the main window", true, false},
        {"full screen, to the main window", false, false},
        {"full screen, to the focused overlay", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.windowed)
            control->setWindowed();
        else
            control->setFullScreen();
        // In a window too the views lie over the main window, scaled to it.
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_EQ(overlay->geometry(), window->rect());
        EXPECT_EQ(window->children().last(), overlay);
        const QSize screen = ScreenGeometryUtils::getScreenSize();
        const qreal scale = c.windowed ? qMin(qreal(window->width()) / screen.width(),
                                              qreal(window->height()) / screen.height())
                                       : 1.0;
        EXPECT_DOUBLE_EQ(overlay->transform().m11(), scale);
        QWidget* receiver = window;
        // A key comes to the main window while the overlay has no focus.
        overlay->clearFocus();
        if (c.toOverlay) {
            overlay->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(overlay->hasFocus());
            receiver = overlay;
        }
        keys.presses = keys.releases = 0;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F20, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F20, Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &press);
        QCoreApplication::sendEvent(receiver, &release);
        EXPECT_EQ(keys.presses, 1);
        EXPECT_EQ(keys.releases, 1);
    }
    overlay->removeEventFilter(&keys);
}

TEST_F(ControllerTest, ChannelWalkSkipsWhatCannotPlay)
{
    start({&broadcast});
    channels[1]->setPlayable(false);
    goActive();
    // With nothing played yet the first channel starts.
    EXPECT_EQ(control->getPlayingObject(), channel(0));
    struct Step {
        Action::Actions code;
        int expected;
    };
    // At the ends the same channel again.
    const Step steps[] = {{Action::NEXT_CHANNEL, 2}, {Action::NEXT_CHANNEL, 3}, {Action::NEXT_CHANNEL, 3},
                          {Action::PREV_CHANNEL, 2}, {Action::PREV_CHANNEL, 0}, {Action::PREV_CHANNEL, 0}};
    for (const Step& step : steps) {
        send(action(step.code));
        EXPECT_EQ(control->getPlayingObject(), channel(step.expected)) << int(step.code) << " " << step.expected;
    }
}

// Pausing live TV starts a time shift, which plays at once and leaves the
// controller paused; pausing in the programme guide does nothing.
TEST_F(ControllerTest, PauseOnLiveTvTimeShifts)
{
    start({&broadcast});
    goActive();
    playNow(channel(1));
    ASSERT_EQ(control->getCurrentViewControl(), control->getTvViewControl());
    send(action(Action::PAUSE));
    ASSERT_TRUE(waitFor([&] { return control->getPlayingObject() && control->getPlayingObject()->isTimeShift(); }));
    EXPECT_EQ(recorder.timeshiftService, channels[1].get());
    EXPECT_TRUE(control->isPaused());
    EXPECT_TRUE(control->isPlaying());
    EXPECT_EQ(control->getCurrentViewControl(), control->getTvViewControl());
    // The time shift is no recording that ends: a stop report of its player
    // leaves it on screen.
    onEngineThread([&] { broadcast.lastListener->playerStopped(); });
    processEvents();
    EXPECT_TRUE(control->getPlayingObject() && control->getPlayingObject()->isTimeShift());
    EXPECT_EQ(control->getCurrentViewControl(), control->getTvViewControl());
    // The next PAUSE resumes.
    send(action(Action::PAUSE));
    EXPECT_FALSE(control->isPaused());

    // A channel change ends the time shift.
    playNow(channel(2));
    EXPECT_EQ(recorder.endTimeshiftCalls, 1);
    send(action(Action::SHOW_ESG));
    CriticalLog log;
    send(action(Action::PAUSE));
    EXPECT_FALSE(control->isPaused());
}

// The channel still starting (its first packets late on a busy machine):
// one press of pause is not lost, the time shift follows the start, and one
// more press resumes. Two presses before the start leave it playing live.
TEST_F(ControllerTest, PauseWaitsForAChannelThatIsStillStarting)
{
    start({&broadcast});
    goActive();
    broadcast.lateStarts = true;
    playNow(channel(1));
    ASSERT_FALSE(control->getPlayerControl()->isStarted());
    send(action(Action::PAUSE));
    EXPECT_TRUE(control->isPaused());
    EXPECT_EQ(recorder.timeshiftService, nullptr);
    onEngineThread([&] { broadcast.lastListener->playerStarted(); });
    ASSERT_TRUE(waitFor([&] { return control->getPlayingObject() && control->getPlayingObject()->isTimeShift(); }));
    EXPECT_EQ(recorder.timeshiftService, channels[1].get());
    EXPECT_TRUE(control->isPaused());
    // The time shift's own start is late as well: the next press resumes.
    EXPECT_FALSE(control->getPlayerControl()->isStarted());
    send(action(Action::PAUSE));
    EXPECT_FALSE(control->isPaused());

    playNow(channel(2));
    EXPECT_EQ(recorder.endTimeshiftCalls, 1);
    recorder.timeshiftService = nullptr;
    send(action(Action::PAUSE));
    send(action(Action::PAUSE));
    EXPECT_FALSE(control->isPaused());
    onEngineThread([&] { broadcast.lastListener->playerStarted(); });
    processEvents();
    EXPECT_EQ(recorder.timeshiftService, nullptr);
    EXPECT_EQ(control->getPlayingObject(), channel(2));
}

// Window mode is no dead end: the views go on inside the window, scaled
// down to it, the keys reach them, and a notice says how to get back.
TEST_F(ControllerTest, WindowModeKeepsTheMenusAndSaysHowBack)
{
    start({&broadcast});
    goActive();
    playNow(channel(1));
    auto* live = static_cast<TvViewControl*>(control->getTvViewControl());
    ASSERT_EQ(control->getCurrentViewControl(), live);
    FullScreenView* overlay = control->getFullScreenView();
    live->getCardControl()->hideCards();

    send(action(Action::TOGGLE_FULLSCREEN));
    ASSERT_TRUE(control->isWindowed());
    OrvikMainWindow* window = control->getMainWindow();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    const qreal scale = qMin(qreal(window->width()) / screen.width(), qreal(window->height()) / screen.height());
    EXPECT_DOUBLE_EQ(overlay->transform().m11(), scale);
    EXPECT_EQ(overlay->scene(), live->getScene());
    EXPECT_EQ(notice(live->getCardControl()).value(0),
              QCoreApplication::translate("VideoViewControl", "windowmode.title"));

    // A key pressed in the window: the channel strip and the card show there.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &up);
    processEvents();
    EXPECT_TRUE(live->getChannelBar()->isVisible());
    send(action(Action::BACK));
    send(action(Action::ENTER));
    EXPECT_TRUE(live->getCardControl()->getCardView(CtxMainCardControl::CARD_MENU_INFO)->isVisible());

    // The window moved: the views go with it.
    window->move(window->pos() + QPoint(40, 30));
    processEvents();
    EXPECT_EQ(overlay->geometry(), QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));

    // Full screen again: the views at their own size over the whole screen.
    send(action(Action::SET_FULLSCREEN));
    EXPECT_FALSE(control->isWindowed());
    EXPECT_TRUE(overlay->transform().isIdentity());
    EXPECT_EQ(overlay->size(), window->size());
}

TEST_F(ControllerTest, ScanPaths)
{
    start({&broadcast});
    // Offline receiver: no scan, the start screen, and the receiver wait
    // after the playback start delay.
    send(action(Action::START_SCAN));
    EXPECT_EQ(broadcast.discoverRequests, 0);
    EXPECT_EQ(control->getCurrentViewControl(), control->getMaintenanceViewControl());
    EXPECT_TRUE(control->getReceiverWaitTimer().isActive());
    EXPECT_EQ(control->getReceiverWaitTimer().interval(), 500);
    EXPECT_TRUE(control->getCeHandler()->isDiscovering());

    // The plug-in without services scans by itself.
    onEngineThread([&] { broadcast.setState(Plugin::PLUGIN_ACTIVE_NO_DB); });
    ASSERT_TRUE(waitFor([&] { return broadcast.discoverRequests == 1; }));
    EXPECT_EQ(broadcast.requestedLocation, "");
    EXPECT_FALSE(control->getReceiverWaitTimer().isActive());

    // With channels known, a scan asked for stops playback, ends a time
    // shift while its buffer still exists, and scans again.
    goActive();
    playNow(channel(0));
    ASSERT_TRUE(control->isPlaying());
    send(action(Action::PAUSE));
    ASSERT_TRUE(waitFor([&] { return control->getPlayingObject() && control->getPlayingObject()->isTimeShift(); }));
    send(action(Action::START_SCAN));
    EXPECT_FALSE(control->isPlaying());
    EXPECT_EQ(recorder.endTimeshiftCalls, 1);
    EXPECT_EQ(broadcast.discoverRequests, 2);
    EXPECT_EQ(control->getServices()->getSize(), 0);
    send(action(Action::CANCEL_SCAN));
    EXPECT_FALSE(control->getCeHandler()->isDiscovering());

    // A receiver wait that ends while the plug-in is active fills the views.
    control->stop();
    onEngineThread([&] { broadcast.setState(Plugin::PLUGIN_ACTIVE); });
    ASSERT_TRUE(waitFor([&] { return control->getServices()->getSize() == 4; }));
    control->stop();
    control->slot_receiverWaitTimeout();
    EXPECT_EQ(control->getPlayingObject(), channel(0));
}

// Channels come back after a scan on one that plays: the last one shown
// when it is not blocked by parental control, else the first that is not.
TEST_F(ControllerTest, ThePictureComesBackOnAChannelParentalControlDoesNotBlock)
{
    class RatedProgram : public FakeProgram {
    public:
        using FakeProgram::FakeProgram;
        ParentalRating* getParentalRating() override { return &rating; }
        ParentalRating rating{ParentalRating::PARENTAL_RATING_SYSTEM_AGE, 18};
    };
    const std::time_t now = std::time(nullptr);
    programs.push_back(std::make_unique<RatedProgram>(&broadcast, channels[0].get(), now - 600, now + 3600, "Filme"));
    channels[0]->programs = {programs.back().get()};
    channels[0]->current = programs.back().get();
    start({&broadcast});
    auto parentalControl = [](bool enabled, int age) {
        for (OptionGroup* group : *ContentEngine::getInstance()->getOptions()) {
            auto* parental = group->getOption("contentengine.option.parentalcontrol.id");
            if (!parental || !parental->isOptionGroup())
                continue;
            auto* options = static_cast<OptionGroup*>(parental);
            options->getOption("contentengine.option.parentalcontrol.age.id")->setValue(age);
            options->getOption("contentengine.option.parentalcontrol.enabled.id")->setValue(enabled);
        }
    };
    parentalControl(true, 12);
    int limit = 0;
    ASSERT_TRUE(ContentEngine::getInstance()->getParentalControlStatus(&limit));
    ASSERT_EQ(limit, 12);
    goActive();
    control->slot_startPlayback();
    EXPECT_EQ(control->getPlayingObject(), channel(1)) << "Canal 1 shows a film rated 18";

    parentalControl(false, 12);
    control->stop();
    control->play(channel(0));
    control->stop();
    control->slot_receiverWaitTimeout();
    control->slot_startPlayback();
    EXPECT_EQ(control->getPlayingObject(), channel(0)) << "unblocked, the last one shown";
    control->stop();
}

// Parental control switched on in the settings while a channel plays: the
// player tells its block on the GUI thread, inside the settings' apply. OK
// still leaves the settings for live TV, which shows why the picture went.
TEST_F(ControllerTest, ParentalControlAppliedInTheSettingsLeavesThemForTheBlockedChannel)
{
    start({&broadcast});
    goActive();
    playNow(channel(0));
    AbstractViewControl* live = control->getTvViewControl();
    ASSERT_EQ(control->getCurrentViewControl(), live);
    send(action(Action::SHOW_SETTINGS));
    auto* settings = static_cast<SettingsViewControl*>(control->getSettingsViewControl());
    ASSERT_EQ(control->getCurrentViewControl(), settings);

    // As the broadcast player does: it blocks once parental control is on.
    struct BlockingPlayer : OptionListener {
        void optionChanged(Option*) override
        {
            int limit = 0;
            if (!blocked && ContentEngine::getInstance()->getParentalControlStatus(&limit) && listener) {
                blocked = true;
                listener->playerBlocked();
            }
        }
        PlayerListener* listener = nullptr;
        bool blocked = false;
    } player;
    player.listener = broadcast.lastListener;
    Option* parental = nullptr;
    for (OptionGroup* group : *ContentEngine::getInstance()->getOptions()) {
        if (Option* found = group->getOption("contentengine.option.parentalcontrol.id"))
            parental = found;
    }
    ASSERT_NE(parental, nullptr);
    parental->addOptionListener(&player);
    SettingsParentalControlWidget* page = nullptr;
    for (SettingsWidget* widget : settings->getView()->getOptionWidgets()) {
        if (auto* found = qobject_cast<SettingsParentalControlWidget*>(widget))
            page = found;
    }
    ASSERT_NE(page, nullptr);
    page->getPinEdit()->setText(QStringLiteral("0000"));
    page->getCheckBox()->setChecked(true);
    page->getSlider()->setValue(12);
    settings->getView()->getApplyButton()->click();
    processEvents();
    parental->removeOptionListener(&player);

    EXPECT_EQ(control->getCurrentViewControl(), live);
    EXPECT_FALSE(control->getViewHistory().contains(settings)) << "back would lead to the settings again";
    const QStringList blocked{QCoreApplication::translate("TvViewControl", "parentalcontrol.info.heading")};
    auto* tv = static_cast<TvViewControl*>(live);
    EXPECT_TRUE(waitFor([&] { return notice(tv->getCardControl()).mid(0, 1) == blocked; }))
        << notice(tv->getCardControl()).join(QLatin1String(", ")).toStdString();
    int limit = 0;
    EXPECT_TRUE(ContentEngine::getInstance()->getParentalControlStatus(&limit));
    EXPECT_EQ(limit, 12);
}

TEST_F(ControllerTest, StreamingOnlyShowsThePlaybackView)
{
    start({&streaming});
    EXPECT_FALSE(control->isBroadcastConfigured());
    EXPECT_EQ(control->getCurrentViewControl(), control->getPlaybackViewControl());
    // A scan without a broadcast plug-in only shows the start screen.
    send(action(Action::START_SCAN));
    EXPECT_EQ(control->getCurrentViewControl(), control->getMaintenanceViewControl());
    EXPECT_FALSE(control->getReceiverWaitTimer().isActive());
}

TEST_F(ControllerTest, InputEventsAreDispatchedLikeKeys)
{
    start({&broadcast, &remote});
    endReceiverWait();
    onEngineThread([&] { remote.send({INPUT_SETTINGS}); });
    EXPECT_NE(control->getCurrentViewControl(), control->getSettingsViewControl());
    ASSERT_TRUE(waitFor([&] { return control->getCurrentViewControl() == control->getSettingsViewControl(); }));
}

// Starting a playlist plays its first clip; a clip that ends is followed by
// the next one of its playlist, the first after the last, while the view
// the user went to (the settings) stays. A clip chosen by itself starts its
// playlist there.
TEST_F(ControllerTest, APlaylistPlaysItsClipsInTurnAndWraps)
{
    youtube.clipsPerSearch = 3;
    holdPlaybackStarts();
    start({&youtube});
    ASSERT_EQ(control->getCurrentViewControl(), control->getPlaybackViewControl());
    NtfStreaming* streaming = streamingNotifier();
    ASSERT_NE(streaming, nullptr);
    QPointer<PlaylistObject> playlist = streaming->searchClips({"novela"}, PlaylistObject::ROLE_LAST_SEARCH);
    ASSERT_NE(playlist, nullptr);
    ASSERT_TRUE(waitFor([&] { return playlist->getSize() == 3; }));
    // The views' collection of every playlist.
    PlaylistGroup* groups = nullptr;
    for (MediaListGroup* group : *control->getCeHandler()->getContent()) {
        if (!groups && group->getType() == MediaObject::OBJECT_TYPE_PLAYLIST_GROUP && group->indexOf(playlist) >= 0)
            groups = qobject_cast<PlaylistGroup*>(group);
    }
    ASSERT_NE(groups, nullptr);

    Action* play = action(Action::PLAY);
    play->setMediaObject(playlist);
    send(play);
    endPlaybackStartDelay();
    EXPECT_EQ(control->getPlayingObject(), playlist->getObjectAt(0)) << "the first clip";
    EXPECT_EQ(playlist->getCurrentObject(), playlist->getObjectAt(0));
    EXPECT_EQ(groups->getCurrentObject(), playlist.data());
    EXPECT_EQ(control->getCurrentViewControl(), control->getPlaybackViewControl());
    EXPECT_TRUE(control->getPlayerControl()->isStarted());

    send(action(Action::SHOW_SETTINGS));
    AbstractViewControl* settingsView = control->getCurrentViewControl();
    ASSERT_EQ(settingsView, control->getSettingsViewControl());
    for (int next : {1, 2, 0}) {
        SCOPED_TRACE(next);
        // The clip plays to its end: its player says so from its own thread.
        onEngineThread([&] { youtube.lastListener->playerStopped(); });
        processEvents();
        EXPECT_EQ(control->getPlayingObject(), playlist->getObjectAt(next));
        endPlaybackStartDelay();
        EXPECT_EQ(control->getPlayingObject(), playlist->getObjectAt(next));
        EXPECT_EQ(playlist->getCurrentObject(), playlist->getObjectAt(next));
        EXPECT_TRUE(control->getPlayerControl()->isStarted());
        EXPECT_FALSE(control->getPlaybackStartTimer().isActive()) << "the stop of the clip before is no end";
        EXPECT_EQ(control->getCurrentViewControl(), settingsView);
    }

    // A clip of the playlist chosen by itself starts the playlist there:
    // the next one follows it.
    control->play(playlist->getObjectAt(1));
    endPlaybackStartDelay();
    EXPECT_EQ(control->getPlayingObject(), playlist->getObjectAt(1));
    EXPECT_EQ(playlist->getCurrentObject(), playlist->getObjectAt(1));
    EXPECT_EQ(groups->getCurrentObject(), playlist.data());
    onEngineThread([&] { youtube.lastListener->playerStopped(); });
    processEvents();
    endPlaybackStartDelay();
    EXPECT_EQ(control->getPlayingObject(), playlist->getObjectAt(2));
    EXPECT_EQ(playlist->getCurrentObject(), playlist->getObjectAt(2));
    control->stop();
    processEvents();
}

// The controller keeps the clip started last and its playlist: the way back
// to the videos (the live view's mode button) plays that clip again, in its
// playlist, not the first clip of the first playlist. A playlist started
// as a whole keeps its first clip.
TEST_F(ControllerTest, TheWayBackToTheVideosResumesTheLastClip)
{
    youtube.clipsPerSearch = 3;
    holdPlaybackStarts();
    start({&youtube});
    NtfStreaming* streaming = streamingNotifier();
    ASSERT_NE(streaming, nullptr);
    QPointer<PlaylistObject> playlist = streaming->searchClips({"novela"}, PlaylistObject::ROLE_LAST_SEARCH);
    ASSERT_NE(playlist, nullptr);
    ASSERT_TRUE(waitFor([&] { return playlist->getSize() == 3; }));
    auto playLast = [&] {
        send(action(Action::PLAY_LAST_CONTENT, int(Action::CONTENT_STREAMING)));
        endPlaybackStartDelay();
    };

    const struct {
        const char* name;
        MediaObject* started; // a clip, or the playlist as a whole
        MediaObject* resumed;
    } rows[] = {
        {"a clip of the playlist", playlist->getObjectAt(2), playlist->getObjectAt(2)},
        {"the playlist as a whole", playlist.data(), playlist->getObjectAt(0)},
        {"another clip", playlist->getObjectAt(1), playlist->getObjectAt(1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Action* play = action(Action::PLAY);
        play->setMediaObject(row.started);
        send(play);
        endPlaybackStartDelay();
        EXPECT_EQ(control->getPlayingObject(), row.resumed);
        control->stop();
        processEvents();
        playLast();
        EXPECT_EQ(control->getPlayingObject(), row.resumed);
        EXPECT_EQ(playlist->getCurrentObject(), row.resumed);
        EXPECT_EQ(control->getCurrentViewControl(), control->getPlaybackViewControl());
        EXPECT_TRUE(control->getPlayerControl()->isStarted());
    }
    // The next clip follows the resumed one.
    onEngineThread([&] { youtube.lastListener->playerStopped(); });
    processEvents();
    endPlaybackStartDelay();
    EXPECT_EQ(control->getPlayingObject(), playlist->getObjectAt(2));
    control->stop();
    processEvents();
}

// Recording a programme while a time shift plays ends the time shift; the
// programme on air of another channel switches to that channel, live, and
// a programme later on is only recorded.
class RecordingWhileTimeShifting : public ControllerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RecordingWhileTimeShifting, EndsTheShift)
{
    const bool programmeOnAir = GetParam();
    const std::time_t now = std::time(nullptr);
    programs.push_back(std::make_unique<FakeProgram>(&broadcast, channels[2].get(), now - 60, now + 1800, "Novela"));
    channels[2]->programs.push_back(programs.back().get());
    channels[2]->current = programs.back().get();
    for (const auto& [start, end, title] : {std::make_tuple(now - 60, now + 1800, "Jornal"),
                                            std::make_tuple(now + 3600, now + 7200, "Filme")}) {
        programs.push_back(std::make_unique<FakeProgram>(&broadcast, channels[3].get(), start, end, title));
        channels[3]->programs.push_back(programs.back().get());
    }
    channels[3]->current = channels[3]->programs.front();
    holdPlaybackStarts();
    start({&broadcast});
    goActive();
    auto* onAir = qobject_cast<FFService*>(channel(2));
    auto* other = qobject_cast<FFService*>(channel(3));
    ASSERT_TRUE(waitFor([&] { return onAir->getProgram(0) && other->getProgram(1); }));
    FFService* service = programmeOnAir ? onAir : other;
    FFProgram* programme = programmeOnAir ? onAir->getProgram(0) : other->getProgram(1);

    playNow(channel(1));
    send(action(Action::PAUSE));
    ASSERT_TRUE(waitFor([&] { return control->getPlayingObject() && control->getPlayingObject()->isTimeShift(); }));
    Action* record = action(Action::RECORD);
    record->setMediaList(service);
    record->setMediaObject(programme);
    send(record);
    processEvents();
    EXPECT_EQ(recorder.endTimeshiftCalls, 1) << "the time shift ended";
    EXPECT_TRUE(programme->isRecorded());
    if (programmeOnAir) {
        EXPECT_EQ(control->getPlayingObject(), channel(2));
        EXPECT_TRUE(control->isPlaying());
        EXPECT_FALSE(control->isPaused());
        EXPECT_TRUE(control->getPlayerControl()->isStarted());
        EXPECT_FALSE(control->getPlaybackStartTimer().isActive()) << "at once";
        EXPECT_EQ(control->getServices()->getCurrentService(), channel(2));
        EXPECT_EQ(control->getCurrentViewControl(), control->getTvViewControl());
    } else {
        EXPECT_NE(control->getPlayingObject(), channel(3)) << "no switch for a programme not on air";
    }
}

INSTANTIATE_TEST_SUITE_P(Programme, RecordingWhileTimeShifting, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OnAir") : std::string("LaterOn");
                         });

// A recording that starts switches live TV (and a time shift) to its
// channel; while a clip plays, it is left alone.
enum class Watching { Recording, LiveTv, TimeShift };

class ARecordingThatStarts : public ControllerTest, public ::testing::WithParamInterface<Watching> {};

TEST_P(ARecordingThatStarts, SwitchesLiveTvButNotAClip)
{
    holdPlaybackStarts();
    start({&broadcast});
    goActive();
    const std::time_t now = std::time(nullptr);
    FakeRecording recording(&broadcast, channels[3].get(), now - 60, "Jornal");
    FakeRecording stored(&broadcast, channels[0].get(), now - 7200, "Novela");
    ClipObject clip;
    clip.init(&stored, 0);
    switch (GetParam()) {
    case Watching::Recording:
        playNow(&clip);
        break;
    case Watching::LiveTv:
        playNow(channel(1));
        break;
    case Watching::TimeShift:
        playNow(channel(1));
        send(action(Action::PAUSE));
        ASSERT_TRUE(waitFor([&] { return control->getPlayingObject() && control->getPlayingObject()->isTimeShift(); }));
        break;
    }
    auto* timer = new FakeScheduling(&broadcast, channels[3].get(), now - 60);
    timer->setTargetRecording(&recording);
    timer->setActive(true);
    onEngineThread([&] { recorder.sendNotifyRecordingActive(timer); });
    processEvents();
    if (GetParam() == Watching::Recording) {
        EXPECT_EQ(control->getPlayingObject(), &clip);
        EXPECT_EQ(control->getCurrentViewControl(), control->getPlaybackViewControl());
    } else {
        EXPECT_EQ(control->getPlayingObject(), channel(3));
        EXPECT_TRUE(control->getPlayerControl()->isStarted());
        EXPECT_EQ(control->getCurrentViewControl(), control->getTvViewControl());
    }
    onEngineThread([&] { recorder.sendNotifyRecordingDeactive(timer); });
    processEvents();
    delete timer;
}

std::string watchingName(const ::testing::TestParamInfo<Watching>& info)
{
    switch (info.param) {
    case Watching::Recording:
        return "ARecordingPlays";
    case Watching::LiveTv:
        return "LiveTv";
    case Watching::TimeShift:
        break;
    }
    return "ATimeShift";
}

INSTANTIATE_TEST_SUITE_P(While, ARecordingThatStarts,
                         ::testing::Values(Watching::Recording, Watching::LiveTv, Watching::TimeShift), watchingName);

// The recorder's events reach the cards of the view on screen: the views
// took the notifiers when the controller handed them the plug-ins'
// configurations.
TEST_F(ControllerTest, RecorderEventsReachTheCardsOfTheCurrentView)
{
    const std::time_t now = std::time(nullptr);
    programs.push_back(std::make_unique<FakeProgram>(&broadcast, channels[0].get(), now - 60, now + 1800, "Jornal"));
    channels[0]->programs.push_back(programs.back().get());
    holdPlaybackStarts();
    start({&broadcast});
    goActive();
    auto* service = qobject_cast<FFService*>(channel(0));
    ASSERT_TRUE(waitFor([&] { return service->getProgram(0) != nullptr; }));
    playNow(channel(0));
    auto* live = static_cast<TvViewControl*>(control->getTvViewControl());
    ASSERT_EQ(control->getCurrentViewControl(), live);

    // A recording of the programme on air ends.
    FakeRecording recording(&broadcast, channels[0].get(), now - 60, "Jornal");
    auto* timer = new FakeScheduling(&broadcast, channels[0].get(), now - 60);
    timer->addTargetProgram(programs.back().get());
    timer->setTargetRecording(&recording);
    timer->setActive(true);
    onEngineThread([&] {
        recorder.sendNotifyScheduledRecordingUpdated(timer);
        recorder.sendNotifyRecordingActive(timer);
    });
    processEvents();
    onEngineThread([&] { recorder.sendNotifyRecordingDeactive(timer); });
    const QStringList finished{QCoreApplication::translate("TvViewControl", "recording.finished.title"),
                               QStringLiteral("Jornal")};
    EXPECT_TRUE(waitFor([&] { return notice(live->getCardControl()) == finished; }))
        << notice(live->getCardControl()).join(QLatin1String(", ")).toStdString();
    delete timer;

    // A recording the recorder refuses, asked for in the recordings view and
    // in the playback view: each shows the recorder's reason.
    recorder.refuseRecord = true;
    recorder.lastError = "recording.timer.setting.failed.conflict";
    const QString heading =
        QCoreApplication::translate("RecorderHandler", "recording.timer.setting.failed.heading");
    FakeRecording stored(&broadcast, channels[0].get(), now - 7200, "Novela");
    ClipObject clip;
    clip.init(&stored, 0);
    const struct {
        const char* name;
        std::function<void()> show;
        std::function<CtxMainCardControl*()> hub;
    } views[] = {
        {"recordings view", [&] { send(action(Action::SHOW_RECORDINGS)); },
         [&] { return static_cast<RecViewControl*>(control->getRecViewControl())->getCardControl(); }},
        {"playback view", [&] { playNow(&clip); },
         [&] { return static_cast<PlaybackViewControl*>(control->getPlaybackViewControl())->getCardControl(); }},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        view.show();
        Action* record = action(Action::RECORD);
        record->setMediaList(service);
        record->setMediaObject(service->getProgram(0));
        send(record);
        const QStringList refused{heading, QStringLiteral("Jornal")};
        EXPECT_TRUE(waitFor([&] { return notice(view.hub()) == refused; }))
            << notice(view.hub()).join(QLatin1String(", ")).toStdString();
    }
    control->stop();
}

// The quit stops playback and the views before the engine closes, and the
// windows after it.
TEST_F(ControllerTest, QuitOrder)
{
    WitnessPlugin witness;
    bool playerStoppedFirst = false;
    bool windowsStillOpen = false;
    start({&broadcast, &witness});
    goActive();
    playNow(channel(0));
    AbstractPlayerControl* player = control->getPlayerControl();
    ASSERT_TRUE(player->isStarted());
    witness.witness = [&] {
        playerStoppedFirst = !player->isStarted() && !control->isPlaying();
        windowsStillOpen = control->getMainWindow()->isVisible();
    };
    // A channel change still waiting for its start delay.
    send(action(Action::NEXT_CHANNEL));
    ASSERT_TRUE(control->getPlaybackStartTimer().isActive());
    send(action(Action::CLOSE_ORVIK));
    EXPECT_TRUE(witness.closed);
    EXPECT_TRUE(playerStoppedFirst);
    EXPECT_TRUE(windowsStillOpen);
    EXPECT_TRUE(control->isQuitRequested());
    EXPECT_TRUE(control->getCeHandler()->isClosing());
    EXPECT_FALSE(control->getMainWindow()->isVisible());
    EXPECT_FALSE(control->getFullScreenView()->isVisible());
    EXPECT_TRUE(dictionary.isNull());
    // Once quitting, every action is dropped, and nothing starts playing again.
    QPointer<Action> late = action(Action::SHOW_SETTINGS);
    send(late);
    EXPECT_TRUE(late.isNull());
    EXPECT_FALSE(control->getPlaybackStartTimer().isActive());
    // Its start, had it come all the same, starts nothing.
    fireTimer(control->getPlaybackStartTimer());
    processEvents();
    EXPECT_FALSE(player->isStarted());
    // A plug-in state change queued before the quit starts no channel search
    // on screens whose theme is gone.
    AbstractViewControl* shown = control->getCurrentViewControl();
    emit control->getCeHandler()->signal_pluginActiveNoDB();
    EXPECT_EQ(control->getCurrentViewControl(), shown);
}

// A recording plays through the broadcast player control, in the playback
// view, which shows the picture once the player reports it started.
TEST_F(ControllerTest, ARecordingPlaysThroughTheBroadcastPlayerInThePlaybackView)
{
    start({&broadcast});
    goActive();
    playNow(channel(0));
    FakeRecording recording(&broadcast, channels[0].get(), std::time(nullptr) - 3600, "Jornal");
    ClipObject clip;
    clip.init(&recording, 0);
    playNow(&clip);
    EXPECT_EQ(control->getCurrentViewControl(), control->getPlaybackViewControl());
    AbstractPlayerControl* player = control->getPlayerControl();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getPlayerType(), AbstractPlayerControl::PLAYER_TYPE_BROADCAST);
    EXPECT_TRUE(player->isStarted());
    auto* playback = static_cast<PlaybackViewControl*>(control->getPlaybackViewControl());
    EXPECT_TRUE(waitFor([&] { return playback->isPlaying() && playback->isActive(); }));
    control->stop();
}

// A reminder and a recorder error reach the user whatever view is current:
// a view without a card hub of its own (the start screen, the settings)
// shows them when the controller hands them over.
TEST_F(ControllerTest, RemindersAndRecorderErrorsReachTheCurrentView)
{
    start({&broadcast});
    goActive();
    control->setNewViewControl(&view);
    FakeProgram film(&broadcast, channels[1].get(), std::time(nullptr) + 300, std::time(nullptr) + 3600, "Filme");
    control->getCeHandler()->slot_notifyReminder(&broadcast, &film);
    ASSERT_EQ(view.notices.size(), 1);
    EXPECT_EQ(view.notices[0].at(1), QStringLiteral("Filme"));
    // It names the programme, its start in the interface language and its
    // channel.
    const QString text = view.notices[0].at(2);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Filme "))) << text.toStdString();
    EXPECT_TRUE(text.contains(TimeTexts::clock(QDateTime::fromSecsSinceEpoch(film.getStartTimeT()))))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" Canal 2."))) << text.toStdString();
    EXPECT_EQ(view.notices[0].at(3), QStringLiteral("60000"));

    ASSERT_NE(control->getRecorderNotifier(), nullptr);
    emit control->getRecorderNotifier()->signal_error(QStringLiteral("Recording"), QString(),
                                                      QStringLiteral("The disk is full."));
    ASSERT_EQ(view.notices.size(), 2);
    EXPECT_EQ(view.notices[1], (QStringList{"Recording", "", "The disk is full.", "0", "alert"}));

    // The settings view shows them over itself.
    control->setNewViewControl(control->getSettingsViewControl());
    EXPECT_TRUE(control->getSettingsViewControl()->showNotice("a", "b", "c", 0, false));
}

// A recording played to its end is followed by the next of its playlist;
// after the last, and on the back key, playback goes back to the recordings
// view; the channel keys go to live television, never to the recording again.
TEST_F(ControllerTest, TheEndOfARecordingAndTheBackKeyLeadBackToTheRecordings)
{
    start({&broadcast});
    // The recorder's week, which the recordings view shows too.
    FakePlaylist week(&broadcast, 1, "recordings.playlist.weeks.this");
    recorder.recordingPlaylists = {&week};
    goActive();
    playNow(channel(1));
    auto* first = new FakeRecording(&broadcast, channels[0].get(), std::time(nullptr) - 7200, "Jornal");
    auto* second = new FakeRecording(&broadcast, channels[0].get(), std::time(nullptr) - 3600, "Novela");
    PlaylistObject playlist;
    playlist.init(&week, 0);
    // The recordings' update pass (a timer of the group runs it) takes the
    // week in: the recordings view hears of its clips too.
    PlaylistGroup* recordingsGroup = control->getCeHandler()->getRecorderHandler()->getRecordingsPtr();
    recordingsGroup->updateList();
    ASSERT_EQ(recordingsGroup->getSize(), 1);
    week.addClip(first);
    week.addClip(second);
    processEvents();
    // Whatever the end of the test, the lists let go of the week first.
    struct Release {
        ~Release() { work(); }
        std::function<void()> work;
    } release{[&] {
        control->stop();
        recorder.recordingPlaylists.clear();
        if (MediaListGroup* group = static_cast<RecViewControl*>(control->getRecViewControl())->getView()->getCurrentGroup())
            group->clearList();
        playlist.clearList();
        delete first;
        delete second;
    }};
    ASSERT_EQ(playlist.getSize(), 2);
    auto ended = [&] {
        onEngineThread([&] { broadcast.lastListener->playerStopped(); });
        processEvents();
    };
    auto playing = [&] {
        MediaObject* object = control->getPlayingObject();
        return object ? object->getTitle().toStdString() : std::string("nothing");
    };

    send(action(Action::SHOW_RECORDINGS));
    control->play(playlist.getObjectAt(0));
    endPlaybackStartDelay();
    ASSERT_EQ(control->getCurrentViewControl(), control->getPlaybackViewControl());
    // The next start, now: its delay would otherwise still run, and fire
    // on a loaded machine after the next step.
    auto startNow = [&] {
        const_cast<QTimer&>(control->getPlaybackStartTimer()).stop();
        control->slot_startPlayback();
    };
    ended();
    startNow();
    EXPECT_EQ(playing(), "Novela");
    EXPECT_EQ(control->getCurrentViewControl(), control->getPlaybackViewControl());
    ended();
    EXPECT_FALSE(control->isPlaying()) << playing();
    EXPECT_EQ(control->getCurrentViewControl(), control->getRecViewControl());
    // The recordings view has its focus on the recording just played.
    RecView* recordings = static_cast<RecViewControl*>(control->getRecViewControl())->getView();
    ASSERT_GE(recordings->getFocusRow(), 0);
    MediaList* column = recordings->getCurrentGroup()->getMediaListAt(recordings->getFocusColumn());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->at(recordings->getFocusRow())->getTitle(), QStringLiteral("Novela"));
    // Back from the recordings view goes where it came from, not to the
    // stopped playback, and the channel last watched plays again.
    send(action(Action::SHOW_PREVIOUS_VIEW));
    EXPECT_EQ(control->getCurrentViewControl(), control->getTvViewControl());
    startNow();
    EXPECT_EQ(control->getPlayingObject(), channel(1));

    // The back key hides the recording's card, and with nothing over the
    // picture leads to the recordings view.
    send(action(Action::SHOW_RECORDINGS));
    control->play(playlist.getObjectAt(1));
    endPlaybackStartDelay();
    ASSERT_EQ(control->getCurrentViewControl(), control->getPlaybackViewControl());
    auto* playback = static_cast<PlaybackViewControl*>(control->getPlaybackViewControl());
    // A card shows once the recording plays (its information face turns
    // back first): the key takes it away, the playback goes on; then the key
    // leaves.
    for (int press = 0; press < 4 && control->getCurrentViewControl() == control->getPlaybackViewControl(); ++press) {
        const bool card = playback->getCardControl()->isAnyCardVisible();
        send(action(Action::BACK));
        if (!card)
            continue;
        EXPECT_TRUE(control->isPlaying());
        EXPECT_EQ(control->getCurrentViewControl(), control->getPlaybackViewControl());
        processEvents();
        finishCardFades(playback->getCardControl());
        ASSERT_FALSE(playback->getCardControl()->isAnyCardVisible());
    }
    EXPECT_FALSE(control->isPlaying());
    EXPECT_EQ(control->getCurrentViewControl(), control->getRecViewControl());

    // The next-channel key on a recording: live television.
    control->play(playlist.getObjectAt(1));
    endPlaybackStartDelay();
    send(action(Action::NEXT_CHANNEL));
    control->slot_startPlayback();
    EXPECT_EQ(control->getPlayingObject(), channel(2));
    EXPECT_EQ(control->getCurrentViewControl(), control->getTvViewControl());
}

// The busy gate drops actions while the program starts, but a termination
// request (SIGTERM) waits and is carried out once the start has finished.
TEST_F(ControllerTest, ATerminationRequestDuringTheStartIsNotLost)
{
    start({&broadcast}, false);
    ASSERT_TRUE(control->isUiBusy());
    control->slot_quit();
    processEvents();
    EXPECT_FALSE(control->isQuitRequested());
    control->slot_start();
    EXPECT_TRUE(waitFor([&] { return control->isQuitRequested(); }));
    EXPECT_TRUE(control->getCeHandler()->isClosing());
}

// A SIGTERM read while a step of the controller lets events through (the
// stop before a channel search) waits for that step: the quit frees the
// screens' theme, which the rest of the step still uses.
TEST_F(ControllerTest, ATerminationInsideAStepWaitsForTheStepsEnd)
{
    start({&broadcast});
    goActive();
    QMetaObject::invokeMethod(control.get(), &UIControl::slot_terminate, Qt::QueuedConnection);
    control->stop();
    EXPECT_TRUE(control->isQuitRequested());
    EXPECT_FALSE(control->getCeHandler()->isClosing());
    EXPECT_TRUE(waitFor([&] { return control->getCeHandler()->isClosing(); }));
}

// The question names the running recordings as they are named: a name is
// broadcast text, shown as it is and never read as markup.
TEST_F(ControllerTest, QuitAsksBeforeStoppingRecordings)
{
    const std::time_t now = std::time(nullptr);
    const char* name = "<b>Jornal</b> & <font color=\"red\">mais</font>";
    programs.push_back(std::make_unique<FakeProgram>(&broadcast, channels[0].get(), now - 60, now + 1800, name));
    channels[0]->programs.push_back(programs.back().get());
    start({&broadcast});
    goActive();
    FakeRecording recording(&broadcast, channels[0].get(), now - 60, name);
    recording.setActive(true);
    recording.addTag(Tag("IsActiveRecording", ""));
    auto* timer = new FakeScheduling(&broadcast, channels[0].get(), now - 60);
    timer->addTargetProgram(programs.back().get());
    timer->setTargetRecording(&recording);
    timer->setActive(true);
    onEngineThread([&] {
        recorder.sendNotifyScheduledRecordingUpdated(timer);
        recorder.sendNotifyRecordingActive(timer);
    });
    processEvents();
    ASSERT_TRUE(control->getCeHandler()->getRecorderHandler()->isRecording());

    CardAnswer answer;
    answerNextCard(false, &answer);
    send(action(Action::CLOSE_ORVIK));
    ASSERT_TRUE(answer.shown);
    EXPECT_EQ(answer.displayed, QStringLiteral("\nCanal 1: ") + QString::fromUtf8(name) + QStringLiteral("\n"));
    EXPECT_FALSE(control->isQuitRequested());
    EXPECT_TRUE(recorder.cancelled.empty());
    EXPECT_TRUE(control->getMainWindow()->isVisible());

    // Asked again; confirmed, the recordings stop and the program quits.
    CardAnswer again;
    answerNextCard(true, &again);
    send(action(Action::CLOSE_ORVIK));
    ASSERT_TRUE(again.shown);
    EXPECT_EQ(recorder.cancelled.size(), 1u);
    EXPECT_TRUE(control->isQuitRequested());
    EXPECT_TRUE(control->getCeHandler()->isClosing());
    finish();
}

// SIGTERM or SIGINT while recording: nobody is asked, the recordings stop as
// at their end and the program quits in order; a question the user had
// opened is cancelled first.
TEST_F(ControllerTest, ATerminationRequestStopsRecordingsWithoutAsking)
{
    for (bool questionOpen : {false, true}) {
        SCOPED_TRACE(questionOpen ? "question open" : "no question");
        const std::time_t now = std::time(nullptr);
        programs.push_back(std::make_unique<FakeProgram>(&broadcast, channels[0].get(), now - 60, now + 1800, "Jornal"));
        channels[0]->programs.push_back(programs.back().get());
        start({&broadcast});
        goActive();
        FakeRecording recording(&broadcast, channels[0].get(), now - 60, "Jornal");
        recording.setActive(true);
        recording.addTag(Tag("IsActiveRecording", ""));
        auto* timer = new FakeScheduling(&broadcast, channels[0].get(), now - 60);
        timer->addTargetProgram(programs.back().get());
        timer->setTargetRecording(&recording);
        timer->setActive(true);
        onEngineThread([&] {
            recorder.sendNotifyScheduledRecordingUpdated(timer);
            recorder.sendNotifyRecordingActive(timer);
        });
        processEvents();
        ASSERT_TRUE(control->getCeHandler()->getRecorderHandler()->isRecording());
        recorder.cancelled.clear();

        int cardsSeen = 0;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() && cardsSeen++ == 0)
                control->slot_terminate();
        });
        watcher.start(5);
        if (questionOpen)
            send(action(Action::CLOSE_ORVIK));
        else
            control->slot_terminate();
        EXPECT_TRUE(waitFor([&] { return control->getCeHandler()->isClosing(); }));
        watcher.stop();
        EXPECT_EQ(cardsSeen > 0, questionOpen);
        EXPECT_EQ(recorder.cancelled.size(), 1u);
        EXPECT_TRUE(control->isQuitRequested());
        EXPECT_FALSE(control->getMainWindow()->isVisible());
        finish();
    }
}

// The quit itself (the installer's way out, a test's end) while recording:
// the recordings stop as at their end before the plug-in closes, which frees
// them with its recorder, and the windows' close events that follow neither
// ask nor look at them. Also a recording whose start was still queued when
// the quit began.
TEST_F(ControllerTest, QuitWhileRecordingStopsTheRecordingsBeforeThePluginFreesThem)
{
    for (bool startQueued : {false, true}) {
        SCOPED_TRACE(startQueued ? "start still queued" : "recording known");
        const std::time_t now = std::time(nullptr);
        programs.push_back(std::make_unique<FakeProgram>(&broadcast, channels[0].get(), now - 60, now + 1800, "Jornal"));
        channels[0]->programs.push_back(programs.back().get());
        WitnessPlugin owner;
        start({&broadcast, &owner});
        goActive();
        auto* recording = new FakeRecording(&broadcast, channels[0].get(), now - 60, "Jornal");
        recording->setActive(true);
        auto* timer = new FakeScheduling(&broadcast, channels[0].get(), now - 60);
        timer->addTargetProgram(programs.back().get());
        timer->setTargetRecording(recording);
        timer->setActive(true);
        recorder.cancelled.clear();
        size_t stoppedBeforeClose = 0;
        owner.witness = [&] {
            stoppedBeforeClose = recorder.cancelled.size();
            delete recording;
        };
        onEngineThread([&] {
            recorder.sendNotifyScheduledRecordingUpdated(timer);
            recorder.sendNotifyRecordingActive(timer);
        });
        if (!startQueued) {
            processEvents();
            ASSERT_TRUE(control->getCeHandler()->getRecorderHandler()->isRecording());
        }
        int cardsSeen = 0;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (auto* card = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++cardsSeen;
                card->done(0);
            }
        });
        watcher.start(5);
        control->quit();
        processEvents();
        watcher.stop();
        EXPECT_TRUE(owner.closed);
        EXPECT_EQ(stoppedBeforeClose, 1u);
        EXPECT_EQ(cardsSeen, 0);
        EXPECT_TRUE(control->isQuitRequested());
        EXPECT_FALSE(control->getCeHandler()->getRecorderHandler()->isRecording());
        EXPECT_FALSE(control->getMainWindow()->isVisible());
        finish();
    }
}

// A package is started only when it matched the update description over an
// authenticated connection; otherwise its folder opens and the user is told why.
TEST_F(ControllerTest, InstallerOnTheWayOut)
{
    struct Case {
        const char* name;
        const char* file;
        bool verified;
        bool started;
        bool opened;
    };
    const Case cases[] = {
        {"verified, upper-case EXE", "orvik-setup.EXE", true, true, false},
        {"verified, other package", "orvik.deb", true, false, true},
        {"not verified", "orvik-unchecked.deb", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({});
        const QString updates = bridgetest::dataDirectory() + QStringLiteral("/updates");
        QDir().mkpath(updates);
        const QString package = updates + QLatin1Char('/') + QLatin1String(c.file);
        QFile file(package);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("installer");
        file.close();
        control->getSettings()->setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, package);
        if (c.verified)
            control->getSettings()->setValue(
                NtfUpdateImpl::REGISTRY_ID_UPDATEDIGEST,
                QString::fromLatin1(QCryptographicHash::hash("installer", QCryptographicHash::Sha256).toHex()));
        UrlCatcher desktop;
        CriticalLog log;
        CardAnswer answer;
        if (!c.verified)
            answerNextCard(true, &answer);
        send(action(Action::CLOSE_ORVIK, QUrl::fromLocalFile(package)));
        EXPECT_TRUE(control->getCeHandler()->isClosing());
        EXPECT_EQ(log.contains("Installer could not be started"), c.started);
        EXPECT_EQ(desktop.urls.contains(QUrl::fromLocalFile(package)), c.opened);
        if (!c.verified) {
            EXPECT_TRUE(answer.shown);
            EXPECT_FALSE(answer.text.isEmpty());
            EXPECT_EQ(desktop.urls, (QList<QUrl>{QUrl::fromLocalFile(updates)}));
            EXPECT_TRUE(log.contains("update.verify.notverified"));
        }
        finish();
        settings.remove(NtfUpdateImpl::REGISTRY_ID_UPDATEDIGEST);
    }
}

// The extras button of a programme opens the extras window on that
// programme's information; back returns to the view it came from.
TEST_F(ControllerTest, ExtrasOpenOnTheProgrammeAndBackReturns)
{
    const std::time_t now = std::time(nullptr);
    programs.push_back(std::make_unique<FakeProgram>(&broadcast, channels[0].get(), now - 60, now + 1800, "Jornal"));
    channels[0]->programs.push_back(programs.back().get());
    start({&broadcast});
    goActive();
    auto* service = qobject_cast<FFService*>(channel(0));
    ASSERT_TRUE(service);
    ASSERT_TRUE(waitFor([&] { return service->getProgram(0) != nullptr; }));
    send(action(Action::SHOW_ESG));
    AbstractViewControl* guide = control->getCurrentViewControl();

    Action* show = action(Action::SHOW_EXTRAS);
    show->setMediaObject(service->getProgram(0));
    send(show);
    auto* extras = static_cast<ExtrasViewControl*>(control->getExtrasViewControl());
    ASSERT_EQ(control->getCurrentViewControl(), extras);
    EXPECT_TRUE(extras->isStarted());
    EXPECT_EQ(extras->getCurrentWindow(), extras->getProgramWindow());
    EXPECT_EQ(extras->getProgramPage()->getMediaObject(), service->getProgram(0));

    send(action(Action::BACK));
    EXPECT_TRUE(waitFor([&] { return control->getCurrentViewControl() == guide; }));
    EXPECT_FALSE(extras->isStarted());
}

// The language chosen in the settings reaches every screen at once: the
// live view's bar and the settings screen, built before, show the new
// language after the change is handled, with no restart.
TEST_F(ControllerTest, ALanguageChangeReachesTheScreensAlreadyBuilt)
{
    start({&broadcast});
    goActive();
    UIOption* language = nullptr;
    for (UIOptionList* list : *control->getCeHandler()->getOptionGroupHandler()->getCategoryOptions()) {
        for (UIOption* option : list->options) {
            if (option->getId() == QLatin1String("settings.option.id.ui.language"))
                language = option;
        }
    }
    ASSERT_NE(language, nullptr);
    auto barTexts = [&] {
        QStringList texts;
        for (ButtonBase* button : static_cast<TvViewControl*>(control->getTvViewControl())->getViewBar()->getButtons())
            texts << static_cast<TextIconButton*>(button)->getText();
        return texts;
    };
    auto settingsTabs = [&] {
        QStringList titles;
        auto* settings = static_cast<SettingsViewControl*>(control->getSettingsViewControl());
        FFListWidget* list = settings->getView()->getTabs()->getTitleList();
        for (int row = 0; row < list->count(); ++row)
            titles << list->item(row)->text();
        return titles;
    };
    language->setValue(QStringLiteral("en_US"));
    processEvents();
    // The live card, open in English, says everything in Portuguese after
    // the change.
    playNow(channel(0));
    send(action(Action::ENTER));
    CtxMainCardControl* hub = static_cast<TvViewControl*>(control->getTvViewControl())->getCardControl();
    auto cardSays = [&](const char* context, const char* id) {
        return menuCardTexts(hub).contains(QCoreApplication::translate(context, id));
    };
    EXPECT_TRUE(cardSays("CtxButtonArea", "button.record.start")) << menuCardTexts(hub).join(", ").toStdString();
    EXPECT_TRUE(cardSays("CtxProgramInfoArea", "program.info.name.notavailable"));
    const QStringList english = menuCardTexts(hub);
    language->setValue(QStringLiteral("pt_BR"));
    processEvents();
    EXPECT_TRUE(cardSays("CtxButtonArea", "button.record.start")) << menuCardTexts(hub).join(", ").toStdString();
    EXPECT_TRUE(cardSays("CtxProgramInfoArea", "program.info.name.notavailable"));
    for (const QString& text : menuCardTexts(hub)) {
        // The channel's name, and a word both languages say alike.
        if (!text.isEmpty() && text != QStringLiteral("Canal 1") && text != QStringLiteral("Extras")) {
            EXPECT_FALSE(english.contains(text)) << text.toStdString() << " stayed English";
        }
    }

    language->setValue(QStringLiteral("en_US"));
    processEvents();
    send(action(Action::SHOW_SETTINGS));
    processEvents();
    EXPECT_TRUE(barTexts().contains(QStringLiteral("Guide"))) << barTexts().join(", ").toStdString();
    EXPECT_TRUE(settingsTabs().contains(QStringLiteral("General"))) << settingsTabs().join(", ").toStdString();

    language->setValue(QStringLiteral("pt_BR"));
    processEvents();
    EXPECT_TRUE(barTexts().contains(QStringLiteral("Guia"))) << barTexts().join(", ").toStdString();
    EXPECT_TRUE(settingsTabs().contains(QStringLiteral("Geral"))) << settingsTabs().join(", ").toStdString();
    EXPECT_FALSE(settingsTabs().contains(QStringLiteral("General")));
    language->setValue(QStringLiteral("en_US"));
    processEvents();
}

} // namespace

#include "ControllerTest.moc"
