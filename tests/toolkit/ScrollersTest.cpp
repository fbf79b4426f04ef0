/*
 * Drives two kinetic scrollers with synthetic mouse and wheel events sent to the viewport of a
 * scroll area. What a scroller did is read from the scroll bar values, and what it let through
 * from the counters of a probe filter behind it. Nothing waits for real time: timer ticks are
 * invoked by hand, page animations are set to their end, and the wheel test supplies its own
 * clock. This makes tick counts and end positions exact. The base fixture has to be set up before
 * a scroller is attached, since the order of the event filters decides who sees an event first.
 */
#include "AdvancedKineticScroller.h"
#include "KineticScroller.h"
#include "UiTestSupport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Counts the events that get past the filters installed after it.
class EventProbe : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            ++presses;
            break;
        case QEvent::MouseMove:
            ++moves;
            break;
        case QEvent::MouseButtonRelease:
            ++releases;
            break;
        case QEvent::Wheel:
            ++wheels;
            break;
        default:
            break;
        }
        // False hands the event on to the viewport, so counting does not alter delivery.
        return false;
    }
    int presses = 0;
    int moves = 0;
    int releases = 0;
    int wheels = 0;
};

// A scroll area whose ranges the test sets; the scroller under test filters
// its viewport, with a probe behind it that sees what the scroller lets pass.
class ScrollerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.resize(400, 300);
        // The area has no content of its own, and without a range its bars would stay clamped at
        // 0.
        area.horizontalScrollBar()->setRange(0, 10000);
        area.verticalScrollBar()->setRange(0, 10000);
        // Qt calls the filter installed last first. The probe goes in before the derived fixtures
        // attach their scroller, so an event swallowed by the scroller is not counted.
        area.viewport()->installEventFilter(&probe);
    }

    // Builds the event as Qt would: a release reports no buttons held, and a move names no button
    // as its cause but reports the held one. Delivery is synchronous, so the effect can be checked
    // right after the call.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(area.viewport(), &event);
    }
    void press(QPointF at, Qt::MouseButton button = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, at, button); }
    void move(QPointF at) { mouse(QEvent::MouseMove, at); }
    void release(QPointF at) { mouse(QEvent::MouseButtonRelease, at); }
    void wheel(int delta)
    {
        // Only the angle delta is filled in; the pixel delta stays empty. A negative delta scrolls
        // down, towards higher values.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.viewport(), &event);
    }
    int h() const { return area.horizontalScrollBar()->value(); }
    int v() const { return area.verticalScrollBar()->value(); }

    QAbstractScrollArea area;
    EventProbe probe;
};

class KineticScrollerTest : public ScrollerFixture {
protected:
    void SetUp() override
    {
        ScrollerFixture::SetUp();
        scroller = new KineticScroller(&area);
        scroller->setScrollable(&area);
    }
    // The slot is looked up by name at run time and called directly, as both sides live in one
    // thread. After a rename this still compiles, but the call fails with just a warning.
    void tick() { QMetaObject::invokeMethod(scroller, "slot_timeout"); }

    KineticScroller* scroller = nullptr;
};

TEST_F(KineticScrollerTest, ClickPassesAndADragScrollsAndIsSwallowed)
{
    press(QPointF(100, 100));
    EXPECT_TRUE(scroller->isActive());
    EXPECT_EQ(scroller->getTimer()->interval(), 30);
    // Press and release at the same point are a click, so the release must reach the probe.
    release(QPointF(100, 100));
    EXPECT_EQ(probe.releases, 1);
    EXPECT_EQ(h(), 0);
    EXPECT_EQ(v(), 0);

    // A 1 px move scrolls 1 px, and its release is not a click.
    press(QPointF(100, 100));
    move(QPointF(99, 100));
    EXPECT_EQ(h(), 1);
    release(QPointF(99, 100));
    // Still the one release of the click above.
    EXPECT_EQ(probe.releases, 1);

    // A drag to the right passes its moves on; one to the left past 10 px swallows them.
    press(QPointF(100, 100));
    move(QPointF(120, 100));
    move(QPointF(140, 100));
    // One move from the 1 px drag before plus the two to the right.
    EXPECT_EQ(probe.moves, 3);
    press(QPointF(100, 100));
    move(QPointF(95, 100));
    move(QPointF(85, 100));
    move(QPointF(80, 100));
    // Of the last three moves just the one to 95 is added, 5 px from the press; 85 and 80 are 15
    // and 20 px away.
    EXPECT_EQ(probe.moves, 4);
    release(QPointF(80, 100));
    EXPECT_FALSE(scroller->isDragging());
}

