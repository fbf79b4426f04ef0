#pragma once

#include <QGraphicsWidget>

class Action;
class MediaList;
class MediaObject;
class QGraphicsSceneMouseEvent;
#include "SwipeGesture.h"

// Base of the card areas: a small widget that shows one aspect of a media
// object (name and logo, clip data, description, buttons, indicators) in one
// slot of a media card. The card hands each area the object it shows and
// every action it receives while visible; an area that handles an action
// consumes it (NO_ACTION).
class CtxCardMediaWidget : public QGraphicsWidget {
    Q_OBJECT

public:
    explicit CtxCardMediaWidget(QGraphicsObject* parent);

    // Arranges the area's children; once, before the area goes into a card.
    virtual void initializeLayout() = 0;
    // Shows the object of the list; either may be null (the empty state).
    virtual void setMediaContent(MediaList* list, MediaObject* object) = 0;
    // Back to the empty state.
    virtual void reset() = 0;
    virtual void handleAction(Action* action) = 0;

signals:
    // The user clicked the area (areas that take clicks).
    void signal_clicked();
    // A swipe on the area, or a key the area turned into one. Receivers use
    // the gesture only while the signal is delivered.
    void signal_triggerSwipe(SwipeGesture* gesture);

protected:
    // An area that takes clicks accepts the press and the moves without
    // effect and emits signal_clicked() on the release; others leave the
    // mouse to what lies below.
    void setClickable(bool clickable) { _clickable = clickable; }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool _clickable = false;
};
