#pragma once

#include "CtxAbstractCardAnimation.h"

#include <QPointF>
#include <QPointer>

// Slides the outgoing face away by its own width or height in the given
// direction, fading it, over the incoming face, which stays in place. Its
// length is "SD_SCROLL_duration" of "menuview.properties".
class CtxScrollingCard : public CtxAbstractCardAnimation {
    Q_OBJECT

public:
    explicit CtxScrollingCard(QGraphicsWidget* parent);
    ~CtxScrollingCard() override;

    // A missing face is replaced by an empty placeholder the scroll keeps.
    void setWidgets(QGraphicsWidget* incoming, QGraphicsWidget* outgoing) override;
    void animate(ANIMATION_DIRECTION direction) override;
    bool isRunning() override;

private slots:
    void slot_updateScrollStep(qreal value);
    void slot_scrollTimeLineFinished();

private:
    QPointer<QGraphicsWidget> _incoming;
    QPointer<QGraphicsWidget> _outgoing;
    QTimeLine* _timeLine;
    int _duration;
    int _direction = DIRECTION_LEFT;
    QPointF _startPosition;
    // Made on first need, owned by the scroll.
    QGraphicsWidget* _incomingPlaceholder = nullptr;
    QGraphicsWidget* _outgoingPlaceholder = nullptr;
};
