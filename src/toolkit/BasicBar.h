#pragma once

#include "View.h"

#include <QPen>
#include <QSize>

class QGraphicsLineItem;
class QParallelAnimationGroup;

// Base of the full-width bars: placed along the top or bottom edge of the
// screen, with an optional border line on its inner edge; it takes the mouse
// presses that fall on it, and with animations on slides in from beyond the
// edge while fading in (and out the same way) through a state machine whose
// transitions are started by two zero-interval timers, so show() and hide()
// return at once. Also fits a row of equal items across the bar.
// Theme: "basicbar.properties". GUI thread only.
class BasicBar : public View {
    Q_OBJECT

public:
    enum BasicBar_Orientation {
        BasicBar_Top = 0,
        BasicBar_Bottom = 1
    };

    explicit BasicBar(QGraphicsObject* parent);
    ~BasicBar() override;

    virtual void enableAnimations(bool on) { _animations = on; }
    // Takes effect at the next show(); updatePosition moves the bar.
    virtual void setOrientation(BasicBar::BasicBar_Orientation orientation);
    // Hook for subclasses, called last by updatePosition.
    virtual void resizeLayout(QSize) {}
    virtual void updatePosition(QSize screenSize);

    void show() override;
    void hide() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void showBorderLine(bool on);
    // Sets item count, gap count, gap width and the side margins for a row of
    // items of the given width with at least 'spacing' between neighbours.
    void initSizes(double itemWidth, double spacing, double itemHeight);

    bool isAnimationsEnabled() const { return _animations; }
    BasicBar::BasicBar_Orientation getOrientation() const { return _orientation; }
    QGraphicsLineItem* getBorderLine() const { return _borderLine; }
    // Null until the first animated show().
    QParallelAnimationGroup* getAnimationGroup() const { return _animationGroup; }
    QTimer* getShowTimer() const { return _showTimer; }
    // An animated show() whose slide has not begun yet.
    bool isShowPending() const;
    QTimer* getHideTimer() const { return _hideTimer; }
    int getItemCount() const { return _itemCount; }
    int getGapCount() const { return _gapCount; }
    double getGapWidth() const { return _gapWidth; }
    double getLeftMargin() const { return _leftMargin; }
    double getRightMargin() const { return _rightMargin; }

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent*) override {}
    void mouseMoveEvent(QGraphicsSceneMouseEvent*) override {}
    void mouseReleaseEvent(QGraphicsSceneMouseEvent*) override {}

    int _itemCount = 0;
    int _gapCount = 0;
    double _gapWidth = 0;
    double _leftMargin = 0;
    double _topMargin = 0;
    double _rightMargin = 0;
    double _bottomMargin = 0;

private:
    void buildStateMachine();
    void destroyStateMachine();
    void startWhenRunning(QTimer* timer);

    bool _animations = false;
    BasicBar::BasicBar_Orientation _orientation = BasicBar_Bottom;
    bool _machineStale = true;
    bool _showWaiting = false;
    QParallelAnimationGroup* _animationGroup = nullptr;
    QGraphicsLineItem* _borderLine;
    QPen _borderPen;
};