TEST_F(KineticScrollerTest, VelocityIsSampledPerTickAndCapped)
{
    area.horizontalScrollBar()->setRange(0, 100000);
    press(QPointF(0, 100));
    struct Step {
        double pointerX;
        double velocity;
    };
    // Each tick adds a fifth of 0.9 of the drag since the last one; at most 100;
    // a tick after less than 5 px stops it.
    const Step steps[] = {{-100, 0}, {-200, 18}, {-400, 54}, {-700, 100}, {-1000, 100}, {-1003, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pointerX);
        move(QPointF(s.pointerX, 100));
        tick();
        EXPECT_NEAR(scroller->getVelocity().x(), s.velocity, 1e-9);
    }
    // While dragging, the position follows the pointer exactly, whatever the velocity is.
    EXPECT_EQ(h(), 1003);
}

TEST_F(KineticScrollerTest, GlideSlowsDownAndStopsAtTheEnd)
{
    struct Case {
        int maximum;
        int ticks;
        int end;
    };
    // The first range is long enough for the glide to run down by itself; in the second the end of
    // the range stops it earlier.
    for (const Case& c : {Case{10000, 77, 893}, Case{500, 15, 500}}) {
        SCOPED_TRACE(c.maximum);
        area.horizontalScrollBar()->setRange(0, c.maximum);
        // Without this the second case would start where the first one ended.
        area.horizontalScrollBar()->setValue(0);
        // Velocity and timer are set directly, in place of the drag that would otherwise produce
        // them.
        scroller->setVelocity(QPointF(50, 0));
        scroller->getTimer()->start();
        int ticks = 0;
        // The limit of 1000 keeps the test from hanging if the velocity does not fall.
        while (std::abs(scroller->getVelocity().x()) >= 1 && ticks < 1000) {
            tick();
            ++ticks;
        }
        // The loop ends as soon as the velocity is below 1; this further, uncounted tick lets the
        // scroller come to rest.
        tick();
        EXPECT_FALSE(scroller->isActive());
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(h(), c.end);
    }
}

TEST_F(KineticScrollerTest, PassThroughModeLetsMovesAndFlatReleasesThrough)
{
    scroller->passThroughMode = true;
    press(QPointF(100, 100));
    move(QPointF(80, 100));
    move(QPointF(60, 100));
    // The moves are 20 and 40 px to the left, which would be swallowed in the normal mode.
    EXPECT_EQ(probe.moves, 2);
    tick();
    release(QPointF(60, 100));
    EXPECT_EQ(probe.releases, 1);

    // A tick that saw the pointer go up more than 3 px: the release is swallowed.
    press(QPointF(100, 100));
    move(QPointF(100, 90));
    // The vertical travel is noticed on a tick, so one has to come between the move and the
    // release.
    tick();
    release(QPointF(100, 90));
    EXPECT_EQ(probe.releases, 1);
}

TEST_F(KineticScrollerTest, WheelScrollsWithinTheRange)
{
    area.verticalScrollBar()->setValue(50);
    wheel(-120);
    EXPECT_EQ(v(), 170);
    EXPECT_EQ(probe.wheels, 0);
    // 170 - 240 is below the range and is held at 0. The bar did move, so this event is still
    // consumed.
    wheel(240);
    EXPECT_EQ(v(), 0);
    wheel(120); // already at the top: the event passes
    EXPECT_EQ(probe.wheels, 1);
}

TEST_F(KineticScrollerTest, RightButtonAndQuitStopEverything)
{
    press(QPointF(100, 100));
    move(QPointF(50, 100));
    press(QPointF(50, 100), Qt::RightButton);
    EXPECT_FALSE(scroller->isActive());
    EXPECT_TRUE(scroller->getVelocity().isNull());

    scroller->quit();
    // The drag before has already scrolled the area, so the test compares with the present value
    // and not with 0.
    const int before = h();
    press(QPointF(100, 100));
    move(QPointF(50, 100));
    EXPECT_EQ(h(), before);
    EXPECT_FALSE(scroller->isActive());
}

class AdvancedScrollerTest : public ScrollerFixture {
protected:
    void SetUp() override
    {
        ScrollerFixture::SetUp();
        area.horizontalScrollBar()->setRange(0, 1000);
        scroller = new AdvancedKineticScroller(&area);
        scroller->setScrollable(&area);
        scroller->setHorizonalPageWidth(400);
    }
    // The clock is static and a test may install one that refers to its own local variable, so it
    // must not outlast the test.
    void TearDown() override { AdvancedKineticScroller::setClock(nullptr); }

