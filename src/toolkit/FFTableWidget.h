#pragma once

#include <QTableWidget>

class QMouseEvent;

// A table that hands its mouse input to its owner as signals and never
// changes its selection or current cell from the mouse itself.
class FFTableWidget : public QTableWidget {
    Q_OBJECT

public:
    explicit FFTableWidget(QWidget* parent);

signals:
    void signal_mousePressed(QMouseEvent* event);
    void signal_mouseMoved(QMouseEvent* event);
    void signal_mouseReleased(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override { emit signal_mousePressed(event); }
    void mouseMoveEvent(QMouseEvent* event) override { emit signal_mouseMoved(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { emit signal_mouseReleased(event); }
};
