// The broadcast and streaming player controls over plug-ins that make
// scripted players: what reaches the player, what the status notifier
// reports, and which thread the widget work runs on.
#include "FakePlayers.h"

#include "BroadCastPlayerControl.h"
#include "MediaObject.h"
#include "NtfPlayerStatus.h"
#include "PlaybackWidget.h"
#include "StreamingPlayerControl.h"

#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QSignalSpy>

#include <tuple>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using bridgetest::onEngineThread;
using bridgetest::processEvents;
using watchtest::PlayerMakingPlugin;

// Everything the notifier said, as text, in order.
class StatusLog : public QObject {
public:
    // Passing this as the context of each connection makes the lambdas run on the log's own
    // thread. A signal emitted on an engine thread is therefore queued, and its line appears only
    // once the test thread has processed events.
    explicit StatusLog(NtfPlayerStatus* notifier)
    {
        // The flag is formatted as a number, so the lines read "mute 1" or "mute 0"; the expected
        // lists below rely on that spelling.
        connect(notifier, &NtfPlayerStatus::signal_muteStatusChanged, this,
                [this](bool on) { lines << QStringLiteral("mute %1").arg(on); });
        connect(notifier, &NtfPlayerStatus::signal_playbackStarted, this,
                [this](bool on) { lines << QStringLiteral("started %1").arg(on); });
        // The four numbers are position, length, buffer begin and buffer end, in that order:
        // "status 7 120 2 0" is position 7 on a scale of 120 with a buffer from 2 to 0.
        connect(notifier, &NtfPlayerStatus::signal_playbackStatus, this, [this](uint p, uint l, uint b, uint e) {
            lines << QStringLiteral("status %1 %2 %3 %4").arg(p).arg(l).arg(b).arg(e);
        });
        connect(notifier, &NtfPlayerStatus::signal_pauseStateChanged, this,
                [this](bool on) { lines << QStringLiteral("paused %1").arg(on); });
        connect(notifier, &NtfPlayerStatus::signal_playbackBlocked, this, [this] { lines << QStringLiteral("blocked"); });
        connect(notifier, &NtfPlayerStatus::signal_playbackUnblocked, this,
                [this] { lines << QStringLiteral("unblocked"); });
        connect(notifier, &NtfPlayerStatus::signal_playbackEnded, this, [this] { lines << QStringLiteral("ended"); });
    }
    // Hands out the lines gathered since the previous call and forgets them. Tests also call it
    // without looking at the result, to drop the lines of a setup step before the step they check.
    QStringList take()
    {
        // Must come before the copy: reports still queued from an engine thread would otherwise
        // turn up in the next call's result.
        processEvents();
        QStringList out = lines;
        lines.clear();
        return out;
    }
    QStringList lines;
};

// A streaming player's window: it takes the clicks on the clip itself.
class ClipWindow : public QWidget {
protected:
    // An accepted mouse event is not passed up to the parent widget, so a press on this window can
    // come out of the playback widget only if something intercepts it before it gets here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

class BroadcastControl : public ::testing::Test {
protected:
    // The log is attached before anything plays, so it also catches what play() itself reports.
    // The widget is shown and sized here because the first test expects the player to start with a
    // width of 640.
    void SetUp() override
    {
        // The players' keep-awake hold finds no desktop service.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent");
        live.init(&service, 0);
        timeShift.init(&service, 0);
        // The same service as live, but flagged, which makes play() start the player in its
        // time-shift mode.
        timeShift.setTimeShift(true);
        recorded.init(&recording, 0);
        control = std::make_unique<BroadCastPlayerControl>();
        log = std::make_unique<StatusLog>(control->getPlayerNotifier());
        widget = control->getWidget();
        widget->show();
        widget->resize(640, 360);
        processEvents();
    }
    // The log goes before the control whose notifier it listens to. Events are then processed
    // while the plug-in and the media objects still exist, so that work left in the queue does not
    // outlive them.
    void TearDown() override
    {
        log.reset();
        control.reset();
        processEvents();
    }
    // Plays the object and has the player report its start as the engine does.
    void playStarted(MediaObject* object)
    {
        // play() has to come first, because the start is reported to the listener of the player it
        // makes. Processing events afterwards delivers the queued signals and runs the work meant
        // for the GUI thread.
        control->play(object);
        onEngineThread([this] { plugin.log.listener->playerStarted(); });
        processEvents();
    }
    // An empty string stands for "no call yet", so a comparison fails normally instead of reading
    // the back of an empty vector.
    std::string lastCall() const { return plugin.log.calls.empty() ? "" : plugin.log.calls.back(); }

