/*
 * Tests action codes and who releases an action, the format of error lines, and swipe recognition.
 * An action belongs to the sender it was built with, whatever sender is set later. Log output is
 * captured and compared line by line. The swipe tests feed a press and a release to the recognizer
 * as an event filter and read the verdict from a signal spy. As the threshold depends on the
 * static screen size, their fixture saves that size and puts it back.
 */
#include "Action.h"
#include "Logging.h"
#include "ScreenGeometryUtils.h"
#include "SwipeGesture.h"
#include "SwipeGestureRecognizer.h"
#include "UiTestSupport.h"

#include "TempDir.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Action, CodesAboveTheTableBecomeNoAction)
{
    // Code 51 is the last one kept, so 52 sits right on the boundary. The constructor and
    // setAction are tried separately, since either could let a wrong code through.
    QObject sender;
    const std::pair<int, Action::Actions> cases[] = {
        {0, Action::NO_ACTION}, {6, Action::UP}, {51, Action::OPEN_URL}, {52, Action::NO_ACTION}, {60, Action::NO_ACTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Action constructed(&sender, Action::Actions(c.first));
        EXPECT_EQ(constructed.getAction(), c.second);
        Action changed(&sender, Action::ENTER);
        changed.setAction(Action::Actions(c.first));
        EXPECT_EQ(changed.getAction(), c.second);
    }
}

TEST(Action, FreshActionsAndComparison)
{
    QObject sender;
    QObject other;
    auto* first = new Action(&sender, Action::PLAY, 5);
    auto* second = new Action(&other, Action::PLAY);
    EXPECT_FALSE(second->getParam().isValid());
    EXPECT_EQ(second->getMediaObject(), nullptr);
    EXPECT_EQ(second->getMediaList(), nullptr);
    EXPECT_EQ(first->getSender(), &sender);
    EXPECT_EQ(first->parent(), &sender);
    // Only the codes are compared.
    EXPECT_TRUE(*first == *second);
    EXPECT_TRUE(*first == Action::PLAY);
    EXPECT_TRUE(*first != Action::STOP);
    second->setAction(Action::STOP);
    EXPECT_TRUE(*first != *second);

    // A changed sender does not change the parent that releases the action.
    QPointer<Action> watched(first);
    first->setSender(&other);
    EXPECT_EQ(first->getSender(), &other);
    // A QObject deleted by hand takes itself out of its parent's children, so other does not
    // delete it again. The first action is left for sender to release at the end of the scope.
    delete second;
    EXPECT_FALSE(watched.isNull());
}

TEST(Action, ReleasedWithItsSender)
{
    auto* sender = new QObject();
    QPointer<Action> action(new Action(sender, Action::ENTER));
    delete sender;
    EXPECT_TRUE(action.isNull());
}

TEST(Logging, ErrorLineFormat)
{
    QtLogCapture log;
    errPrintfStyle(1500, "src/UIControl", 110, "Could not load any translation files!");
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines().at(0), "1500 ms - ERROR - src/UIControl : 110 - Could not load any translation files!");

    log.clear();
    errPrintfStyle(-3, "src/ThemeConf", 7, "%s=%d", "value", 42);
    EXPECT_EQ(log.lines().at(0), "-3 ms - ERROR - src/ThemeConf : 7 - value=42");

    // Messages are cut at 1023 characters.
    log.clear();
    const std::string longText(3000, 'x');
    errPrintfStyle(0, "src/x", 1, "%s", longText.c_str());
    const QString line = log.lines().at(0);
    // The other separators are followed by E and s, so " - x" first matches just before the
    // message. Taking off the 3 characters of the separator leaves the count of x's, 1023 of the
    // 3000 passed in.
    EXPECT_EQ(line.size() - line.indexOf(" - x") - 3, 1023);

    // Debug and warning lines are not errors (docs/logging.md).
    log.clear();
    debugPrintfStyle(0, "src/x", 1, "%s", "debug");
    warnPrintfStyle(0, "src/x", 1, "%s", longText.c_str());
    EXPECT_TRUE(log.lines().isEmpty());
}

class SwipeTest : public ::testing::Test {
protected:
    void SetUp() override { savedScreen = ScreenGeometryUtils::getScreenSize(); }
    void TearDown() override { ScreenGeometryUtils::setScreenSize(savedScreen); }

    static bool send(QObject* target, QEvent::Type type, Qt::MouseButton button, QPointF position)
    {
        QMouseEvent event(type, position, position, button, button, Qt::NoModifier);
        return QCoreApplication::sendEvent(target, &event) && event.isAccepted() ? true : false;
    }

    QSize savedScreen;
};

