/*
 * Tests the toolkit's bars and its text input widget in a QGraphicsScene without opening a window.
 * BarTest fixes the screen size and holds the scene; ViewBarTest and WidgetBarTest build on it,
 * adding a ready bar and an active scene so that focus works. Tests drive the bars with Action
 * objects, which a bar marks NO_ACTION when it consumes them, or with Qt events sent directly.
 * Slides and clocks are stepped rather than waited for: the animation group's time is set by hand
 * and the clock reads a variable of the test. Screen size and theme are shared by the whole
 * process, so the fixture puts both back after a test.
 */
#include "Action.h"
#include "BasicBar.h"
#include "FFGraphicsWidget.h"
#include "GraphicsWidgetBar.h"
#include "ScreenGeometryUtils.h"
#include "Separator.h"
#include "TextArea.h"
#include "TextIconButton.h"
#include "TextInputWidget.h"
#include "UiTestSupport.h"
#include "ViewBarButtonFactory.h"
#include "ViewBarView.h"

#include "TempDir.h"

#include <QApplication>
#include <QGraphicsGridLayout>
#include <QGraphicsLineItem>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Bars take their width from the screen; each test sets the one it needs.
class BarTest : public ::testing::Test {
protected:
    // A bar takes its width and position from the screen size when it is constructed, so a derived
    // fixture has to call this before it creates its bar.
    void SetUp() override
    {
        savedScreen = ScreenGeometryUtils::getScreenSize();
        ScreenGeometryUtils::setScreenSize(QSize(1280, 720));
    }
    // Runs after a failed assertion too, so a test that calls useThemeDir() needs no cleanup of
    // its own. The scene is a member and is destroyed later, so its bars still exist here.
    void TearDown() override
    {
        ScreenGeometryUtils::setScreenSize(savedScreen);
        uitest::restoreDefaultTheme();
    }

    // Lets the state machine and the zero-interval timers run, then ends the
    // slide by stepping the animation to its end.
    void finishSlide(BasicBar* bar)
    {
        // A running group is not enough: with a show pending or the hide timer ticking, another
        // slide may still follow. The group is dereferenced unchecked, so call this after show()
        // with animations enabled. A failed ASSERT leaves this helper, not the calling test.
        ASSERT_TRUE(uitest::processEventsUntil([bar] {
            const bool hidePending = bar->getHideTimer() && bar->getHideTimer()->isActive();
            return !bar->isShowPending() && !hidePending
                && bar->getAnimationGroup()->state() == QAbstractAnimation::Running;
        }));
        // 400 ms is the group's whole duration, which TopBarSlidesInAndOut checks. Reaching it
        // stops the group as a finished slide would, with no real time spent.
        bar->getAnimationGroup()->setCurrentTime(400);
    }

    QSize savedScreen;
    // Owns the items added to it, which is why the tests create their bars with new and don't
    // delete them.
    QGraphicsScene scene;
};

using BasicBarTest = BarTest;

TEST_F(BasicBarTest, NewBarIsHiddenAtTheBottomOfTheScreen)
{
    struct Case {
        QSize screen;
        QRectF geometry;
    };
    // The bar is 80 high and sits on the lower edge: 720 - 80 = 640 and 768 - 80 = 688.
    for (const Case& c : {Case{QSize(1280, 720), QRectF(0, 640, 1280, 80)}, Case{QSize(1024, 768), QRectF(0, 688, 1024, 80)}}) {
        SCOPED_TRACE(c.screen.width());
        ScreenGeometryUtils::setScreenSize(c.screen);
        BasicBar bar(nullptr);
        EXPECT_FALSE(bar.isVisible());
        EXPECT_EQ(bar.getOrientation(), BasicBar::BasicBar_Bottom);
        EXPECT_EQ(bar.geometry(), c.geometry);
        EXPECT_FALSE(bar.getBorderLine()->isVisible());
        EXPECT_EQ(bar.getBorderLine()->line(), QLineF(0, 0, c.screen.width(), 0));
        // This colour comes from the default theme; without a theme file the line falls back to
        // green, as the next test shows.
        EXPECT_EQ(bar.getBorderLine()->pen().color(), QColor(0x2E, 0xA6, 0xD6));
        EXPECT_FALSE(bar.isAnimationsEnabled());

        bar.setOrientation(BasicBar::BasicBar_Top);
        EXPECT_EQ(bar.geometry(), c.geometry); // moved only by updatePosition
        bar.updatePosition(c.screen);
        EXPECT_EQ(bar.geometry(), QRectF(0, 0, c.screen.width(), 80));
        // The line runs along the edge facing the middle of the screen, in the bar's own
        // coordinates: y 0 for a bottom bar, y 80 for a top one.
        EXPECT_EQ(bar.getBorderLine()->line(), QLineF(0, 80, c.screen.width(), 80));
    }
}

