#pragma once

#include <QListWidget>

class QMouseEvent;

// A list that hands its mouse input to its owner as signals and never
// changes its selection or current item from the mouse itself.
class FFListWidget : public QListWidget {
    Q_OBJECT

public:
    FFListWidget();

signals:
    void signal_mousePressed(QMouseEvent* event);
    void signal_mouseMoved(QMouseEvent* event);
    void signal_mouseReleased(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override { emit signal_mousePressed(event); }
    void mouseMoveEvent(QMouseEvent* event) override { emit signal_mouseMoved(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { emit signal_mouseReleased(event); }
};