    // Declaration order matters: the service is built with the plug-in's address and the recording
    // with both, and destruction runs the other way round.
    PlayerMakingPlugin<FakeBroadcastPlugin> plugin;
    FakeService service{&plugin, 1};
    FakeRecording recording{&plugin, &service, 1700000000, "Jornal"};
    MediaObject live;
    MediaObject timeShift;
    MediaObject recorded;
    std::unique_ptr<BroadCastPlayerControl> control;
    std::unique_ptr<StatusLog> log;
    // Not owned by the fixture. It dangles once a test has asked the control for another widget
    // and processed events.
    PlaybackWidget* widget = nullptr;
};

TEST_F(BroadcastControl, APlayerStartsIntoTheWidgetAndReportsFromTheEngineThread)
{
    // The script has to be filled before play(): the control takes its mute state from the new
    // player, hence "mute 1" without any call to mute().
    plugin.script.muted = true;
    EXPECT_EQ(control->getPlayerType(), 1);
    control->play(&live);
    EXPECT_EQ(plugin.log.window, reinterpret_cast<void*>(widget->winId()));
    EXPECT_EQ(plugin.log.calls, (std::vector<std::string>{"start"}));
    EXPECT_FALSE(plugin.log.startedTimeShift);
    EXPECT_EQ(plugin.log.width, 640u);
    EXPECT_EQ(log->take(), (QStringList{"mute 1"}));
    EXPECT_TRUE(control->isMuted());
    EXPECT_FALSE(control->isStarted()) << "started comes from the player";

    // The start arrives on an engine thread; the picture size is fitted on the GUI thread.
    widget->resize(800, 450);
    // Cleared because starting and resizing may already have recorded a thread. A value found
    // later can only come from the resize that follows the start report.
    plugin.log.sizeThread = nullptr;
    onEngineThread([this] { plugin.log.listener->playerStarted(); });
    // Checked before events are processed: the flag changes with the report itself, while the log
    // line and the picture size wait for the GUI thread.
    EXPECT_TRUE(control->isStarted());
    processEvents();
    EXPECT_EQ(plugin.log.sizeThread, QThread::currentThreadId());
    EXPECT_EQ(plugin.log.width, 800u);
    EXPECT_EQ(log->take(), (QStringList{"started 1"}));

    onEngineThread([this] {
        plugin.log.listener->playerBlocked();
        plugin.log.listener->playerUnblocked();
        plugin.log.listener->playerStopped();
    });
    EXPECT_EQ(log->take(), (QStringList{"blocked", "unblocked", "started 0"}));
    EXPECT_TRUE(control->isStarted()) << "a stop report leaves the flag";
    onEngineThread([this] { plugin.log.listener->playerError(); });
    EXPECT_EQ(log->take(), (QStringList{"started 0"}));
    EXPECT_FALSE(control->isStarted());

    // stop() reports the full idle state, a zeroed status and "paused 0" included, even though the
    // error had already cleared the started flag.
    control->stop();
    EXPECT_EQ(lastCall(), "stop");
    EXPECT_EQ(plugin.log.deleted, 1);
    EXPECT_EQ(log->take(), (QStringList{"started 0", "status 0 0 0 0", "paused 0"}));
}

TEST_F(BroadcastControl, ResizingTheWidgetResizesThePicture)
{
    control->play(&live);
    // The widget is visible, so Qt delivers the resize event within this call and the player's
    // size can be checked without processing events.
    widget->resize(1024, 576);
    EXPECT_EQ(plugin.log.width, 1024u);
    EXPECT_EQ(plugin.log.height, 576u);
    // A new widget for the next playback; the old one goes later.
    PlaybackWidget* next = control->getWidget();
    EXPECT_NE(next, widget);
    // A QPointer turns null when its object is destroyed, so the deletion can be observed without
    // touching freed memory. It has to be made while the old widget still exists, before events
    // are processed.
    QPointer<PlaybackWidget> old(widget);
    processEvents();
    EXPECT_TRUE(old.isNull());
    next->show();
    next->resize(300, 200);
    processEvents();
    EXPECT_EQ(plugin.log.width, 300u);
}

TEST_F(BroadcastControl, FailuresLeaveTheControlIdle)
{
    plugin.makePlayers = false;
    // With no player made, play() reports nothing at all, and the calls below must cope with
    // having no player: pause and seek do nothing and the volume reads 0.
    control->play(&live);
    EXPECT_TRUE(log->take().isEmpty());
    control->pause();
    control->seek(10, AbstractPlayerControl::SEEK_RELATIVE);
    EXPECT_EQ(control->getVolume(), 0);

    plugin.makePlayers = true;
    plugin.script.startResult = false;
    // A player that was made but fails to start is stopped and deleted at once, and the idle state
    // is reported as after a normal stop.
    control->play(&live);
    EXPECT_EQ(plugin.log.calls, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(plugin.log.deleted, 1);
    EXPECT_EQ(log->take(), (QStringList{"started 0", "status 0 0 0 0", "paused 0"}));

    // Without content the running player stops and nothing starts.
    plugin.script.startResult = true;
    control->play(&live);
    log->take();
    control->play(nullptr);
    EXPECT_EQ(plugin.log.deleted, 2);
    // The two players made are the one that failed to start and the one just stopped; the attempt
    // with makePlayers off does not count.
    EXPECT_EQ(plugin.log.made, 2);
    EXPECT_EQ(log->take(), (QStringList{"started 0", "status 0 0 0 0", "paused 0"}));
}

TEST_F(BroadcastControl, VolumeAndMuteToggle)
{
    control->mute(true);
    EXPECT_TRUE(control->isMuted());
    EXPECT_EQ(log->take(), (QStringList{"mute 1"})) << "reported without a player too";
    control->play(&live);
    log->take();
    // The argument true toggles rather than sets: from the unmuted state after play(), the first
    // call mutes and the second unmutes.
    control->mute(true);
    control->mute(true);
    EXPECT_EQ(log->take(), (QStringList{"mute 1", "mute 0"}));
    EXPECT_EQ(lastCall(), "unmute");
    // The values just outside 0 to 100 are ignored, so the volume stays at the 40 it had from the
    // player.
    for (int rejected : {101, -1}) {
        control->setVolume(rejected);
        EXPECT_EQ(control->getVolume(), 40) << rejected;
    }
    control->setVolume(75);
    EXPECT_EQ(control->getVolume(), 75);
    EXPECT_EQ(lastCall(), "unmute") << "the volume keeps the mute state";
}

TEST_F(BroadcastControl, LiveServicesNeitherPauseNorSeekNorPoll)
{
    playStarted(&live);
    log->take();
    // Drops the "start" call, so that the list stays empty only if none of the requests below
    // reaches the player.
    plugin.log.calls.clear();
    control->pause();
    control->resume();
    control->seek(50000, AbstractPlayerControl::SEEK_ABSOLUTE);
    control->slot_playbackStatusUpdate();
    EXPECT_TRUE(plugin.log.calls.empty());
    // The poll only reads; only a recording or the time-shift buffer starts it.
    EXPECT_TRUE(log->take().filter(QStringLiteral("paused")).isEmpty());
}

TEST_F(BroadcastControl, TimeShiftLengthScale)
{
    // The reported length is the first step of 120, 600, 3600 and 7200 that holds the buffer's
    // end: 120 stays 120, while 121 gives 600. Past the last step the end itself is the length, so
    // 9000 gives 9000.
    const struct {
        unsigned int end;
        unsigned int length;
    } cases[] = {{0, 120},     {120, 120},   {121, 600},   {599, 600},   {600, 600},   {601, 3600},
                 {3599, 3600}, {3600, 3600}, {3601, 7200}, {7199, 7200}, {7200, 7200}, {9000, 9000}};
    playStarted(&timeShift);
    EXPECT_TRUE(plugin.log.startedTimeShift);
    // "mute 0" and "paused 1" come from play(), since a time shift begins paused; "started 1"
    // follows with the player's report.
    EXPECT_EQ(log->take(), (QStringList{"mute 0", "paused 1", "started 1"}));
    for (const auto& c : cases) {
        plugin.script.bufferEnd = static_cast<int>(c.end);
        // Position and buffer begin differ from each other and from zero, so exchanged arguments
        // would show in the status line.
        plugin.script.position = 7;
        plugin.script.bufferBegin = 2;
        control->slot_playbackStatusUpdate();
        EXPECT_EQ(log->take(), (QStringList{QStringLiteral("status 7 %1 2 %2").arg(c.length).arg(c.end)})) << c.end;
    }
}

TEST_F(BroadcastControl, SeekingARecordingUsesThePolledLengthAndTheBufferEnd)
{
    playStarted(&recorded);
    plugin.script.duration = 600;
    plugin.script.bufferEnd = 600;
    plugin.script.position = 50;
    // Polled by hand, so the control knows the length of 600 and the position of 50 before the
    // first seek.
    control->slot_playbackStatusUpdate();
    EXPECT_EQ(log->take().last(), QStringLiteral("status 50 600 0 600"));
    // Absolute and dragging values are parts of 100000 of the length: 50000 of 600 is 300, and
    // 33333 gives 199.998, cut to 199. Relative values are added to the position: 50 + 30 is 80.
    // Results below 0 become 0, and a drag to 720 stops at 600 without ending the recording.
    const struct {
        int value;
        AbstractPlayerControl::SeekType type;
        int bufferEnd;
        const char* call;
    } cases[] = {
        {50000, AbstractPlayerControl::SEEK_ABSOLUTE, 600, "seek 300"},
        {-5, AbstractPlayerControl::SEEK_ABSOLUTE, 600, "seek 0"},
        {120000, AbstractPlayerControl::SEEK_DRAGGING, 600, "drag 600"},
        {-120, AbstractPlayerControl::SEEK_RELATIVE, 600, "seek 0"},
        {30, AbstractPlayerControl::SEEK_RELATIVE, 600, "seek 80"},
        {33333, AbstractPlayerControl::SEEK_DRAGGING, 600, "drag 199"},
    };
    for (const auto& c : cases) {
        plugin.script.bufferEnd = c.bufferEnd;
        control->seek(c.value, c.type);
        EXPECT_EQ(lastCall(), c.call) << c.value;
    }
    plugin.log.calls.clear();
    // A seek type outside the enumeration is ignored and nothing reaches the player.
    control->seek(10, static_cast<AbstractPlayerControl::SeekType>(7));
    EXPECT_TRUE(plugin.log.calls.empty());

    // A seek to the end, or past it, is the recording's end: reported as the
    // player reports its file's end, with no seek asked of the player.
    for (const auto& [value, type, bufferEnd] : {std::tuple{50000, AbstractPlayerControl::SEEK_ABSOLUTE, 200},
                                                 std::tuple{600, AbstractPlayerControl::SEEK_RELATIVE, 600}}) {
        // The first row asks for 300 with a buffer that ends at 200; the second asks for 50 + 600
        // = 650 with an end at 600. Both lie past the end.
        plugin.script.bufferEnd = bufferEnd;
        log->take();
        control->seek(value, type);
        QCoreApplication::processEvents();
        EXPECT_TRUE(plugin.log.calls.empty()) << value;
        EXPECT_EQ(log->take(), QStringList{"ended"}) << value;
        EXPECT_TRUE(control->isStarted());
    }
    plugin.script.bufferEnd = 600;

    control->pause();
    control->resume();
    EXPECT_EQ(plugin.log.calls, (std::vector<std::string>{"pause", "unpause"}));
    EXPECT_EQ(log->take(), (QStringList{"paused 1", "paused 0"}));
}

// The time shift's buffer is a recording whose end is live television:
// forward (a relative step past the end) goes to the buffer's end, paused or
// not, and is no recording's end.
TEST_F(BroadcastControl, ForwardInTheTimeShiftGoesToTheBufferEnd)
{
    // Unlike the fixture's timeShift, which wraps a service, this object wraps a recording and
    // carries the time-shift flag as well, so it meets the conditions of both kinds.
    MediaObject buffer;
    buffer.init(&recording, 0);
    buffer.setTimeShift(true);
    ASSERT_TRUE(buffer.isRecording());
    playStarted(&buffer);
    // A step of 120 from position 0 lies far past the buffer's end at 12, so the seek is cut to
    // 12.
    plugin.script.position = 0;
    plugin.script.bufferEnd = 12;
    control->slot_playbackStatusUpdate();
    for (bool paused : {true, false}) {
        if (paused)
            control->pause();
        // Lines and calls are cleared after the pause, so only the seek's own effects are
        // compared. The same clearing discards what resume() caused in the previous round.
        log->take();
        plugin.log.calls.clear();
        control->seek(120, AbstractPlayerControl::SEEK_RELATIVE);
        QCoreApplication::processEvents();
        EXPECT_EQ(plugin.log.calls, (std::vector<std::string>{"seek 12"})) << paused;
        EXPECT_FALSE(log->take().contains(QStringLiteral("ended"))) << paused;
        if (paused)
            control->resume();
    }
}

// A recording's player that stops on its own played its file to the end;
// a live service's does not end that way, and a report that comes after the
// next playback began is not taken for that one's end.
TEST_F(BroadcastControl, TheEndOfARecordingIsReportedForItsOwnPlaybackOnly)
{
    playStarted(&recorded);
    log->take();
    onEngineThread([this] { plugin.log.listener->playerStopped(); });
    EXPECT_EQ(log->take(), (QStringList{"started 0", "ended"}));

    playStarted(&live);
    log->take();
    onEngineThread([this] { plugin.log.listener->playerStopped(); });
    EXPECT_EQ(log->take(), (QStringList{"started 0"}));

    playStarted(&recorded);
    log->take();
    // No events are processed between this report and the next play(), so its "ended" is still
    // pending when the new playback begins. Playing the same object again means that comparing
    // objects could not tell the two playbacks apart.
    onEngineThread([this] { plugin.log.listener->playerStopped(); });
    control->play(&recorded);
    EXPECT_FALSE(log->take().contains(QStringLiteral("ended")));
}

// The time shift starts paused (the user paused live television) and its
// resume says so, so that the play/pause button shows the state.
TEST_F(BroadcastControl, ResumingTheTimeShiftBufferNearItsStartSeeksToIt)
{
    // The boundary is position 3: there resume() first seeks to 0 and then unpauses, while at 4 it
    // only unpauses. Either way it reports "paused 0".
    playStarted(&timeShift);
    for (int position : {3, 4}) {
        plugin.script.position = position;
        plugin.script.bufferEnd = 100;
        // The poll gives the control the new position before resume() decides on it.
        control->slot_playbackStatusUpdate();
        log->take();
        plugin.log.calls.clear();
        control->resume();
        if (position <= 3)
            EXPECT_EQ(plugin.log.calls, (std::vector<std::string>{"seek 0", "unpause"}));
        else
            EXPECT_EQ(plugin.log.calls, (std::vector<std::string>{"unpause"}));
        EXPECT_EQ(log->take(), QStringList{"paused 0"});
    }
}

// The counterpart for streaming clips. It takes no widget in advance; a test that needs one asks
// the control for it before playing.
class StreamingControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent");
        clipObject.init(&clip, 0);
        control = std::make_unique<StreamingPlayerControl>();
        log = std::make_unique<StatusLog>(control->getPlayerNotifier());
    }
    void TearDown() override
    {
        log.reset();
        control.reset();
        processEvents();
    }
    std::string lastCall() const { return plugin.log.calls.empty() ? "" : plugin.log.calls.back(); }

