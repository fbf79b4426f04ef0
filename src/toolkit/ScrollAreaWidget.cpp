/*
 * Shows a horizontal row of widgets in a scroll area embedded in the scene, and moves through it
 * by drag, swipe, page or focus. Moves computed here go through scrollToX() to the kinetic
 * scroller, starting from the value of the hidden horizontal scroll bar. _focusList holds the
 * widgets in row order, and _focusWidget is the current one, null only while the list is empty.
 * focusNext() and focusPrevious() do nothing during a scroll, when that value is still changing.
 */
#include "ScrollAreaWidget.h"

#include "AdvancedKineticScroller.h"
#include "Logging.h"
#include "StyleNames.h"
#include "SwipeGesture.h"
#include "SwipeGestureRecognizer.h"

#include <QGraphicsGridLayout>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

const char* const kSource = "src/toolkit/ScrollAreaWidget";

} // namespace

ScrollAreaWidget::ScrollAreaWidget()
    : QGraphicsWidget(nullptr)
    , _proxy(new QGraphicsProxyWidget())
    , _scrollArea(new QScrollArea())
    , _row(new QWidget())
    , _rowLayout(new QHBoxLayout())
{
    _scroller = new AdvancedKineticScroller(this);
    setFocusPolicy(Qt::NoFocus);

    _scrollArea->setAttribute(Qt::WA_NoSystemBackground);
    _scrollArea->setAttribute(Qt::WA_OpaquePaintEvent);
    _scrollArea->setObjectName(QStringLiteral("ScrollAreaWidget-ScrollArea"));
    _rowLayout->setContentsMargins(0, 0, 0, 0);
    _rowLayout->setSpacing(0);
    _row->setLayout(_rowLayout);

    _proxy->setWidget(_scrollArea);
    _scrollArea->setWidget(_row);

    auto* layout = new QGraphicsGridLayout();
    layout->addItem(_proxy, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    layout->invalidate();
    layout->activate();
    setLayout(layout);

    // Restyled: the scroll area polished the row under its old name.
    setStyleObjectName(_row, QStringLiteral("ScrollAreaWidget-ScrollAreaWidget"));
    // Hidden bars still keep range and value, which the position calculations here read.
    _scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroller->setScrollable(_scrollArea);
    _scroller->setYScroll(false);
    _scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    _swipeRecognizer = new SwipeGestureRecognizer(this);
    connect(_swipeRecognizer, &SwipeGestureRecognizer::signal_swipeTriggered, this, &ScrollAreaWidget::slot_swipeEvent);
    installEventFilter(_swipeRecognizer);
}

void ScrollAreaWidget::addWidget(QWidget* widget)
{
    if (!widget) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "addWidget() - invalid widget");
        return;
    }
    // The scroll area does not resize its widget by default, so the row grows by hand: two widgets
    // 200 wide make it 400 wide, as high as the taller one.
    _row->resize(_row->width() + widget->width(), std::max(_row->height(), widget->height()));
    _rowLayout->addWidget(widget);
    _focusList.append(widget);
    widget->show();
    _scrollArea->update();
    // The first widget becomes the current one without receiving keyboard focus.
    if (!_focusWidget)
        _focusWidget = widget;
    _scroller->setHorizonalItemWidth(widget->width());
    // Replaces a trigger width set by configureKineticScroller(), so that call has to follow the
    // last addWidget() to keep its value.
    _scroller->setHorizonalAutoScrollTriggerWidth(widget->width());
}

void ScrollAreaWidget::removeWidget(QWidget* widget)
{
    errPrintfStyle(msSinceStart(), kSource, __LINE__, "NOT IMPLEMENTED");
    if (!widget) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "removeWidget() - invalid widget");
        return;
    }
    _rowLayout->removeWidget(widget);
}

// Takes the widgets out of the layout without hiding or deleting them; they remain children of the
// row. The row's width returns to 0 because addWidget() adds to it.
void ScrollAreaWidget::reset()
{
    for (QWidget* widget : _focusList)
        _rowLayout->removeWidget(widget);
    _focusList.clear();
    _focusWidget = nullptr;
    _row->resize(0, 0);
}

void ScrollAreaWidget::resizeEvent(QGraphicsSceneResizeEvent*)
{
    _scroller->setHorizonalPageWidth(viewportWidth());
}

int ScrollAreaWidget::viewportWidth() const
{
    return _scrollArea->viewport()->width();
}

// A move to the left of the start ends at the start; -1 would mean "no move".
void ScrollAreaWidget::scrollToX(int x)
{
    _scroller->scrollTo(std::max(x, 0), -1);
}

void ScrollAreaWidget::slot_swipeEvent(SwipeGesture* gesture, QObject*)
{
    if (!gesture)
        return;
    const int value = getHorizontalScrollValue();
    // A swipe moves by one full viewport width; a swipe to the right raises the scroll value.
    if (gesture->getSwipeDirection() == SwipeGesture::SWIPE_RIGHT)
        scrollToX(value + viewportWidth());
    else if (gesture->getSwipeDirection() == SwipeGesture::SWIPE_LEFT)
        scrollToX(value - viewportWidth());
}

QWidget* ScrollAreaWidget::widgetAt(const QPoint& point) const
{
    // Converts from the visible part to row coordinates: x 30 at scroll value 400 is 430 in the
    // row. The y coordinate is taken unchanged, as vertical scrolling is switched off.
    const QPoint inRow(point.x() + _scrollArea->horizontalScrollBar()->value(), point.y());
    for (QWidget* widget : _focusList) {
        if (widget->geometry().contains(inRow))
            return widget;
    }
    return nullptr;
}

