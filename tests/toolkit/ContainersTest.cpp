/*
 * Drives the toolkit's containers through focus steps, mouse events and scrolling. TabTest follows
 * the shown page, the selected title and the focus of TabGraphicsWidget, and who owns its pages.
 * ScrollAreaTest uses children of a fixed width in a viewport of 600, so that its scroll positions
 * can be worked out by hand, and it ends each animation at once instead of waiting for it. The
 * remaining tests check that the list, table, scene widget and text browser report mouse input
 * through their signals.
 */
#include "AdvancedKineticScroller.h"
#include "FFGraphicsWidget.h"
#include "FFListWidget.h"
#include "FFTableWidget.h"
#include "FFTextBrowser.h"
#include "Properties.h"
#include "ScrollAreaWidget.h"
#include "SwipeGesture.h"
#include "TabGraphicsWidget.h"
#include "UiTestSupport.h"

#include "TempDir.h"

#include <QApplication>
#include <QGraphicsLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Sends a mouse event straight to the target and returns after it has been handled, so the result
// can be checked on the next line. The same point serves as local and global position.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    // On a release the button is no longer held, while a press or a move still has it down.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // A move is not caused by a button, so the button is passed as held and not as the cause of
    // the event.
    QMouseEvent event(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Gives each test a tab widget of 800 by 400 and three pages that are not yet added. The pages may
// be deleted by the tab widget or by the test, which is why they are tracked by guarded pointers.
class TabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::activateScene(scene);
        // Handed to the tab widget as a plain pointer, so it must outlive that widget. TearDown()
        // deletes the widget before the fixture's members go.
        theme = std::make_unique<Properties>(
            uitest::writeFile(QString::fromStdString(dir.file("extras.properties")), "int:tab-title-width:150\n"));
        tabs = new TabGraphicsWidget(theme.get(), nullptr);
        scene.addItem(tabs);
        tabs->resize(800, 400);
        for (const char* name : {"one", "two", "three"}) {
            auto* page = new QWidget();
            page->setObjectName(name);
            // Without a focus policy a page could not take the focus, and the focus checks would
            // fail for the wrong reason.
            page->setFocusPolicy(Qt::StrongFocus);
            pages.append(page);
        }
    }
    void TearDown() override
    {
        // Pages not shown belong to the test; the one shown goes with the tab widget.
        delete tabs;
        // A guarded pointer turns null when its page is deleted elsewhere. The page that went with
        // the tab widget is therefore skipped, since deleting null does nothing.
        for (const QPointer<QWidget>& page : pages)
            delete page.data();
    }

    // An empty string stands for no current page, so a comparison fails cleanly instead of
    // following a null pointer.
    QString currentName() const { return tabs->getCurrentPage() ? tabs->getCurrentPage()->objectName() : QString(); }
    QStringList selectedTitles() const
    {
        QStringList titles;
        for (QListWidgetItem* item : tabs->getTitleList()->selectedItems())
            titles << item->text();
        return titles;
    }
    void addAll()
    {
        tabs->addTab("One", pages[0]);
        tabs->addTab("Two", pages[1]);
        tabs->addTab("Three", pages[2]);
    }

    TempDir dir;
    std::unique_ptr<Properties> theme;
    QGraphicsScene scene;
    TabGraphicsWidget* tabs = nullptr;
    QList<QPointer<QWidget>> pages;
};

// Adding the first page shows it and selects its title; the later pages are just added to the
// list. Three additions therefore give one page change.
TEST_F(TabTest, FirstPageAddedIsShown)
{
    QSignalSpy changed(tabs, &TabGraphicsWidget::signal_pageChanged);
    addAll();
    EXPECT_EQ(currentName(), "one");
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(tabs->getPageScrollArea()->widget(), pages[0]);
    EXPECT_EQ(tabs->getTitleList()->count(), 3);
    QListWidgetItem* title = tabs->getTitleList()->item(1);
    // The title is kept under a role of its own, one above Qt::UserRole, so code that reads or
    // draws the titles must use that same role.
    EXPECT_EQ(title->data(Qt::UserRole + 1).toString(), "Two");
    // The width of 150 comes from the tab-title-width entry written in SetUp().
    EXPECT_EQ(title->data(Qt::SizeHintRole).toSize(), QSize(150, 58));
    EXPECT_EQ(selectedTitles(), QStringList{"One"});
    // The page gets what the header leaves of the widget's height of 400, cut to a whole number.
    EXPECT_EQ(tabs->getPageHeight(), int(400 - tabs->getHeaderProxy()->geometry().height()));
    // A null page is refused before a title is made for it, so the count stays at three.
    tabs->addTab("Nothing", nullptr);
    EXPECT_EQ(tabs->getTitleList()->count(), 3);
}