    PlayerMakingPlugin<FakeStreamingPlugin> plugin;
    FakeClip clip{&plugin, "Receita de pão"};
    MediaObject clipObject;
    std::unique_ptr<StreamingPlayerControl> control;
    std::unique_ptr<StatusLog> log;
};

TEST_F(StreamingControl, AClipPlaysEmbedsThePlayersWindowAndPollsUntilStopped)
{
    // The test owns this window and the scripted player only lends it out. While embedded it is a
    // child of the playback widget, so it may be deleted separately only after stop() has taken it
    // out again.
    QWidget* window = new ClipWindow();
    plugin.script.window = window;
    plugin.script.volume = 64;
    plugin.script.duration = 600;
    plugin.script.position = 12;
    plugin.script.bufferEnd = 80;
    EXPECT_EQ(control->getPlayerType(), 2);
    PlaybackWidget* widget = control->getWidget();
    control->play(&clipObject);
    EXPECT_EQ(plugin.log.window, reinterpret_cast<void*>(widget->winId()));
    EXPECT_EQ(control->getVolume(), 64);
    EXPECT_EQ(log->take(), (QStringList{"mute 0"}));

    onEngineThread([this] { plugin.log.listener->playerStarted(); });
    EXPECT_TRUE(control->isStarted());
    processEvents();
    EXPECT_EQ(window->parentWidget(), widget) << "laid into the playback widget on the GUI thread";
    EXPECT_EQ(control->getFlashWidget(), window);
    EXPECT_EQ(log->take(), (QStringList{"started 1"}));

    // Clicks on the player's window come out of the playback widget.
    QSignalSpy presses(widget, &PlaybackWidget::signal_mousePressEvent);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // ClipWindow accepts the press, so the signal counted here comes from an event filter on the
    // window and not from Qt's propagation to the parent.
    QCoreApplication::sendEvent(window, &press);
    EXPECT_EQ(presses.count(), 1);

    // Calling by name goes through the meta-object, which does not depend on C++ access, and the
    // direct connection runs the slot before the next line.
    QMetaObject::invokeMethod(control.get(), "slot_playbackStatusUpdate", Qt::DirectConnection);
    EXPECT_EQ(log->take(), (QStringList{"status 12 600 0 80"}));

    // Here stop() only asks the player: the window is released at once, but the started flag and
    // "started 0" wait for the player's own report. The broadcast control reports its idle state
    // from stop() itself.
    control->stop();
    EXPECT_EQ(lastCall(), "stop");
    EXPECT_EQ(window->parentWidget(), nullptr) << "handed back to its player";
    EXPECT_TRUE(control->isStarted()) << "until the player reports its stop";
    EXPECT_TRUE(log->take().isEmpty());
    onEngineThread([this] { plugin.log.listener->playerStopped(); });
    EXPECT_FALSE(control->isStarted());
    EXPECT_EQ(log->take(), (QStringList{"started 0"}));
    QMouseEvent again(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &again);
    EXPECT_EQ(presses.count(), 1) << "the filter went with the player";
    // The window no longer has a parent, so deleting it and then the widget frees each one once.
    delete window;
    delete widget;
}

