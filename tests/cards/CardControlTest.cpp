/*
 * Drives a card controller through showing, timed and action-driven hiding, placement and
 * teardown, with animations switched on. TestControl supplies the two faces, ControlStage puts its
 * container into a scene, and expectTimeouts runs a table of requests through a fresh stage per
 * row. Two states are checked side by side: the controller's visibility state changes as soon as a
 * show or hide is asked for, while the container stays visible until the fade-out ends. The tests
 * therefore end the cross-fade's time line themselves before they look at the final result, and
 * trigger the auto-hide by hand instead of waiting for it.
 */
#include "CardTestSupport.h"

#include "Action.h"
#include "CtxBaseCardControl.h"
#include "CtxCrossFadeCard.h"
#include "CtxInvisibleCard.h"
#include "ScreenGeometryUtils.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using cardtest::finish;
using cardtest::findItem;
using cardtest::PlainFace;
using cardtest::ScopedTheme;
using cardtest::timeLineOf;

// The smallest controller: one face and the empty face as its partner.
class TestControl : public CtxBaseCardControl {
public:
    ~TestControl() override
    {
        delete face;
        delete empty;
    }
    // Not reached from the constructor, so a test that wants faces must call it. The faces take
    // the container's size here, which the controller has already set by then.
    void initialize() override
    {
        face = new PlainFace(getCard());
        face->resize(getCard()->size());
        empty = new CtxInvisibleCard(getCard());
        enableAnimations(true);
        setCards(face, empty);
        face->hide();
        empty->hide();
    }
    // The same time line serves fade-in and fade-out, so a test finishes whichever of the two is
    // running.
    QTimeLine* fadeTimeLine() { return timeLineOf(findItem<CtxCrossFadeCard>(getCard())); }

    // Guarded pointers, because the scene may delete the container and its faces before the
    // controller goes; the deletes in the destructor then see null and do nothing. They are null
    // as well when initialize() was not called.
    QPointer<PlainFace> face;
    QPointer<CtxInvisibleCard> empty;
};

// Invokes the signal by name, since QTimer's timeout is a private signal that other code cannot
// emit. The timer itself does not expire: it goes on running unless the receiver stops it.
void fireAutoHide(CtxBaseCardControl& control)
{
    QMetaObject::invokeMethod(control.getAutoHideTimer(), "timeout", Qt::DirectConnection);
}

// The card a test shows, in a scene of the screen's size; the controller goes
// before the scene.
struct ControlStage {
    ControlStage()
        : control(std::make_unique<TestControl>())
    {
        scene.addItem(control->getCard());
        control->initialize();
    }
    // Declared before the controller because members are destroyed in reverse order.
    QGraphicsScene scene;
    std::unique_ptr<TestControl> control;
};

// A positive request is a time in milliseconds; 0 and negative ones select a time-out from the
// theme.
struct TimeoutRow {
    int requested;
    int expectedMs; // 0: no auto-hide
};

void expectTimeouts(const TimeoutRow* rows, int count)
{
    for (int i = 0; i < count; ++i) {
        const TimeoutRow& row = rows[i];
        SCOPED_TRACE(row.requested);
        ControlStage stage;
        TestControl& control = *stage.control;
        // Created before the show, so the count of 1 below also proves that showCard() does not
        // emit this signal.
        QSignalSpy hiddenByTimer(&control, &CtxBaseCardControl::signal_visibilityStateChanged);
        control.showCard(row.requested);
        EXPECT_TRUE(control.getVisibilityState());
        EXPECT_TRUE(control.getCard()->isVisible());
        QTimer* timer = control.getAutoHideTimer();
        if (row.expectedMs == 0) {
            EXPECT_FALSE(timer->isActive());
            // Without a running timer there is no time-out to play through.
            continue;
        }
        ASSERT_TRUE(timer->isActive());
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_EQ(timer->interval(), row.expectedMs);

        // The time-out hides the card with the cross-fade.
        finish(control.fadeTimeLine());
        // The fade-in had to end first: a hide asked for during it would wait, and the time line
        // would still belong to the show.
        fireAutoHide(control);
        EXPECT_FALSE(control.getVisibilityState());
        EXPECT_EQ(hiddenByTimer.count(), 1);
        // Holds only because hiding stops the timer; the hand-made signal would have left it
        // active.
        EXPECT_FALSE(timer->isActive());
        ASSERT_TRUE(control.fadeTimeLine()->state() == QTimeLine::Running);
        finish(control.fadeTimeLine());
        EXPECT_FALSE(control.getCard()->isVisible());
    }
}