void ScrollAreaWidget::moveFocus(int from, int step)
{
    if (!_focusWidget)
        return;
    // Starts beside `from` and passes over widgets that refuse focus. If none accepts it before
    // the end of the row, the focus stays where it was. The step must not be 0, or the loop could
    // not advance.
    for (int i = from + step; i >= 0 && i < _focusList.size(); i += step) {
        QWidget* candidate = _focusList.at(i);
        if (candidate->focusPolicy() == Qt::NoFocus)
            continue;
        _focusWidget->clearFocus();
        _focusWidget = candidate;
        candidate->setFocus(Qt::OtherFocusReason);
        candidate->update();
        return;
    }
}

void ScrollAreaWidget::focusNext()
{
    if (isScrolling())
        return;
    // In an empty row this is -1, so next is 0 and the size test below returns.
    const int current = int(_focusList.indexOf(_focusWidget));
    const int next = current + 1;
    if (next >= _focusList.size())
        return;

    const int value = getHorizontalScrollValue();
    const int width = viewportWidth();
    const QWidget* child = _focusList.at(next);
    const int left = child->x();
    const int right = left + child->width();
    // Touching the right edge is enough to scroll. With a viewport of 600 at value 0, a widget
    // from 400 to 600 is moved to the left edge by scrolling to 400.
    if (right >= value + width)
        scrollToX(left);
    else if (right <= value)
        scrollToX(value - width);

    // The scroll above was chosen for the direct neighbour, while the focus may land further on if
    // that one takes none.
    moveFocus(current, 1);
}

void ScrollAreaWidget::focusPrevious()
{
    if (isScrolling())
        return;
    const int current = int(_focusList.indexOf(_focusWidget));
    if (current <= 0)
        return;

    const int value = getHorizontalScrollValue();
    const int width = viewportWidth();
    const QWidget* previous = _focusList.at(current - 1);
    // False when the current widget starts no further from the left edge than the previous
    // widget's width, or lies left of the view. The view then goes back by the summed widths from
    // the current widget on.
    if (_focusWidget->x() > value + previous->width()) {
        if (previous->x() >= value + width)
            scrollToX(value + width);
    } else {
        int shown = 0;
        for (int i = current; i < _focusList.size(); ++i) {
            if (_focusList.at(i)->x() <= value + width)
                shown += _focusList.at(i)->width();
        }
        // Six widgets 200 wide, viewport 600 at value 600, focus at x 600: those at 600, 800 and
        // 1000 add up to 600, so the view moves to 0.
        scrollToX(value - shown);
    }

    moveFocus(current, -1);
}

void ScrollAreaWidget::setFocusToWidget(QWidget* widget, bool scroll)
{
    if (!widget || !_focusList.contains(widget))
        return;
    widget->setFocus(Qt::OtherFocusReason);
    _focusWidget = widget;
    // Focus has already moved at this point; a running scroll suppresses only the move of the
    // view.
    if (!scroll || isScrolling())
        return;
    const int value = getHorizontalScrollValue();
    const int width = viewportWidth();
    const int left = widget->x();
    if (left <= value)
        scrollToX(value - width);
    else if (left >= value + width)
        scrollToX(value + width);
}

QWidget* ScrollAreaWidget::getFocusProxyWidget() const
{
    // The descendant that last asked for focus, or null; it can differ from _focusWidget, which
    // addWidget() sets without focusing.
    return _scrollArea->focusWidget();
}

void ScrollAreaWidget::scrollToPreviousPage()
{
    scrollToX(getHorizontalScrollValue() - viewportWidth());
}

void ScrollAreaWidget::scrollToNextPage()
{
    scrollToX(getHorizontalScrollValue() + viewportWidth());
}

void ScrollAreaWidget::configureKineticScroller(int duration, int easingCurveType, int triggerWidth)
{
    _scroller->setAnimDuration(duration);
    _scroller->setEasingCurveType(easingCurveType);
    _scroller->setHorizonalAutoScrollTriggerWidth(triggerWidth);
}

bool ScrollAreaWidget::isAboutToScroll() const
{
    return _scroller->isAboutToScroll();
}

bool ScrollAreaWidget::isScrolling() const
{
    return _scroller->isScrolling();
}

int ScrollAreaWidget::getHorizontalScrollValue()
{
    return _scrollArea->horizontalScrollBar()->value();
}

int ScrollAreaWidget::getVerticalScrollValue()
{
    return _scrollArea->verticalScrollBar()->value();
}

int ScrollAreaWidget::getPreferredWidgetHeight()
{
    // The present height of the scroll area, not a size hint.
    return _scrollArea->height();
}

void ScrollAreaWidget::updateWidth()
{
    // Sums the current widths anew, for widgets resized after addWidget() counted them.
    int width = 0;
    for (const QWidget* widget : _focusList)
        width += widget->width();
    _row->resize(width, _row->height());
}

void ScrollAreaWidget::slot_currentWidgetChanged(QWidget* widget)
{
    // Only follows a change made elsewhere: it neither sets keyboard focus nor scrolls, and
    // ignores widgets outside the row.
    if (_focusList.contains(widget) && widget != _focusWidget)
        _focusWidget = widget;
}