TEST_F(StreamingControl, SeekClampsToTheDuration)
{
    control->play(&clipObject);
    plugin.script.duration = 600;
    // The scale is the same as for broadcasts: 50000 of 600 is 300, and 120000 would be 720 and is
    // cut to 600. Relative seeks are cut too, 590 + 30 to 600, and a seek to the end remains a
    // seek here.
    const struct {
        int value;
        AbstractPlayerControl::SeekType type;
        int position;
        const char* call;
    } cases[] = {
        {50000, AbstractPlayerControl::SEEK_ABSOLUTE, 0, "seek 300"},
        {-5, AbstractPlayerControl::SEEK_DRAGGING, 0, "drag 0"},
        {120000, AbstractPlayerControl::SEEK_ABSOLUTE, 0, "seek 600"},
        {30, AbstractPlayerControl::SEEK_RELATIVE, 590, "seek 600"},
        {-30, AbstractPlayerControl::SEEK_RELATIVE, 100, "seek 70"},
    };
    for (const auto& c : cases) {
        // No poll runs between the rows, so a relative seek must take the position from the player
        // at the moment of the call.
        plugin.script.position = c.position;
        control->seek(c.value, c.type);
        EXPECT_EQ(lastCall(), c.call) << c.value;
    }
    control->pause();
    EXPECT_EQ(lastCall(), "pause");
    control->resume();
    // A streaming player is resumed with "play", where a broadcast player gets "unpause", and
    // neither pause nor resume is reported by the notifier.
    EXPECT_EQ(lastCall(), "play");
    EXPECT_TRUE(log->take().filter(QStringLiteral("paused")).isEmpty());
}

