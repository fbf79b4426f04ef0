#pragma once

#include <QMutex>

#include "EnginePlayerControl.h"

class MediaObject;
class QWidget;

// The player control of a streaming plug-in's clips. It wraps one engine
// player at a time, reports mute, start and stop and, every 500 ms while a
// clip plays, its position, duration and buffer through its status notifier,
// and lays the streaming player's own window (its canvas) into the playback
// widget, which filters that window's events into its own signals. Made and
// owned by the streaming plug-in handler.
class StreamingPlayerControl : public EnginePlayerControl {
    Q_OBJECT

public:
    StreamingPlayerControl();
    ~StreamingPlayerControl() override;

    PlaybackWidget* getWidget() override;
    void play(MediaObject* object) override;
    void pause() override;
    void resume() override;
    // Only while a clip plays; sends nothing.
    void stop() override;
    void seek(int value, SeekType type) override;
    void setVolume(int volume) override;
    int getPlayerType() const override;

    // The player's canvas window as a widget; null without one.
    QWidget* getFlashWidget() const;
    void installFlashWidgetEventFilter();
    void removeFlashWidgetEventFilter();

private slots:
    void slot_playbackStatusUpdate();

private:
    // Called by the streaming plug-in's player, on its threads.
    class StreamingPlayerListener : public ControlListener<StreamingPlayerControl> {
    public:
        using ControlListener::ControlListener;
        void playerStarted() override;
        void playerError() override {}
        void playerStopped() override;
    };

    int _volume = 100;
    // Made by the constructor and never placed: the control deletes it.
    PlaybackWidget* _firstWidget;
    QMutex _guard;
    StreamingPlayerListener* _listener;
};