// Walks forward from page one to the corner widget and back again. The corner counts as a stop
// after the last page: it takes the focus, but it is not a page and sends no page change.
TEST_F(TabTest, FocusStepsThroughThePagesOntoTheCornerWidget)
{
    addAll();
    auto* close = new QPushButton("Close");
    close->setFocusPolicy(Qt::StrongFocus);
    tabs->setCornerWidget(close);
    QCoreApplication::processEvents(); // the layout shows the new child
    // Created after the pages were added, so the change caused by the first page is not counted.
    QSignalSpy changed(tabs, &TabGraphicsWidget::signal_pageChanged);

    tabs->focusNext();
    EXPECT_EQ(currentName(), "two");
    EXPECT_TRUE(pages[1]->hasFocus());
    EXPECT_FALSE(tabs->hasFocus()); // the page took it from the title list
    tabs->focusNext();
    EXPECT_EQ(currentName(), "three");
    tabs->focusNext();
    EXPECT_TRUE(close->hasFocus());
    // On the corner no title is selected, yet page three stays in view. Selection and current page
    // can therefore differ.
    EXPECT_TRUE(selectedTitles().isEmpty());
    EXPECT_EQ(currentName(), "three");
    tabs->focusNext(); // on the corner: nothing
    EXPECT_TRUE(close->hasFocus());
    // Two changes, to page two and to page three. The step onto the corner and the one after it
    // add none.
    EXPECT_EQ(changed.size(), 2);

    tabs->focusCurrent(); // from the corner: the last page
    EXPECT_EQ(currentName(), "three");
    EXPECT_FALSE(close->hasFocus());
    tabs->focusCornerWidget();
    // Stepping back from the corner leads to the last page, not to the one before it.
    tabs->focusPrevious();
    EXPECT_EQ(currentName(), "three");
    EXPECT_EQ(selectedTitles(), QStringList{"Three"});

    tabs->setFocusToWidget(pages[0]);
    changed.clear();
    tabs->focusPrevious(); // no wrap: the first page again
    EXPECT_EQ(currentName(), "one");
    // The signal is sent even though page one was already shown, so a receiver must not take it as
    // proof of a different page.
    EXPECT_EQ(changed.size(), 1);
    tabs->setPage(pages[0]); // the whole sequence again
    EXPECT_EQ(changed.size(), 2);
}

// Without a corner widget there is nothing after the last page, so both ways of leaving it have no
// effect.
TEST_F(TabTest, LastPageWithoutACornerWidgetStays)
{
    addAll();
    tabs->setPage(pages[2]);
    tabs->focusNext();
    EXPECT_EQ(currentName(), "three");
    tabs->focusCornerWidget();
    EXPECT_EQ(currentName(), "three");
}

// Presses titles directly in the list. The left button selects the page on the press, without
// waiting for a release, and the right button is ignored.
TEST_F(TabTest, TitlesAreChosenByTheLeftButton)
{
    addAll();
    // An item view gets its mouse events through its viewport, and visualItemRect() gives its
    // rectangles in the viewport's coordinates.
    QWidget* viewport = tabs->getTitleList()->viewport();
    const QRect three = tabs->getTitleList()->visualItemRect(tabs->getTitleList()->item(2));
    sendMouse(viewport, QEvent::MouseButtonPress, three.center(), Qt::RightButton);
    EXPECT_EQ(currentName(), "one");
    sendMouse(viewport, QEvent::MouseButtonPress, three.center(), Qt::LeftButton);
    EXPECT_EQ(currentName(), "three");
    EXPECT_EQ(tabs->getTitleList()->currentRow(), 2);

    // A title used twice: both items stay, both show the newer page.
    auto* again = new QWidget();
    again->setObjectName("again");
    // Added to the list so that TearDown() also deletes this page if the tab widget does not.
    pages.append(again);
    tabs->addTab("One", again);
    EXPECT_EQ(tabs->getTitleList()->count(), 4);
    const QRect first = tabs->getTitleList()->visualItemRect(tabs->getTitleList()->item(0));
    sendMouse(viewport, QEvent::MouseButtonPress, first.center(), Qt::LeftButton);
    EXPECT_EQ(currentName(), "again");
}

