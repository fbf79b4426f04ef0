#pragma once

#include <QWidget>

class QEvent;
class QMouseEvent;
class QResizeEvent;
class QTouchEvent;
class QWheelEvent;

// The native video surface of one playback: a player draws into its window.
// It re-emits the mouse, wheel and touch events it gets while its events are
// on (resize events always) as signals, for the controller, the view controls
// and the player controls. A streaming player's own window gets it as event
// filter, so that events on the clip reach the same signals.
class PlaybackWidget : public QWidget {
    Q_OBJECT

public:
    explicit PlaybackWidget(QWidget* parent = nullptr);
    ~PlaybackWidget() override;

    // On in full-screen mode, off in windowed mode.
    void enableEvents(bool enabled);
    bool eventsEnabled() const { return _eventsEnabled; }

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signal_mousePressEvent(QMouseEvent* event);
    void signal_mouseReleaseEvent(QMouseEvent* event);
    void signal_mouseMoveEvent(QMouseEvent* event);
    void signal_mouseDoubleClickEvent(QMouseEvent* event);
    void signal_resizeEvent(QResizeEvent* event);
    void signal_wheelEvent(QWheelEvent* event, QObject* target);
    void signal_touchEvent(QTouchEvent* event, QObject* target);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool _eventsEnabled = true;
    bool _closing = false;
};