TEST_F(BasicBarTest, ThemeDefaultsWithoutAThemeFile)
{
    // An empty directory serves as the theme, so lookups find no file and the built-in defaults
    // show. The directory must be set before the bar is built.
    TempDir dir;
    uitest::useThemeDir(QString::fromStdString(dir.path()) + "/");
    BasicBar bar(nullptr);
    EXPECT_EQ(bar.geometry().height(), 80);
    EXPECT_EQ(bar.getBackgroundColor(), QColor(0, 255, 0));
    // The six-digit default has no alpha pair.
    EXPECT_EQ(bar.getBorderLine()->pen().color(), QColor(0, 255, 0, 100));
    EXPECT_EQ(bar.getBorderLine()->pen().width(), 2);
}

TEST_F(BasicBarTest, ShowsAndHidesAtOnceWithoutAnimations)
{
    auto* bar = new BasicBar(nullptr);
    scene.addItem(bar);
    bar->show();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->y(), 640);
    // Focus is set first so that the check after hide() proves hiding clears it.
    bar->setFocused(true);
    bar->hide();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->isFocused());
    // The group is not built while animations are off, so callers must expect null here.
    EXPECT_EQ(bar->getAnimationGroup(), nullptr);
}

TEST_F(BasicBarTest, TopBarSlidesInAndOut)
{
    auto* bar = new BasicBar(nullptr);
    scene.addItem(bar);
    bar->enableAnimations(true);
    bar->setOrientation(BasicBar::BasicBar_Top);
    bar->updatePosition(QSize(1280, 720));
    bar->show();
    ASSERT_NE(bar->getAnimationGroup(), nullptr);
    // An animated show() is deferred: the bar turns visible once the event loop has run.
    ASSERT_TRUE(uitest::processEventsUntil([&] { return bar->isVisible(); }));
    QParallelAnimationGroup* group = bar->getAnimationGroup();
    ASSERT_EQ(group->state(), QAbstractAnimation::Running);
    EXPECT_EQ(group->duration(), 400);

    struct Step {
        int ms;
        double y;
        double opacity;
    };
    // In-out cubic: halfway in time is halfway in distance.
    for (const Step& s : {Step{0, -100, 0}, Step{200, -50, 0.5}, Step{400, 0, 1}}) {
        SCOPED_TRACE(s.ms);
        // Setting the time applies the values at once. At 200 of 400 ms the cubic gives 4 * 0.5^3
        // = 0.5, so y is -100 + 0.5 * 100 = -50. The start at -100 lies 20 beyond the bar's own
        // height of 80.
        group->setCurrentTime(s.ms);
        EXPECT_NEAR(bar->y(), s.y, 1e-9);
        EXPECT_NEAR(bar->opacity(), s.opacity, 1e-9);
    }
    EXPECT_EQ(group->state(), QAbstractAnimation::Stopped);
    EXPECT_TRUE(bar->isVisible());

    bar->hide();
    // Hiding reuses the group that showed the bar, so the pointer taken above stays good. The
    // slide starts from the event loop, hence the wait.
    ASSERT_TRUE(uitest::processEventsUntil([&] { return group->state() == QAbstractAnimation::Running; }));
    group->setCurrentTime(200);
    // The bar has to stay visible while it slides out; it is hidden once the slide has ended.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_NEAR(bar->y(), -50, 1e-9);
    group->setCurrentTime(400);
    // The result is not asserted here because the next line checks it with a clearer message.
    uitest::processEventsUntil([&] { return !bar->isVisible(); });
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->y(), -100);
}

TEST_F(BasicBarTest, BottomBarSlidesBetweenTheScreenEdgeAndBeyondIt)
{
    auto* bar = new BasicBar(nullptr);
    scene.addItem(bar);
    bar->enableAnimations(true);
    bar->show();
    finishSlide(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->y(), 640);
    bar->hide();
    finishSlide(bar);
    uitest::processEventsUntil([&] { return !bar->isVisible(); });
    EXPECT_FALSE(bar->isVisible());
    // Hidden, the bar rests 100 below the lower screen edge: 720 + 100 = 820.
    EXPECT_EQ(bar->y(), 820);

    // A new orientation builds a new machine with the top positions.
    QParallelAnimationGroup* old = bar->getAnimationGroup();
    bar->setOrientation(BasicBar::BasicBar_Top);
    bar->show();
    // The old pointer is compared but not dereferenced, since its group may be gone by now.
    EXPECT_NE(bar->getAnimationGroup(), old);
    finishSlide(bar);
    EXPECT_EQ(bar->y(), 0);
}

