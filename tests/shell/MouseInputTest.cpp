/*
 * Drives the hiding of the mouse cursor, the reports from the screen edges and the swipes made
 * from wheel events, all with built events and timer slots called by hand, so nothing waits for
 * real time. MouseHider sees events through a filter on a watched widget and polls the cursor
 * position; MouseWheelFilter is handed its events directly and reads the time from the test.
 * Results are read back from signals, timers and the application's override cursor. Screen size,
 * theme and override cursor are shared by the whole process, so the hider's fixture puts them back
 * after each test.
 */
#include "MouseHider.h"
#include "MouseWheelFilter.h"
#include "ScreenGeometryUtils.h"
#include "SwipeGesture.h"
#include "UiTestSupport.h"

#include "TempDir.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// There is no override cursor until one is set, so its absence counts as the ordinary arrow.
Qt::CursorShape cursorShape()
{
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
}

// The hider's timers are its clock: the tests fire their slots as ticks
// instead of waiting.
class MouseHiderTest : public ::testing::Test {
protected:
    // The theme has to be in place before the hider is built, as its idle time comes from there: 2
    // seconds become the 2000 ms checked below. The screen height of 800 fixes where the bottom
    // band starts.
    void SetUp() override
    {
        savedScreen = ScreenGeometryUtils::getScreenSize();
        ScreenGeometryUtils::setScreenSize(QSize(1280, 800));
        const QString theme = QString::fromStdString(dir.path()) + QLatin1Char('/');
        uitest::writeFile(theme + "general.properties", "int:mouse_cursor_hide_time:2\n");
        uitest::useThemeDir(theme);
        hider = std::make_unique<MouseHider>();
        hider->setListenedObject(&widget);
    }

    // The hider goes first, so nothing it does while being destroyed can outlast the clean-up.
    // Override cursors form a stack and each restore takes off one level, hence the loop.
    void TearDown() override
    {
        hider.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        ScreenGeometryUtils::setScreenSize(savedScreen);
        uitest::restoreDefaultTheme();
    }

    // sendEvent passes through the widget's event filters before it returns, so the result can be
    // checked at once. The default x of 100 keeps a move away from (0, 0), a position that the
    // hider ignores.
    void move(int y, Qt::MouseButtons buttons = Qt::NoButton, int x = 100)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }

    TempDir dir;
    QSize savedScreen;
    QWidget widget;
    std::unique_ptr<MouseHider> hider;
};

TEST_F(MouseHiderTest, HidesAfterTheIdleTimeOnlyOnceStarted)
{
    QSignalSpy idle(hider.get(), &MouseHider::signal_mouseIdleTimeout);
    EXPECT_EQ(hider->getHideTime(), 2000);
    EXPECT_TRUE(widget.hasMouseTracking());

    // Not started: the count-down runs out without effect.
    hider->slot_timeout();
    EXPECT_FALSE(hider->isCursorHidden());
    EXPECT_EQ(idle.count(), 0);

    hider->start();
    EXPECT_TRUE(hider->hideTimer().isActive());
    EXPECT_TRUE(hider->hideTimer().isSingleShot());
    EXPECT_EQ(hider->hideTimer().interval(), 2000);
    // Calling the slot stands for the end of the 2000 ms. After start() it hides the cursor and
    // reports the idle timeout once.
    hider->slot_timeout();
    EXPECT_TRUE(hider->isCursorHidden());
    EXPECT_EQ(cursorShape(), Qt::BlankCursor);
    EXPECT_EQ(idle.count(), 1);

    // A key press brings it back and starts the count-down again.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &key);
    EXPECT_FALSE(hider->isCursorHidden());
    EXPECT_EQ(cursorShape(), Qt::ArrowCursor);
    EXPECT_TRUE(hider->hideTimer().isActive());

    // A widget's double-click is no input.
    hider->slot_timeout();
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 500), QPointF(5, 500), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &doubleClick);
    EXPECT_TRUE(hider->isCursorHidden());

    hider->stop();
    // Stopping also brings back a hidden cursor.
    EXPECT_EQ(cursorShape(), Qt::ArrowCursor);
    EXPECT_FALSE(hider->hideTimer().isActive());
    idle.clear();
    hider->slot_timeout();
    EXPECT_EQ(idle.count(), 0);

    // Set and replaced, never stacked.
    int levels = 0;
    // The cursor was hidden and shown several times by now. Exactly one level may be left, with
    // the arrow shape, so showing the cursor replaces the override instead of removing it.
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        ++levels;
    }
    EXPECT_EQ(levels, 1);
}

