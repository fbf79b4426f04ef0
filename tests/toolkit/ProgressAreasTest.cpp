/*
 * Checks the widgets that show a programme's progress and a signal or battery style level, reading
 * their state from child widgets, object names and painted pixels. In both, one setter takes a
 * number and switches the display: a negative progress value turns the bar into a "Starts in" box,
 * and a level of -1 swaps bar and icon for an error button once an error text is set. The graphics
 * scene wrappers are driven through their own setters and checked on the logic widget inside them.
 * The steps within a test build on each other, because earlier values affect later results.
 */
#include "DictionaryHandler.h"
#include "IndicatorArea.h"
#include "IndicatorAreaLogic.h"
#include "ProgressBarLogic.h"
#include "ProgressInfoArea.h"
#include "ProgressInfoAreaLogic.h"
#include "UiTestSupport.h"

#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The time texts are translated: English for these tests.
class ProgressAreaTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture; without a language set, the expected English texts
    // would not be found.
    void SetUp() override
    {
        dictionary.loadTranslations();
        dictionary.setLanguage("en_US");
    }
    DictionaryHandler dictionary;
};

TEST(ProgressBarLogic, ThinFixedBarWithoutText)
{
    ProgressBarLogic bar(nullptr);
    EXPECT_EQ(bar.objectName(), "ProgressBarLogic");
    // Equal minimum and maximum sizes keep a layout from stretching the bar.
    EXPECT_EQ(bar.minimumSize(), QSize(153, 3));
    EXPECT_EQ(bar.maximumSize(), QSize(153, 3));
    EXPECT_FALSE(bar.isTextVisible());
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(bar.focusPolicy(), Qt::NoFocus);
}

TEST_F(ProgressAreaTest, TimeTexts)
{
    // The two largest units, none that counts 0.
    const std::pair<int, const char*> cases[] = {
        {-1, ""},
        {0, "0 s"},
        {59, "59 s"},
        {3600, "1 h"},
        {3660 + 59, "1 h 1 min"},
        {86400, "1 d"},
        {2 * 86400 + 5 * 3600 + 30 * 60, "2 d 5 h"},
    };
    // A negative time gives an empty text, while 0 still gives "0 s". In the last case the 30
    // minutes are dropped, as days and hours already fill the two units.
    for (const auto& c : cases)
        EXPECT_EQ(ProgressInfoAreaLogic::getTimeString(c.first), c.second) << c.first;
}

TEST_F(ProgressAreaTest, OnAirShowsTheBarAndTheTimeLeft)
{
    ProgressInfoAreaLogic area("Card-Progress", nullptr);
    EXPECT_EQ(area.objectName(), "Card-Progress");
    area.setTime(3600, 50);
    EXPECT_EQ(area.getBar()->value(), 50);
    EXPECT_EQ(area.getBar()->objectName(), "ProgressInfoAreaLogic-Normal");
    EXPECT_EQ(area.getLabel()->text(), "1 h left");
    EXPECT_FALSE(area.isStartsInMode());
    // The critical name starts above 90, not at it: 91 is critical and 90 is normal. Going down
    // from 91 also shows that the name is set back.
    area.setTime(3600, 91);
    EXPECT_EQ(area.getBar()->objectName(), "ProgressInfoAreaLogic-Critical");
    area.setTime(3600, 90);
    EXPECT_EQ(area.getBar()->objectName(), "ProgressInfoAreaLogic-Normal");

    // A negative time: no text, no width.
    area.setTime(-5, 30);
    EXPECT_TRUE(area.getLabel()->text().isEmpty());
    // With no width left, the empty label takes no room beside the bar.
    EXPECT_EQ(area.getLabel()->maximumWidth(), 0);
}

TEST_F(ProgressAreaTest, NotStartedShowsTheStartsInTextOnABox)
{
    ProgressInfoAreaLogic area("Card-Progress", nullptr);
    area.setDefaultTextColor(QColor(0x2E, 0xA6, 0xD6));
    // The value -1 selects the "Starts in" display. The time is 1 d 1 h 1 min 1 s, of which the
    // two largest units remain.
    area.setTime(86400 + 3600 + 61, -1);
    EXPECT_TRUE(area.isStartsInMode());
    EXPECT_TRUE(area.getBar()->isHidden());
    // The index is negative when a layout does not hold the widget, so the bar is taken out of the
    // layout and not merely hidden.
    EXPECT_LT(area.layout()->indexOf(area.getBar()), 0);
    EXPECT_EQ(area.getLabel()->text(), "Starts in 1 d 1 h");
    EXPECT_EQ(area.getLabel()->foregroundRole(), QPalette::Text);
    // The colour given to setDefaultTextColor fills the box in this mode, as the pixel check below
    // shows, and the text on it turns black.
    EXPECT_EQ(area.getLabel()->palette().color(QPalette::Text), QColor(0, 0, 0));

    area.resize(300, 30);
    const QImage image = area.grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 2), QColor(0x2E, 0xA6, 0xD6));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0); // rounded corner

    // Back on air: the bar returns as the first item.
    area.setTime(600, 10);
    EXPECT_EQ(area.layout()->indexOf(area.getBar()), 0);
    // Asks for the bar's own hidden flag, which works although the area is never shown; isVisible
    // would be false either way.
    EXPECT_FALSE(area.getBar()->isHidden());
    EXPECT_FALSE(area.isStartsInMode());

    // The area never shrinks below a size it once had.
    area.resize(100, 10);
    EXPECT_EQ(area.size(), QSize(300, 30));
}