// A second page normally stays in the background. Here it takes over the title of the page being
// shown, so the view has to follow the title to the new page.
TEST_F(TabTest, SameTitleForTheOnlyPageShowsTheNewPage)
{
    tabs->addTab("One", pages[0]);
    tabs->addTab("One", pages[1]);
    EXPECT_EQ(currentName(), "two");
}

// Removing a tab and resetting the widget both give up pages without deleting them; their owner
// stays responsible for them.
TEST_F(TabTest, RemovingAndResettingKeepThePages)
{
    addAll();
    tabs->removeTab(pages[0]);
    // The removed page was the one in view and stays there. Only its title and its entry in the
    // page list are gone, which leaves two of three.
    EXPECT_EQ(currentName(), "one");
    EXPECT_TRUE(pages[0]->isVisibleTo(tabs->getPageScrollArea()));
    EXPECT_EQ(tabs->getTitleList()->count(), 2);
    EXPECT_EQ(tabs->getPages().size(), 2);
    tabs->removeTab(pages[0]); // no longer a page: nothing

    tabs->reset();
    EXPECT_EQ(tabs->getCurrentPage(), nullptr);
    EXPECT_EQ(tabs->getTitleList()->count(), 0);
    EXPECT_TRUE(tabs->getPages().isEmpty());
    // The scroll area must let go of its page on a reset, because it would otherwise delete the
    // page along with itself.
    EXPECT_EQ(tabs->getPageScrollArea()->widget(), nullptr);
    for (const QPointer<QWidget>& page : pages)
        EXPECT_FALSE(page.isNull());
    // Stepping must also work with no pages left, when there is no current page to start from.
    tabs->focusNext();
    tabs->focusPrevious();
    tabs->focusCurrent();
    EXPECT_EQ(tabs->getCurrentPage(), nullptr);
}

// Null pages and the corner widget are refused by both setPage() and removeTab(), and the shown
// page stays as it was.
TEST_F(TabTest, InvalidPagesAreLogged)
{
    addAll();
    auto* close = new QPushButton("Close");
    tabs->setCornerWidget(close);
    QtLogCapture log;
    tabs->setPage(nullptr);
    tabs->setPage(close);
    tabs->removeTab(nullptr);
    tabs->removeTab(close);
    tabs->slot_setPage("Nowhere");
    // Five calls give four messages: two for an invalid page and one for each use of the corner
    // widget. One call passes without a message.
    EXPECT_EQ(log.count("src/toolkit/TabGraphicsWidget"), 4);
    EXPECT_EQ(log.count("- invalid page"), 2);
    EXPECT_EQ(log.count("Can't set cornerWidget as page!"), 1);
    EXPECT_EQ(log.count("removeTab() - page widget is corner widget. Use removeCornerWidget() instead."), 1);
    EXPECT_EQ(currentName(), "one");
}

// Provides a scroll area with a viewport of exactly 600, which holds two of the 300-wide children.
// The scroll range is then the width of the row minus 600.
class ScrollAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::activateScene(scene);
        area = new ScrollAreaWidget();
        scene.addItem(area);
        // Without a frame or the style's layout margins the viewport is as wide as the widget.
        area->getScrollArea()->setFrameShape(QFrame::NoFrame);
        area->layout()->setContentsMargins(0, 0, 0, 0);
        area->resize(600, 200);
        QCoreApplication::processEvents();
        // The scroll values in the tests rest on this width. A fatal failure in SetUp() keeps the
        // test body from running with wrong numbers.
        ASSERT_EQ(area->getScrollArea()->viewport()->width(), 600);
    }

    // The fixed size makes positions predictable: child n, counted from 0, covers 300 * n up to
    // 300 * n + 300 in the row.
    QWidget* child(const char* name, Qt::FocusPolicy policy = Qt::StrongFocus)
    {
        auto* widget = new QWidget();
        widget->setObjectName(name);
        widget->setFixedSize(300, 150);
        widget->setFocusPolicy(policy);
        return widget;
    }
    // The count may be at most 4, the number of names in the array.
    void addChildren(int count)
    {
        const char* names[] = {"a", "b", "c", "d"};
        for (int i = 0; i < count; ++i)
            area->addWidget(child(names[i]));
        // Layouts are normally worked out later from the event loop. Activating this one now gives
        // the row its final width before a test scrolls or measures.
        area->getRow()->layout()->activate();
    }
    // Moves a running animation to its end, which also stops it, so tests depend neither on time
    // nor on the event loop.
    void finishScroll()
    {
        // The animation may not exist yet, and a step that needs no scrolling leaves none running.
        // In both cases there is nothing to finish.
        if (QPropertyAnimation* animation = area->getScroller()->getHorizontalAnimation()) {
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->duration());
        }
    }
    QString focusName() const { return area->getFocusWidget() ? area->getFocusWidget()->objectName() : QString(); }

    QGraphicsScene scene;
    ScrollAreaWidget* area = nullptr;
};