TEST_F(MouseHiderTest, MovesReportTheEdgeBands)
{
    // Both bands are 10 pixels high on a screen of 800. The top one holds y below 10, so 9 reports
    // and 10 does not; the bottom one holds y above 790, so 791 reports and 790 does not.
    hider->sendMessageOnLimits(true, 10, 10);
    QSignalSpy inLimit(hider.get(), &MouseHider::signal_mouseInLimit);
    struct Case {
        int y;
        Qt::MouseButtons buttons;
        int x;
        int expected; // 1 top, 0 bottom, -1 nothing
    };
    const Case cases[] = {
        {5, Qt::NoButton, 100, 1}, {5, Qt::NoButton, 100, 1}, // every move in the band reports
        {9, Qt::NoButton, 100, 1},      {10, Qt::NoButton, 100, -1}, {791, Qt::NoButton, 100, 0},
        {790, Qt::NoButton, 100, -1},   {5, Qt::LeftButton, 100, -1}, // a drag is no hover
        {0, Qt::NoButton, 0, -1},       // (0, 0) is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        inLimit.clear();
        move(c.y, c.buttons, c.x);
        if (c.expected < 0) {
            EXPECT_EQ(inLimit.count(), 0);
        } else {
            ASSERT_EQ(inLimit.count(), 1);
            // The signal's argument is true for the top band and false for the bottom one.
            EXPECT_EQ(inLimit.at(0).at(0).toBool(), c.expected == 1);
        }
    }

    // Graphics-scene moves report by their screen position.
    inLimit.clear();
    QGraphicsSceneMouseEvent sceneMove(QEvent::GraphicsSceneMouseMove);
    sceneMove.setScreenPos(QPoint(300, 795));
    // The scene event goes straight to the filter. Its screen position of 795 lies beyond 790, so
    // it has to report the bottom.
    hider->eventFilter(&widget, &sceneMove);
    ASSERT_EQ(inLimit.count(), 1);
    EXPECT_FALSE(inLimit.at(0).at(0).toBool());

    // Once reporting is off, neither a move within the band nor a poll may send anything.
    hider->sendMessageOnLimits(false, 10, 10);
    inLimit.clear();
    move(5);
    hider->slot_limitTimeout();
    EXPECT_EQ(inLimit.count(), 0);
}

TEST_F(MouseHiderTest, PollReportsEnteringAndLeavingWithQuietTicks)
{
    QPoint cursor(200, 5);
    // The source captures the variable by reference, so assigning to it moves the cursor for the
    // next poll.
    hider->setCursorPositionSource([&cursor]() { return cursor; });
    hider->sendMessageOnLimits(true, 10, 10);
    hider->startLimits();
    EXPECT_TRUE(hider->edgeTimer().isActive());
    EXPECT_EQ(hider->edgeTimer().interval(), 150);

    QStringList reports;
    QObject::connect(hider.get(), &MouseHider::signal_mouseInLimit, [&](bool top) { reports << (top ? "top" : "bottom"); });
    QObject::connect(hider.get(), &MouseHider::signal_mouseMovedOut, [&]() { reports << "out"; });
    // Writes a dot after each poll, so the joined text shows on which tick a report came. In
    // "top.....out.top." tick 1 reports the top, ticks 2 to 5 are quiet, tick 6 reports the
    // leaving and tick 7 the top again.
    auto tick = [&](int count) {
        for (int i = 0; i < count; ++i) {
            hider->slot_limitTimeout();
            reports << ".";
        }
    };
    // A cursor resting in the top band: a report, four quiet ticks, out, in.
    tick(7);
    EXPECT_EQ(reports.join(""), "top.....out.top.");
    reports.clear();

    cursor = QPoint(200, 400);
    // Leaving the band is not reported at once: four ticks stay quiet, the fifth reports it and
    // the sixth has nothing more to say.
    tick(6);
    EXPECT_EQ(reports.join(""), "....out..");
    reports.clear();

    cursor = QPoint(200, 795);
    tick(2);
    cursor = QPoint(0, 0); // ignored
    // A cursor taken as resting or as gone would have given "out" on one of these five ticks.
    // Positions at (0, 0) do not even advance the quiet count.
    tick(5);
    EXPECT_EQ(reports.join(""), "bottom.......");
    hider->stopLimits();
    EXPECT_FALSE(hider->edgeTimer().isActive());
}