TEST_F(BasicBarTest, HideRightAfterTheFirstShowEndsHidden)
{
    auto* bar = new BasicBar(nullptr);
    scene.addItem(bar);
    bar->enableAnimations(true);
    bar->show();
    // The first animated show waits for the event loop, so the hide() below arrives before the bar
    // has appeared.
    EXPECT_TRUE(bar->isShowPending());
    bar->hide();
    // The helper passes over a show still pending and a hide timer still running, so the slide it
    // ends is the one that hides the bar.
    finishSlide(bar);
    uitest::processEventsUntil([&] { return !bar->isVisible(); });
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->isShowPending());
    EXPECT_EQ(bar->y(), 820);
}

TEST_F(BasicBarTest, HideBeforeTheFirstAnimatedShowOnlyDeactivates)
{
    auto* bar = new BasicBar(nullptr);
    scene.addItem(bar);
    // Shown before animations are enabled, so no animated show has happened when hide() is called.
    bar->show();
    bar->enableAnimations(true);
    bar->hide();
    // Gives a deferred hide the chance to run; a bar still visible afterwards means that none took
    // effect.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isActive());
}

TEST_F(BasicBarTest, PressesOnTheBarDoNotReachTheViewBehind)
{
    // Added before the bar, so it lies beneath it: siblings with equal z values stack in the order
    // they were added.
    auto* behind = new FFGraphicsWidget(nullptr);
    behind->setGeometry(0, 0, 1280, 720);
    scene.addItem(behind);
    auto* bar = new BasicBar(nullptr);
    scene.addItem(bar);
    bar->show();
    // QSignalSpy can record a signal's arguments only when their types are known to the meta-type
    // system.
    qRegisterMetaType<QGraphicsSceneMouseEvent*>();
    QSignalSpy pressed(behind, &FFGraphicsWidget::signal_mousePressEvent);

    // The events go straight to the scene, which finds the item from the scene position. The
    // release follows at once so that a mouse grab cannot carry over to the next press.
    auto press = [&](QPointF at) {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setScenePos(at);
        event.setButton(Qt::LeftButton);
        event.setButtons(Qt::LeftButton);
        QApplication::sendEvent(&scene, &event);
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setScenePos(at);
        release.setButton(Qt::LeftButton);
        QApplication::sendEvent(&scene, &release);
    };
    // y 680 falls inside the bar, which covers 640 to 720; y 300 below is over the other widget
    // alone.
    press(QPointF(600, 680));
    EXPECT_EQ(pressed.size(), 0);
    EXPECT_EQ(scene.mouseGrabberItem(), nullptr);
    press(QPointF(600, 300));
    EXPECT_EQ(pressed.size(), 1);
}

TEST_F(BasicBarTest, RowArithmeticOnTwoScreenSizes)
{
    struct Case {
        int width;
        double itemWidth;
        double spacing;
        int items;
        double gap;
        double left;
        double right;
    };
    // For 1280, 11 items of 110 take 1210 and leave 70; ten gaps of 5 take 50, and the last 20 is
    // split into 10 a side. For 1024, 9 items take 990 and leave 34; eight gaps of 3 take 24,
    // leaving 5 a side. The right margin is one more than the left throughout.
    const Case cases[] = {
        {1280, 110, 1, 11, 5, 10, 11},
        {1024, 110, 1, 9, 3, 5, 6},
        // An exact fit has no gap; no width is negative.
        {110, 110, 1, 1, 0, 0, 1},
        // Nothing fits, or nothing to fit: no division by zero.
        {0, 110, 1, 0, 0, 0, 1},
        {1280, 0, 0, 0, 1280, 1280, 1281},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        BasicBar bar(nullptr);
        // Gives the bar the width that initSizes() divides up, so it has to come first. The screen
        // itself stays at 1280.
        bar.updatePosition(QSize(c.width, 720));
        bar.initSizes(c.itemWidth, c.spacing, 58);
        EXPECT_EQ(bar.getItemCount(), c.items);
        // With no items the gap count is -1, so code that loops over gaps has to cope with a
        // negative count.
        EXPECT_EQ(bar.getGapCount(), c.items - 1);
        EXPECT_EQ(bar.getGapWidth(), c.gap);
        EXPECT_EQ(bar.getLeftMargin(), c.left);
        EXPECT_EQ(bar.getRightMargin(), c.right);
        qreal left, top, right, bottom;
        bar.getContentsMargins(&left, &top, &right, &bottom);
        // The rectangle merely packs four margins into one comparison. The vertical ones centre
        // the item height of 58 in the bar's 80: (80 - 58) / 2 = 11.
        EXPECT_EQ(QRectF(left, top, right, bottom), QRectF(5, 11, 5, 11));
    }
}

class ViewBarTest : public BarTest {
protected:
    // The base runs first so that the bar is built for a 1280 screen. The scene is activated
    // because items in an inactive scene don't get the keyboard focus.
    void SetUp() override
    {
        BarTest::SetUp();
        uitest::activateScene(scene);
        bar = new ViewBarView(nullptr);
        scene.addItem(bar);
    }