// Three children make a row of 3 * 300 = 900. The scroller takes its item and trigger widths from
// a child and its page width from the viewport.
TEST_F(ScrollAreaTest, ChildrenMakeTheRowAndTheFirstIsTheFocusWidget)
{
    addChildren(3);
    EXPECT_EQ(area->getRow()->size(), QSize(900, 150));
    EXPECT_EQ(focusName(), "a");
    // Being the focus widget is a note kept by the area. The first child becomes it on being
    // added, without taking the real keyboard focus.
    EXPECT_FALSE(area->getFocusWidget()->hasFocus());
    EXPECT_EQ(area->getScroller()->getHorizontalItemWidth(), 300);
    EXPECT_EQ(area->getScroller()->getHorizontalTriggerWidth(), 300);
    EXPECT_EQ(area->getScroller()->getHorizontalPageWidth(), 600);

    area->updateWidth();
    EXPECT_EQ(area->getRow()->width(), 900);
    area->reset();
    EXPECT_EQ(area->getRow()->size(), QSize(0, 0));
    EXPECT_EQ(area->getFocusWidget(), nullptr);
    EXPECT_TRUE(area->getFocusList().isEmpty());
    // With no children left, stepping and looking up a point must cope with an empty list.
    area->focusNext();
    area->focusPrevious();
    EXPECT_EQ(area->widgetAt(QPoint(10, 10)), nullptr);
}

// Steps through three children and back. The row is 900 wide and the viewport 600, so the scroll
// value can only lie between 0 and 300.
TEST_F(ScrollAreaTest, FocusPagesTheNextChildIntoView)
{
    addChildren(3);
    area->setFocusToWidget(area->getFocusList().first(), false);
    area->focusNext();
    EXPECT_EQ(focusName(), "b");
    EXPECT_TRUE(area->getFocusList().at(1)->hasFocus());
    ASSERT_TRUE(area->isScrolling());
    area->focusNext(); // nothing while the page moves
    EXPECT_EQ(focusName(), "b");
    finishScroll();
    // Child b at 300 to 600 was already in view, yet the step scrolls on by one child, which
    // brings c at 600 to 900 into view too.
    EXPECT_EQ(area->getHorizontalScrollValue(), 300);

    area->focusNext();
    finishScroll();
    // The value of 300 is already the end of the range, so this step moves the focus without a
    // further scroll.
    EXPECT_EQ(focusName(), "c");
    area->focusNext(); // the last child: nothing
    EXPECT_EQ(focusName(), "c");
    EXPECT_FALSE(area->isScrolling());

    area->focusPrevious();
    finishScroll();
    EXPECT_EQ(focusName(), "b");
    area->focusPrevious();
    finishScroll();
    EXPECT_EQ(focusName(), "a");
    EXPECT_EQ(area->getHorizontalScrollValue(), 0);
    area->focusPrevious(); // the first child: nothing
    EXPECT_EQ(focusName(), "a");
}

// The middle child refuses the focus, so one step goes from a to c. The scroll still ends at 300,
// the end of the 900-wide row.
TEST_F(ScrollAreaTest, ChildWithoutFocusIsSkippedButDecidesTheScroll)
{
    area->addWidget(child("a"));
    area->addWidget(child("b", Qt::NoFocus));
    area->addWidget(child("c"));
    area->getRow()->layout()->activate();
    area->focusNext();
    EXPECT_EQ(focusName(), "c");
    finishScroll();
    EXPECT_EQ(area->getHorizontalScrollValue(), 300);
}