// The poll runs only while it can report: limits started, edge reporting on
// and the cursor shown.
TEST_F(MouseHiderTest, ThePollRunsOnlyWhileItCanReport)
{
    // The request is remembered although the timer stays off, so switching the reports on is
    // enough to start the poll.
    hider->startLimits();
    EXPECT_FALSE(hider->edgeTimer().isActive()) << "reporting is off";
    hider->sendMessageOnLimits(true, 10, 10);
    EXPECT_TRUE(hider->edgeTimer().isActive());
    hider->start();
    hider->slot_timeout();
    EXPECT_FALSE(hider->edgeTimer().isActive()) << "a hidden cursor does not move";
    // The move lies outside both bands. It restarts the poll only because it makes the cursor
    // visible again.
    move(400);
    EXPECT_TRUE(hider->edgeTimer().isActive()) << "the cursor is back";
    hider->sendMessageOnLimits(false, 10, 10);
    EXPECT_FALSE(hider->edgeTimer().isActive());
    hider->sendMessageOnLimits(true, 10, 10);
    hider->stopLimits();
    EXPECT_FALSE(hider->edgeTimer().isActive());
    hider->stop();
}

// A still cursor outside the bands stops the poll until the pointer stirs on
// a watched object; resting in a band, it keeps reporting the band.
TEST_F(MouseHiderTest, ThePollRestsWhileTheCursorLiesStill)
{
    QPoint cursor(200, 400);
    hider->setCursorPositionSource([&cursor]() { return cursor; });
    hider->sendMessageOnLimits(true, 10, 10);
    hider->startLimits();

    // The first poll has nothing to compare with, so the timer goes on. The second finds the same
    // position and stops it.
    hider->slot_limitTimeout();
    EXPECT_TRUE(hider->edgeTimer().isActive()) << "a first reading";
    hider->slot_limitTimeout();
    EXPECT_FALSE(hider->edgeTimer().isActive()) << "the cursor did not move";

    // Each of these events wakes the poll, and a single tick then stops it again, because the last
    // position is still known. They are bare events with nothing but a type, so the filter cannot
    // take a position from them.
    const QEvent::Type stirs[] = {QEvent::Enter, QEvent::HoverMove, QEvent::GraphicsSceneHoverMove};
    for (QEvent::Type type : stirs) {
        QEvent stir(type);
        hider->eventFilter(&widget, &stir);
        EXPECT_TRUE(hider->edgeTimer().isActive()) << type;
        hider->slot_limitTimeout();
        EXPECT_FALSE(hider->edgeTimer().isActive()) << type;
    }
    // An event that says nothing about the pointer must not wake the poll.
    QEvent paint(QEvent::Paint);
    hider->eventFilter(&widget, &paint);
    EXPECT_FALSE(hider->edgeTimer().isActive());

    // Into the top band and resting there: the poll goes on reporting the
    // band; out again, the leaving is reported and the poll rests.
    QStringList reports;
    QObject::connect(hider.get(), &MouseHider::signal_mouseInLimit, [&](bool top) { reports << (top ? "top" : "bottom"); });
    QObject::connect(hider.get(), &MouseHider::signal_mouseMovedOut, [&]() { reports << "out"; });
    QEvent hover(QEvent::GraphicsSceneHoverMove);
    // Wakes the resting poll, which would otherwise not be running when the cursor enters the
    // band.
    hider->eventFilter(&widget, &hover);
    cursor = QPoint(200, 4);
    for (int tick = 0; tick < 7; ++tick) {
        hider->slot_limitTimeout();
        reports << ".";
    }
    EXPECT_EQ(reports.join(""), "top.....out.top.");
    EXPECT_TRUE(hider->edgeTimer().isActive());

    reports.clear();
    cursor = QPoint(200, 300);
    // The limit of 20 ends the loop if the poll never rests. The cursor already lies still during
    // the four quiet ticks, but the poll may stop only after the leaving has been reported, here
    // on tick 6.
    while (hider->edgeTimer().isActive() && reports.size() < 20) {
        hider->slot_limitTimeout();
        reports << ".";
    }
    EXPECT_EQ(reports.join(""), "....out..");
    EXPECT_FALSE(hider->edgeTimer().isActive());
}

