#pragma once

#include <QWidget>

class QMouseEvent;

// The native video surface of one playback. Stand-in until the playback
// views land: a black widget that passes its mouse presses and releases on
// as signals while its events are enabled.
class PlaybackWidget : public QWidget {
    Q_OBJECT

public:
    explicit PlaybackWidget(QWidget* parent = nullptr);

    void enableEvents(bool enabled);
    bool eventsEnabled() const { return _eventsEnabled; }

signals:
    void signal_mousePressEvent(QMouseEvent* event);
    void signal_mouseReleaseEvent(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool _eventsEnabled = true;
};