    // The order of the types matters: it becomes the order of the row from the left.
    QList<ButtonBase*> makeButtons(std::initializer_list<ButtonBase::ButtonType> types)
    {
        QList<ButtonBase*> buttons;
        for (ButtonBase::ButtonType type : types)
            buttons.append(ViewBarButtonFactory::getButton(type, bar));
        return buttons;
    }

    // The row's entries from the left, by what they are.
    QStringList rowKinds()
    {
        // Buttons appear as the number of their type: "2" is ButtonProgramGuide, "3"
        // ButtonChannels, "5" ButtonSearch, "6" ButtonSettings, "7" ButtonExit and "8"
        // ButtonTvToVideo. An entry of no known kind adds nothing, so it shows up as a missing
        // string.
        QStringList kinds;
        QGraphicsLinearLayout* row = bar->getRowLayout();
        for (int i = 0; i < row->count(); ++i) {
            QGraphicsLayoutItem* item = row->itemAt(i);
            if (item == bar->getSpacer())
                kinds << "spacer";
            else if (item == bar->getClockBox())
                kinds << "clock";
            else if (dynamic_cast<Separator*>(item))
                kinds << "|";
            else if (auto* button = dynamic_cast<ButtonBase*>(item))
                kinds << QString::number(button->buttonType);
        }
        return kinds;
    }

    void send(Action::Actions code, Action* action = nullptr)
    {
        Action own(&scene, code);
        bar->handleAction(action ? action : &own);
    }

    ViewBarView* bar = nullptr;
};

TEST_F(ViewBarTest, ModeButtonLeftThenButtonsWithSeparatorsThenClock)
{
    bar->setButtons(makeButtons({ButtonBase::ButtonTvToVideo, ButtonBase::ButtonProgramGuide,
                                 ButtonBase::ButtonChannels, ButtonBase::ButtonSettings}));
    EXPECT_EQ(rowKinds(), QStringList({"8", "spacer", "2", "|", "3", "|", "6", "|", "clock"}));
    EXPECT_EQ(bar->geometry(), QRectF(0, 0, 1280, 80));
    EXPECT_TRUE(bar->getBorderLine()->isVisibleTo(bar));
    EXPECT_EQ(bar->getBorderLine()->line(), QLineF(0, 80, 1280, 80));

    QGraphicsLinearLayout* row = bar->getRowLayout();
    // Runs the layout now; otherwise the geometries read below would wait for a layout event.
    row->activate();
    // Index 3 is the first "|" of the row checked above.
    const auto* separator = dynamic_cast<Separator*>(row->itemAt(3));
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->parentItem(), bar);
    EXPECT_EQ(separator->preferredSize(), QSizeF(5, 58)); // the gap width of a 1280 bar
    EXPECT_EQ(separator->getLineItem()->pen().color(), QColor(0x3A, 0x46, 0x60));
    // From the left: the mode button, free space, the three buttons, the clock at the right end.
    const QRectF mode = bar->getButtons().at(0)->geometry();
    const QRectF guide = bar->getButtons().at(1)->geometry();
    const QRectF clock = bar->getClockBox()->geometry();
    EXPECT_LT(mode.right(), bar->getSpacer()->geometry().right());
    EXPECT_GT(guide.left(), 600);
    // 5 is the contents margin at the side, and the bar's right margin comes on top of it.
    EXPECT_NEAR(clock.right(), 1280 - 5 - bar->getRightMargin(), 1);
    EXPECT_EQ(clock.size(), QSizeF(110, 58));
}

TEST_F(ViewBarTest, ModeButtonOnlyInFirstPlace)
{
    // Given second, the mode button gets no place before the spacer and is laid out with a
    // separator like its neighbours.
    bar->setButtons(makeButtons({ButtonBase::ButtonProgramGuide, ButtonBase::ButtonTvToVideo}));
    EXPECT_EQ(rowKinds(), QStringList({"spacer", "2", "|", "8", "|", "clock"}));
}

TEST_F(ViewBarTest, ResetAndNewButtonsRebuildTheRow)
{
    bar->setButtons(makeButtons({ButtonBase::ButtonProgramGuide, ButtonBase::ButtonChannels}));
    // A QPointer turns null when its object is deleted. No events run between reset() and the
    // check, so the buttons must be deleted at once, not later.
    QPointer<ButtonBase> old = bar->getButtons().first();
    bar->reset();
    EXPECT_TRUE(old.isNull());
    bar->setButtons(makeButtons({ButtonBase::ButtonSearch, ButtonBase::ButtonExit, ButtonBase::ButtonSettings}));
    // Carries out pending deleteLater() calls, so that separators already dropped from the row are
    // not counted as children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rowKinds(), QStringList({"spacer", "5", "|", "7", "|", "6", "|", "clock"}));
    int separators = 0;
    for (QGraphicsItem* child : bar->childItems())
        separators += dynamic_cast<Separator*>(child) ? 1 : 0;
    EXPECT_EQ(separators, 3);

    // Laying out the same buttons again leaves one separator per button.
    bar->setButtons(bar->getButtons());
    // No deferred deletes are sent this time, so the former separators have to be reused or gone
    // by the time setButtons() returns.
    separators = 0;
    for (QGraphicsItem* child : bar->childItems())
        separators += dynamic_cast<Separator*>(child) ? 1 : 0;
    EXPECT_EQ(separators, 3);
}