    // Steps the running page animations to their end.
    void finishAnimations()
    {
        // An axis may have no animation yet, hence the null check. Setting the current time to the
        // duration applies the end value and finishes the animation at once, without an event
        // loop.
        for (QPropertyAnimation* animation : {scroller->getHorizontalAnimation(), scroller->getVerticalAnimation()}) {
            if (animation && animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->duration());
        }
    }
    void tick() { QMetaObject::invokeMethod(scroller, "slot_timeout"); }

    AdvancedKineticScroller* scroller = nullptr;
};

TEST_F(AdvancedScrollerTest, PageArithmetic)
{
    EXPECT_EQ(scroller->getHPageCount(), 3);
    // Page 3 would start at 1200 but is held at the end of the range, 1000. Indexes outside the
    // pages are held at the first or last position.
    const std::pair<int, int> positions[] = {{-1, 0}, {0, 0}, {1, 400}, {2, 800}, {3, 1000}, {7, 1000}};
    for (const auto& p : positions)
        EXPECT_EQ(scroller->getHPagePos(p.first), p.second) << p.first;

    // A position between two page starts counts as the later page: 400 is page 1, but 401 is
    // already page 2.
    const std::pair<int, int> pages[] = {{0, 0}, {400, 1}, {401, 2}, {999, 3}, {1000, 3}};
    for (const auto& p : pages) {
        area.horizontalScrollBar()->setValue(p.first);
        scroller->updateCurrentPage();
        EXPECT_EQ(scroller->getCurrentHPage(), p.second) << p.first;
    }

    scroller->setHorizonalItemWidth(150);
    // 400 / 150 is about 2.7 and counts as three items to a page, so items 0 to 2 are on page 0
    // and items 3 to 5 on page 1.
    const std::pair<int, int> items[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}};
    for (const auto& i : items)
        EXPECT_EQ(scroller->getHPageOfIndex(i.first), i.second) << i.first;

    scroller->setVerticalItemHeight(70);
    scroller->setVerticalPageHeight(500);
    // The height is cut to whole items: seven of 70 fit into 500, which makes 490.
    EXPECT_EQ(scroller->getVerticalPageHeight(), 490);
}

TEST_F(AdvancedScrollerTest, WithoutPageSizesEverythingIsOnePage)
{
    // This scroller has neither an area nor page sizes, so the calls below must cope without any
    // scroll bar.
    AdvancedKineticScroller bare(nullptr);
    EXPECT_EQ(bare.getHPageCount(), 1);
    EXPECT_EQ(bare.getVPageCount(), 1);
    EXPECT_EQ(bare.getHPagePos(1), 0);
    EXPECT_EQ(bare.getHPageOfIndex(5), 0);
    bare.scrollToNextHPage();
    bare.updateCurrentPage();
    EXPECT_FALSE(bare.isScrolling());

    // A width of 0 switches paging off, so even position 700 is on page 0.
    scroller->setHorizonalPageWidth(0);
    area.horizontalScrollBar()->setValue(700);
    scroller->updateCurrentPage();
    EXPECT_EQ(scroller->getCurrentHPage(), 0);
    EXPECT_EQ(scroller->getVPageOfIndex(3), 0);
}

TEST_F(AdvancedScrollerTest, PageMovesAreAnimated)
{
    QSignalSpy finished(scroller, &AdvancedKineticScroller::signal_autoScrollFinished);
    area.horizontalScrollBar()->setValue(800);
    scroller->updateCurrentPage();
    ASSERT_EQ(scroller->getCurrentHPage(), 2);
    scroller->scrollToNextHPage();
    // The animation is used through its pointer below, so the test must stop here if none was
    // started.
    ASSERT_TRUE(scroller->isScrolling());
    QPropertyAnimation* animation = scroller->getHorizontalAnimation();
    EXPECT_EQ(animation->duration(), 1000);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::InOutCubic);
    // InOutCubic is symmetric, so half the time is half the way: 900 between 800 and 1000.
    animation->setCurrentTime(500);
    EXPECT_EQ(h(), 900);
    finishAnimations();
    EXPECT_EQ(h(), 1000);
    EXPECT_FALSE(scroller->isScrolling());
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(scroller->getCurrentHPage(), 3);

    // No move: nothing starts and nothing is reported.
    scroller->scrollTo(-1, -1);
    scroller->scrollTo(1000, -1);
    EXPECT_FALSE(scroller->isScrolling());
    EXPECT_EQ(finished.size(), 1);

    scroller->scrollToPrevHPage();
    finishAnimations();
    EXPECT_EQ(h(), 800);
    scroller->moveToHPageByItemIndex(0);
    // This jump is immediate: the value is there without finishing an animation, and no further
    // finish is reported. The second one came from the move to the previous page.
    EXPECT_EQ(h(), 0);
    EXPECT_EQ(scroller->getCurrentHPage(), 0);
    EXPECT_EQ(finished.size(), 2);
}