TEST_F(MouseHiderTest, InstalledOnceAndRemoved)
{
    // SetUp has already registered the widget. A second registration must not make one move report
    // twice.
    hider->setListenedObject(&widget); // a second time
    QSignalSpy inLimit(hider.get(), &MouseHider::signal_mouseInLimit);
    hider->sendMessageOnLimits(true, 10, 10);
    move(5);
    EXPECT_EQ(inLimit.count(), 1);
    hider->unsetListenedObject(&widget);
    EXPECT_FALSE(widget.hasMouseTracking());
    move(5);
    EXPECT_EQ(inLimit.count(), 1);
    // Both calls have to accept null; reaching the end of the test is the whole check.
    hider->setListenedObject(nullptr);
    hider->unsetListenedObject(nullptr);
}

// The wheel filter on a clock the test sets.
class MouseWheelFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock reads the fixture's variable at each call, so raising it, in milliseconds,
        // lets time pass for the filter.
        filter.setClock([this]() { return now; });
        spy = std::make_unique<QSignalSpy>(&filter, &MouseWheelFilter::signal_swipeTriggered);
    }

    // Puts the delta on one axis of the wheel angle and leaves the pixel delta empty. Qt counts
    // 120 as one notch of a common wheel.
    void wheel(int delta, bool horizontal = false)
    {
        const QPoint angle = horizontal ? QPoint(delta, 0) : QPoint(0, delta);
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        filter.filterMouseWheelEvent(&event, &target);
    }

    // Stands for the end of the handling timer. The slot is called by name, and at once since both
    // objects live in the same thread, so renaming it would not fail at compile time.
    void endQuietTime() { QMetaObject::invokeMethod(&filter, "slot_touchHandlingTimeout"); }

    // Needs at least one recorded signal, so tests check the count first. The gesture is read
    // through the pointer after the signal was sent, so it has to be alive still.
    SwipeGesture::direction lastDirection() const
    {
        return spy->last().at(0).value<SwipeGesture*>()->getSwipeDirection();
    }

    qint64 now = 0;
    QObject target;
    MouseWheelFilter filter;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(MouseWheelFilterTest, OneNotchIsASwipe)
{
    const std::tuple<int, bool, SwipeGesture::direction> cases[] = {
        {120, false, SwipeGesture::SWIPE_UP},
        {-120, false, SwipeGesture::SWIPE_DOWN},
        {120, true, SwipeGesture::SWIPE_LEFT},
        {-120, true, SwipeGesture::SWIPE_RIGHT},
    };
    for (const auto& [delta, horizontal, direction] : cases) {
        SCOPED_TRACE(delta);
        spy->clear();
        // Every case ends with a swipe being handled. The time step and the end of the quiet time
        // keep it from swallowing the next case's notch.
        now += 1000;
        endQuietTime();
        wheel(delta, horizontal);
        ASSERT_EQ(spy->count(), 1);
        EXPECT_EQ(lastDirection(), direction);
        EXPECT_EQ(spy->last().at(0).value<SwipeGesture*>()->state(), Qt::GestureFinished);
        EXPECT_EQ(spy->last().at(1).value<QObject*>(), &target);
        EXPECT_TRUE(filter.isHandlingSwipe());
    }
}

