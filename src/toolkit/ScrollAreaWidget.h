#pragma once

#include <QGraphicsWidget>
#include <QList>
#include <QPoint>

class AdvancedKineticScroller;
class QGraphicsProxyWidget;
class QHBoxLayout;
class QScrollArea;
class QWidget;
class SwipeGesture;
class SwipeGestureRecognizer;

// A horizontal row of plain widgets (one playlist per search result list, for
// example) in a scroll area that scrolls kinetically and by pages, turns
// left and right swipes into page moves and keeps track of the child with the
// focus. Positions are in the row's coordinates; V is the horizontal scroll
// value and W the viewport width. GUI thread only.
class ScrollAreaWidget : public QGraphicsWidget {
    Q_OBJECT

public:
    ScrollAreaWidget();

    void addWidget(QWidget* widget);
    // Only takes the widget out of the row's layout: it stays in the focus
    // order, and the row keeps its size.
    void removeWidget(QWidget* widget);
    // Empties the row; deletes no child.
    void reset();
    // Move the focus to the next or previous focusable child, paging it into
    // view first; nothing while a page move runs.
    void focusNext();
    void focusPrevious();
    void setFocusToWidget(QWidget* widget, bool scroll);
    QWidget* getFocusWidget() const { return _focusWidget; }
    QWidget* getFocusProxyWidget() const;
    void resetFocus() {}
    // The child under a point of the viewport, or null.
    QWidget* widgetAt(const QPoint& point) const;
    void scrollToPreviousPage();
    void scrollToNextPage();
    void configureKineticScroller(int duration, int easingCurveType, int triggerWidth);
    bool isAboutToScroll() const;
    bool isScrolling() const;
    int getHorizontalScrollValue();
    int getVerticalScrollValue();
    int getPreferredWidgetHeight();
    void updateWidth();

    AdvancedKineticScroller* getScroller() const { return _scroller; }
    QScrollArea* getScrollArea() const { return _scrollArea; }
    QWidget* getRow() const { return _row; }
    QList<QWidget*> getFocusList() const { return _focusList; }

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private slots:
    void slot_currentWidgetChanged(QWidget* widget);
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target);

private:
    void scrollToX(int x);
    int viewportWidth() const;
    void moveFocus(int from, int step);

    SwipeGestureRecognizer* _swipeRecognizer;
    QWidget* _focusWidget = nullptr;
    AdvancedKineticScroller* _scroller;
    QGraphicsProxyWidget* _proxy;
    QScrollArea* _scrollArea;
    QWidget* _row;
    QHBoxLayout* _rowLayout;
    QList<QWidget*> _focusList;
};