TEST_F(ProgressAreaTest, SceneWrapperForwards)
{
    QGraphicsScene scene;
    auto* wrapper = new ProgressInfoArea("Card-Progress", nullptr);
    // The scene takes ownership of the wrapper and deletes it at the end of the test.
    scene.addItem(wrapper);
    EXPECT_EQ(wrapper->focusPolicy(), Qt::NoFocus);
    wrapper->setTime(120, 40);
    EXPECT_EQ(wrapper->getLogic()->getBar()->value(), 40);
    wrapper->setValue(45);
    EXPECT_EQ(wrapper->getLogic()->getBar()->value(), 45);
    wrapper->setText("later");
    EXPECT_EQ(wrapper->getLogic()->getLabel()->text(), "later");
}

TEST(IndicatorArea, LevelNamesSwitchAtTwentyFiveAndFifty)
{
    IndicatorAreaLogic indicator("icon_battery", "icons/icons.svg", nullptr);
    EXPECT_EQ(indicator.objectName(), "icon_battery");
    EXPECT_EQ(indicator.minimumSize(), QSize(86, 32));
    EXPECT_EQ(indicator.getBar()->maximumSize(), QSize(54, 6));
    EXPECT_FALSE(indicator.getIconButton()->icon().isNull());
    // Each limit is tested from both sides: 24 and 25, 49 and 50. No error text is set here, so -1
    // is treated as a low level and gives "Red".
    const std::pair<int, const char*> cases[] = {
        {0, "Red"}, {24, "Red"}, {25, "Orange"}, {49, "Orange"}, {50, "Green"}, {100, "Green"}, {-1, "Red"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        indicator.setValue(c.first);
        EXPECT_EQ(indicator.getBar()->objectName(), QStringLiteral("IndicatorAreaLogic-") + c.second);
        EXPECT_EQ(indicator.getValue(), c.first);
    }
}

TEST(IndicatorArea, ErrorButtonStandsInWhileNoLevelIsAvailable)
{
    QGraphicsScene scene;
    auto* wrapper = new IndicatorArea("icon_atenna", "icons/icons.svg", nullptr);
    scene.addItem(wrapper);
    IndicatorAreaLogic* indicator = wrapper->getLogic();
    wrapper->setErrorText("No signal");
    QToolButton* error = indicator->getErrorButton();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), "No signal");
    EXPECT_EQ(error->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(error->isHidden());

    // The 40 gives the bar the name "Orange", which the checks after the next call rely on.
    wrapper->setValue(40);
    wrapper->setValue(-1);
    EXPECT_FALSE(error->isHidden());
    EXPECT_TRUE(indicator->getBar()->isHidden());
    EXPECT_TRUE(indicator->getIconButton()->isHidden());
    // The step into the error state only swaps the widgets and leaves the bar's last name,
    // "Orange". A second -1 in a row does update the name, to "Red".
    EXPECT_EQ(indicator->getBar()->objectName(), "IndicatorAreaLogic-Orange");
    wrapper->setValue(-1);
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(indicator->getBar()->objectName(), "IndicatorAreaLogic-Red");

    wrapper->setValue(60);
    EXPECT_TRUE(error->isHidden());
    EXPECT_FALSE(indicator->getBar()->isHidden());
    EXPECT_FALSE(indicator->getIconButton()->isHidden());
    EXPECT_EQ(indicator->getBar()->objectName(), "IndicatorAreaLogic-Green");

    // A second error text replaces the first button, also in the error state.
    wrapper->setValue(-1);
    wrapper->setErrorText("Searching");
    // The two are the icon button and one error button. They are counted without a return to the
    // event loop, so the replaced button must already have left the children.
    EXPECT_EQ(indicator->findChildren<QToolButton*>().size(), 2);
    // Setting a new text also ends the error display, so another -1 is needed to show the new
    // button.
    EXPECT_FALSE(indicator->getBar()->isHidden());
    wrapper->setValue(-1);
    EXPECT_EQ(indicator->getErrorButton()->text(), "Searching");
    EXPECT_FALSE(indicator->getErrorButton()->isHidden());
}

} // namespace
