#pragma once

#include <QGraphicsWidget>

class QGraphicsSceneMouseEvent;

// A plain graphics widget that hands its mouse input to its owner as signals.
// A press makes it the scene's mouse grabber, so the move and release follow.
class FFGraphicsWidget : public QGraphicsWidget {
    Q_OBJECT

public:
    explicit FFGraphicsWidget(QGraphicsObject* parent);

signals:
    void signal_mousePressEvent(QGraphicsSceneMouseEvent* event);
    void signal_mouseReleaseEvent(QGraphicsSceneMouseEvent* event);
    void signal_mouseMoveEvent(QGraphicsSceneMouseEvent* event);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override { emit signal_mousePressEvent(event); }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override { emit signal_mouseMoveEvent(event); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override { emit signal_mouseReleaseEvent(event); }
};