TEST_F(ScrollAreaTest, PointsSwipesAndPages)
{
    // Four children make a row of 1200, so the range is 0 to 600 and one page of 600 leads from
    // one end to the other.
    addChildren(4);
    area->scrollToNextPage();
    finishScroll();
    EXPECT_EQ(area->getHorizontalScrollValue(), 600);
    // The point is given in the viewport: 10 plus the scroll value of 600 is 610 in the row, which
    // lies in c at 600 to 900.
    EXPECT_EQ(area->widgetAt(QPoint(10, 5))->objectName(), "c");
    // The children are 150 high, so a point at 180 lies below them.
    EXPECT_EQ(area->widgetAt(QPoint(10, 180)), nullptr);

    struct Case {
        SwipeGesture::direction direction;
        int value;
    };
    // The cases share one scroll position and depend on their order. Up and down leave it at 600,
    // left goes back a page to 0, and right goes forward to 600 again.
    for (const Case& c : {Case{SwipeGesture::SWIPE_UP, 600}, Case{SwipeGesture::SWIPE_DOWN, 600},
                          Case{SwipeGesture::SWIPE_LEFT, 0}, Case{SwipeGesture::SWIPE_RIGHT, 600}}) {
        SCOPED_TRACE(int(c.direction));
        SwipeGesture gesture;
        gesture.setSwipeDirection(c.direction);
        // Calls the slot by its name, so the argument types must be spelled as in its declaration
        // or the call will not find it.
        QMetaObject::invokeMethod(area, "slot_swipeEvent", Q_ARG(SwipeGesture*, &gesture), Q_ARG(QObject*, nullptr));
        finishScroll();
        EXPECT_EQ(area->getHorizontalScrollValue(), c.value);
    }
    area->scrollToPreviousPage();
    finishScroll();
    area->scrollToPreviousPage(); // before the start: stays at 0
    finishScroll();
    EXPECT_EQ(area->getHorizontalScrollValue(), 0);

    // A far-off child is approached one viewport width per call.
    QWidget* last = area->getFocusList().last();
    area->setFocusToWidget(last, true);
    finishScroll();
    // Child d covers 900 to 1200. One viewport width from 0 leads to 600, which is also the end of
    // the range and shows d completely.
    EXPECT_EQ(area->getHorizontalScrollValue(), 600);
    EXPECT_EQ(area->getFocusWidget(), last);
    EXPECT_TRUE(last->hasFocus());
}

TEST_F(ScrollAreaTest, RemoveWidgetIsOnlyHalfDone)
{
    addChildren(2);
    QtLogCapture log;
    QWidget* second = area->getFocusList().at(1);
    area->removeWidget(second);
    area->removeWidget(nullptr);
    area->addWidget(nullptr);
    EXPECT_EQ(log.count("NOT IMPLEMENTED"), 2);
    EXPECT_EQ(log.count("removeWidget() - invalid widget"), 1);
    EXPECT_EQ(log.count("addWidget() - invalid widget"), 1);
    area->focusNext();
    EXPECT_EQ(area->getFocusWidget(), second);

    area->configureKineticScroller(250, QEasingCurve::OutQuad, 40);
    EXPECT_EQ(area->getScroller()->getAnimDuration(), 250);
    EXPECT_EQ(area->getScroller()->getEasingCurve().type(), QEasingCurve::OutQuad);
    // The last argument replaces the trigger width, which would otherwise be the child width of
    // 300.
    EXPECT_EQ(area->getScroller()->getHorizontalTriggerWidth(), 40);
}

// A press on an item would normally select it. These widgets report the press by a signal and
// leave the selection to the receiver.
TEST(ProxyWidgets, ListsAndTablesLeaveTheMouseToTheirOwners)
{
    FFListWidget list;
    list.resize(200, 200);
    list.addItems({"one", "two"});
    QSignalSpy pressed(&list, &FFListWidget::signal_mousePressed);
    QSignalSpy released(&list, &FFListWidget::signal_mouseReleased);
    const QPoint onTwo = list.visualItemRect(list.item(1)).center();
    sendMouse(list.viewport(), QEvent::MouseButtonPress, onTwo, Qt::LeftButton);
    sendMouse(list.viewport(), QEvent::MouseButtonRelease, onTwo, Qt::LeftButton);
    EXPECT_EQ(pressed.size(), 1);
    EXPECT_EQ(released.size(), 1);
    EXPECT_TRUE(list.selectedItems().isEmpty());

    FFTableWidget table(nullptr);
    table.setRowCount(2);
    table.setColumnCount(2);
    table.resize(300, 200);
    QSignalSpy tablePressed(&table, &FFTableWidget::signal_mousePressed);
    // There is no item, so the rectangle is empty and the offset alone decides the point, near the
    // top left corner of the table.
    sendMouse(table.viewport(), QEvent::MouseButtonPress, table.visualItemRect(nullptr).center() + QPoint(20, 10),
              Qt::LeftButton);
    EXPECT_EQ(tablePressed.size(), 1);
    EXPECT_TRUE(table.selectedItems().isEmpty());
}