TEST(CardControl, TimeOutsOfTheDefaultTheme)
{
    // Of the negative requests only -2 means no auto-hide; -5 gets the same long time-out as -1.
    const TimeoutRow rows[] = {{0, 7000}, {-1, 120000}, {-5, 120000}, {-2, 0}, {1500, 1500}};
    expectTimeouts(rows, int(std::size(rows)));
}

TEST(CardControl, InfiniteTimeOutFromTheTheme)
{
    // The theme counts in seconds, so "30" gives 30 * 1000 = 30000 ms. Zero falls back to the
    // time-out of request 0, and a negative value switches the auto-hide off.
    const struct {
        const char* value;
        int expectedMs;
    } themes[] = {{"30", 30000}, {"0", 7000}, {"-1", 0}, {"-5", 0}};
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.value);
        ScopedTheme scoped(QStringLiteral("infinite-") + QLatin1String(theme.value),
                           {{"ctxbasecard.properties",
                             QByteArray("int:width:400\nint:height:300\nint:infinite_hide_timeout:") + theme.value
                                 + "\n"}});
        // The -3 row shows that the theme's value applies to -2 alone: other negative requests
        // keep the long time-out.
        const TimeoutRow rows[] = {{-2, theme.expectedMs}, {-3, 120000}};
        expectTimeouts(rows, int(std::size(rows)));
    }
}

// An outsized number of seconds stays within reach of a timer.
TEST(CardControl, OutsizedTimeOutsDoNotOverflow)
{
    // 3000000 s would be 3000000000 ms, above the largest 32-bit int, so both rows expect the
    // limit 2147483647 instead of a wrapped value.
    ScopedTheme scoped(QStringLiteral("outsized"),
                       {{"ctxbasecard.properties", "int:long-timeout:2147483647\nint:fadeout-time:3000000\n"}});
    const TimeoutRow rows[] = {{-1, 2147483647}, {0, 2147483647}};
    expectTimeouts(rows, int(std::size(rows)));
}

// Bottom right on tall screens, vertically centred on short ones.
TEST(CardControl, PlacesTheCardForTheScreen)
{
    // On the tall screen 1920 - 400 - 1443 leaves 77 pixels at the right and 1080 - 300 - 618
    // leaves 162 below. On the short one y is (600 - height) / 2, not rounded: a height of 301
    // gives 149.5.
    const struct {
        QSize screen;
        QByteArray theme;
        QPointF position;
        QSizeF size;
    } rows[] = {
        {{1920, 1080}, "int:width:400\nint:height:300\n", {1443, 618}, {400, 300}},
        {{1024, 600}, "int:width:400\nint:height:300\n", {604, 150}, {400, 300}},
        {{1024, 600}, "int:width:400\nint:height:301\n", {604, 149.5}, {400, 301}},
        // Without a size the container is empty and placed one pixel further.
        {{1280, 720}, "", {1230, 613}, {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.theme.toStdString() + std::to_string(row.screen.height()));
        ScopedTheme scoped(QStringLiteral("placement"), {{"ctxbasecard.properties", row.theme}});
        // Must precede the controller, whose constructor already sizes and places the container;
        // initialize() is not needed for that.
        ScreenGeometryUtils::setScreenSize(row.screen);
        TestControl control;
        EXPECT_EQ(control.getCard()->pos(), row.position);
        EXPECT_EQ(control.getCard()->size(), row.size);

        control.setCardSize(500, 200);
        EXPECT_EQ(control.getCard()->size(), QSizeF(500, 200));
        control.setCardPosition(10.7, 20.2);
        control.getCard()->setPos(0, 0);
        // Returns to the position last given to setCardPosition(), not to the theme's. Fractions
        // are cut off, not rounded: 10.7 becomes 10.
        control.resetPosition();
        EXPECT_EQ(control.getCard()->pos(), QPointF(10, 20));
        control.setDefaultSizeAndPosition();
        EXPECT_EQ(control.getCard()->size(), row.size);
        EXPECT_EQ(control.getCard()->pos(), row.position);
    }
    // The screen size is static and outlives this test, so it is set again for the tests that
    // follow.
    ScreenGeometryUtils::setScreenSize(QSize(1280, 720));
}

TEST(CardControl, HidesAVisibleCardOnTheHidingActions)
{
    const struct {
        Action::Actions action;
        bool shown;
        bool hides;
    } rows[] = {
        {Action::ACTION_1, true, true}, {Action::ACTION_2, true, true}, {Action::ACTION_3, true, true},
        {Action::ACTION_4, true, true}, {Action::ENTER, true, true},    {Action::INFO, true, true},
        {Action::BACK, true, false},    {Action::UP, true, false},      {Action::PLAY, true, false},
        {Action::ENTER, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.action) + (row.shown ? " shown" : " hidden"));
        ControlStage stage;
        TestControl& control = *stage.control;
        if (row.shown) {
            control.showCard(0);
            finish(control.fadeTimeLine());
        }
        Action action(nullptr, row.action);
        control.handleAction(&action);
        // A handled action is turned into NO_ACTION, so later handlers find nothing to do. With
        // the card hidden, even ENTER passes through unchanged.
        EXPECT_EQ(action.getAction(), row.hides ? Action::NO_ACTION : row.action);
        EXPECT_EQ(control.getVisibilityState(), row.shown && !row.hides);
    }
}