TEST_F(AdvancedScrollerTest, ShortDragsSnapBackAndLongOnesFlipThePage)
{
    scroller->setHorizonalItemWidth(200);
    EXPECT_EQ(scroller->getHorizontalTriggerWidth(), 150);
    struct Case {
        int drag; // pointer travel, negative to the left
        int end;
    };
    // Each case starts where the one before ended. 149 px is one short of the trigger and snaps
    // back to 0, and 150 flips to 400. A drag of 10 snaps back to 400, and 160 to the right flips
    // back to 0.
    for (const Case& c : {Case{-149, 0}, Case{-150, 400}, Case{-10, 400}, Case{160, 0}}) {
        SCOPED_TRACE(c.drag);
        const int start = h();
        press(QPointF(300, 100));
        move(QPointF(300 + c.drag, 100));
        // Until the release the bar follows the pointer; dragging left by 149 raises the value by
        // 149.
        EXPECT_EQ(h(), start - c.drag);
        EXPECT_TRUE(scroller->isAboutToScroll());
        release(QPointF(300 + c.drag, 100));
        finishAnimations();
        EXPECT_EQ(h(), c.end);
        EXPECT_FALSE(scroller->isMoved());
    }

    // Without a trigger width every drag snaps back.
    scroller->setHorizonalAutoScrollTriggerWidth(-5);
    EXPECT_EQ(scroller->getHorizontalTriggerWidth(), 0);
    press(QPointF(300, 100));
    move(QPointF(0, 100));
    release(QPointF(0, 100));
    finishAnimations();
    EXPECT_EQ(h(), 0);
}

TEST_F(AdvancedScrollerTest, InputPassesWhileAPageMoves)
{
    scroller->scrollTo(400, -1);
    ASSERT_TRUE(scroller->isScrolling());
    press(QPointF(300, 100));
    move(QPointF(100, 100));
    release(QPointF(100, 100));
    EXPECT_EQ(probe.presses, 1);
    EXPECT_EQ(probe.moves, 1);
    EXPECT_EQ(probe.releases, 1);
    finishAnimations();
    // The 200 px drag did not disturb the running animation, which still ends at its target.
    EXPECT_EQ(h(), 400);
}

TEST_F(AdvancedScrollerTest, WheelEventsCloserThan75MsAreDropped)
{
    qint64 now = 1000;
    // The clock reads the variable by reference, so raising it below moves the scroller's time on.
    AdvancedKineticScroller::setClock([&now] { return now; });
    QSignalSpy moved(scroller, &AdvancedKineticScroller::signal_pageMoved);
    wheel(-120);
    now += 50;
    wheel(-120);
    now += 24; // 74 ms after the accepted one
    wheel(-120);
    now += 1;
    wheel(-120);
    EXPECT_EQ(probe.wheels, 2);
    // The wait runs from the last accepted event and a dropped one does not restart it. Events at
    // 1050 and 1074 are too close to 1000, but 1075 is accepted although it comes 1 ms after a
    // dropped one.
    EXPECT_EQ(moved.size(), 2);
}

TEST_F(AdvancedScrollerTest, VerticalDragGlidesOn)
{
    scroller->setXScroll(false);
    press(QPointF(100, 250));
    // Five moves of 50 px scroll 250 px in all, and the tick after each one gives the scroller a
    // velocity sample.
    for (int y = 200; y >= 0; y -= 50) {
        move(QPointF(100, y));
        tick();
    }
    EXPECT_EQ(v(), 250);
    EXPECT_GT(scroller->getVerticalVelocity(), 0);
    release(QPointF(100, 0));
    EXPECT_EQ(probe.releases, 0);
    int ticks = 0;
    // The event loop is not running, so the timer does not fire by itself; its active state only
    // tells whether the glide is still going on.
    while (scroller->getTimer()->isActive() && ticks < 1000) {
        tick();
        ++ticks;
    }
    EXPECT_FALSE(scroller->getTimer()->isActive());
    EXPECT_GT(v(), 250);
    EXPECT_EQ(h(), 0);
}

TEST_F(AdvancedScrollerTest, BadEasingCurveTypeIsLoggedAndIgnored)
{
    QtLogCapture log;
    scroller->setEasingCurveType(QEasingCurve::OutBounce);
    // The value is no easing curve type, so it is logged and the curve set just before stays in
    // force.
    scroller->setEasingCurveType(999);
    EXPECT_EQ(scroller->getEasingCurve().type(), QEasingCurve::OutBounce);
    EXPECT_EQ(log.count("invalid easing curve type 999"), 1);
}

} // namespace