TEST_F(MouseWheelFilterTest, QuietTimeAfterASwipe)
{
    wheel(120);
    ASSERT_EQ(spy->count(), 1);
    now += 200;
    // Comes 200 ms after the swipe, within the quiet time of 250 ms, and is dropped. The notch
    // after the quiet time has ended counts again, in its own direction.
    wheel(120);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_TRUE(filter.handlingTimer().isActive());
    EXPECT_EQ(filter.handlingTimer().interval(), 250);
    endQuietTime();
    now += 300;
    wheel(-120);
    ASSERT_EQ(spy->count(), 2);
    EXPECT_EQ(lastDirection(), SwipeGesture::SWIPE_DOWN);
}

TEST_F(MouseWheelFilterTest, SmallDeltasSumOverASequence)
{
    now = 1000;
    // The first one only starts the sequence; after 250 ms the sum decides.
    for (int i = 0; i <= 15; ++i) {
        wheel(40);
        // The events are 20 ms apart. At i = 12 only 240 ms have passed; i = 13 comes at 260 ms,
        // when thirteen deltas of 40 after the first make 520, well over one notch. The last two
        // events must not give a second swipe.
        EXPECT_EQ(spy->count(), i < 13 ? 0 : 1) << i;
        now += 20;
    }
    EXPECT_EQ(lastDirection(), SwipeGesture::SWIPE_UP);

    // A sequence that does not pass one notch gives nothing.
    endQuietTime();
    spy->clear();
    now += 1000;
    for (int i = 0; i <= 15; ++i) {
        // The deltas alternate between -20 and 30 and nearly cancel out. At i = 13, seven times 30
        // less six times 20 leaves 90, which is less than a notch of 120.
        wheel(i % 2 ? 30 : -20);
        now += 20;
    }
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(MouseWheelFilterTest, TouchPadSequences)
{
    QPointingDevice touchPad(QStringLiteral("pad"), 4711, QInputDevice::DeviceType::TouchPad,
                             QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 2, 0);
    QPointingDevice screen(QStringLiteral("screen"), 4712, QInputDevice::DeviceType::TouchScreen,
                           QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 2, 0);
    // Wraps one horizontal and one vertical wheel event in a touch sequence of the given device.
    // The touch events carry no points, so only their type and device can tell the filter
    // anything.
    auto sequence = [&](const QPointingDevice* device, int horizontal, int vertical) {
        QTouchEvent begin(QEvent::TouchBegin, device);
        filter.registerTouchEvent(&begin, &target);
        wheel(horizontal, true);
        wheel(vertical, false);
        QTouchEvent end(QEvent::TouchEnd, device);
        filter.registerTouchEvent(&end, &target);
    };
    sequence(&touchPad, 30, 50);
    EXPECT_EQ(spy->count(), 0);
    // On a touch pad far less than a notch is enough: 50 gave nothing above, while 51 on the
    // larger axis gives a swipe. As with a notch, a negative horizontal delta means right.
    sequence(&touchPad, -51, 20);
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(lastDirection(), SwipeGesture::SWIPE_RIGHT);
    // Touch screens are not followed: their wheel events count on their own.
    endQuietTime();
    spy->clear();
    now += 1000;
    // On a touch pad 90 would be enough. Here each event is judged as plain wheel input, where 90
    // is less than a notch, so no swipe may come.
    sequence(&screen, 90, 90);
    EXPECT_EQ(spy->count(), 0);
}

} // namespace