// Showing says nothing until the fade-in ends; hiding says so at once and
// again at the end of the fade-out.
TEST(CardControl, ReportsVisibilityChanges)
{
    ControlStage stage;
    TestControl& control = *stage.control;
    QSignalSpy changed(&control, &CtxBaseCardControl::signal_visibilityChanged);
    control.showCard(0);
    EXPECT_EQ(changed.count(), 0);
    finish(control.fadeTimeLine());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(control.face->isVisible());

    // A second show restarts the timer with the new time-out and fades in
    // again once the running transition is over.
    control.hideCard();
    EXPECT_EQ(changed.count(), 2);
    control.showCard(2500);
    EXPECT_EQ(control.getAutoHideTimer()->interval(), 2500);
    finish(control.fadeTimeLine());
    // The show waited behind the fade-out. Ending that gives the third signal and starts the
    // waiting fade-in, whose end gives the fourth; the time line is running again in between.
    EXPECT_EQ(changed.count(), 3);
    ASSERT_EQ(control.fadeTimeLine()->state(), QTimeLine::Running);
    finish(control.fadeTimeLine());
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(control.getCard()->isVisible());
    EXPECT_TRUE(control.face->isVisible());
    EXPECT_EQ(control.face->opacity(), 1.0);
}

TEST(CardControl, StopLeavesTheControllerInert)
{
    ControlStage stage;
    TestControl& control = *stage.control;
    control.showCard(0);
    finish(control.fadeTimeLine());
    // Stopping a shown card still fades it out, so the container disappears only once the time
    // line is finished.
    control.stop();
    EXPECT_FALSE(control.getVisibilityState());
    finish(control.fadeTimeLine());
    EXPECT_FALSE(control.getCard()->isVisible());

    control.showCard(0);
    EXPECT_FALSE(control.getCard()->isVisible());
    EXPECT_FALSE(control.getAutoHideTimer()->isActive());
    EXPECT_FALSE(control.getVisibilityState());
    Action action(nullptr, Action::ENTER);
    control.handleAction(&action);
    EXPECT_EQ(action.getAction(), Action::ENTER);
}

// The owner's scene may go first and take the container with it.
TEST(CardControl, OutlivesTheSceneThatHeldItsCard)
{
    auto control = std::make_unique<TestControl>();
    {
        QGraphicsScene scene;
        scene.addItem(control->getCard());
        control->initialize();
        control->showCard(0);
    }
    // The scene deleted the container in mid-fade. The controller must notice this, as the hide
    // and show that follow run without a container.
    EXPECT_EQ(control->getCard(), nullptr);
    control->hideCard();
    control->showCard(0);
    control.reset();

    // Deleted first, the controller takes its card out of the scene.
    QGraphicsScene scene;
    auto second = std::make_unique<TestControl>();
    scene.addItem(second->getCard());
    second->initialize();
    second.reset();
    EXPECT_TRUE(scene.items().isEmpty());
}

} // namespace