TEST_F(ViewBarTest, FocusWrapsAndActionsAreConsumed)
{
    bar->setButtons(makeButtons({ButtonBase::ButtonProgramGuide, ButtonBase::ButtonChannels, ButtonBase::ButtonSettings}));
    // The bar has to be visible: its buttons cannot take the focus otherwise, and a hidden bar
    // leaves FOCUS_NEXT and FOCUS_PREVIOUS alone.
    bar->show();
    ASSERT_TRUE(bar->isVisible());

    struct Step {
        Action::Actions action;
        int focusedBefore; // -1: none
        int focusedAfter;
    };
    // With three buttons, RIGHT from 2 wraps to 0 and LEFT from 0 wraps to 2. With no focus, RIGHT
    // and LEFT both start at 0.
    const Step steps[] = {
        {Action::RIGHT, -1, 0}, {Action::RIGHT, 0, 1}, {Action::RIGHT, 2, 0},   {Action::LEFT, 0, 2},
        {Action::LEFT, -1, 0},  {Action::FOCUS_NEXT, 1, 2}, {Action::FOCUS_PREVIOUS, 0, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.action));
        // Makes a step independent of where the one before left the focus.
        bar->clearButtonFocuses();
        if (s.focusedBefore >= 0)
            bar->getButtons().at(s.focusedBefore)->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(bar->getFocusedButton(), s.focusedBefore);
        Action action(&scene, s.action);
        bar->handleAction(&action);
        EXPECT_EQ(bar->getFocusedButton(), s.focusedAfter);
        EXPECT_EQ(action.getAction(), Action::NO_ACTION);
    }

    // ENTER presses the focused button and keeps its focus.
    QSignalSpy clicked(bar->getButtons().at(2), &ButtonBase::clicked);
    // Button 2 still has the focus from the last step of the table.
    Action enter(&scene, Action::ENTER);
    bar->handleAction(&enter);
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(bar->getFocusedButton(), 2);
    EXPECT_EQ(enter.getAction(), Action::NO_ACTION);

    // Its own actions are consumed without effect; others are left alone.
    Action own(bar, Action::RIGHT);
    // The first argument of an Action is its sender; the bar compares it with itself, so a move it
    // sent does not shift its own focus.
    bar->handleAction(&own);
    EXPECT_EQ(own.getAction(), Action::NO_ACTION);
    EXPECT_EQ(bar->getFocusedButton(), 2);
    Action up(&scene, Action::UP);
    bar->handleAction(&up);
    EXPECT_EQ(up.getAction(), Action::UP);

    // The wheel steps the focus: up is next.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // An angle delta of 120 is one notch of the wheel. Stepping on from button 2, the last, wraps
    // to 0.
    QApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(bar->getFocusedButton(), 0);
}

TEST_F(ViewBarTest, HiddenBarLeavesFocusActionsToOthers)
{
    bar->setButtons(makeButtons({ButtonBase::ButtonProgramGuide, ButtonBase::ButtonChannels}));
    ASSERT_FALSE(bar->isVisible());
    // A hidden bar leaves these two untouched whoever sent them, including the bar itself, while
    // it still consumes RIGHT.
    for (Action::Actions code : {Action::FOCUS_NEXT, Action::FOCUS_PREVIOUS}) {
        Action action(&scene, code);
        bar->handleAction(&action);
        EXPECT_EQ(action.getAction(), code);
        Action own(bar, code);
        bar->handleAction(&own);
        EXPECT_EQ(own.getAction(), code);
    }
    Action right(&scene, Action::RIGHT);
    bar->handleAction(&right);
    EXPECT_EQ(right.getAction(), Action::NO_ACTION);
    // A null action is accepted and ignored.
    bar->handleAction(nullptr);
}

TEST_F(ViewBarTest, EmptyBarIgnoresFocusMoves)
{
    bar->show();
    // With no buttons there is nothing to wrap around, so both moves and the press must return
    // early and leave the index at -1.
    bar->focusNext();
    bar->focusPrevious();
    bar->execFocusedButton();
    EXPECT_EQ(bar->getFocusedButton(), -1);
    EXPECT_EQ(rowKinds(), QStringList({"spacer", "clock"}));
}