// Sends a press, a move and a release through the scene. The order matters, because the press
// makes the widget the mouse grabber and the move relies on that.
TEST(ProxyWidgets, GraphicsWidgetGrabsTheMouseOnAPress)
{
    // The signals carry a pointer to a scene event, and a signal spy can record only types known
    // to the meta-object system.
    qRegisterMetaType<QGraphicsSceneMouseEvent*>();
    QGraphicsScene scene;
    auto* widget = new FFGraphicsWidget(nullptr);
    widget->resize(100, 100);
    scene.addItem(widget);
    QSignalSpy pressed(widget, &FFGraphicsWidget::signal_mousePressEvent);
    QSignalSpy moved(widget, &FFGraphicsWidget::signal_mouseMoveEvent);
    QSignalSpy released(widget, &FFGraphicsWidget::signal_mouseReleaseEvent);
    for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseMove,
                              QEvent::GraphicsSceneMouseRelease}) {
        QGraphicsSceneMouseEvent event(type);
        // The widget covers 100 by 100 at the origin: the press and the release at 50 lie inside
        // it, the move to 300 well outside.
        event.setScenePos(type == QEvent::GraphicsSceneMouseMove ? QPointF(300, 300) : QPointF(50, 50));
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(&scene, &event);
        if (type == QEvent::GraphicsSceneMousePress)
            EXPECT_EQ(scene.mouseGrabberItem(), widget);
    }
    EXPECT_EQ(pressed.size(), 1);
    EXPECT_EQ(moved.size(), 1); // outside the widget, delivered to the grabber
    EXPECT_EQ(released.size(), 1);
}

// The scale mode is applied when a text is set and not when the mode itself changes, so a caller
// has to choose the mode first and set the text afterwards.
TEST(ProxyWidgets, TextBrowserSizesItselfOnTheNextTextChange)
{
    FFTextBrowser browser(nullptr);
    EXPECT_EQ(browser.objectName(), "FFTextBrowser");
    EXPECT_EQ(browser.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(browser.isReadOnly());
    browser.resize(200, 50);
    browser.setText("A short line");
    EXPECT_EQ(browser.size(), QSize(200, 50)); // FitNone

    browser.setScaleMode(FFTextBrowser::FitHeight);
    EXPECT_EQ(browser.size(), QSize(200, 50)); // only the mode is stored
    browser.setText("A much longer text that wraps over several lines of a narrow text browser, "
                    "so that its document grows taller than fifty pixels.");
    // The document height is a fraction, and the browser is expected to round it to the nearest
    // pixel in the same way.
    const int height = qRound(browser.document()->size().height());
    EXPECT_GT(height, 50);
    // The minimum height is raised along with the height, so a layout cannot squeeze the browser
    // below its text.
    EXPECT_EQ(browser.minimumHeight(), height);
    EXPECT_EQ(browser.height(), height);

    browser.setScaleMode(FFTextBrowser::FitWidth);
    browser.setText("One line that sets the width");
    // The width is cut to a whole number here, unlike the height above, which is rounded.
    EXPECT_EQ(browser.minimumWidth(), int(browser.document()->idealWidth()));

    // Every move with a button held, and the release, report a click.
    QSignalSpy clicked(&browser, &FFTextBrowser::signal_clicked);
    sendMouse(browser.viewport(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    QMouseEvent drag(QEvent::MouseMove, QPointF(9, 5), QPointF(9, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(browser.viewport(), &drag);
    QApplication::sendEvent(browser.viewport(), &drag);
    sendMouse(browser.viewport(), QEvent::MouseButtonRelease, QPoint(9, 5), Qt::LeftButton);
    // Two moves and one release make three; the press itself adds none.
    EXPECT_EQ(clicked.size(), 3);
}

} // namespace