TEST_F(StreamingControl, VolumeMuteAndFailures)
{
    EXPECT_EQ(control->getVolume(), 0);
    // Stopping without a player is harmless and adds no line to the log.
    control->stop();
    control->mute(true);
    control->mute(true);
    EXPECT_EQ(log->take(), (QStringList{"mute 1", "mute 0"}));

    plugin.script.startResult = false;
    control->play(&clipObject);
    EXPECT_EQ(plugin.log.calls, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(plugin.log.deleted, 1);
    EXPECT_TRUE(log->take().isEmpty()) << "a failed start reports nothing";

    plugin.script.startResult = true;
    control->play(&clipObject);
    for (int rejected : {101, -1})
        control->setVolume(rejected);
    // Still "start": neither rejected volume reached the player. The 0 that follows is the lowest
    // valid value and is passed on.
    EXPECT_EQ(lastCall(), "start");
    control->setVolume(0);
    EXPECT_EQ(lastCall(), "volume 0");
    control->play(nullptr);
    EXPECT_EQ(plugin.log.deleted, 2);
}

// Mouse, wheel and touch events pass on only while events are on; resizes always.
TEST(PlaybackWidgetEvents, EventsFlag)
{
    for (bool on : {true, false}) {
        // A new widget for each round, so the event flag and the signal counts start afresh.
        PlaybackWidget widget;
        widget.enableEvents(on);
        QSignalSpy presses(&widget, &PlaybackWidget::signal_mousePressEvent);
        QSignalSpy releases(&widget, &PlaybackWidget::signal_mouseReleaseEvent);
        QSignalSpy wheels(&widget, &PlaybackWidget::signal_wheelEvent);
        QSignalSpy resizes(&widget, &PlaybackWidget::signal_resizeEvent);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // The handler is called directly to see its return value: true when the event was taken,
        // false when events are off.
        EXPECT_EQ(widget.event(&press), on);
        EXPECT_EQ(widget.event(&release), on);
        EXPECT_EQ(widget.event(&wheel), on);
        widget.resize(200, 100);
        // Qt holds back the resize event of a hidden widget until it is shown. Showing may bring
        // more than one, hence the check for at least one.
        widget.show();
        processEvents();
        EXPECT_EQ(presses.count(), on ? 1 : 0);
        EXPECT_EQ(releases.count(), on ? 1 : 0);
        EXPECT_EQ(wheels.count(), on ? 1 : 0);
        // The first wheel signal can be read only in the round that emitted one; its second
        // argument is the widget that received the event.
        if (on) {
            EXPECT_EQ(wheels.at(0).at(1).value<QObject*>(), &widget);
        }
        EXPECT_GE(resizes.count(), 1);
    }
}

} // namespace