TEST_F(ViewBarTest, InitialFocusWaitsForTheSlideIn)
{
    bar->setButtons(makeButtons({ButtonBase::ButtonProgramGuide, ButtonBase::ButtonSettings}));
    bar->enableAnimations(true);
    bar->show();
    // Called while the show is still pending, so the bar has to remember the type and apply it
    // when the slide ends.
    bar->setInitialFocusedButton(ButtonBase::ButtonSettings);
    ASSERT_TRUE(uitest::processEventsUntil([&] { return bar->isVisible(); }));
    EXPECT_EQ(bar->getFocusedButton(), -1);
    // Ending the slide hands over the focus: ButtonSettings was given second, hence index 1.
    bar->getAnimationGroup()->setCurrentTime(400);
    EXPECT_EQ(bar->getFocusedButton(), 1);

    // Shown: at once; an unknown type clears the focus.
    bar->setInitialFocusedButton(ButtonBase::ButtonProgramGuide);
    EXPECT_EQ(bar->getFocusedButton(), 0);
    bar->setInitialFocusedButton(ButtonBase::ButtonExit);
    EXPECT_EQ(bar->getFocusedButton(), -1);
}

TEST_F(ViewBarTest, ClockFollowsTheThemeFormatOnlyWhileShown)
{
    TempDir dir;
    const QString theme = QString::fromStdString(dir.path()) + "/";
    // The value itself holds colons, so what follows the key has to be read as a whole.
    uitest::writeFile(theme + "view_bar.properties", "string:title-time-text-format:hh:mm:ss\n");
    uitest::useThemeDir(theme);
    QDateTime now(QDate(2024, 5, 1), QTime(20, 15, 7));
    // The fixture's bar was built under the default theme, so a new one is made after the switch.
    auto* clocked = new ViewBarView(nullptr);
    scene.addItem(clocked);
    // The variable is captured by reference: changing it moves the bar's clock.
    clocked->setTimeSource([&now] { return now; });
    clocked->hide();
    EXPECT_FALSE(clocked->getClockTimer()->isActive()) << "hidden: no tick";

    now = now.addSecs(1);
    // Calls the slot by name, so a tick happens without waiting for the timer.
    QMetaObject::invokeMethod(clocked, "timerTicked");
    EXPECT_NE(clocked->getClockText()->getText(), "20:15:08"); // hidden: not updated
    clocked->show();
    EXPECT_EQ(clocked->getClockText()->getText(), "20:15:08") << "shown: at once";
    // The next tick just after the next second, as the format shows seconds.
    EXPECT_TRUE(clocked->getClockTimer()->isActive());
    // At 20:15:08.000 the next second is 1000 ms away, and 5 ms more make sure the tick falls
    // after it.
    EXPECT_EQ(clocked->getClockTimer()->interval(), 1005);
    now = now.addMSecs(1005);
    QMetaObject::invokeMethod(clocked, "timerTicked");
    EXPECT_EQ(clocked->getClockText()->getText(), "20:15:09");
    // The time is now 20:15:09.005, so 995 ms remain to the next second; with the 5 extra that
    // makes 1000.
    EXPECT_EQ(clocked->getClockTimer()->interval(), 1000);
    clocked->hide();
    EXPECT_FALSE(clocked->getClockTimer()->isActive());

    // Without seconds it ticks at the minute.
    TempDir other;
    const QString minuteTheme = QString::fromStdString(other.path()) + "/";
    uitest::writeFile(minuteTheme + "view_bar.properties", "string:title-time-text-format:hh:mm\n");
    uitest::useThemeDir(minuteTheme);
    auto* minutes = new ViewBarView(nullptr);
    scene.addItem(minutes);
    minutes->setTimeSource([&now] { return now; });
    minutes->show();
    QMetaObject::invokeMethod(minutes, "timerTicked");
    EXPECT_EQ(minutes->getClockText()->getText(), "20:15");
    // The time is 9005 ms into the minute, so the next one is 50995 ms away, and the tick comes 5
    // ms later, at 51000.
    EXPECT_EQ(minutes->getClockTimer()->interval(), 60000 - 9005 + 5);
}