TEST_F(SwipeTest, ThresholdFromTheScreenDiagonal)
{
    const std::pair<QSize, int> cases[] = {
        {QSize(1440, 900), 50}, {QSize(1920, 1080), 66}, {QSize(0, 0), 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // The size is set before the recognizer is built. The diagonals are about 1698 and 2203; 3
        // percent of them, rounded down, gives the 50 and 66 expected here, while an empty size
        // still yields 50.
        ScreenGeometryUtils::setScreenSize(c.first);
        SwipeGestureRecognizer recognizer(nullptr);
        EXPECT_EQ(recognizer.getThreshold(), c.second);
    }
}

// A widget that counts the releases it sees.
class ReleaseCounter : public QWidget {
public:
    int releases = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        ++releases;
        event->accept();
    }
};

TEST_F(SwipeTest, JudgedOnTheReleaseAgainstTheThreshold)
{
    ScreenGeometryUtils::setScreenSize(QSize(1440, 900));
    ReleaseCounter widget;
    SwipeGestureRecognizer recognizer(&widget);
    ASSERT_EQ(recognizer.getThreshold(), 50);
    // As an event filter the recognizer sees the events before the widget does, and a true result
    // keeps them from it. The release counter can therefore tell a consumed release from one
    // passed on.
    widget.installEventFilter(&recognizer);
    QSignalSpy spy(&recognizer, &SwipeGestureRecognizer::signal_swipeTriggered);

    struct Case {
        const char* name;
        Qt::MouseButton pressButton;
        Qt::MouseButton releaseButton;
        QPointF move;
        SwipeGesture::direction direction; // SWIPE_NONE: no swipe
    };
    // The axes are measured separately and one has to exceed 50: 51 is a swipe, 50 is not. The
    // diagonal move is about 57 long but has just 40 on each axis, so it is none. Going up, 80 on
    // the y axis wins over 30 on the x axis. The button counts on the press, so a left press
    // released by the right button still swipes.
    const Case cases[] = {
        {"right", Qt::LeftButton, Qt::LeftButton, QPointF(51, 10), SwipeGesture::SWIPE_RIGHT},
        {"exactly the threshold", Qt::LeftButton, Qt::LeftButton, QPointF(50, 10), SwipeGesture::SWIPE_NONE},
        {"up", Qt::LeftButton, Qt::LeftButton, QPointF(-30, -80), SwipeGesture::SWIPE_UP},
        {"down", Qt::LeftButton, Qt::LeftButton, QPointF(0, 120), SwipeGesture::SWIPE_DOWN},
        {"left, released by another button", Qt::LeftButton, Qt::RightButton, QPointF(-200, 3), SwipeGesture::SWIPE_LEFT},
        {"diagonal", Qt::LeftButton, Qt::LeftButton, QPointF(40, 40), SwipeGesture::SWIPE_NONE},
        {"click", Qt::LeftButton, Qt::LeftButton, QPointF(0, 0), SwipeGesture::SWIPE_NONE},
        {"right-button press", Qt::RightButton, Qt::RightButton, QPointF(200, 0), SwipeGesture::SWIPE_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spy.clear();
        widget.releases = 0;
        const QPointF start(300, 300);
        send(&widget, QEvent::MouseButtonPress, c.pressButton, start);
        send(&widget, QEvent::MouseButtonRelease, c.releaseButton, start + c.move);
        if (c.direction == SwipeGesture::SWIPE_NONE) {
            EXPECT_EQ(spy.count(), 0);
            EXPECT_EQ(widget.releases, 1); // the release passes on
            continue;
        }
        ASSERT_EQ(spy.count(), 1);
        // The gesture is read after the signal has returned, so it has to outlive the emission.
        auto* gesture = spy.at(0).at(0).value<SwipeGesture*>();
        ASSERT_NE(gesture, nullptr);
        EXPECT_EQ(gesture->getSwipeDirection(), c.direction);
        EXPECT_EQ(gesture->state(), Qt::GestureFinished);
        EXPECT_EQ(spy.at(0).at(1).value<QObject*>(), &widget);
        EXPECT_EQ(widget.releases, 0); // the swipe consumed the release
    }

    // A release without a press does nothing.
    spy.clear();
    // This point is 200 away from the earlier start on both axes, so a start left over from the
    // last case could show up as a swipe.
    send(&widget, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(500, 500));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(SwipeTest, GraphicsSceneMouseEventsAreJudgedToo)
{
    ScreenGeometryUtils::setScreenSize(QSize(1440, 900));
    SwipeGestureRecognizer recognizer(nullptr);
    QObject watched;
    QSignalSpy spy(&recognizer, &SwipeGestureRecognizer::signal_swipeTriggered);

    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setPos(QPointF(100, 100));
    // The filter is called directly, with no scene involved. The press returns false and would
    // travel on; the release, 200 further down, returns true and is consumed.
    EXPECT_FALSE(recognizer.eventFilter(&watched, &press));
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setButton(Qt::LeftButton);
    release.setPos(QPointF(100, 300));
    EXPECT_TRUE(recognizer.eventFilter(&watched, &release));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<SwipeGesture*>()->getSwipeDirection(), SwipeGesture::SWIPE_DOWN);
    EXPECT_EQ(spy.at(0).at(0).value<SwipeGesture*>()->getStartPos(), QPointF(100, 100));
}

} // namespace