// A time wider than the one before ("10:00 AM" after "9:59 AM") stays on
// one line, centred in the clock's box: the box takes the new text's size.
TEST_F(ViewBarTest, TheClockStaysOnOneLineWhenItsTimeWidens)
{
    TempDir dir;
    const QString theme = QString::fromStdString(dir.path()) + "/";
    uitest::writeFile(theme + "view_bar.properties",
                      "string:title-time-text-format:h:mm AP\nstring:title-text-font:DejaVu Sans,20,1,0;\n");
    uitest::useThemeDir(theme);
    // "AM" and "PM" as English writes them, whatever the machine's locale.
    struct KeepLocale {
        // A default-constructed QLocale takes the current default, so this holds the one in force
        // before the change. The destructor restores it even when an ASSERT leaves the test early.
        QLocale before;
        ~KeepLocale() { QLocale::setDefault(before); }
    } keep;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QDateTime now(QDate(2024, 5, 1), QTime(9, 59));
    auto* clocked = new ViewBarView(nullptr);
    scene.addItem(clocked);
    clocked->setTimeSource([&now] { return now; });
    clocked->show();
    TextArea* text = clocked->getClockText();
    // Counts the laid-out lines over the document's blocks, so a time that wraps gives 2 although
    // its text has no line break.
    auto lines = [text] {
        int count = 0;
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
            count += block.layout()->lineCount();
        return count;
    };
    ASSERT_EQ(text->getText(), "9:59 AM");
    EXPECT_EQ(lines(), 1);
    const qreal height = text->size().height();
    const qreal box = clocked->getClockBox()->size().width();
    // The text's own width, from the area's left.
    auto shown = [text] { return QRectF(text->geometry().left(), 0, text->document()->idealWidth(), 1); };
    // Kept from "9:59 AM" to prove below that "10:00 AM" really is wider; otherwise the test would
    // pass without trying the case.
    const qreal narrow = shown().width();
    // 10:00 adds a digit, 12:59 keeps five characters, and 13:00 shrinks back to "1:00 PM", so the
    // box is tried in both directions.
    for (QTime time : {QTime(10, 0), QTime(12, 59), QTime(13, 0)}) {
        SCOPED_TRACE(time.toString().toStdString());
        now.setTime(time);
        QMetaObject::invokeMethod(clocked, "timerTicked");
        EXPECT_EQ(lines(), 1) << text->getText().toStdString();
        EXPECT_EQ(text->size().height(), height);
        // The text's left is relative to the clock's box, so its centre is compared with half the
        // box's width.
        EXPECT_NEAR(shown().center().x(), box / 2, 1) << "centred";
        EXPECT_LE(shown().right(), box);
        if (time.hour() == 10)
            EXPECT_GT(shown().width(), narrow);
    }
}

class WidgetBarTest : public BarTest {
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        uitest::activateScene(scene);
        bar = new GraphicsWidgetBar(nullptr);
        scene.addItem(bar);
    }

    // The strong focus policy is what lets the bar stop at this entry, in contrast to separators
    // and spacers. The name identifies it in the checks.
    FFGraphicsWidget* focusable(const char* name)
    {
        auto* widget = new FFGraphicsWidget(nullptr);
        widget->setObjectName(name);
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->setPreferredSize(100, 50);
        return widget;
    }

    QString focusedName() const
    {
        QGraphicsWidget* focused = bar->getFocusedWidget();
        return focused ? focused->objectName() : QString();
    }

    GraphicsWidgetBar* bar = nullptr;
};

TEST_F(WidgetBarTest, DefaultsWithoutAThemeFile)
{
    TempDir dir;
    uitest::useThemeDir(QString::fromStdString(dir.path()) + "/");
    auto* plain = new GraphicsWidgetBar(nullptr);
    scene.addItem(plain);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(plain->geometry(), QRectF(0, 640, 1280, 80));
    plain->addVSeparator();
    ASSERT_EQ(plain->getEntries().size(), 1);
    EXPECT_EQ(plain->getEntries().first()->preferredSize(), QSizeF(20, 12));
    EXPECT_EQ(plain->getEntries().first()->objectName(), "velk-graphics-widget-bar-separator");

    // The line along the bottom: 2 pixels of opaque green, nothing else drawn.
    const QImage image = uitest::renderScene(scene, QRectF(0, 640, 1280, 80));
    // The image starts at scene y 640, so its rows 78 and 79 are the last two of the 80-pixel bar.
    EXPECT_EQ(image.pixelColor(300, 79), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(300, 78), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(300, 77).alpha(), 0);
}

TEST_F(WidgetBarTest, LeftAndRightWrapAlongTheRow)
{
    bar->addWidget(focusable("a"), Qt::AlignCenter);
    bar->addVSeparator();
    bar->addWidget(focusable("b"), Qt::AlignCenter);
    bar->addSpacer();
    bar->addWidget(focusable("c"), Qt::AlignCenter);
    // Separators and spacers count as entries: a, separator, b, spacer, c.
    ASSERT_EQ(bar->getEntries().size(), 5);
    EXPECT_EQ(bar->getInitialWidget()->objectName(), "a");

    // Nothing focused: the action is someone else's.
    Action ignored(&scene, Action::RIGHT);
    bar->handleAction(&ignored);
    EXPECT_EQ(ignored.getAction(), Action::RIGHT);

    bar->setFocusToWidget(bar->getEntries().first());
    struct Step {
        Action::Actions action;
        const char* focused;
    };
    // From a, RIGHT passes over the separator to b, then over the spacer to c, then wraps to a. UP
    // is consumed but moves nothing.
    for (const Step& s : {Step{Action::RIGHT, "b"}, Step{Action::RIGHT, "c"}, Step{Action::RIGHT, "a"},
                          Step{Action::LEFT, "c"}, Step{Action::UP, "c"}, Step{Action::LEFT, "b"}}) {
        SCOPED_TRACE(s.focused);
        Action action(&scene, s.action);
        bar->handleAction(&action);
        EXPECT_EQ(action.getAction(), Action::NO_ACTION);
        EXPECT_EQ(focusedName(), s.focused);
    }
    // Unlike the view bar, this bar leaves an action it sent itself unconsumed.
    Action own(bar, Action::RIGHT);
    bar->handleAction(&own);
    EXPECT_EQ(own.getAction(), Action::RIGHT);
    Action other(&scene, Action::ENTER);
    bar->handleAction(&other);
    EXPECT_EQ(other.getAction(), Action::ENTER);

    // A last entry that cannot take the focus: the wrap lands there and the
    // focus stays where it was.
    bar->addSpacer();
    // LEFT from the first entry wraps to the last, now a spacer. The search does not go on to c,
    // yet the action is still consumed.
    bar->setFocusToWidget(bar->getEntries().first());
    Action left(&scene, Action::LEFT);
    bar->handleAction(&left);
    EXPECT_EQ(left.getAction(), Action::NO_ACTION);
    EXPECT_EQ(focusedName(), "a");

    bar->resetFocus();
    EXPECT_EQ(bar->getFocusedWidget(), nullptr);
    // With nothing focused, the next entry after the first one.
    bar->focusNext();
    EXPECT_EQ(focusedName(), "b");
}

TEST_F(WidgetBarTest, BadEntriesAreLoggedAndRemoveAllKeepsTheWidgets)
{
    QtLogCapture log;
    bar->addWidget(nullptr, Qt::AlignCenter);
    EXPECT_EQ(log.count("addWidget() - invalid widget"), 1);
    QPointer<FFGraphicsWidget> a = focusable("a");
    bar->addWidget(a, Qt::AlignCenter);
    // Adding the same widget twice keeps a single entry.
    bar->addWidget(a, Qt::AlignCenter);
    EXPECT_EQ(bar->getEntries().size(), 1);
    EXPECT_EQ(a->parent(), bar);
    bar->setFocusToWidget(nullptr);
    // The count covers the log so far: the null passed to addWidget() and the null passed to
    // setFocusToWidget().
    EXPECT_EQ(log.count("invalid widget"), 2);
    FFGraphicsWidget stranger(nullptr);
    bar->setFocusToWidget(&stranger);
    EXPECT_EQ(log.count("unknown widget"), 1);

    bar->addVSeparator();
    bar->addSpacer();
    QPointer<QGraphicsWidget> separator = bar->getEntries().at(1);
    QPointer<QGraphicsWidget> spacer = bar->getEntries().at(2);
    // Hidden beforehand so that the visibility check proves removeAll() shows the bar again.
    bar->hide();
    // The bar deletes the separators and spacers it made itself, at once, but leaves widgets given
    // to it alive. That is why the test deletes its own at the end.
    bar->removeAll();
    EXPECT_TRUE(separator.isNull());
    EXPECT_TRUE(spacer.isNull());
    EXPECT_FALSE(a.isNull());
    EXPECT_TRUE(bar->getEntries().isEmpty());
    EXPECT_TRUE(bar->isVisible());
    bar->focusNext(); // an empty row: nothing to focus
    EXPECT_EQ(bar->getFocusedWidget(), nullptr);
    delete a;
}

TEST(TextInputWidget, SwallowsTheGivenNumberOfKeyPresses)
{
    QGraphicsScene scene;
    uitest::activateScene(scene);
    auto* input = new TextInputWidget(nullptr);
    scene.addItem(input);
    QLineEdit* edit = input->getLineEdit();
    EXPECT_EQ(input->objectName(), "TextInputWidget");
    EXPECT_EQ(input->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(input->isCursorAtEnd());

    // Sends the key to the line edit directly. The key code is the same for all letters; the text
    // is what gets inserted.
    auto type = [&](const char* letter) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString::fromLatin1(letter));
        QApplication::sendEvent(edit, &press);
    };
    input->ignoreInput(2);
    // A negative count must not change the pending one: x and y are still swallowed and z is the
    // first to arrive.
    input->ignoreInput(-1);
    type("x");
    type("y");
    type("z");
    EXPECT_EQ(input->getText(), "z");
    EXPECT_TRUE(input->isCursorAtEnd());
    edit->setCursorPosition(0);
    EXPECT_FALSE(input->isCursorAtEnd());
    input->reset();
    EXPECT_TRUE(input->getText().isEmpty());

    input->resize(300, 40);
    // The embedded line edit follows the widget's size, and its maximum height is raised or
    // lowered with it.
    EXPECT_EQ(edit->size(), QSize(300, 40));
    EXPECT_EQ(edit->maximumHeight(), 40);
    // Works because the scene was activated at the start; the embedded edit could not hold the
    // focus otherwise.
    input->forceFocus();
    EXPECT_TRUE(edit->hasFocus());
}

} // namespace
